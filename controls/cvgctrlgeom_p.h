// Private to the geometry control's sources (cvgctrlgeom*.cpp): helpers the
// gesture, picture, command and stacking files share.
#ifndef CVGCTRLGEOM_P_H
#define CVGCTRLGEOM_P_H

#include <QPointF>
#include <QRectF>

class CVGGraphicsItem;

namespace ctrlgeom {

// The item's clip in item units (its clip fractions times its current size).
QRectF clipInItemUnits(const CVGGraphicsItem *item);
// The picture rect `image` (top-left kept) grown to cover the clip `clip`
// when turned by `degrees`, then slid until it covers it; an empty clip or
// picture gives `image` back unchanged.
QRectF coverClamp(const QRectF &image, double degrees, const QRectF &clip);
// All four values multiplied.
QRectF scaledRect(const QRectF &r, double s);
bool finiteRect(const QRectF &r);
// A content item's picture has a texture on its way or loaded.
bool hasContent(const CVGGraphicsItem *item);
bool hasSource(const CVGGraphicsItem *item);

} // namespace ctrlgeom

#endif // CVGCTRLGEOM_P_H
