// Places a child rectangle (the picture inside an item) after its parent
// rectangle (the item's clip) or the rotations changed, so that the point
// under `anchor` stays where it was and the child still covers the parent.
// Of `childSize` only the size is read; scaleFrom and scaleTo zoom the
// placement (the result keeps childSize's size). Rectangles in item units.
// GUI thread; no state.
#ifndef FITCHILDRECT_H
#define FITCHILDRECT_H

#include "trans2d.h"

#include <QPointF>
#include <QRectF>

QRectF fitChildRect(const QRectF &parentFrom, const QRectF &parentTo, const QRectF &childFrom,
                    const QRectF &childSize, const Trans2D &rotationFrom, const Trans2D &rotationTo,
                    const QPointF &anchor, double scaleFrom, double scaleTo);

#endif // FITCHILDRECT_H
