// The script's radial gradient ("QRadialGradient"): a QObject that is its
// QRadialGradient.
#ifndef QSCRIPTRADIALGRADIENT_H
#define QSCRIPTRADIALGRADIENT_H

#include <QObject>
#include <QRadialGradient>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread. As the linear gradient: points, radii and stop positions that
// are not finite or larger than 1e9 never get in (an infinite radius crashes
// Qt's raster engine).
class QScriptRadialGradient : public QObject, public QRadialGradient
{
    Q_OBJECT

public:
    explicit QScriptRadialGradient(QScriptEngine *engine);
    QScriptRadialGradient(QScriptEngine *engine, const QRadialGradient &gradient);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE QString coordinateMode() const;
    Q_INVOKABLE QString spread() const;
    Q_INVOKABLE void setCoordinateMode(const QString &value);
    Q_INVOKABLE void setSpread(const QString &value);
    Q_INVOKABLE void setColorAt(qreal pos, const QScriptValue &color);

    Q_INVOKABLE QScriptValue center() const;
    Q_INVOKABLE QScriptValue focalPoint() const;
    Q_INVOKABLE qreal centerRadius() const { return QRadialGradient::centerRadius(); }
    Q_INVOKABLE qreal focalRadius() const { return QRadialGradient::focalRadius(); }
    Q_INVOKABLE qreal radius() const { return QRadialGradient::radius(); }
    Q_INVOKABLE void setCenter(const QScriptValue &value);
    Q_INVOKABLE void setCenter(qreal x, qreal y);
    Q_INVOKABLE void setCenterRadius(qreal radius);
    Q_INVOKABLE void setFocalPoint(const QScriptValue &value);
    Q_INVOKABLE void setFocalPoint(qreal x, qreal y);
    Q_INVOKABLE void setFocalRadius(qreal radius);
    Q_INVOKABLE void setRadius(qreal radius);

private:
    QScriptEngine *m_engine;
};

// "QRadialGradient": a radial gradient (a copy); (point, radius); (point,
// radius, focal point); (cx, cy, radius); (point, radius, focal point, focal
// radius); (cx, cy, radius, fx, fy); (cx, cy, radius, fx, fy, focal radius);
// else Qt's default radial gradient.
QScriptValue newScriptRadialGradient(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTRADIALGRADIENT_H
