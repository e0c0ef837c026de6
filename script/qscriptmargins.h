// The script's margins ("QMargins"): a QObject that is its QMargins.
#ifndef QSCRIPTMARGINS_H
#define QSCRIPTMARGINS_H

#include <QMargins>
#include <QObject>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread.
class QScriptMargins : public QObject, public QMargins
{
    Q_OBJECT

public:
    explicit QScriptMargins(QScriptEngine *engine);
    QScriptMargins(QScriptEngine *engine, int left, int top, int right, int bottom);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE bool isNull() const { return QMargins::isNull(); }
    Q_INVOKABLE int top() const { return QMargins::top(); }
    Q_INVOKABLE int left() const { return QMargins::left(); }
    Q_INVOKABLE int right() const { return QMargins::right(); }
    Q_INVOKABLE int bottom() const { return QMargins::bottom(); }
    Q_INVOKABLE void setBottom(int value) { QMargins::setBottom(value); }
    Q_INVOKABLE void setLeft(int value) { QMargins::setLeft(value); }
    Q_INVOKABLE void setRight(int value) { QMargins::setRight(value); }
    Q_INVOKABLE void setTop(int value) { QMargins::setTop(value); }

private:
    QScriptEngine *m_engine;
};

// "QMargins": four numbers (left, top, right, bottom as ToInt32), else all 0.
QScriptValue newScriptMargins(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTMARGINS_H
