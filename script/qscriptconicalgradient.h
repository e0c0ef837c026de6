// The script's conical gradient ("QConicalGradient"): a QObject that is its
// QConicalGradient.
#ifndef QSCRIPTCONICALGRADIENT_H
#define QSCRIPTCONICALGRADIENT_H

#include <QConicalGradient>
#include <QObject>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread. As the linear gradient: the centre, the angle (degrees) and stop
// positions that are not finite or larger than 1e9 never get in.
class QScriptConicalGradient : public QObject, public QConicalGradient
{
    Q_OBJECT

public:
    explicit QScriptConicalGradient(QScriptEngine *engine);
    QScriptConicalGradient(QScriptEngine *engine, const QConicalGradient &gradient);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE QString coordinateMode() const;
    Q_INVOKABLE QString spread() const;
    Q_INVOKABLE void setCoordinateMode(const QString &value);
    Q_INVOKABLE void setSpread(const QString &value);
    Q_INVOKABLE void setColorAt(qreal pos, const QScriptValue &color);

    Q_INVOKABLE QScriptValue center() const;
    Q_INVOKABLE qreal angle() const { return QConicalGradient::angle(); }
    Q_INVOKABLE void setCenter(const QScriptValue &value);
    Q_INVOKABLE void setCenter(qreal x, qreal y);
    Q_INVOKABLE void setAngle(qreal value);

private:
    QScriptEngine *m_engine;
};

// "QConicalGradient": a conical gradient (a copy), (point, angle), (cx, cy,
// angle), else Qt's default conical gradient.
QScriptValue newScriptConicalGradient(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTCONICALGRADIENT_H
