/*
 * Converts script values to QPoint, QPointF, QRect or QRectF by checking which wrapped class the
 * value holds. A value of the same precision is copied straight over. The other precision is
 * converted, and real values become integers through roundToInt, which refuses anything int cannot
 * hold. Each reader writes its output only when it succeeds.
 */
#include "qscriptvaluereaders.h"

#include "qscriptpoint.h"
#include "qscriptpointf.h"
#include "qscriptrect.h"
#include "qscriptrectf.h"
#include "scriptargs_p.h"

#include <cmath>
#include <limits>

using scriptargs::objectOf;

namespace {

// Nearest integer, halves upwards; false for NaN, infinities and results
// outside int.
bool roundToInt(double v, qint64 *out)
{
    if (!std::isfinite(v))
        return false;
    // floor(v + 0.5) rounds halves upwards: 2.5 gives 3, -2.5 gives -2 and -2.6 gives -3.
    const double r = std::floor(v + 0.5);
    // The range is checked on the double before the cast, so 3e9 is refused instead of wrapping.
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        return false;
    *out = static_cast<qint64>(r);
    return true;
}

} // namespace

bool QScriptValueToPoint(const QScriptValue &value, QPoint &point)
{
    if (const QScriptPoint *p = objectOf<QScriptPoint>(value)) {
        point = *p;
        return true;
    }
    if (const QScriptPointF *p = objectOf<QScriptPointF>(value)) {
        qint64 x = 0;
        qint64 y = 0;
        // Both coordinates are rounded before the point is written, so a refused y leaves point
        // untouched.
        if (!roundToInt(p->QPointF::x(), &x) || !roundToInt(p->QPointF::y(), &y))
            return false;
        point = QPoint(int(x), int(y));
        return true;
    }
    return false;
}

bool QScriptValueToPointF(const QScriptValue &value, QPointF &point)
{
    if (const QScriptPointF *p = objectOf<QScriptPointF>(value)) {
        point = *p;
        return true;
    }
    if (const QScriptPoint *p = objectOf<QScriptPoint>(value)) {
        point = QPointF(*p);
        return true;
    }
    return false;
}

bool QScriptValueToRect(const QScriptValue &value, QRect &rect)
{
    if (const QScriptRect *r = objectOf<QScriptRect>(value)) {
        rect = *r;
        return true;
    }
    if (const QScriptRectF *r = objectOf<QScriptRectF>(value)) {
        // x, y, width and height are rounded one by one: x 0.5 with width 1.5 gives x 1 and width
        // 2. scriptargs::intRect then builds the QRect, and if it refuses, the reader answers
        // false as well.
        qint64 x = 0, y = 0, w = 0, h = 0;
        QRect result;
        if (!roundToInt(r->QRectF::x(), &x) || !roundToInt(r->QRectF::y(), &y)
            || !roundToInt(r->QRectF::width(), &w) || !roundToInt(r->QRectF::height(), &h)
            || !scriptargs::intRect(x, y, w, h, &result))
            return false;
        rect = result;
        return true;
    }
    return false;
}

bool QScriptValueToRectF(const QScriptValue &value, QRectF &rect)
{
    if (const QScriptRectF *r = objectOf<QScriptRectF>(value)) {
        rect = *r;
        return true;
    }
    if (const QScriptRect *r = objectOf<QScriptRect>(value)) {
        // The stored edges; right and bottom are inside the rectangle.
        rect = QRectF(r->left(), r->top(), qreal(qint64(r->right()) - r->left() + 1),
                      qreal(qint64(r->bottom()) - r->top() + 1));
        return true;
    }
    return false;
}
