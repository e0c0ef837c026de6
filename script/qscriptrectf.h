// The script's real rectangle ("QRectF"): a QObject that is its QRectF
// (right = x + width).
#ifndef QSCRIPTRECTF_H
#define QSCRIPTRECTF_H

#include <QObject>
#include <QRectF>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread. Holds any double: whoever draws or rounds it checks it first.
class QScriptRectF : public QObject, public QRectF
{
    Q_OBJECT

public:
    explicit QScriptRectF(QScriptEngine *engine);
    QScriptRectF(QScriptEngine *engine, const QRectF &rect);
    QScriptRectF(QScriptEngine *engine, const QPointF &topLeft, const QPointF &bottomRight);
    QScriptRectF(QScriptEngine *engine, qreal x, qreal y, qreal width, qreal height);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE qreal x() const { return QRectF::x(); }
    Q_INVOKABLE qreal y() const { return QRectF::y(); }
    Q_INVOKABLE qreal width() const { return QRectF::width(); }
    Q_INVOKABLE qreal height() const { return QRectF::height(); }
    Q_INVOKABLE qreal left() const { return QRectF::left(); }
    Q_INVOKABLE qreal top() const { return QRectF::top(); }
    Q_INVOKABLE qreal right() const { return QRectF::right(); }
    Q_INVOKABLE qreal bottom() const { return QRectF::bottom(); }
    Q_INVOKABLE QScriptValue center() const;
    Q_INVOKABLE QScriptValue bottomLeft() const;
    Q_INVOKABLE QScriptValue bottomRight() const;
    Q_INVOKABLE QScriptValue topLeft() const;
    Q_INVOKABLE QScriptValue topRight() const;
    Q_INVOKABLE void setX(qreal value) { QRectF::setLeft(value); }
    Q_INVOKABLE void setY(qreal value) { QRectF::setTop(value); }
    Q_INVOKABLE void setWidth(qreal value) { QRectF::setWidth(value); }
    Q_INVOKABLE void setHeight(qreal value) { QRectF::setHeight(value); }
    Q_INVOKABLE QScriptValue adjusted(qreal dx1, qreal dy1, qreal dx2, qreal dy2) const;
    Q_INVOKABLE void adjust(qreal dx1, qreal dy1, qreal dx2, qreal dy2) { QRectF::adjust(dx1, dy1, dx2, dy2); }
    Q_INVOKABLE bool contains(qreal x, qreal y) const { return QRectF::contains(QPointF(x, y)); }
    // A point of either precision, else a rectangle of either precision that
    // must lie wholly inside; false for anything else.
    Q_INVOKABLE bool contains(const QScriptValue &value) const;
    // Only another QScriptRectF; any other value gives an all-zero rectangle or false.
    Q_INVOKABLE QScriptValue intersected(const QScriptValue &rect) const;
    Q_INVOKABLE bool intersects(const QScriptValue &rect) const;

private:
    QScriptValue point(const QPointF &p) const;

    QScriptEngine *m_engine;
};

// "QRectF": one rectangle of either precision, two points (width = second x -
// first x), four numbers (x, y, width, height), else all zero.
QScriptValue newScriptRectF(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTRECTF_H
