// Aborts a script engine's run that goes on past a time limit.
#ifndef CVGSCRIPTWATCHDOG_H
#define CVGSCRIPTWATCHDOG_H

#include <QObject>
#include <QScriptValue>
#include <QTimer>

class QScriptEngine;

// Lives on the engine's thread. The abort is delivered by a timer while the
// engine lets events through during a long run, so the engine needs a
// processEventsInterval and its thread an event dispatcher.
//
// Arm it only while script code of the engine runs (a run, a signal handler
// or a native call of a script function): the abort marks the engine for
// abortion until its next evaluate(), and an idle engine would pass that on to
// the next handler it calls.
class CVGScriptWatchdog : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGScriptWatchdog)

public:
    CVGScriptWatchdog(QScriptEngine *engine, int limitMs);

    int limit() const { return m_limit; }
    void setLimit(int ms) { m_limit = ms; }
    // What an aborted evaluate() answers instead of its result; an error value
    // also stays on the engine as its uncaught exception.
    void setAbortValue(const QScriptValue &value) { m_abortValue = value; }

    // Starts the count with the whole limit, or with what a suspended run had
    // left (milliseconds).
    void arm() { arm(m_limit); }
    void arm(int ms);
    void disarm();
    bool isArmed() const { return m_timer.isActive(); }
    // Milliseconds left while armed, else 0.
    int remaining() const;

signals:
    // The limit has passed; emitted just before the abort, from inside the
    // running script's event processing.
    void expired();

private:
    void abortRun();

    QScriptEngine *m_engine;
    int m_limit;
    QScriptValue m_abortValue;
    QTimer m_timer;
};

#endif // CVGSCRIPTWATCHDOG_H
