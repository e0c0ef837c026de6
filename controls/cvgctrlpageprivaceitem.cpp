/*
 * A slot paints in one of two ways. During a flight, with showsPreview set, it draws the page's
 * preview with a shadow. At rest it draws a green outline, but only once its opacity is raised
 * above the 0.01 the layer gives it. When a flight ends, the picture is handed back to the page.
 */
#include "cvgctrlpageprivaceitem.h"

#include "cvgctrlpageprivace.h"

#include <render/cvggipreview.h>
#include <render/cvggraphicsitem.h>
#include <render/cvgmakeup.h>

#include <QPainter>
#include <QPen>

CVGCtrlPagePrivaceItem::CVGCtrlPagePrivaceItem(CVGCtrlPagePrivace *layer)
    : CVGCtrlItem(layer)
{
    setAcceptedMouseButtons(Qt::NoButton);
    marksSelection = false;
}

CVGCtrlPagePrivaceItem::~CVGCtrlPagePrivaceItem() = default;

bool CVGCtrlPagePrivaceItem::pageMovable() const
{
    return item && item->allowMove;
}

void CVGCtrlPagePrivaceItem::animMetricCompliteEvent()
{
    // After the base ends the flight, the slot stops painting the preview, and the page's fade is
    // stopped and set to 1; update() repaints the slot without it.
    CVGCtrlItem::animMetricCompliteEvent();
    showsPreview = false;
    if (item) {
        item->stopAnimOpaqPreview();
        item->fadePreview = 1.0;
        item->update();
    }
    update();
}

void CVGCtrlPagePrivaceItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QPen pen;
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (showsPreview) {
        if (item && item->makeup)
            item->makeup->drawShadow(painter, rectLocal, 0.7);
        const QImage *picture = item ? item->previewImage() : nullptr;
        painter->save();
        painter->setOpacity(1.0);
        if (picture) {
            painter->drawImage(rectLocal, *picture);
            pen.setWidth(1);
            pen.setColor(QColor(50, 50, 50));
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // Pulled in one unit at the right and bottom so the 1 px border stays inside
            // rectLocal.
            painter->drawRect(rectLocal.adjusted(0, 0, -1, -1));
        } else {
            painter->fillRect(rectLocal, Qt::white);
        }
        painter->restore();
        return;
    }
    // 0.011 leaves a margin over the 0.01 the layer sets, so a hidden slot draws nothing.
    if (opacity() <= 0.011)
        return;
    pen.setWidth(3);
    pen.setColor(QColor(0, 255, 0));
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rectLocal);
}
