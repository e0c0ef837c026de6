// CVGCtrlGeom: pointer and key handling. Dragging an item control moves
// its item, the edge and corner handles resize it about the opposite side or
// corner (or its centre with Command), the rotation handle turns it; a
// multiple selection follows its bounding box. Scene pixels throughout.
#include "cvgctrlgeom.h"

#include "ctrlgeometry.h"
#include "cvgctrlanchor.h"
#include "cvgctrlgeom_p.h"
#include "cvgctrlgeomitem.h"

#include <render/cvggraphicsitem.h>

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Smallest width or height a resize may leave, in scene pixels; resizeStep enforces it, scaling
// both sides together when the ratio is kept.
constexpr double kMinSide = 10.0;   // scene pixels

// Gives a/b, or 1 when b is zero or the quotient is not finite, so an old side of zero scales
// positions by nothing instead of by infinity. Example: ratioOr1(30, 20) is 1.5 and ratioOr1(30,
// 0) is 1.
double ratioOr1(double a, double b)
{
    return b != 0.0 && std::isfinite(a / b) ? a / b : 1.0;
}

} // namespace

// Acts only in a multiple selection when the press is on an item control rather than the bounding
// box: the box drops to half opacity and the pressed control rises to full. fadeForRelease
// reverses both.
void CVGCtrlGeom::fadeForPress(CVGCtrlItem *control)
{
    if (multiSelection && control != bboxControl) {
        if (bboxControl)
            bboxControl->startAnimOpaq(bboxControl->opacity(), 0.5);
        control->startAnimOpaq(control->opacity(), 1.0);
    }
}

// Mirrors fadeForPress: the box returns to full opacity, the released control to half, and then
// the item controls are refreshed at the current view scale.
void CVGCtrlGeom::fadeForRelease(CVGCtrlItem *control)
{
    if (multiSelection && control != bboxControl) {
        if (bboxControl)
            bboxControl->startAnimOpaq(bboxControl->opacity(), 1.0);
        control->startAnimOpaq(control->opacity(), 0.5);
        updateItems(scaleView, 0, nullptr);
    }
}

void CVGCtrlGeom::mouseControlPressEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event)
{
    // Buttons are recorded before any early return, so the move and release handlers see this
    // press even when the control is on its way out.
    mouseState.update(event);
    if (!control || control->removeState != 0)
        return;
    fadeForPress(control);
    // A press on the box while no single control is picked inside it turns off the anchors of the
    // last picked control.
    if (multiSelection && !selInMultisel && control == bboxControl && multiselControl)
        checkAnhorState(multiselControl, false);
    // Markers show only for a press of the left button alone; any other combination hides them.
    if (mouseState.leftOnly)
        snapLinesOn(control, nullptr);
    else
        snapLinesOff(control);
    // Opens the gesture that endGesture in the matching release closes.
    beginGesture();
}

void CVGCtrlGeom::mouseControlReleaseEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *)
{
    if (!control)
        return;
    if (control->removeState == 0)
        fadeForRelease(control);
    // A control on its way out still closes the step its gesture opened.
    snapLinesOff(control);
    endGesture();
    mouseState.clear();
}

// Only mode 0 with the left button alone moves anything, and page items never move.
void CVGCtrlGeom::mouseControlMoveEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event)
{
    if (mode != 0 || !mouseState.leftOnly)
        return;
    auto *c = dynamic_cast<CVGCtrlGeomItem *>(control);
    if (!c || c->removeState != 0 || (c->item && c->item->type == CVGGraphicsItem::VGGI_PAGE))
        return;
    // Both the current and the previous pointer positions go through the control's own mapping
    // into its parent, so delta is in parent coordinates whatever the control's rotation.
    // pressScenePos then advances, so each event adds only its own increment.
    const QPointF delta = c->mapToParent(c->mapFromScene(event->scenePos()))
        - c->mapToParent(c->mapFromScene(c->pressScenePos));
    c->pressScenePos = event->scenePos();
    c->setPos(c->rect.topLeft() + delta);
    // Snapping runs only for a single selection in mode 1 or 2, after the raw move; only the first
    // record of each axis shifts the control, while all records go to snapShown for highlighting.
    if (!multiSelection && (snapMode == 1 || snapMode == 2)) {
        snapShown.clear();
        if (updateSnap(c, nullptr, nullptr, false, false)) {
            QTransform turn;
            // When checkSnapmode gives 2, distances are measured along the item's turned axes, so
            // the shift is turned by the control's rotation; in mode 1 it stays axis-aligned.
            // Example: at rotation 90 an x distance of 5 becomes a shift of about (0, 5).
            if (checkSnapmode(c) == 2)
                turn.rotate(c->rotation());
            const QList<CVGSnapRec> xs = snapX;
            const QList<CVGSnapRec> ys = snapY;
            if (!xs.isEmpty()) {
                const QPointF v = turn.map(QPointF(xs.first().distance, 0));
                c->setPos(c->rect.topLeft() + v);
                // The same shift is added to pressScenePos, so the next event's delta takes it
                // back. The snap offset therefore never builds up, and the control returns to the
                // pointer once it leaves the snap range.
                c->pressScenePos += v;
                snapShown += xs;
            }
            if (!ys.isEmpty()) {
                const QPointF v = turn.map(QPointF(0, ys.first().distance));
                c->setPos(c->rect.topLeft() + v);
                c->pressScenePos += v;
                snapShown += ys;
            }
        }
        snapOn(c);
    }
    c->equalizeItem();
    // Dragging the box moves every item control by the raw delta, with no snap shift.
    if (c == bboxControl) {
        for (CVGCtrlGeomItem *child : itemControls()) {
            child->setPos(child->rect.topLeft() + delta);
            child->equalizeItem();
        }
    }
}

void CVGCtrlGeom::mouseControlTapEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event)
{
    // Acts only on a tap on the box in a multiple selection while no control is picked inside it.
    // The first control listed at the point becomes the picked one, its anchors go on, it takes
    // the mouse grab, and the opacities swap.
    if (!multiSelection || selInMultisel || control != bboxControl)
        return;
    const QList<CVGCtrlGeomItem *> hits = controlsAtPoint(event->scenePos());
    if (hits.isEmpty())
        return;
    CVGCtrlGeomItem *c = hits.first();
    if (multiselControl && multiselControl != c)
        checkAnhorState(multiselControl, false);
    multiselControl = c;
    checkAnhorState(c, true);
    // These flags let the picked control carry on with the press as if it had been pressed itself.
    c->mouseGrabbed = true;
    c->pressPosPending = true;
    grabbedControl = c;
    ++c->pressCount;
    // The box's gesture goes on in the picked control: its lost grab is no end.
    const bool open = m_gestureOpen;
    m_gestureOpen = false;
    c->grabMouse();
    m_gestureOpen = open;
    if (bboxControl)
        bboxControl->startAnimOpaq(bboxControl->opacity(), 0.5);
    c->startAnimOpaq(c->opacity(), 1.0);
}

void CVGCtrlGeom::mouseAnhorPressEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event)
{
    // Reset before the early returns, so a rejected press leaves no content state from an earlier
    // gesture.
    pressRectContent = QRectF();
    pressRotationContent = 0.0;
    mouseState.update(event);
    auto *c = dynamic_cast<CVGCtrlGeomItem *>(control);
    if (!c || c->removeState != 0)
        return;
    fadeForPress(control);
    if (mouseState.leftOnly) {
        // A content handle shows the content frame in place of the snap markers.
        if (c->anhorIsContent(anchor)) {
            c->contentFrameShown = true;
            c->startAnimContentOpaq(c->contentOpacity, 1.0);
        } else {
            snapLinesOn(control, anchor);
        }
    }
    // The picture's content rect and rotation at press time are kept for the rest of the gesture.
    if (c->item) {
        pressRectContent = c->item->rectContent;
        pressRotationContent = c->item->rotationContent;
    }
    beginGesture();
}

void CVGCtrlGeom::mouseAnhorReleaseEvent(CVGCtrlItem *control, CVGCtrlAnchor *, QGraphicsSceneMouseEvent *)
{
    // Cleared here as well as on press, so no saved content state outlives the gesture.
    pressRectContent = QRectF();
    pressRotationContent = 0.0;
    auto *c = dynamic_cast<CVGCtrlGeomItem *>(control);
    if (!c)
        return;
    if (c->removeState == 0)
        fadeForRelease(control);
    // The content frame fades out only if a left-only press showed it.
    if (mouseState.leftOnly && c->contentFrameShown)
        c->startAnimContentOpaq(c->contentOpacity, 0.0);
    snapLinesOff(control);
    endGesture();
    mouseState.clear();
}

void CVGCtrlGeom::mouseAnhorMoveEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event)
{
    if (mode != 0 || !mouseState.leftOnly || !anchor)
        return;
    auto *c = dynamic_cast<CVGCtrlGeomItem *>(control);
    // The box's handles act only in a multiple selection.
    if (!c || c->removeState != 0 || (c == bboxControl && !multiSelection))
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool command = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    // The ratio is kept for the box, with Shift or Alt, or on a scale handle; Command (the Control
    // modifier) resizes about the centre.
    const bool proportional = c == bboxControl || shift || alt || c->anhorIsScale(anchor);

    double dwp = 0.0, dhp = 0.0, turn = 0.0;
    // For corner and rotation handles the pointer is related to the item's centre c0 and the
    // handle's centre h. m is the pointer less the handle's press offset, in parent coordinates.
    // Both the proportional growth and the turn angle come from these points.
    if (c->anhorIsAngular(anchor) || anchor == c->rotateAnchor) {
        const QPointF c0 = c->mapToParent(c->rectLocal.center());
        const QPointF m = c->mapToParent(c->mapFromScene(event->scenePos()) - anchor->pressPos);
        const QPointF h = c->mapToParent(c->mapFromScene(anchor->mapToScene(anchor->rectShape.center())));
        const QLineF l1(c0, m);
        const QLineF l2(c0, h);
        // The pointer measured along the diagonal through the handle, signed:
        // past the centre it counts as a shrink, where its mere distance
        // from the centre would grow the item again.
        const double diagonal = l2.length();
        const double along = diagonal > 0.0
            ? ((m.x() - c0.x()) * (h.x() - c0.x()) + (m.y() - c0.y()) * (h.y() - c0.y())) / diagonal
            : l1.length();
        // d is half of what the pointer gained along the diagonal. It is split by the rect's
        // ratio, so the longer side takes all of d. Example: a 200×100 rect (r = 2) with the
        // handle 100 from the centre and the pointer at 120 along gives d = 10, dwp = 10 and dhp =
        // 5.
        const double d = (along - diagonal) * 0.5;
        const double r = c->rect.height() != 0.0 ? c->rect.width() / c->rect.height() : 1.0;
        if (r < 1) {
            dwp = r * d;
            dhp = d;
        } else {
            dwp = d;
            dhp = d / r;
        }
        // The angle from the pointer line to the handle line; rotateStep adds it to the current
        // rotation.
        turn = l1.angleTo(l2);
    }
    if (anchor == c->rotateAnchor)
        rotateStep(c, anchor, turn);
    else if (anchor == c->contentMoveAnchor)
        contentMove(c, anchor, event);
    else if (anchor == c->contentRotateAnchor)
        contentRotate(c, anchor, event);
    else if (anchor == c->contentScaleAnchor)
        contentScale(c, event);
    else if (c->anhorIsAngular(anchor) || c->anhorIsAverage(anchor))
        resizeStep(c, anchor, event, dwp, dhp, proportional, command);
}

// Outside modes 1 and 2 the new angle goes through getRotateSnap with rotateSnapStep and
// rotateSnapTolerance. In those modes, for a single selection only, it snaps to nearby outlines
// through the rotation markers.
void CVGCtrlGeom::rotateStep(CVGCtrlGeomItem *c, CVGCtrlAnchor *anchor, double turn)
{
    const double before = c->rotation();
    double a = normAngle(before + turn);
    if (snapMode != 1 && snapMode != 2) {
        a = getRotateSnap(a, rotateSnapStep, rotateSnapTolerance);
    } else if (!multiSelection) {
        // The raw angle is set first, so updateSnap measures from the turned control.
        c->setRotation(a);
        snapShown.clear();
        bool hit = false;
        auto take = [&] {
            if (!snapX.isEmpty()) {
                // Subtracting the recorded angle difference puts the rotation onto the target's.
                a -= snapX.first().angle;
                snapShown += snapX;
            }
            if (!snapY.isEmpty()) {
                a -= snapY.first().angle;
                snapShown += snapY;
            }
        };
        if (snapLineA && updateSnap(c, anchor, snapLineA, false, false)) {
            hit = true;
            take();
        }
        // hit is passed as keepPoints, so the points the first marker showed stay visible.
        if (snapLineB && updateSnap(c, anchor, snapLineB, false, hit))
            take();
        snapOn(c);
    }
    a = normAngle(a);
    c->setRotation(a);
    c->equalizeItem();
    // When the box turns, each item control's centre is carried round the box's centre by the net
    // change, snap included. Its own rotation grows by the same amount and its size stays.
    if (c == bboxControl) {
        const double delta = normAngle(a - before);
        const QPointF o = c->mapToScene(c->rectLocal.center());
        for (CVGCtrlGeomItem *child : itemControls()) {
            const QRectF r = child->rect;
            const QPointF centre = turnPoint(r.center(), delta, o);
            child->setRect(QRectF(centre.x() - r.width() / 2, centre.y() - r.height() / 2, r.width(), r.height()));
            child->setRotation(normAngle(child->rotation() + delta));
            child->equalizeItem();
        }
    }
}

// Resizes from the pointer's offset in the handle's coordinates; corners that keep the ratio use
// the dwp and dhp from mouseAnhorMoveEvent.
void CVGCtrlGeom::resizeStep(CVGCtrlGeomItem *c, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event, double dwp,
                             double dhp, bool proportional, bool command)
{
    // Mapped here: the position Qt put in the event can come from a stale
    // transform of a handle that moved during the previous event.
    const QPointF d = anchor->mapFromScene(event->scenePos()) - anchor->pressPos;
    double dw = 0.0, dh = 0.0;
    // Edge handles change one side only; the others use both components, with the sign set by the
    // side the handle is on. Example: dragging the left handle 15 px to the left gives d.x = −15
    // and dw = +15.
    if (anchor == c->topAnchor)
        dh = -d.y();
    else if (anchor == c->bottomAnchor)
        dh = d.y();
    else if (anchor == c->leftAnchor)
        dw = -d.x();
    else if (anchor == c->rightAnchor)
        dw = d.x();
    else {
        dw = c->anhorIsLeft(anchor) ? -d.x() : d.x();
        dh = c->anhorIsTop(anchor) ? -d.y() : d.y();
    }
    const bool corner = c->anhorIsAngular(anchor);
    const bool keepRatio = corner && proportional;
    if (keepRatio) {
        dw = dwp;
        dh = dhp;
    }
    // With Command the size changes on both sides of the centre, so the growth doubles.
    if (command) {
        dw *= 2;
        dh *= 2;
    }
    const QRectF old = c->rect;
    const double w = old.width();
    const double h = old.height();
    QSizeF n(w + dw, h + dh);
    // Below the minimum, a ratio-keeping resize scales both sides by the larger factor; otherwise
    // each side is clamped on its own. Example: n = 20×5 gives k = max(0.5, 2) = 2, so the new
    // size is 40×10.
    if (n.width() < kMinSide || n.height() < kMinSide) {
        if (keepRatio && w > 0 && h > 0) {
            // Past the opposite side the ratio of the new size means nothing:
            // the minimum at the old one.
            const double k = n.width() > 0 && n.height() > 0
                ? std::max(kMinSide / n.width(), kMinSide / n.height())
                : std::max(kMinSide / w, kMinSide / h);
            n = n.width() > 0 && n.height() > 0 ? n * k : QSizeF(w, h) * k;
        } else {
            n = QSizeF(std::max(n.width(), kMinSide), std::max(n.height(), kMinSide));
        }
    }
    // A non-finite size leaves the control untouched.
    if (!std::isfinite(n.width()) || !std::isfinite(n.height()))
        return;

    CVGCtrlAnchor *fixed = c->anhorAnti(anchor);
    // f is the point held still: the old centre with Command or when there is no opposite handle,
    // otherwise the centre offset by the opposite handle's position.
    const QPointF f = command || !fixed ? old.center() : old.center() + fixed->pos();
    const double theta = c->rotation();
    // q1 is f scaled into the new size, and target is where f sits on screen after rotation. The
    // new top-left puts the scaled point back on target. Example, unrotated: old rect 0,0 100×50,
    // f = (100,25), new 120×50: topLeft = (100,25) − (60,25) − (60,0) = (−20,0), so the right edge
    // stays at 100.
    const QPointF q = f - old.topLeft();
    const QPointF q1(q.x() * ratioOr1(n.width(), w), q.y() * ratioOr1(n.height(), h));
    const QPointF target = turnPoint(f, theta, old.center());
    const QPointF half(n.width() / 2, n.height() / 2);
    const QPointF topLeft = target - half - turnPoint(q1 - half, theta);
    c->setRect(QRectF(topLeft, n));

    // getSnapMetrics yields the snapped rect for each marker that matched; the second marker works
    // from the first one's result.
    if (!multiSelection && (snapMode == 1 || snapMode == 2)) {
        snapShown.clear();
        bool hit = false;
        QRectF snapped;
        if (snapLineA && updateSnap(c, anchor, snapLineA, false, false)
            && getSnapMetrics(c, anchor, snapLineA, command, proportional, snapped)) {
            c->setRect(snapped);
            snapShown += snapX;
            snapShown += snapY;
            hit = true;
        }
        if (snapLineB && updateSnap(c, anchor, snapLineB, false, hit)
            && getSnapMetrics(c, anchor, snapLineB, command, proportional, snapped)) {
            c->setRect(snapped);
            snapShown += snapX;
            snapShown += snapY;
        }
        snapOn(c);
    }

    // The smaller of the scale factors actually applied, snap included, drives both the content
    // refit and the scaling of the box's children.
    const double m = std::min(ratioOr1(c->rect.width(), w), ratioOr1(c->rect.height(), h));
    if (c->item)
        contentRefit(c, anchor, ctrlgeom::clipInItemUnits(c->item), proportional, command, m);
    // Each child's offset from the box centre and its size are scaled by m about the new centre.
    // Example: m = 2 moves a child 10 px right of the centre to 20 px right and doubles its size.
    // Content rects scale by m too.
    if (c == bboxControl) {
        const QPointF oldCentre = old.center();
        const QPointF newCentre = c->rect.center();
        for (CVGCtrlGeomItem *child : itemControls()) {
            const QRectF r = child->rect;
            const QSizeF size = r.size() * m;
            const QPointF centre = newCentre + (r.center() - oldCentre) * m;
            child->setRect(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                                  size.height()));
            child->equalizeItem();
            if (ctrlgeom::hasContent(child->item)) {
                child->item->setRectContent(ctrlgeom::scaledRect(child->item->rectContent, m));
                child->setRectContent(ctrlgeom::scaledRect(child->item->rectContent, child->scaleView));
            }
        }
    }
}

// Delete removes the item, clears its content with Control, or clears its source with Alt. Arrow
// keys nudge through the bounding box control.
void CVGCtrlGeom::sceneKeyPressEvent(QKeyEvent *event)
{
    if (!event)
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Delete:
        if (mods & Qt::ControlModifier)
            clearItemContent();
        else if (mods & Qt::AltModifier)
            clearItemSource();
        else
            delItem();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveOnButton(bboxControl, unsigned(event->key()), mods & Qt::ShiftModifier);
        break;
    default:
        break;
    }
}

void CVGCtrlGeom::moveOnButton(CVGCtrlItem *control, unsigned int key, bool shift)
{
    auto *c = dynamic_cast<CVGCtrlGeomItem *>(control);
    // A rejected control returns before beginUndo, so it opens no undo step.
    if (!c || c->removeState != 0 || (c->item && c->item->type == CVGGraphicsItem::VGGI_PAGE))
        return;
    beginUndo();
    // One pixel per key press, ten with Shift; any other key gives a zero delta but still goes
    // through beginUndo and commitUndo.
    const double step = shift ? 10 : 1;
    QPointF delta;
    if (key == Qt::Key_Left)
        delta = QPointF(-step, 0);
    else if (key == Qt::Key_Up)
        delta = QPointF(0, -step);
    else if (key == Qt::Key_Right)
        delta = QPointF(step, 0);
    else if (key == Qt::Key_Down)
        delta = QPointF(0, step);
    c->setPos(c->rect.topLeft() + delta);
    c->equalizeItem();
    // Every other item control moves by the same delta; page items are skipped.
    for (CVGCtrlGeomItem *child : itemControls()) {
        if (child == c || child->item->type == CVGGraphicsItem::VGGI_PAGE)
            continue;
        child->setPos(child->rect.topLeft() + delta);
        child->equalizeItem();
    }
    commitUndo();
}
