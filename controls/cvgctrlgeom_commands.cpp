// CVGCtrlGeom: the item property commands, deletion and the clearing of an
// item's source picture, picture or both. Each is one undo step of the
// selection's spread (or part of an open external bracket). The clearing
// commands wait, without user input, for their fades to play.
#include "cvgctrlgeom.h"

#include "cvgctrlgeom_p.h"
#include "cvgctrlgeomitem.h"
#include "fitchildrect.h"
#include "uiwait.h"

#include <render/cvggraphicsitem.h>

#include <QPointer>

#include <algorithm>

using namespace ctrlgeom;

// Every command built on this is one undo step: the change runs on each item of the live item
// controls, then the controls are refreshed at the current view scale before the commit. With no
// handled item the bracket still opens and commits.
template <typename F>
void CVGCtrlGeom::forEachHandled(F change)
{
    beginUndo();
    for (CVGGraphicsItem *item : handledItems())
        change(item);
    updateItems(scaleView, 0, nullptr);
    commitUndo();
}

void CVGCtrlGeom::setTextItem(QString text)
{
    forEachHandled([&](CVGGraphicsItem *item) { item->setSourceText(text); });
}

void CVGCtrlGeom::setTextFontItem(QString font)
{
    // No storage: the item resolves the path with the one it holds.
    forEachHandled([&](CVGGraphicsItem *item) { item->setFontText(font, nullptr); });
}

void CVGCtrlGeom::setTextSizeItem(int size)
{
    forEachHandled([&](CVGGraphicsItem *item) { item->setFontSize(size); });
}

void CVGCtrlGeom::setTextAlignItem(int value)
{
    // Only 1 and 2 have a meaning of their own: 1 centres, 2 aligns right, and 0 or any other
    // value, such as 5, aligns left.
    const Qt::AlignmentFlag align = value == 1 ? Qt::AlignCenter : value == 2 ? Qt::AlignRight : Qt::AlignLeft;
    forEachHandled([&](CVGGraphicsItem *item) {
        item->setAlignText(align);
        item->update();
    });
}

void CVGCtrlGeom::setTextColorItem(unsigned int color)
{
    forEachHandled([&](CVGGraphicsItem *item) {
        // Only text items take the colour; other kinds in the selection are left alone but stay
        // inside the same undo step.
        if (item->kind == CVGGraphicsItem::VGGI_KIND_TEXT)
            item->setColorText(color);
    });
}

void CVGCtrlGeom::setOpaqItem(int value)
{
    // Stored as given: the menu and the book file read it back; painting clamps.
    forEachHandled([&](CVGGraphicsItem *item) {
        // Example: 128 gives about 0.502 and 300 gives about 1.176, which is kept uncapped.
        item->opacity = value / 255.0;
        item->update();
    });
}

void CVGCtrlGeom::setRItem(int value)
{
    forEachHandled([&](CVGGraphicsItem *item) {
        // The cap only limits the top: 300 becomes 1.0, while a negative value such as -10 is
        // stored as about -0.039.
        item->colorR = std::min(1.0, value / 255.0);
        item->update();
    });
}

void CVGCtrlGeom::setGItem(int value)
{
    forEachHandled([&](CVGGraphicsItem *item) {
        item->colorG = std::min(1.0, value / 255.0);
        item->update();
    });
}

void CVGCtrlGeom::setBItem(int value)
{
    forEachHandled([&](CVGGraphicsItem *item) {
        item->colorB = std::min(1.0, value / 255.0);
        item->update();
    });
}

void CVGCtrlGeom::setMirrorItem(int value)
{
    // Only 0 to 3 mean something; another value would paint as none and save as "XY".
    const bool known = value >= 0 && value <= 3;
    // An unknown value leaves the mirror as it was but still repaints the item and still counts as
    // a step.
    forEachHandled([&](CVGGraphicsItem *item) {
        if (known)
            item->mirror = value;
        item->update();
    });
}

void CVGCtrlGeom::setBgColorItem(unsigned int color)
{
    forEachHandled([&](CVGGraphicsItem *item) {
        // Any alpha byte in the given value is dropped, so the background is always stored opaque.
        QColor c = QColor::fromRgb(QRgb(color));
        c.setAlpha(255);
        item->bgColor = c;
        item->update();
    });
}

void CVGCtrlGeom::setTextVectorItem(bool vector)
{
    // Only text items whose vector flag differs from the request are gathered. With none, the
    // method returns without opening an undo step.
    QList<QGraphicsItem *> texts;
    for (CVGGraphicsItem *item : handledItems())
        if (item->kind == CVGGraphicsItem::VGGI_KIND_TEXT && item->text.vector != vector)
            texts.append(item);
    if (texts.isEmpty())
        return;
    // The selection is replaced by just these text items, and `container` is retaken from the
    // first of them. This lets the forced z-level command below act on them alone.
    setItems(texts);
    updateItems(scaleView, 0, nullptr);
    if (vector)
        upItemZLevelForce(1);
    else
        downItemZLevelForce(1);
}

// Controls being removed, controls without an item, items that are not live, and pages themselves
// are skipped. Each remaining item is marked as removing, dropped from `items`, deselected and
// detached from its control, all inside the undo bracket.
void CVGCtrlGeom::delItem()
{
    beginUndo();
    QList<QPointer<CVGGraphicsItem>> gone;
    for (CVGCtrlItem *frame : frames()) {
        auto *c = dynamic_cast<CVGCtrlGeomItem *>(frame);
        if (!c || c->removeState != 0 || !c->item)
            continue;
        CVGGraphicsItem *item = c->item;
        if (item->stateDel != CVGGraphicsItem::VGGI_LIVE || item->getParent(CVGGraphicsItem::VGGI_PAGE) == item)
            continue;
        item->setStateDel(CVGGraphicsItem::VGGI_REMOVING);
        gone.append(item);
        items.removeAll(item);
        item->selected = false;
        c->item = nullptr;
    }
    commitUndo();
    // These are guarded pointers, so an item deleted after the commit is skipped rather than
    // touched.
    for (const QPointer<CVGGraphicsItem> &item : qAsConst(gone)) {
        if (!item)
            continue;
        // Back to live only so that the page can start the removal itself.
        item->stateDel = CVGGraphicsItem::VGGI_LIVE;
        if (CVGGraphicsItem *page = item->getParent(CVGGraphicsItem::VGGI_PAGE))
            page->delChild(item);
    }
    // Refreshed after the controls lost their items, so that no handles remain over the deleted
    // items.
    updateItems(scaleView, 0, nullptr);
    commitUndo();
}

void CVGCtrlGeom::clearItemSource()
{
    clearLayers(true, false);
}

void CVGCtrlGeom::clearItemContent()
{
    clearLayers(false, true);
}

void CVGCtrlGeom::clearItem()
{
    clearLayers(true, true);
}

// `both` means the whole item is cleared. With one layer only, an item that lacks that layer is
// skipped: for example, clearItemSource passes over an item with no source, while clearItem
// processes every item control.
void CVGCtrlGeom::clearLayers(bool source, bool content)
{
    beginUndo();
    const bool both = source && content;
    QList<QPointer<CVGGraphicsItem>> collected;
    for (CVGCtrlGeomItem *c : itemControls()) {
        CVGGraphicsItem *item = c->item;
        const bool src = hasSource(item);
        const bool img = hasContent(item);
        if (!both && ((source && !src) || (content && !img)))
            continue;
        // The clip and both rotations are captured first, because the source branch resets the
        // clip before it refits.
        const QRectF clipBefore = clipInItemUnits(item);
        const Trans2D from = Trans2D::fromDegrees(item->rotationContent);
        const Trans2D to = Trans2D::fromDegrees(item->getRotationContentStatic());
        // Each present layer fades from 1 to 0, and the animations play during the wait below.
        if (source && src)
            item->startAnimOpaqSource(1, 0);
        if (content && img)
            item->startAnimOpaqContent(1, 0);
        const QRectF target = item->getRectStatic();
        // When the source is cleared, the clip becomes the whole frame. The picture is refitted
        // from the old clip into the full static rect, and every metric is animated toward its
        // static value.
        if (source) {
            item->setRectClipRaw(QRectF(0, 0, 1, 1));
            const QRectF whole(0, 0, target.width(), target.height());
            const QRectF r = fitChildRect(clipBefore, whole, item->rectContent, item->getRectContentStatic(), from,
                                          to, clipBefore.center(), 1, 1);
            if (item->setAnimMetricValues(item->rect, target, item->rotation(), item->getRotationStatic(),
                                          item->rectContent, r, item->rotationContent,
                                          item->getRotationContentStatic(), item->scale, item->getScaleStatic(),
                                          item->scaleContent, item->getScaleContentStatic(), item->scaleView,
                                          item->getScaleViewStatic(), false))
                item->startAnimMetric();
        } else {
            // When only the picture is cleared, the frame stays where it is. The clip fraction is
            // scaled to the static size, for example raw (0.25, 0, 0.5, 1) on 200×100 gives (50,
            // 0, 100, 100), and the picture scale animates toward 0.4.
            const QRectF raw = item->rectClipRaw;
            const QRectF after(raw.x() * target.width(), raw.y() * target.height(), raw.width() * target.width(),
                               raw.height() * target.height());
            const QRectF r = fitChildRect(clipBefore, after, item->rectContent, item->getRectContentStatic(), from,
                                          to, clipBefore.center(), item->scaleContent, 0.4);
            if (item->setAnimMetricValues(item->rect, item->rect, item->rotation(), item->rotation(),
                                          item->rectContent, r, item->rotationContent, item->rotationContent,
                                          item->scale, item->scale, item->scaleContent, 0.4, item->scaleView,
                                          item->scaleView, false))
                item->startAnimMetric();
        }
        collected.append(item);
    }
    // Only the last collected item is watched. The wait holds while its metric animation runs, or
    // while the fade of the requested layer runs: the picture fade whenever content is cleared,
    // otherwise the source fade. The wait is bounded by kUiWaitBoundMs.
    if (!collected.isEmpty()) {
        // Held as QPointer: the wait delivers events that may delete the item.
        const QPointer<CVGGraphicsItem> waited = collected.last();
        uiWaitWhile(
            [&] {
                if (!waited)
                    return false;
                if (waited->inProcessMetric())
                    return true;
                if (content)
                    return waited->inProcessOpaqContent();
                return waited->inProcessOpaqSource();
            },
            kUiWaitBoundMs);
    }
    for (const QPointer<CVGGraphicsItem> &item : qAsConst(collected)) {
        if (!item)
            continue;
        // When only one layer is cleared, any metric animation still running is stopped here. The
        // layer's hash use is released, its source is emptied, and its fade factor goes back to 1.
        if (source && hasSource(item)) {
            if (!both)
                item->stopAnimMetric();
            item->delHashUseSrc();
            item->setSource(QString(), nullptr);
            item->stopAnimOpaqSource();
            item->fadeSource = 1.0;
        }
        if (content && hasContent(item)) {
            if (!both)
                item->stopAnimMetric();
            item->delHashUseContent();
            item->setSourceContent(QString(), nullptr);
            item->stopAnimOpaqContent();
            item->fadeContent = 1.0;
            // An emptied picture slot starts again at scale 1.
            item->setScaleContent(1.0);
        }
        item->update();
    }
    updateItems(scaleView, 0, nullptr);
    commitUndo();
}
