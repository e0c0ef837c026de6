/*
 * Keeps one handle frame for each handled page item as a child of the group, and matches the
 * frames to each new selection. setItems only stores the list. updateItems then fades out frames
 * whose item left, restores and refreshes frames whose item stayed, and makes frames for the rest;
 * updateControls animates the existing frames to fresh geometry. For several items, the turned
 * corners of each live frame's item feed calcBoundingRect, and boundingBoxControlEvent moves,
 * shows or fades the single bounding-box frame. frames() reads the child list on each call, so no
 * separate frame list has to be kept in step.
 */
#include "cvgctrl.h"

#include "ctrlgeometry.h"
#include "cvgctrlitem.h"

#include <render/cvggraphicsitem.h>

#include <QGraphicsScene>
#include <QTransform>

#include <cmath>

CVGCtrl::CVGCtrl(QGraphicsScene *scene_, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsItemGroup(parent), scene(scene_)
{
    // Only a group without a parent adds itself; a child group enters the scene with its parent.
    if (scene && !parent)
        scene->addItem(this);
    setZValue(100);
    // The group itself takes no buttons, so presses go to its frames or to the items below.
    setAcceptedMouseButtons(Qt::NoButton);
}

CVGCtrl::~CVGCtrl()
{
    // The frames go first, while every member they touch still stands.
    bboxControl = nullptr;
    // Copied first, since each delete takes the child out of childItems().
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children)
        if (dynamic_cast<CVGCtrlItem *>(child))
            delete child;
}

// The bounding-box frame is a child frame too, so it is part of the result; callers that must skip
// it compare against bboxControl.
QList<CVGCtrlItem *> CVGCtrl::frames() const
{
    QList<CVGCtrlItem *> out;
    for (QGraphicsItem *child : childItems())
        if (auto *frame = dynamic_cast<CVGCtrlItem *>(child))
            out.append(frame);
    return out;
}

QList<QGraphicsItem *> CVGCtrl::getItems() const
{
    return items;
}

void CVGCtrl::setEnableBBoxControl(bool on)
{
    if (on) {
        // Turning on twice keeps the existing box.
        if (bboxControl)
            return;
        CVGCtrlItem *box = createBoundingBoxControl();
        if (!box)
            return;
        // A new box starts transparent, hidden and disabled, and boundingBoxControlEvent brings it
        // in only for a multiple selection; the QGraphicsItem versions are called, not the frame's
        // own.
        box->setOpacity(0.0);
        box->QGraphicsItem::setVisible(false);
        box->QGraphicsItem::setEnabled(false);
        box->setParentItem(this);
        bboxControl = box;
    } else if (bboxControl) {
        CVGCtrlItem *box = bboxControl;
        // Cleared before the delete, so bboxControl never names a frame that is being destroyed.
        bboxControl = nullptr;
        delete box;
    }
}

QRectF CVGCtrl::mapItemToScene(CVGGraphicsItem *item, double scale)
{
    // A null item gives an empty rect at the origin.
    if (!item)
        return QRectF(0, 0, 0, 0);
    // The chain runs from the nearest container (the spread) down to the item; without a
    // container, it starts at the root.
    QList<CVGGraphicsItem *> chain;
    for (CVGGraphicsItem *e = item; e; e = e->getParent()) {
        chain.prepend(e);
        if (e->type == CVGGraphicsItem::VGGI_CONTAINER)
            break;
    }
    QTransform m;
    for (CVGGraphicsItem *e : qAsConst(chain)) {
        const QRectF r = e->getRectStatic();
        // The chain's first element is placed as a spread even when it has a parent above it.
        CVGGraphicsItem *p = e == chain.first() ? nullptr : e->getParent();
        if (p) {
            const QRectF pr = p->getRectStatic();
            // Child centres are offsets from the parent's centre: a child at x 20 with width 60,
            // in a parent 200 wide, gives 20 + (60 - 200) / 2 = -50, then scaled.
            m.translate(r.x() * scale + (r.width() - pr.width()) * scale / 2,
                        r.y() * scale + (r.height() - pr.height()) * scale / 2);
        } else {
            // A spread's position is where the page view laid it out, in
            // scene pixels already; only its size is in book units.
            m.translate(r.x() + r.width() * scale / 2, r.y() + r.height() * scale / 2);
        }
        // Rotating after the translate makes each deeper offset turn with its ancestors.
        m.rotate(e->getRotationStatic());
    }
    // The origin mapped through the whole chain is the item's centre; the returned rect is not
    // turned.
    const QPointF c = m.map(QPointF(0, 0));
    const QRectF r = item->getRectStatic();
    const double w = r.width() * scale;
    const double h = r.height() * scale;
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

void CVGCtrl::calcBoundingRect(const QPolygonF &points, QRectF &rect, double &angleFrom, double &angleTo)
{
    if (!bboxControl)
        return;
    // The search starts from the box's present rotation, so the box turns as little as possible.
    angleFrom = bboxControl->rotation();
    QRectF r0;
    double a0 = 0.0;
    minBoundingRect(points, r0, a0);
    // A rectangle turned by a0 plus any quarter turn covers the same box, with width and height
    // swapped on the odd turns.
    const double candidates[4] = {a0, normAngle(a0 + 90), normAngle(a0 + 180), normAngle(a0 + 270)};
    int best = 0;
    double bestDistance = 0.0;
    for (int i = 0; i < 4; ++i) {
        // Distance around the circle: angleFrom 350 against candidates 10, 100, 190 and 280 gives
        // 20, 110, 160 and 70, so 10 wins; the strict < keeps the earlier candidate on a tie.
        double d = std::abs(angleFrom - candidates[i]);
        if (d > 180)
            d = 360 - d;
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    angleTo = candidates[best];
    // Unwraps the start so the animation runs the short way: from 350 to 10, the start becomes
    // -10, a 20-degree turn.
    if (std::abs(angleTo - angleFrom) > 180)
        angleFrom = angleTo - angleFrom < 0 ? angleFrom - 360 : angleFrom + 360;
    // A quarter turn swaps the sides, so the rect is rebuilt with them swapped about the same
    // centre.
    if (best == 1 || best == 3) {
        const QPointF c = r0.center();
        r0 = QRectF(c.x() - r0.height() / 2, c.y() - r0.width() / 2, r0.height(), r0.width());
    }
    rect = r0;
}

// The four corners of the item's rect turned by its total rotation about its centre.
QPolygonF CVGCtrl::rotatedItemRect(CVGGraphicsItem *item, double scale)
{
    const QRectF r = mapItemToScene(item, scale);
    const double a = item ? item->getRotationTotalStatic() : 0.0;
    QPolygonF out;
    // Corners are turned about the local origin and then moved to the centre, clockwise from the
    // top left; a null item gives four points at the origin.
    const QRectF local(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    for (const QPointF &p : {local.topLeft(), local.topRight(), local.bottomRight(), local.bottomLeft()})
        out.append(turnPoint(p, a) + r.center());
    return out;
}

void CVGCtrl::setEnabled(bool enabled)
{
    // Disabling also hides, so an inactive layer neither paints nor takes events.
    QGraphicsItemGroup::setEnabled(enabled);
    setVisible(enabled);
}

void CVGCtrl::setItems(QList<QGraphicsItem *> list)
{
    items = list;
}

bool CVGCtrl::inAnimMetric() const
{
    return animMetricRunning;
}

bool CVGCtrl::inAnimOpaq() const
{
    return animOpaqRunning;
}

void CVGCtrl::updateItems(double scale, double shift, QGraphicsSceneMouseEvent *event)
{
    scaleView = scale;
    const int n = items.size();
    // With nothing selected and nothing shown, only the scale is stored.
    if (n == 0 && !controlsShown)
        return;
    // A press grab from an earlier selection never carries over; it is set again below only for a
    // single selected item.
    grabbedControl = nullptr;

    if (n == 0) {
        multiSelection = false;
        controlsShown = false;
        // removeControl skips the bounding box; the call below fades the box because
        // multiSelection is now false.
        for (CVGCtrlItem *frame : frames())
            removeControl(frame);
        if (bboxControl)
            boundingBoxControlEvent(bboxControl, QRectF(0, 0, 0, 0), 0, 0, shift);
        return;
    }

    if (n == 1) {
        multiSelection = false;
        controlsShown = true;
        auto *one = dynamic_cast<CVGGraphicsItem *>(items.first());
        CVGCtrlItem *kept = nullptr;
        // A frame is kept only when it shows the same item and restoreControl accepts it; every
        // other frame fades out. If the item is not a page item, all frames go and addControl
        // makes none.
        for (CVGCtrlItem *frame : frames()) {
            if (frame->item != one || !one)
                removeControl(frame);
            else if (restoreControl(frame))
                kept = frame;
        }
        CVGCtrlItem *f = addControl(one, kept);
        if (bboxControl)
            boundingBoxControlEvent(bboxControl, QRectF(0, 0, 0, 0), 0, 0, shift);
        // The press that selected the item goes on as a grab on its new frame, so the moves and
        // the release that follow reach that frame.
        if (event && f && f->marksSelection) {
            f->mouseGrabbed = true;
            f->pressPosPending = true;
            grabbedControl = f;
            ++f->pressCount;
            f->grabMouse();
            f->startTapWait();
        }
        return;
    }

    multiSelection = true;
    controlsShown = true;
    // rest ends as the selected items that still need a frame.
    QList<QGraphicsItem *> rest = items;
    for (CVGCtrlItem *frame : frames()) {
        CVGGraphicsItem *its = frame->item;
        const int at = its ? items.indexOf(its) : -1;
        // A frame in state 2 is neither restored nor removed; its item stays in rest and gets a
        // second frame.
        if (at >= 0) {
            if (restoreControl(frame)) {
                addControl(its, frame);
                rest.removeAll(its);
            }
        } else {
            removeControl(frame);
        }
    }
    for (QGraphicsItem *g : qAsConst(rest))
        if (auto *it = dynamic_cast<CVGGraphicsItem *>(g))
            addControl(it, nullptr);
    if (bboxControl) {
        QPolygonF points;
        for (CVGCtrlItem *frame : frames()) {
            // Only live frames count; each adds the four turned corners of its item.
            if (frame->removeState != 0)
                continue;
            frame->setScaleView(scale);
            if (frame->item)
                points += rotatedItemRect(frame->item, scale);
        }
        QRectF r;
        double from = 0, to = 0;
        calcBoundingRect(points, r, from, to);
        boundingBoxControlEvent(bboxControl, r, from, to, shift);
    }
}

void CVGCtrl::updateControls(double scale, double shift)
{
    scaleView = scale;
    QPolygonF polygon;
    for (CVGCtrlItem *frame : frames()) {
        if (frame->removeState != 0)
            continue;
        frame->setScaleView(scale);
        CVGGraphicsItem *it = frame->item;
        if (!it)
            continue;
        const QRectF r = mapItemToScene(it, scale);
        const double a = it->getRotationTotalStatic();
        double s = frame->rotation();
        // Unwraps the start angle to take the short way: a frame at 350 going to 10 starts from
        // -10.
        if (std::abs(a - s) > 180)
            s = a - s < 0 ? s - 360 : s + 360;
        if (it->rotationContent != frame->rotationContent) {
            frame->rotationContent = it->rotationContent;
            frame->updateMetrics();
        }
        const QRectF c = it->rectContent;
        frame->setRectContent(QRectF(c.x() * scale, c.y() * scale, c.width() * scale, c.height() * scale));
        // Animates from the frame's rect, moved right by shift, to the item's scene rect.
        frame->startAnimMetric(frame->rect.translated(shift, 0), r, s, a);
        if (bboxControl)
            polygon = polygon.united(rotatedItemRect(it, scale));
    }
    if (bboxControl) {
        bboxControl->setScaleView(scale);
        QRectF r;
        double from = 0, to = 0;
        calcBoundingRect(polygon, r, from, to);
        boundingBoxControlEvent(bboxControl, r, from, to, shift);
    }
}

void CVGCtrl::setMode(int value)
{
    mode = value;
}

// Empty in the base layer; a subclass overrides the commands it supports.
void CVGCtrl::delItem() {}
void CVGCtrl::clearItemSource() {}
void CVGCtrl::clearItemContent() {}
void CVGCtrl::clearItem() {}
void CVGCtrl::setTextItem(QString) {}
void CVGCtrl::setTextFontItem(QString) {}
void CVGCtrl::setTextSizeItem(int) {}
void CVGCtrl::setTextAlignItem(int) {}
void CVGCtrl::setTextColorItem(unsigned int) {}
void CVGCtrl::setTextVectorItem(bool) {}
void CVGCtrl::setOpaqItem(int) {}
void CVGCtrl::setRItem(int) {}
void CVGCtrl::setGItem(int) {}
void CVGCtrl::setBItem(int) {}
void CVGCtrl::setMirrorItem(int) {}
void CVGCtrl::setBgColorItem(unsigned int) {}
void CVGCtrl::upItemZLevel() {}
void CVGCtrl::downItemZLevel() {}
void CVGCtrl::upItemZLevelForce(int) {}
void CVGCtrl::downItemZLevelForce(int) {}
void CVGCtrl::beginUndo() {}
void CVGCtrl::commitUndo() {}
void CVGCtrl::resjectUndo() {}
void CVGCtrl::beginUndoExternal() {}
void CVGCtrl::commitUndoExternal() {}
void CVGCtrl::rejectUndoExternal() {}
void CVGCtrl::sceneKeyPressEvent(QKeyEvent *) {}

void CVGCtrl::addControlEvent(CVGCtrlItem *control)
{
    control->startAnimOpaq(control->opacity(), 1.0);
}

void CVGCtrl::removeControlEvent(CVGCtrlItem *control)
{
    // Fades the frame out; it stays a child and is not deleted here.
    control->startAnimOpaq(control->opacity(), 0.0);
}

void CVGCtrl::boundingBoxControlEvent(CVGCtrlItem *control, QRectF r, double angleFrom, double angleTo, double shift)
{
    if (!control)
        return;
    // A shown box animates from its current rect, moved by shift, to the new one.
    if (multiSelection && control->isVisible()) {
        control->startAnimMetric(control->rect.translated(shift, 0), r, angleFrom, angleTo);
        control->stopAnimOpaq();
        control->startAnimOpaq(control->opacity(), 1.0);
    } else if (multiSelection) {
        control->setRect(r);
        if (control->rotation() != angleTo) {
            control->QGraphicsItem::setRotation(angleTo);
            control->updateRotationEvent();
        }
        control->stopAnimOpaq();
        control->startAnimOpaq(control->opacity(), 1.0);
    } else {
        control->stopAnimOpaq();
        control->startAnimOpaq(control->opacity(), 0.0);
    }
}

void CVGCtrl::mouseControlPressEvent(CVGCtrlItem *, QGraphicsSceneMouseEvent *) {}
void CVGCtrl::mouseControlReleaseEvent(CVGCtrlItem *, QGraphicsSceneMouseEvent *) {}
void CVGCtrl::mouseControlMoveEvent(CVGCtrlItem *, QGraphicsSceneMouseEvent *) {}
void CVGCtrl::mouseControlDoubleClickEvent(CVGCtrlItem *, QGraphicsSceneMouseEvent *) {}
void CVGCtrl::mouseControlTapEvent(CVGCtrlItem *, QGraphicsSceneMouseEvent *) {}
void CVGCtrl::wheelControlEvent(CVGCtrlItem *, QGraphicsSceneWheelEvent *) {}
void CVGCtrl::mouseAnhorPressEvent(CVGCtrlItem *, CVGCtrlAnchor *, QGraphicsSceneMouseEvent *) {}
void CVGCtrl::mouseAnhorReleaseEvent(CVGCtrlItem *, CVGCtrlAnchor *, QGraphicsSceneMouseEvent *) {}
void CVGCtrl::mouseAnhorMoveEvent(CVGCtrlItem *, CVGCtrlAnchor *, QGraphicsSceneMouseEvent *) {}
void CVGCtrl::mouseAnhorDoubleClickEvent(CVGCtrlItem *, CVGCtrlAnchor *, QGraphicsSceneMouseEvent *) {}
void CVGCtrl::wheelAnhorEvent(CVGCtrlItem *, CVGCtrlAnchor *, QGraphicsSceneWheelEvent *) {}
void CVGCtrl::mouseEnterItemEvent(CVGGraphicsItem *) {}
void CVGCtrl::mouseLeaveItemEvent(CVGGraphicsItem *) {}
void CVGCtrl::mouseGrabLostEvent(CVGCtrlItem *) {}

QRectF CVGCtrl::boundingRect() const
{
    // A fixed square from the scene origin, independent of where the frames are.
    return QRectF(0, 0, 100000, 100000);
}

CVGCtrlItem *CVGCtrl::createBoundingBoxControl()
{
    // Base frames; a layer overrides both factories to make its own frame type.
    return new CVGCtrlItem(this);
}

CVGCtrlItem *CVGCtrl::createControl()
{
    return new CVGCtrlItem(this);
}

CVGCtrlItem *CVGCtrl::addControl(CVGGraphicsItem *item, CVGCtrlItem *control)
{
    // A null item makes no frame and returns nullptr.
    if (!item)
        return nullptr;
    if (!control) {
        control = createControl();
        if (!control)
            return nullptr;
        control->setParentItem(this);
        // A new frame starts transparent, so addControlEvent fades it in.
        control->setOpacity(0.0);
    }
    if (control->marksSelection)
        item->selected = true;
    // updateMetrics runs only when the item, the scale or the content rotation changed.
    if (control->item != item) {
        control->item = item;
        control->updateMetrics();
    }
    if (control->scaleView != scaleView) {
        control->scaleView = scaleView;
        control->updateMetrics();
    }
    control->setRect(mapItemToScene(item, scaleView));
    const double total = item->getRotationTotalStatic();
    // The rotation is compared exactly; updateRotationEvent runs only on a change.
    if (control->rotation() != total) {
        control->QGraphicsItem::setRotation(total);
        control->updateRotationEvent();
    }
    const QRectF c = item->rectContent;
    control->setRectContent(QRectF(c.x() * scaleView, c.y() * scaleView, c.width() * scaleView, c.height() * scaleView));
    if (control->rotationContent != item->rotationContent) {
        control->rotationContent = item->rotationContent;
        control->updateMetrics();
    }
    control->setRectClipRaw(item->rectClipRaw);
    addControlEvent(control);
    return control;
}

void CVGCtrl::removeControl(CVGCtrlItem *control)
{
    // The bounding box is never removed this way, only through setEnableBBoxControl.
    if (!control || control == bboxControl)
        return;
    if (control->marksSelection && control->item)
        control->item->selected = false;
    // State 2 stays 2; any other state becomes 1, a fading frame that restoreControl can bring
    // back.
    if (control->removeState != 2)
        control->removeState = 1;
    removeControlEvent(control);
}

bool CVGCtrl::restoreControl(CVGCtrlItem *control)
{
    // A frame in state 2 cannot come back; any other frame becomes live again (state 0).
    if (!control || control->removeState == 2)
        return false;
    control->removeState = 0;
    return true;
}
