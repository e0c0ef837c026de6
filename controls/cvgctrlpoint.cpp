/*
 * Draws one snap marker and reports bounds that cover it. A style 0 point draws its picture in a
 * fixed square about the origin. A style 1 line tiles a pixmap taken from the CVGCtrlGeom two
 * parents up. shape() stays the plain rect, while boundingRect() grows it to the painted area.
 */
#include "cvgctrlpoint.h"

#include "cvgctrlgeom.h"

#include <QImage>
#include <QPainter>

CVGCtrlPoint::CVGCtrlPoint(QGraphicsItem *parent, const QRectF &r, int i, int s)
    : QObject(nullptr), QGraphicsItem(parent), rect(r), index(i), style(s)
{
    setCacheMode(QGraphicsItem::NoCache);
    setAcceptedMouseButtons(Qt::NoButton);
}

QPainterPath CVGCtrlPoint::shape() const
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QRectF CVGCtrlPoint::boundingRect() const
{
    // What is painted reaches beyond `rect`: a point's picture 8 units about
    // the origin, a line's tile 8 units across its axis.
    if (style == 0)
        return rect.united(QRectF(-8, -8, 16, 16));
    if (style == 1)
        return rect.united(index % 2 ? QRectF(-8, rect.y(), 16, rect.height()) : QRectF(rect.x(), -8, rect.width(), 16));
    return rect;
}

void CVGCtrlPoint::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (style == 0) {
        // A point with no picture, or a null one, draws nothing.
        if (!image || image->isNull())
            return;
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(QRectF(-8, -8, 16, 16), *image, QRectF(image->rect()));
    } else if (style == 1) {
        QGraphicsItem *frame = parentItem();
        // The tiles come from the marker's grandparent; when that is not a CVGCtrlGeom, nothing is
        // drawn.
        auto *geom = frame ? dynamic_cast<CVGCtrlGeom *>(frame->parentItem()) : nullptr;
        if (!geom)
            return;
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        // An odd index tiles snapTileV in a 16-wide strip about x = 0; an even index tiles
        // snapTileH in a 16-high strip about y = 0.
        if (index % 2)
            painter->drawTiledPixmap(QRectF(-8, rect.y(), 16, rect.height()), geom->snapTileV, QPointF(0, 0));
        else
            painter->drawTiledPixmap(QRectF(rect.x(), -8, rect.width(), 16), geom->snapTileH, QPointF(0, 0));
    }
}
