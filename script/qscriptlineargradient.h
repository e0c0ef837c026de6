// The script's linear gradient ("QLinearGradient"): a QObject that is its
// QLinearGradient.
#ifndef QSCRIPTLINEARGRADIENT_H
#define QSCRIPTLINEARGRADIENT_H

#include <QLinearGradient>
#include <QObject>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread. Points, numbers and stop positions that are not finite or
// larger than 1e9 never get in: such constructor forms do not fit and such
// setters change nothing, so whatever paints with the gradient can trust it.
class QScriptLinearGradient : public QObject, public QLinearGradient
{
    Q_OBJECT

public:
    explicit QScriptLinearGradient(QScriptEngine *engine);
    QScriptLinearGradient(QScriptEngine *engine, const QLinearGradient &gradient);
    QScriptLinearGradient(QScriptEngine *engine, const QPointF &start, const QPointF &finalStop);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE QString coordinateMode() const;
    Q_INVOKABLE QString spread() const;
    Q_INVOKABLE void setCoordinateMode(const QString &value);
    Q_INVOKABLE void setSpread(const QString &value);
    Q_INVOKABLE void setColorAt(qreal pos, const QScriptValue &color);

    Q_INVOKABLE QScriptValue start() const;
    Q_INVOKABLE QScriptValue finalStop() const;
    Q_INVOKABLE void setStart(const QScriptValue &value);
    Q_INVOKABLE void setStart(qreal x, qreal y);
    Q_INVOKABLE void setFinalStop(const QScriptValue &value);
    Q_INVOKABLE void setFinalStop(qreal x, qreal y);

private:
    QScriptEngine *m_engine;
};

// "QLinearGradient": a linear gradient (a copy), two points, four numbers,
// else Qt's default linear gradient.
QScriptValue newScriptLinearGradient(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTLINEARGRADIENT_H
