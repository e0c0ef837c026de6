/*
 * Switches a page frame between two looks. lift() makes the frame paint the page's preview itself
 * at contentOpacity while the page's own preview fade is pinned at 0, and settle() hands the
 * picture back to the page at full fade. When a metric flight ends, the frame settles unless its
 * page control's dragState is 1. The two fades are made by the start methods on first use, and
 * each value event stores its opacity and repaints. At rest paint() draws an orange outline and,
 * over a page that may not move, the alarm icon.
 */
#include "cvgctrlpageitem.h"

#include "cvgctrlpage.h"
#include "cvgctrlpagealarmanim.h"
#include "cvgctrlpageopaqanim.h"

#include <render/cvggipreview.h>
#include <render/cvggraphicsitem.h>
#include <render/cvgmakeup.h>

#include <QPainter>
#include <QPen>

CVGCtrlPageItem::CVGCtrlPageItem(CVGCtrlPage *layer)
    : CVGCtrlItem(layer), pageCtrl(layer)
{
}

// Any running fade is stopped while the frame is still whole; the owned fades are deleted only
// after this body.
CVGCtrlPageItem::~CVGCtrlPageItem()
{
    if (opaqAnim)
        opaqAnim->stop();
    if (alarmAnim)
        alarmAnim->stop();
}

// Later starts reuse the same fade, and CVGCtrlPageOpaqAnim::start drops a call aimed at the end
// value it already runs to.
void CVGCtrlPageItem::startAnimContentOpaq(double from, double to)
{
    if (!opaqAnim)
        opaqAnim = std::make_unique<CVGCtrlPageOpaqAnim>(this);
    opaqAnim->start(from, to);
}

void CVGCtrlPageItem::stopAnimContentOpaq()
{
    if (opaqAnim)
        opaqAnim->stop();
}

void CVGCtrlPageItem::startAnimAlarm(double from, double to)
{
    if (!alarmAnim)
        alarmAnim = std::make_unique<CVGCtrlPageAlarmAnim>(this);
    alarmAnim->start(from, to);
}

void CVGCtrlPageItem::stopAnimAlarm()
{
    if (alarmAnim)
        alarmAnim->stop();
}

// The content fade calls this on each step; update() repaints so paint() reads the new value.
void CVGCtrlPageItem::animContentOpaqEvent(double value)
{
    contentOpacity = value;
    update();
}

void CVGCtrlPageItem::animAlarmEvent(double value)
{
    alarmOpacity = value;
    update();
}

bool CVGCtrlPageItem::pageMovable() const
{
    return item && item->allowMove;
}

// The page's preview fade is stopped before fadePreview is pinned at 1, so a running fade cannot
// overwrite it; z goes back to 0.
void CVGCtrlPageItem::settle()
{
    showsPreview = false;
    setZValue(0);
    if (item) {
        item->stopAnimOpaqPreview();
        item->fadePreview = 1.0;
        item->update();
    }
}

// The content fade is stopped and contentOpacity set to 1 so the painted preview starts fully
// opaque; the page's preview fade is stopped for the same reason as in settle().
void CVGCtrlPageItem::lift()
{
    stopAnimContentOpaq();
    contentOpacity = 1.0;
    showsPreview = true;
    if (item) {
        item->stopAnimOpaqPreview();
        item->fadePreview = 0.0;
        item->update();
    }
    setRect(rect.translated(0.1, 0));
}

void CVGCtrlPageItem::animMetricCompliteEvent()
{
    CVGCtrlItem::animMetricCompliteEvent();
    // Unless dragState is 1, the frame settles once its flight ends; with dragState 1 it keeps
    // painting the preview.
    if (pageCtrl->dragState != 1)
        settle();
}

void CVGCtrlPageItem::updateMetricEvent() {}

void CVGCtrlPageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Nothing is painted without a framed page.
    if (!item)
        return;
    QPen pen;
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (showsPreview) {
        if (item->makeup)
            item->makeup->drawShadow(painter, rectLocal, contentOpacity - 0.3);
        const QImage *picture = item->previewImage();
        painter->save();
        painter->setOpacity(contentOpacity);
        if (picture) {
            painter->drawImage(rectLocal, *picture);
            pen.setWidth(1);
            pen.setColor(QColor(50, 50, 50));
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rectLocal);
        } else {
            // Without a preview picture the rect is filled white, with no border.
            painter->fillRect(rectLocal, Qt::white);
        }
        painter->restore();
        return;
    }
    // At rest a wide translucent black stroke lies under a 3 px orange one on the same rect,
    // giving the orange line a dark edge.
    painter->setBrush(Qt::NoBrush);
    pen.setWidth(5);
    pen.setColor(QColor(0, 0, 0, 50));
    painter->setPen(pen);
    painter->drawRect(rectLocal);
    pen.setWidth(3);
    pen.setColor(QColor(255, 102, 0));
    painter->setPen(pen);
    painter->drawRect(rectLocal);
    // item is set here, so this holds only when the page's allowMove is false; iconRect is 64 x 64
    // about the origin.
    if (!pageMovable()) {
        painter->save();
        painter->setOpacity(alarmOpacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(iconRect, pageCtrl->alarmIcon);
        painter->restore();
    }
}
