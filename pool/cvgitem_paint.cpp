/*
 * Paints a pool item in layers from back to front: shadow, a checkerboard behind pictures that are
 * not loaded or are transparent, the thumbnail, a red cross while missing, the selection frame,
 * and then the wait sign or the use check mark. The state gates each layer. A deleted item draws
 * nothing, and a deleting item stops after the cross.
 */
#include "cvgitem.h"

#include "render/cvgmakeup.h"

#include <QPainter>

void CVGItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const int st = state.load();
    if (st == stDeleted)
        return;
    // Cleared on every paint, so paintPending shows whether the item has been drawn since it was
    // last set.
    paintPending = false;
    const double x = imageRect.x();
    const double y = imageRect.y();
    const double w = imageRect.width();
    const double h = imageRect.height();

    if (w > 5 && h > 5 && makeup && (st == stMissing || st == stDeleting || st == stLoaded))
        makeup->drawShadow(painter, QRectF(x + 1, y + 1, w - 2, h - 2), 1.0);

    // The source rect is the target size, so the checkerboard is cropped, not stretched.
    if (checker && (st != stLoaded || (thumbnail && thumbnail->hasAlphaChannel())) && (w > 5 || h > 5)) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(QRectF(x, y, w, h), *checker, QRectF(0, 0, w, h));
    }

    if (thumbnail && (st == stDeleting || st == stLoaded)) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, scaleGlobal != 1);
        painter->drawImage(QRectF(x, y - 0.1, w, h + 0.1), *thumbnail);
    }

    QPen pen;
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (st == stMissing) {
        pen.setWidth(4);
        pen.setColor(QColor(200, 0, 0));
        painter->setPen(pen);
        painter->drawLine(int(x + 10), int(y + 10), int(x + w - 10), int(y + h - 10));
        painter->drawLine(int(x + w - 10), int(y + 10), int(x + 10), int(y + h - 10));
    }
    if (st == stDeleting)
        return;
    if (isSelected() && !hidden) {
        pen.setWidth(2);
        pen.setColor(QColor(198, 38, 144));
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frameRect.adjusted(-4, -4, 4, 4));
    }
    if (!makeup)
        return;
    if (st != stLoaded) {
        painter->save();
        // The wait sign sits in a fixed 48-unit box near the origin, whatever the item's scale.
        makeup->drawWait1(painter, QRectF(-25, -25, 48, 48), 0);
        painter->restore();
    } else if (!hidden) {
        // A 13-unit box at the frame's top-right corner: check1 when the book uses the item,
        // check2 when it does not.
        const QRectF check(int(frameRect.x() + frameRect.width() - 11), int(frameRect.y() - 2), 13, 13);
        if (useCount != 0)
            makeup->drawCheck1(painter, check, 1.0);
        else
            makeup->drawCheck2(painter, check, 1.0);
    }
}
