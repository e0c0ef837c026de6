/*
 * Runs the page arrangement layer: it keeps the selected pages framed, hands the book's other live
 * pages to the drop-slot layer, and carries out the drag that its frames report. A press resets
 * the target. A move stacks the movable frames under the pointer and tracks the slot beneath it. A
 * release, or a lost grab, ends an open drag with a drop. A drop on a slot of a movable page
 * reorders the book in one undo step; in every case the frames and slots then fly to their pages.
 * dragState, target and mouseState are shared by these handlers and reset at each end.
 */
#include "cvgctrlpage.h"

#include "controlsresources.h"
#include "ctrlgeometry.h"
#include "cvgctrlpageitem.h"
#include "cvgctrlpageprivace.h"
#include "cvgctrlpageprivaceitem.h"
#include "cvgpagearrangehost.h"

#include <render/cvggraphicsitem.h>

#include <QEasingCurve>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace {

CVGGraphicsItem *asItem(QGraphicsItem *g)
{
    return dynamic_cast<CVGGraphicsItem *>(g);
}

// True when x, y, width or height differs by more than tolerance. The equalize steps use 1e-4 to
// tell a frame resting on its page from one that must fly.
bool differs(const QRectF &a, const QRectF &b, double tolerance)
{
    return std::abs(a.x() - b.x()) > tolerance || std::abs(a.y() - b.y()) > tolerance
        || std::abs(a.width() - b.width()) > tolerance || std::abs(a.height() - b.height()) > tolerance;
}

} // namespace

CVGCtrlPage::CVGCtrlPage(QGraphicsScene *scene_, QGraphicsItem *parent)
    : CVGCtrl(scene_, parent)
{
    // Resources are set up before the alarm icon is loaded from them.
    vgInitControlsResources();
    setZValue(101);
    slotLayer = new CVGCtrlPagePrivace(scene_, parent, this);
    alarmIcon = QImage(QStringLiteral(":/Resources/i0.png"));
}

CVGCtrlPage::~CVGCtrlPage()
{
    // The frames read alarmIcon and dragState while they go.
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children)
        if (dynamic_cast<CVGCtrlItem *>(child))
            delete child;
}

CVGPageArrangeHost *CVGCtrlPage::host() const
{
    // Null when the scene does not derive from the host.
    return dynamic_cast<CVGPageArrangeHost *>(scene);
}

QList<CVGCtrlPageItem *> CVGCtrlPage::pageControls() const
{
    QList<CVGCtrlPageItem *> out;
    for (QGraphicsItem *child : childItems())
        if (auto *c = dynamic_cast<CVGCtrlPageItem *>(child))
            out.append(c);
    return out;
}

CVGCtrlItem *CVGCtrlPage::createControl()
{
    return new CVGCtrlPageItem(this);
}

void CVGCtrlPage::setEnabled(bool enabled)
{
    CVGCtrl::setEnabled(enabled);
    if (slotLayer)
        slotLayer->setEnabled(enabled);
}

void CVGCtrlPage::setItems(QList<QGraphicsItem *> list)
{
    // During a flight the new selection is dropped whole, so items and the slots keep the old
    // state.
    if (inAnimMetric())
        return;
    items = list;
    if (!slotLayer)
        return;
    // Slots go to every live book page outside the selection. Without a book the slot layer gets
    // an empty list.
    QList<QGraphicsItem *> free;
    if (CVGPageArrangeHost *book = host()) {
        for (QGraphicsItem *g : book->arrangePages()) {
            CVGGraphicsItem *p = asItem(g);
            if (p && p->stateDel == CVGGraphicsItem::VGGI_LIVE && !list.contains(g))
                free.append(g);
        }
    }
    slotLayer->setItems(free);
}

bool CVGCtrlPage::inAnimMetric() const
{
    // A flight in either layer counts, so selection changes, updates, drags and deletions wait for
    // both.
    return animMetricRunning || (slotLayer && slotLayer->inAnimMetric());
}

bool CVGCtrlPage::inAnimOpaq() const
{
    return animOpaqRunning || (slotLayer && slotLayer->inAnimOpaq());
}

void CVGCtrlPage::updateItems(double scale, double shift, QGraphicsSceneMouseEvent *event)
{
    if (inAnimMetric())
        return;
    CVGCtrl::updateItems(scale, shift, event);
    if (slotLayer)
        slotLayer->updateItems(scale, shift, event);
    // After the rebuild, a grabbed frame has its press replayed, so the target and the mouse state
    // restart from this event.
    if (grabbedControl && event)
        mouseControlPressEvent(grabbedControl, event);
}

void CVGCtrlPage::updateControls(double scale, double shift)
{
    CVGCtrl::updateControls(scale, shift);
    if (slotLayer)
        slotLayer->updateControls(scale, shift);
}

void CVGCtrlPage::sceneKeyPressEvent(QKeyEvent *event)
{
    if (event && event->key() == Qt::Key_Delete)
        delItem();
}

void CVGCtrlPage::mouseControlPressEvent(CVGCtrlItem *, QGraphicsSceneMouseEvent *event)
{
    // A press clears the target. A drag still open when mouseState no longer reports leftOnly ends
    // as a drop on nothing, and the frames fly back.
    target = nullptr;
    mouseState.update(event);
    if (dragState == 1 && !mouseState.leftOnly) {
        dropEvent(nullptr);
        target = nullptr;
        dragState = 0;
    }
}

void CVGCtrlPage::mouseControlMoveEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event)
{
    auto *grabbed = dynamic_cast<CVGCtrlPageItem *>(control);
    if (!grabbed)
        return;
    // Gives the grab back only if this frame still holds it. With no drag open, the lost-grab
    // handler then does nothing.
    auto giveUp = [grabbed]() {
        if (grabbed->scene() && grabbed->scene()->mouseGrabberItem() == grabbed)
            grabbed->ungrabMouse();
    };
    if (dragState == 0 && (!mouseState.leftOnly || mouseState.controlOnly || inAnimMetric())) {
        giveUp();
        return;
    }
    // Mid-drag, a change of buttons pauses the move without ending the drag.
    if (dragState == 1 && !mouseState.leftOnly)
        return;
    // A carried page that cannot move shows the alarm and marks the drag open. The release then
    // goes through dropEvent with no usable slot, and everything flies back.
    if (!grabbed->pageMovable()) {
        grabbed->startAnimAlarm(grabbed->alarmOpacity, 1.0);
        dragState = 1;
        return;
    }

    // Both pointer positions are mapped into the layer's coordinates, so their difference moves
    // rect, which lives there.
    const QPointF now = grabbed->mapToParent(grabbed->mapFromScene(event->scenePos()));
    const QPointF before = grabbed->mapToParent(grabbed->mapFromScene(event->lastScenePos()));
    const QPointF carry = grabbed->rect.topLeft() + (now - before);
    grabbed->pressScenePos = event->scenePos();
    // The timer starts with the drag; elapsed measures how far the followers' opening flight has
    // got.
    const bool starting = dragState == 0;
    if (starting)
        dragTime.start();
    const qint64 elapsed = dragTime.isValid() ? dragTime.elapsed() : 0;
    const double angle = grabbed->rotation();

    QList<CVGCtrlPageItem *> controls = pageControls();
    // Walks from the top of the stacking order down. Each follower takes the next k and rests 4k
    // pixels right of and below the carried frame, with content opacity 1 − 0.1k; for example, the
    // second follower sits at carry + (8, 8) with 0.8.
    std::reverse(controls.begin(), controls.end());
    int k = 0;
    for (CVGCtrlPageItem *c : qAsConst(controls)) {
        if (c->removeState != 0)
            continue;
        if (!c->pageMovable()) {
            // Unmovable frames drop to z 0 and show the alarm once, at the drag's start.
            if (starting) {
                c->setZValue(0);
                c->startAnimAlarm(c->alarmOpacity, 1.0);
            }
            continue;
        }
        const bool isGrabbed = c == grabbed;
        if (!isGrabbed)
            ++k;
        const QRectF goal(carry + (isGrabbed ? QPointF() : QPointF(4.0 * k, 4.0 * k)), c->rect.size());
        // At the start the carried frame rises to z 2 with full content, and the followers sit at
        // z 1 and start flying to their stack places. Every frame and its page switch to the
        // preview look.
        if (starting) {
            c->startRect = c->rect;
            if (isGrabbed) {
                c->setZValue(2);
                c->stopAnimContentOpaq();
                c->contentOpacity = 1.0;
            } else {
                c->setZValue(1);
                c->startAnimMetric(c->rect, goal, c->rotation(), angle);
                c->contentOpacity = std::max(0.0, 1.0 - 0.1 * k);
            }
            c->showsPreview = true;
            c->item->stopAnimOpaqPreview();
            c->item->fadePreview = 0.3;
            c->item->update();
            c->update();
            continue;
        }
        if (isGrabbed) {
            c->setRect(goal);
        } else if (elapsed < 501) {
            const double u = std::min(1.0, QEasingCurve(QEasingCurve::OutExpo).valueForProgress(elapsed / 500.0));
            const QPointF from = c->startRect.topLeft();
            const QPointF at = from + u * (goal.topLeft() - from);
            c->stopAnimMetric();
            c->setRect(QRectF(at, goal.size()));
            c->startAnimMetric(c->rect, goal, c->rotation(), angle);
        } else {
            if (c->inAnimMetric())
                c->stopAnimMetric();
            c->setRect(goal);
        }
    }
    dragState = 1;

    CVGCtrlPagePrivaceItem *found = nullptr;
    if (scene) {
        // The scene lists the topmost item first, so the topmost slot under the pointer wins.
        for (QGraphicsItem *g : scene->items(event->scenePos())) {
            if (auto *slot = dynamic_cast<CVGCtrlPagePrivaceItem *>(g)) {
                found = slot;
                break;
            }
        }
    }
    if (found != target) {
        changeTargetEvent(target, found);
        target = found;
    }
}

void CVGCtrlPage::mouseControlReleaseEvent(CVGCtrlItem *, QGraphicsSceneMouseEvent *)
{
    // Only an open drag drops; a press without a move just clears the state.
    if (dragState == 1)
        dropEvent(target);
    target = nullptr;
    dragState = 0;
    mouseState.clear();
}

void CVGCtrlPage::mouseGrabLostEvent(CVGCtrlItem *)
{
    // A drag whose grab went (another grabber, a hidden frame) gets no
    // release: it ends here, as a drop on nothing.
    if (dragState != 1)
        return;
    dragState = 0;
    target = nullptr;
    dropEvent(nullptr);
    mouseState.clear();
}

void CVGCtrlPage::changeTargetEvent(CVGCtrlPagePrivaceItem *from, CVGCtrlPagePrivaceItem *to)
{
    if (from)
        from->startAnimOpaq(from->opacity(), 0.01);
    // Only a slot whose page may move lights up.
    if (to && to->pageMovable())
        to->startAnimOpaq(to->opacity(), 1.0);
}

void CVGCtrlPage::dropEvent(CVGCtrlPagePrivaceItem *slot)
{
    CVGPageArrangeHost *book = host();
    // No slot, a slot whose page may not move, or no book: nothing is reordered and everything
    // flies back.
    if (!slot || !slot->pageMovable() || !book) {
        equalizeBoth();
        return;
    }
    const QList<QGraphicsItem *> pages = book->arrangePages();
    book->beginUndo();
    // Pages that are not carried raise c. Once c reaches the slot page's index t, the later
    // movable pages go after the carried ones. With A B C D, B selected and the slot on C (t 2),
    // the result is A C B D. A slot page not in the book (t −1) puts the selection last.
    const int t = pages.indexOf(slot->item.data());
    int c = 0;
    bool after = false;
    QList<QGraphicsItem *> before, moving, rest, fixed;
    for (int i = 0; i < pages.size(); ++i) {
        CVGGraphicsItem *p = asItem(pages.at(i));
        if (!p)
            continue;
        if (!after && c == t)
            after = true;
        if (p->selected && p->allowMove) {
            moving.append(p);
        } else if (!p->allowMove) {
            ++c;
            // Pages without move keep their index and are put back there after the others are
            // assembled, clamped to the list's end.
            p->setOrderGlobal(i);
            fixed.append(p);
        } else {
            ++c;
            (after ? rest : before).append(p);
        }
        // Every page leaves the preview look.
        p->stopAnimOpaqPreview();
        p->fadePreview = 0.0;
        p->update();
    }
    QList<QGraphicsItem *> order = before + moving + rest;
    for (QGraphicsItem *g : qAsConst(fixed)) {
        const int at = asItem(g)->orderGlobal;
        order.insert(std::clamp(at, 0, int(order.size())), g);
    }
    book->reorganizePages(order);
    book->commitUndo();
    equalizeBoth();
}

void CVGCtrlPage::equalizeBoth()
{
    equalizeChilds();
    if (slotLayer)
        slotLayer->equalizeChilds();
}

void CVGCtrlPage::equalizeChilds()
{
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        auto *c = dynamic_cast<CVGCtrlPageItem *>(child);
        if (!c)
            break;
        CVGGraphicsItem *page = c->item;
        if (!page)
            continue;
        // Each frame's content fades back to full.
        c->startAnimContentOpaq(c->contentOpacity, 1.0);
        const QRectF r = mapItemToScene(page, scaleView);
        c->stopAnimMetric();
        // A frame within 1e-4 of its page's scene rect settles in place. Any other flies there,
        // turning to the page's total static rotation.
        if (!differs(c->rect, r, 1e-4))
            c->settle();
        else
            c->startAnimMetric(c->rect, r, c->rotation(), page->getRotationTotalStatic());
        // The alarm of a page without move fades out.
        if (!page->allowMove)
            c->startAnimAlarm(c->alarmOpacity, 0.0);
    }
}

void CVGCtrlPage::equalizeChildsFromList(const QList<QGraphicsItem *> &pages)
{
    if (slotLayer) {
        // Slots of pages missing from `pages` leave the slot layer's items and are deleted at
        // once. removeState is set to 2 first, so no fade can start on them.
        for (CVGCtrlItem *f : slotLayer->frames()) {
            if (f->item && pages.contains(f->item.data()))
                continue;
            if (f->item)
                slotLayer->items.removeAll(f->item.data());
            f->removeState = 2;
            delete f;
        }
    }
    for (CVGCtrlPageItem *c : pageControls()) {
        CVGGraphicsItem *page = c->item;
        // A frame whose page is gone deselects the page, drops it from the selection and is
        // deleted.
        if (!page || !pages.contains(page)) {
            if (page) {
                page->selected = false;
                items.removeAll(page);
            }
            c->removeState = 2;
            delete c;
            continue;
        }
        // A frame whose page lies elsewhere is lifted before the shared equalize flies it.
        if (differs(c->rect, mapItemToScene(page, scaleView), 1e-4)) {
            c->lift();
        }
    }
    // Pages not framed yet that left the book leave the selection too.
    QList<QGraphicsItem *> kept;
    for (QGraphicsItem *g : qAsConst(items))
        if (pages.contains(g))
            kept.append(g);
    items = kept;
    equalizeBoth();
}
