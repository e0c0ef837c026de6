// The script's integer point ("QPoint"): a QObject that is its QPoint.
#ifndef QSCRIPTPOINT_H
#define QSCRIPTPOINT_H

#include <QObject>
#include <QPoint>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread, like every script object. No properties or signals: scripts call
// x() and setX(5). Methods that return objects wrap new ones on the engine that
// made this one.
class QScriptPoint : public QObject, public QPoint
{
    Q_OBJECT

public:
    explicit QScriptPoint(QScriptEngine *engine);
    QScriptPoint(QScriptEngine *engine, const QPoint &point);
    QScriptPoint(QScriptEngine *engine, int x, int y);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE int x() const { return QPoint::x(); }
    Q_INVOKABLE int y() const { return QPoint::y(); }
    Q_INVOKABLE void setX(int value) { QPoint::setX(value); }
    Q_INVOKABLE void setY(int value) { QPoint::setY(value); }

private:
    QScriptEngine *m_engine;
};

// "QPoint": one point of either precision (a real one rounded half upwards),
// two numbers (ToInt32), else (0, 0).
QScriptValue newScriptPoint(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTPOINT_H
