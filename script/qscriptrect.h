// The script's integer rectangle ("QRect"): a QObject that is its QRect, whose
// right and bottom edges lie inside it (width = right - left + 1).
#ifndef QSCRIPTRECT_H
#define QSCRIPTRECT_H

#include <QObject>
#include <QRect>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread. Edge arithmetic wraps at 32 bits as the script's integers do
// (never a signed overflow).
class QScriptRect : public QObject, public QRect
{
    Q_OBJECT

public:
    explicit QScriptRect(QScriptEngine *engine);
    QScriptRect(QScriptEngine *engine, const QRect &rect);
    QScriptRect(QScriptEngine *engine, const QPoint &topLeft, const QPoint &bottomRight);
    QScriptRect(QScriptEngine *engine, int x, int y, int width, int height);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE int x() const { return QRect::left(); }
    Q_INVOKABLE int y() const { return QRect::top(); }
    Q_INVOKABLE int width() const;
    Q_INVOKABLE int height() const;
    Q_INVOKABLE int left() const { return QRect::left(); }
    Q_INVOKABLE int top() const { return QRect::top(); }
    Q_INVOKABLE int right() const { return QRect::right(); }
    Q_INVOKABLE int bottom() const { return QRect::bottom(); }
    Q_INVOKABLE QScriptValue center() const;
    Q_INVOKABLE QScriptValue bottomLeft() const;
    Q_INVOKABLE QScriptValue bottomRight() const;
    Q_INVOKABLE QScriptValue topLeft() const;
    Q_INVOKABLE QScriptValue topRight() const;
    Q_INVOKABLE void setX(int value) { QRect::setLeft(value); }
    Q_INVOKABLE void setY(int value) { QRect::setTop(value); }
    Q_INVOKABLE void setWidth(int value);
    Q_INVOKABLE void setHeight(int value);
    Q_INVOKABLE QScriptValue adjusted(int dx1, int dy1, int dx2, int dy2) const;
    Q_INVOKABLE void adjust(int dx1, int dy1, int dx2, int dy2);
    Q_INVOKABLE bool contains(int x, int y) const;
    // A point of either precision (a real one rounded), else a rectangle of
    // either precision that must lie wholly inside; false for anything else.
    Q_INVOKABLE bool contains(const QScriptValue &value) const;
    // Only another QScriptRect; any other value gives the null rectangle or false.
    Q_INVOKABLE QScriptValue intersected(const QScriptValue &rect) const;
    Q_INVOKABLE bool intersects(const QScriptValue &rect) const;

private:
    QScriptValue point(const QPoint &p) const;

    QScriptEngine *m_engine;
};

// "QRect": one rectangle of either precision, two points (corners inside),
// four numbers (x, y, width, height as ToInt32), else the null rectangle.
QScriptValue newScriptRect(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTRECT_H
