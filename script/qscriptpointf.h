// The script's real point ("QPointF"): a QObject that is its QPointF.
#ifndef QSCRIPTPOINTF_H
#define QSCRIPTPOINTF_H

#include <QObject>
#include <QPointF>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread. Holds any double, NaN included: whoever draws or rounds it
// checks it first.
class QScriptPointF : public QObject, public QPointF
{
    Q_OBJECT

public:
    explicit QScriptPointF(QScriptEngine *engine);
    QScriptPointF(QScriptEngine *engine, const QPointF &point);
    QScriptPointF(QScriptEngine *engine, qreal x, qreal y);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE qreal x() const { return QPointF::x(); }
    Q_INVOKABLE qreal y() const { return QPointF::y(); }
    Q_INVOKABLE void setX(qreal value) { QPointF::setX(value); }
    Q_INVOKABLE void setY(qreal value) { QPointF::setY(value); }

private:
    QScriptEngine *m_engine;
};

// "QPointF": one point of either precision, two numbers, else (0, 0).
QScriptValue newScriptPointF(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTPOINTF_H
