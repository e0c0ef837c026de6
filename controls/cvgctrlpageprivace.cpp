/*
 * Keeps one slot per page and records, for each slot, the parent and order its page had when the
 * slot was added. equalizeChilds() compares each slot's page with that record: a page still in
 * place rests, and a moved one gets a flight from the slot's rect to the page's new scene rect,
 * with the slot painting the preview. removeControlEvent gives the page its own preview back
 * before a resting slot is deleted.
 */
#include "cvgctrlpageprivace.h"

#include "cvgctrlpage.h"
#include "cvgctrlpageprivaceitem.h"

#include <render/cvggraphicsitem.h>

CVGCtrlPagePrivace::CVGCtrlPagePrivace(QGraphicsScene *scene_, QGraphicsItem *parent, CVGCtrlPage *page)
    : CVGCtrl(scene_, parent), pageCtrl(page)
{
}

CVGCtrlPagePrivace::~CVGCtrlPagePrivace() = default;

CVGCtrlItem *CVGCtrlPagePrivace::createControl()
{
    return new CVGCtrlPagePrivaceItem(this);
}

void CVGCtrlPagePrivace::addControlEvent(CVGCtrlItem *control)
{
    // 0.01 is the opacity the slot's paint treats as hidden. A home is recorded only when none is
    // held, so a slot keeps its first place; a QPointer whose parent is gone reads as none and is
    // recorded again.
    control->setOpacity(0.01);
    if (auto *slot = dynamic_cast<CVGCtrlPagePrivaceItem *>(control)) {
        if (slot->item && !slot->homeParent) {
            slot->homeParent = slot->item->getParent();
            slot->homeIndex = slot->item->orderLocal;
        }
    }
}

void CVGCtrlPagePrivace::removeControlEvent(CVGCtrlItem *control)
{
    auto *slot = dynamic_cast<CVGCtrlPagePrivaceItem *>(control);
    if (!slot)
        return;
    // Clearing the page control's target keeps it from pointing at the deleted slot.
    if (pageCtrl && pageCtrl->target == slot)
        pageCtrl->target = nullptr;
    // A flying slot is deleted by the base when its flight ends.
    if (slot->inAnimMetric())
        return;
    // The page's preview fade is stopped and pinned at 1, so the page shows its own picture again.
    if (slot->item) {
        slot->item->stopAnimOpaqPreview();
        slot->item->fadePreview = 1.0;
        slot->item->update();
    }
    slot->removeState = 2;
    delete slot;
}

void CVGCtrlPagePrivace::equalizeChilds()
{
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        auto *slot = dynamic_cast<CVGCtrlPagePrivaceItem *>(child);
        if (!slot)
            break;
        CVGGraphicsItem *page = slot->item;
        if (!page)
            continue;
        // r is where the flight ends if the page has moved.
        const QRectF r = mapItemToScene(page, scaleView);
        // Every slot is reset to hidden and the page's fade is stopped before the check, so both
        // branches start from the same state.
        slot->stopAnimOpaq();
        slot->setOpacity(0.01);
        page->stopAnimOpaqPreview();
        // Same parent and order as recorded means the page has not moved: the slot stops painting
        // and the page shows its own preview.
        if (page->getParent() == slot->homeParent && page->orderLocal == slot->homeIndex) {
            slot->showsPreview = false;
            page->fadePreview = 1.0;
            page->update();
            continue;
        }
        // Shifted so that the flight runs even onto the same rect.
        slot->setRect(slot->rect.translated(0.1, 0));
        // Flies from the slot's rect and rotation to the page's. The page's own preview is hidden,
        // and the home moves to the new place so that the next call sees it as unchanged.
        slot->startAnimMetric(slot->rect, r, slot->rotation(), page->getRotationTotalStatic());
        slot->showsPreview = true;
        page->fadePreview = 0.0;
        page->update();
        slot->homeParent = page->getParent();
        slot->homeIndex = page->orderLocal;
    }
}
