// Private to cvgscriptengine*.cpp and cvgscriptmonitor.cpp: the engine's
// monitor of runs, its global functions and its logging category.
#ifndef CVGSCRIPTENGINE_P_H
#define CVGSCRIPTENGINE_P_H

#include "storage/cvgscriptwatchdog.h"

#include <QHash>
#include <QLoggingCategory>
#include <QScriptEngineAgent>
#include <QScriptValue>
#include <QString>
#include <QStringList>
#include <QVector>

class CVGScriptEngine;
class QScriptContext;
class QScriptEngine;

Q_DECLARE_LOGGING_CATEGORY(lcScript)

// Where a script stood when it threw or was aborted.
struct CVGScriptPlace
{
    QString file;
    int line = -1;
    QStringList backtrace;
};

// Watches the engine as its agent: which script file is which, the current
// line and context, how deep script calls are nested, uncaught throws, and
// when a run starts and ends, to arm the watchdog for it.
//
// A run is either entered through the engine (runScript, callFunction) or
// begins when script code starts with nothing of the engine running (a signal
// handler called by Qt). A modal wait opens a new level: the waiting run's
// time stops, and handlers that start meanwhile are runs of that level.
class CVGScriptMonitor : public QScriptEngineAgent
{
public:
    explicit CVGScriptMonitor(CVGScriptEngine *engine);

    void scriptLoad(qint64 id, const QString &program, const QString &fileName, int baseLineNumber) override;
    void scriptUnload(qint64 id) override;
    void contextPush() override;
    void contextPop() override;
    void positionChange(qint64 scriptId, int lineNumber, int columnNumber) override;
    void exceptionThrow(qint64 scriptId, const QScriptValue &exception, bool hasHandler) override;

    int limit() const { return m_watchdog.limit(); }
    void setLimit(int ms) { m_watchdog.setLimit(ms); }
    void setAbortValue(const QScriptValue &value) { m_watchdog.setAbortValue(value); }

    // True when this call began the current level's run; pass it to endEntry.
    bool beginEntry();
    void endEntry(bool began);
    bool isRunning() const { return m_levels.last().running; }
    void beginWait();
    void endWait();

    // The watchdog aborted a run whose end has not been reported yet.
    bool isAborting() const { return m_aborted; }
    // Takes the place of the pending abort.
    bool takeAbort(CVGScriptPlace *place);
    // The place of the last uncaught throw when it threw exception.
    bool placeOf(const QScriptValue &exception, CVGScriptPlace *place);

private:
    struct Level
    {
        int base = 0;         // nesting depth at which the level is idle
        bool running = false; // a run of this level is under way
        bool entry = false;   // ... entered through the engine
        int remaining = 0;    // ms the waiting run had left (levels above 0)
        qint64 scriptId = -1; // where the waiting run stood
        int line = -1;
        QScriptContext *context = nullptr;
    };

    void startRun(bool entry);
    void stopRun();
    CVGScriptPlace currentPlace() const;

    CVGScriptWatchdog m_watchdog;
    QVector<Level> m_levels;
    int m_depth = 0;
    QHash<qint64, QString> m_files;
    // The innermost script context that ran a statement, its script and line.
    QScriptContext *m_context = nullptr;
    qint64 m_scriptId = -1;
    int m_line = -1;

    bool m_aborted = false;
    CVGScriptPlace m_abortPlace;
    QScriptValue m_thrown;
    CVGScriptPlace m_throwPlace;
};

// The global functions, in their order of registration.
QScriptValue scriptDebug(QScriptContext *context, QScriptEngine *engine);
QScriptValue scriptAlert(QScriptContext *context, QScriptEngine *engine);
QScriptValue scriptMessageBox(QScriptContext *context, QScriptEngine *engine);
QScriptValue scriptContextMenu(QScriptContext *context, QScriptEngine *engine);
QScriptValue scriptInclude(QScriptContext *context, QScriptEngine *engine);
QScriptValue scriptCollectGarbage(QScriptContext *context, QScriptEngine *engine);
QScriptValue getColorFromDialog(QScriptContext *context, QScriptEngine *engine);

#endif // CVGSCRIPTENGINE_P_H
