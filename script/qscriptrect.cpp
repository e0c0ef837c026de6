/*
 * Implements the script's integer rectangle on top of QRect, whose right and bottom edges are
 * inclusive. Width, height and edge moves are worked out in 64 bits, then brought back to 32 bits
 * by wrapInt. Corner and center getters go through point(), which wraps a new QScriptPoint on this
 * rectangle's engine. newScriptRect picks a form from the argument count and otherwise gives the
 * null rectangle.
 */
#include "qscriptrect.h"

#include "qscriptpoint.h"
#include "qscriptvaluereaders.h"
#include "scriptargs_p.h"

using scriptargs::wrapInt;

QScriptRect::QScriptRect(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptRect::QScriptRect(QScriptEngine *engine, const QRect &rect)
    : QRect(rect)
    , m_engine(engine)
{
}

QScriptRect::QScriptRect(QScriptEngine *engine, const QPoint &topLeft, const QPoint &bottomRight)
    : QRect(topLeft, bottomRight)
    , m_engine(engine)
{
}

QScriptRect::QScriptRect(QScriptEngine *engine, int x, int y, int width, int height)
    : m_engine(engine)
{
    // Right edge = x + width - 1. For example, x = 10 and width = 5 give right = 14; width 0 gives
    // right = 9, an empty rectangle.
    setCoords(x, y, wrapInt(qint64(x) + width - 1), wrapInt(qint64(y) + height - 1));
}

int QScriptRect::width() const
{
    // For example, left = 0 and right = -1 give 0, the null rectangle's width. A full-range
    // rectangle's 2^32 wraps to 0.
    return wrapInt(qint64(QRect::right()) - QRect::left() + 1);
}

int QScriptRect::height() const
{
    return wrapInt(qint64(QRect::bottom()) - QRect::top() + 1);
}

QScriptValue QScriptRect::point(const QPoint &p) const
{
    return scriptargs::wrap(m_engine, new QScriptPoint(m_engine, p));
}

// For example, left = 0 and right = 3 give x = 1; left = -3 and right = 0 give -1, because the
// division truncates toward zero.
QScriptValue QScriptRect::center() const
{
    // Integer division of the 64-bit sum, as Qt does.
    return point(QPoint(int((qint64(QRect::left()) + QRect::right()) / 2),
                        int((qint64(QRect::top()) + QRect::bottom()) / 2)));
}

QScriptValue QScriptRect::bottomLeft() const
{
    return point(QRect::bottomLeft());
}

QScriptValue QScriptRect::bottomRight() const
{
    return point(QRect::bottomRight());
}

QScriptValue QScriptRect::topLeft() const
{
    return point(QRect::topLeft());
}

QScriptValue QScriptRect::topRight() const
{
    return point(QRect::topRight());
}

void QScriptRect::setWidth(int value)
{
    // Left stays fixed and only right moves, so setWidth(0) puts right at left - 1.
    QRect::setRight(wrapInt(qint64(QRect::left()) + value - 1));
}

void QScriptRect::setHeight(int value)
{
    QRect::setBottom(wrapInt(qint64(QRect::top()) + value - 1));
}

QScriptValue QScriptRect::adjusted(int dx1, int dy1, int dx2, int dy2) const
{
    // Adjusts a copy, so this rectangle is unchanged.
    auto *rect = new QScriptRect(m_engine, *this);
    rect->adjust(dx1, dy1, dx2, dy2);
    return scriptargs::wrap(m_engine, rect);
}

void QScriptRect::adjust(int dx1, int dy1, int dx2, int dy2)
{
    // Each edge moves on its own, so adjust(1, 1, -1, -1) shrinks the rectangle by one on every
    // side.
    setCoords(wrapInt(qint64(QRect::left()) + dx1), wrapInt(qint64(QRect::top()) + dy1),
              wrapInt(qint64(QRect::right()) + dx2), wrapInt(qint64(QRect::bottom()) + dy2));
}

bool QScriptRect::contains(int x, int y) const
{
    // With proper false, points on the edges count as inside.
    return QRect::contains(QPoint(x, y), false);
}

bool QScriptRect::contains(const QScriptValue &value) const
{
    QPoint p;
    // The point reading is tried first, so a value that reads as both is tested as a point.
    if (QScriptValueToPoint(value, p))
        return QRect::contains(p, false);
    QRect r;
    if (QScriptValueToRect(value, r))
        return QRect::contains(r, false);
    return false;
}

QScriptValue QScriptRect::intersected(const QScriptValue &rect) const
{
    const QScriptRect *other = scriptargs::objectOf<QScriptRect>(rect);
    // QRect's & gives an empty rectangle when the two do not overlap.
    const QRect result = other ? (*this & *other) : QRect();
    return scriptargs::wrap(m_engine, new QScriptRect(m_engine, result));
}

bool QScriptRect::intersects(const QScriptValue &rect) const
{
    const QScriptRect *other = scriptargs::objectOf<QScriptRect>(rect);
    return other && QRect::intersects(*other);
}

QScriptValue newScriptRect(QScriptContext *context, QScriptEngine *engine)
{
    QRect rect;
    const int count = context->argumentCount();
    if (count == 1) {
        QScriptValueToRect(context->argument(0), rect);
    } else if (count == 2) {
        QPoint topLeft;
        QPoint bottomRight;
        // Both corners lie inside, so (0, 0) and (9, 9) give a width of 10.
        if (QScriptValueToPoint(context->argument(0), topLeft)
            && QScriptValueToPoint(context->argument(1), bottomRight))
            rect = QRect(topLeft, bottomRight);
    } else if (count == 4) {
        // Every one of the four must be a number; a single string leaves the null rectangle.
        bool numbers = true;
        for (int i = 0; i < 4; ++i)
            numbers = numbers && context->argument(i).isNumber();
        // Edges that leave the int range give the null rectangle.
        if (numbers
            && !scriptargs::intRect(scriptargs::toInt(context->argument(0)),
                                    scriptargs::toInt(context->argument(1)),
                                    scriptargs::toInt(context->argument(2)),
                                    scriptargs::toInt(context->argument(3)), &rect))
            rect = QRect();
    }
    return scriptargs::wrap(engine, new QScriptRect(engine, rect));
}
