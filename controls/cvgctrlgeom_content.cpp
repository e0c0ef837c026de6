// CVGCtrlGeom: the picture inside an item. Its three handles move, turn and
// scale it, and a frame resize refits it; the picture always covers the
// clip. Picture rects are item units from the item's top-left; the control
// mirrors them times its view scale.
#include "cvgctrlgeom.h"

#include "ctrlgeometry.h"
#include "cvgctrlanchor.h"
#include "cvgctrlgeom_p.h"
#include "cvgctrlgeomitem.h"
#include "fitchildrect.h"

#include <render/cvggraphicsitem.h>

#include <QGraphicsSceneMouseEvent>
#include <QLineF>

#include <algorithm>
#include <cmath>

namespace ctrlgeom {

// Only NaN or infinite coordinates fail this check; an empty or negative size still passes.
bool finiteRect(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Both the position and the size are scaled, so the rect keeps its place relative to the origin.
// Multiplying by the control's scaleView turns item units into control units.
QRectF scaledRect(const QRectF &r, double s)
{
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

// rectClipRaw holds fractions of the item rect. For example, rect 200×100 with raw (0.1, 0.2, 0.5,
// 0.5) gives (20, 20, 100, 50). A null item gives an empty rect.
QRectF clipInItemUnits(const CVGGraphicsItem *item)
{
    if (!item)
        return QRectF();
    const QRectF raw = item->rectClipRaw;
    const double w = item->rect.width();
    const double h = item->rect.height();
    return QRectF(raw.x() * w, raw.y() * h, raw.width() * w, raw.height() * h);
}

// The image is grown if needed, never shrunk, and then shifted so that the clip, turned into the
// image's axes, lies inside it. Non-finite or non-positive input is returned unchanged.
QRectF coverClamp(const QRectF &image, double degrees, const QRectF &clip)
{
    if (!finiteRect(image) || !finiteRect(clip) || !(image.width() > 0) || !(image.height() > 0)
        || !(clip.width() > 0) || !(clip.height() > 0) || !std::isfinite(degrees))
        return image;
    const double rad = degrees * 0.017453292519943295;
    const double c = std::abs(std::cos(rad));
    const double s = std::abs(std::sin(rad));
    // This is the clip's bounding box in the image's axes: a 100×50 clip at 90 degrees needs
    // 50×100.
    const double bw = c * clip.width() + s * clip.height();
    const double bh = s * clip.width() + c * clip.height();
    double w = image.width();
    double h = image.height();
    const double k = std::max(bw / w, bh / h);
    // This growth happens only when k > 1. It keeps the image's top-left corner, and the shift
    // below then places the image.
    if (k * w > w || k * h > h) {
        w *= k;
        h *= k;
    }
    const QPointF kc = clip.center();
    const QPointF centre = image.topLeft() + QPointF(w / 2, h / 2);
    const QPointF a = turnPoint(centre - kc, -degrees);
    const double lx = kc.x() + a.x() - w / 2;
    const double ly = kc.y() + a.y() - h / 2;
    const double bx = kc.x() - bw / 2;
    const double by = kc.y() - bh / 2;
    // Example at 0 degrees: with clip (0, 0, 100, 100) and image (10, 0, 200, 200), k is 0.5 so
    // there is no growth. Here lx is 10 and bx is 0, so the x shift is -10, giving (0, 0, 200,
    // 200).
    const QPointF shift(std::min(bx - lx, 0.0) + std::max(bx + bw - lx - w, 0.0),
                        std::min(by - ly, 0.0) + std::max(by + bh - ly - h, 0.0));
    return QRectF(image.topLeft() + turnPoint(shift, degrees), QSizeF(w, h));
}

bool hasContent(const CVGGraphicsItem *item)
{
    // Any load state but none counts as present.
    return item && item->stateContent != CVGGraphicsItem::VGGI_LOAD_NONE;
}

bool hasSource(const CVGGraphicsItem *item)
{
    return item && item->stateSrc != CVGGraphicsItem::VGGI_LOAD_NONE;
}

} // namespace ctrlgeom

using namespace ctrlgeom;

// 0 is stored as 3; 1 and 2 are kept as they are; any other value leaves the mode unchanged.
void CVGCtrlGeom::setContentResizeMode(int value)
{
    if (value == 0)
        contentResizeMode = 3;
    else if (value == 1 || value == 2)
        contentResizeMode = value;
}

// A non-finite rect is dropped. Otherwise the item gets the rect in item units and the control
// gets it times its view scale, so the two stay in step.
void CVGCtrlGeom::writeContent(CVGCtrlGeomItem *c, const QRectF &r)
{
    if (!c->item || !finiteRect(r))
        return;
    c->item->setRectContent(r);
    c->setRectContent(scaledRect(r, c->scaleView));
}

void CVGCtrlGeom::contentMove(CVGCtrlGeomItem *c, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event)
{
    CVGGraphicsItem *item = c->item;
    // Even when no move is made, the press point still advances. Without this, the next valid move
    // would apply the whole distance at once.
    if (!item || !(c->scaleView > 0)) {
        anchor->pressScenePos = event->scenePos();
        return;
    }
    // The step is incremental: it measures from the last event in item coordinates, divided by the
    // view scale to get item units. Then it clamps so the turned picture still covers the clip.
    const QPointF delta = (item->mapFromScene(event->scenePos()) - item->mapFromScene(anchor->pressScenePos))
        / c->scaleView;
    const double theta = normAngle(item->rotationContent);
    const QRectF moved = item->rectContent.translated(delta);
    writeContent(c, coverClamp(moved, theta, clipInItemUnits(item)));
    anchor->pressScenePos = event->scenePos();
}

void CVGCtrlGeom::contentRotate(CVGCtrlGeomItem *c, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event)
{
    CVGGraphicsItem *item = c->item;
    if (!item)
        return;
    const QPointF c0 = c->mapToParent(c->rectClipLocal.center());
    const QPointF m = c->mapToParent(c->mapFromScene(event->scenePos()) - anchor->pressPos);
    const QPointF h = c->mapToParent(c->mapFromScene(anchor->mapToScene(anchor->rectShape.center())));
    // The new angle is the control's content rotation plus the turn, about the clip centre, from
    // the handle's line to the pointer's line. Ctrl snaps to rotateSnapStep and takes priority
    // over Shift.
    double a = normAngle(c->rotationContent + QLineF(c0, m).angleTo(QLineF(c0, h)));
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ControlModifier)
        a = getRotateSnap(a, rotateSnapStep, rotateSnapTolerance);
    else if (mods & Qt::ShiftModifier)
        a = getRotateSnap(a, rotateSnapStepShift, rotateSnapTolerance);
    const QRectF k = clipInItemUnits(item);
    QRectF r;
    // Mode 1 refits from the current picture and angle, so each step builds on the last. The other
    // modes always refit from the state at the press.
    if (contentResizeMode == 1) {
        r = fitChildRect(k, k, item->rectContent, item->rectContent, Trans2D::fromDegrees(item->rotationContent),
                         Trans2D::fromDegrees(a), k.center(), 1, 1);
    } else {
        r = fitChildRect(k, k, pressRectContent, pressRectContent, Trans2D::fromDegrees(pressRotationContent),
                         Trans2D::fromDegrees(a), k.center(), 1, 1);
    }
    // A non-finite fit abandons this step, leaving both the rect and the rotation as they were.
    if (!finiteRect(r))
        return;
    item->setRectContent(r);
    item->setRotationContent(a);
    c->setRotationContent(a);
    c->setRectContent(scaledRect(r, c->scaleView));
}

void CVGCtrlGeom::contentScale(CVGCtrlGeomItem *c, QGraphicsSceneMouseEvent *event)
{
    CVGGraphicsItem *item = c->item;
    if (!item || !(c->scaleView > 0))
        return;
    const QPointF p = c->mapFromScene(event->scenePos());
    const QPointF d = p - c->pressPos;
    const double phi = c->rotationContent * 0.017453292519943295;
    // This is the drag projected on the picture's turned x axis. With view scale 1, 25 pixels
    // along it gives f = 1.5, while -100 would give -1 and is clamped to 0.01.
    const double s = std::cos(-phi) * d.x() - std::sin(-phi) * d.y();
    // Never below 0.01: a long drag to the left shrinks, it does not turn the picture inside out.
    const double f = std::max(s / 50.0 / c->scaleView + 1.0, 0.01);
    const QRectF from = item->rectContent;
    const QRectF sized = scaledRect(from, f);
    const double theta = item->rotationContent;
    const QRectF k = clipInItemUnits(item);
    const QRectF fitted = fitChildRect(k, k, from, sized, Trans2D::fromDegrees(theta), Trans2D::fromDegrees(theta),
                                       k.center(), 1, 1);
    QRectF clamped = coverClamp(sized, theta, k);
    // If clamping only gave back the old size, the old rect is kept, so the picture does not drift
    // at its smallest covering size.
    if (ctrlFuzzyEqual(clamped.width(), from.width()) && ctrlFuzzyEqual(clamped.height(), from.height()))
        clamped = from;
    QRectF result;
    // Of the two candidates, the smaller one is taken, with the fitted one winning a tie in
    // height.
    if (fitted.width() > clamped.width() + 1e-6)
        result = clamped;
    else if (std::abs(fitted.height() - clamped.height()) <= 1e-6)
        result = fitted;
    else
        result = fitted.height() > clamped.height() ? clamped : fitted;
    writeContent(c, result);
    // The press point advances, so each move scales the current picture again.
    c->pressPos = p;
}

// clipBefore is the clip as it was before the resize step. After equalizeItem, the clip is read
// again as the new clip, and the picture is refitted from the old clip to the new one.
void CVGCtrlGeom::contentRefit(CVGCtrlGeomItem *c, CVGCtrlAnchor *anchor, const QRectF &clipBefore,
                               bool proportional, bool command, double m)
{
    CVGGraphicsItem *item = c->item;
    if (!item)
        return;
    const QRectF a = clipBefore;
    c->equalizeItem();
    const QRectF b = clipInItemUnits(item);
    QRectF r;
    // Mode 2 refits from the picture and angle at the press, about the old clip's centre.
    if (contentResizeMode == 2) {
        const Trans2D t = Trans2D::fromDegrees(normAngle(pressRotationContent));
        r = fitChildRect(a, b, pressRectContent, pressRectContent, t, t, a.center(), 1, 1);
    } else if (contentResizeMode == 1) {
        const Trans2D t = Trans2D::fromDegrees(normAngle(item->rotationContent));
        const QRectF from = item->rectContent;
        const QRectF size = proportional ? QRectF(from.topLeft(), from.size() * m) : from;
        QPointF g = a.center();
        // For an edge or corner handle, the fit is pinned 0.1 item units inside the side that
        // stays fixed. For example, the top handle on clip (0, 0, 100, 50) pins at (50, 49.9), so
        // the picture follows the frame's fixed side.
        if (!command && !c->anhorIsScale(anchor)) {
            const double in = 0.1;   // item units inside the fixed side
            if (anchor == c->topAnchor)
                g = QPointF(a.center().x(), a.y() + a.height() - in);
            else if (anchor == c->bottomAnchor)
                g = QPointF(a.center().x(), a.y() + in);
            else if (anchor == c->leftAnchor)
                g = QPointF(a.x() + a.width() - in, a.center().y());
            else if (anchor == c->rightAnchor)
                g = QPointF(a.x() + in, a.center().y());
            else if (anchor == c->topLeftAnchor)
                g = QPointF(a.x() + a.width() - in, a.y() + a.height() - in);
            else if (anchor == c->topRightAnchor)
                g = QPointF(a.x() + in, a.y() + a.height() - in);
            else if (anchor == c->bottomLeftAnchor)
                g = QPointF(a.x() + a.width() - in, a.y() + in);
            else if (anchor == c->bottomRightAnchor)
                g = QPointF(a.x() + in, a.y() + in);
        }
        r = fitChildRect(a, b, from, size, t, t, g, 1, 1);
    } else {
        // In mode 3, the current picture is scaled by m about the old clip's centre.
        const Trans2D t = Trans2D::fromDegrees(normAngle(item->rotationContent));
        const QRectF from = item->rectContent;
        r = fitChildRect(a, b, from, QRectF(from.topLeft(), from.size() * m), t, t, a.center(), 1, 1);
    }
    writeContent(c, r);
}
