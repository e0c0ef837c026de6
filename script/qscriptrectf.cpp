/*
 * Wraps a QRectF for scripts as an object that is both a QObject and the rectangle itself, and
 * keeps the engine so that every point or rectangle it hands back is a new wrapped object on that
 * same engine. The corner and centre getters go through point. adjusted and intersected build
 * fresh QScriptRectF objects, while contains reads its argument through the shared value readers.
 * newScriptRectF is the script constructor and turns its argument list into one of these objects.
 */
#include "qscriptrectf.h"

#include "qscriptpointf.h"
#include "qscriptvaluereaders.h"
#include "scriptargs_p.h"

QScriptRectF::QScriptRectF(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptRectF::QScriptRectF(QScriptEngine *engine, const QRectF &rect)
    : QRectF(rect)
    , m_engine(engine)
{
}

QScriptRectF::QScriptRectF(QScriptEngine *engine, const QPointF &topLeft, const QPointF &bottomRight)
    : QRectF(topLeft, bottomRight)
    , m_engine(engine)
{
}

QScriptRectF::QScriptRectF(QScriptEngine *engine, qreal x, qreal y, qreal width, qreal height)
    : QRectF(x, y, width, height)
    , m_engine(engine)
{
}

// Each call wraps a new QScriptPointF, so two calls never give back the same script object.
QScriptValue QScriptRectF::point(const QPointF &p) const
{
    return scriptargs::wrap(m_engine, new QScriptPointF(m_engine, p));
}

QScriptValue QScriptRectF::center() const
{
    return point(QRectF::center());
}

QScriptValue QScriptRectF::bottomLeft() const
{
    return point(QRectF::bottomLeft());
}

QScriptValue QScriptRectF::bottomRight() const
{
    return point(QRectF::bottomRight());
}

QScriptValue QScriptRectF::topLeft() const
{
    return point(QRectF::topLeft());
}

QScriptValue QScriptRectF::topRight() const
{
    return point(QRectF::topRight());
}

QScriptValue QScriptRectF::adjusted(qreal dx1, qreal dy1, qreal dx2, qreal dy2) const
{
    return scriptargs::wrap(m_engine, new QScriptRectF(m_engine, QRectF::adjusted(dx1, dy1, dx2, dy2)));
}

// The point reader runs first, so a value it accepts is never tried as a rectangle; a rectangle of
// either precision goes on to QRectF::contains for rectangles.
bool QScriptRectF::contains(const QScriptValue &value) const
{
    QPointF p;
    if (QScriptValueToPointF(value, p))
        return QRectF::contains(p);
    QRectF r;
    if (QScriptValueToRectF(value, r))
        return QRectF::contains(r);
    return false;
}

QScriptValue QScriptRectF::intersected(const QScriptValue &rect) const
{
    const QScriptRectF *other = scriptargs::objectOf<QScriptRectF>(rect);
    // An argument that is not a QScriptRectF gives a default QRectF instead of an intersection,
    // and the result is still wrapped as a new rectangle.
    const QRectF result = other ? (*this & *other) : QRectF();
    return scriptargs::wrap(m_engine, new QScriptRectF(m_engine, result));
}

bool QScriptRectF::intersects(const QScriptValue &rect) const
{
    const QScriptRectF *other = scriptargs::objectOf<QScriptRectF>(rect);
    return other && QRectF::intersects(*other);
}

QScriptValue newScriptRectF(QScriptContext *context, QScriptEngine *engine)
{
    QRectF rect;
    const int count = context->argumentCount();
    // A single argument that neither reader accepts leaves rect at its default, because the
    // readers write nothing when they fail.
    if (count == 1) {
        QScriptValueToRectF(context->argument(0), rect);
    } else if (count == 2) {
        QPointF first;
        QPointF second;
        // Two points give a corner and a size: (1,2) and (4,6) make x 1, y 2, width 3, height 4; a
        // second point left of or above the first gives a negative size.
        if (QScriptValueToPointF(context->argument(0), first) && QScriptValueToPointF(context->argument(1), second))
            rect = QRectF(first.x(), first.y(), second.x() - first.x(), second.y() - first.y());
    } else if (count == 4) {
        // All four must be numbers: one string among them leaves the default rectangle, as do
        // argument counts other than 1, 2 and 4.
        bool numbers = true;
        for (int i = 0; i < 4; ++i)
            numbers = numbers && context->argument(i).isNumber();
        if (numbers)
            rect = QRectF(context->argument(0).toNumber(), context->argument(1).toNumber(),
                          context->argument(2).toNumber(), context->argument(3).toNumber());
    }
    return scriptargs::wrap(engine, new QScriptRectF(engine, rect));
}
