#include "fitchildrect.h"

// The geometry helpers of the editing controls bring the refit; until then
// the child keeps its place at the given size.
QRectF fitChildRect(const QRectF &parentFrom, const QRectF &parentTo, const QRectF &childFrom,
                    const QRectF &childSize, const Trans2D &rotationFrom, const Trans2D &rotationTo,
                    const QPointF &anchor, double scaleFrom, double scaleTo)
{
    Q_UNUSED(parentFrom)
    Q_UNUSED(parentTo)
    Q_UNUSED(rotationFrom)
    Q_UNUSED(rotationTo)
    Q_UNUSED(anchor)
    Q_UNUSED(scaleFrom)
    Q_UNUSED(scaleTo)
    return QRectF(childFrom.topLeft(), childSize.size());
}
