// CVGCtrlGeom: construction, resources, taking a selection, which item
// control takes the mouse, and the layer-level overrides.
#include "cvgctrlgeom.h"

#include "controlsresources.h"
#include "cvgctrlanchor.h"
#include "cvgctrlgeomitem.h"
#include "cvgctrlgeomopaqanim.h"
#include "cvgctrlgeomprivace.h"

#include <render/cvggraphicsitem.h>

#include <QPainter>
#include <QPen>
#include <QTransform>

namespace {

// A quarter turn; on screen (y down), it turns the picture clockwise.
QImage turned90(const QImage &image)
{
    return image.transformed(QTransform().rotate(90));
}

} // namespace

CVGCtrlGeom::CVGCtrlGeom(QGraphicsScene *scene_, QGraphicsItem *parent)
    : CVGCtrl(scene_, parent)
{
    vgInitControlsResources();
    setAcceptedMouseButtons(Qt::NoButton);
    snapTargets = new CVGCtrlGeomPrivace(scene_, parent, this);

    frameTileH = QPixmap(QStringLiteral(":/Resources/icl0.png"));
    frameTileV = QPixmap(QStringLiteral(":/Resources/icl1.png"));
    // Two 16 x 16 tiles, each with one 2-pixel line through the middle; the lines run past the
    // tile edges, so after clipping they cross the whole tile.
    QImage line(16, 16, QImage::Format_ARGB32);
    line.fill(Qt::transparent);
    {
        QPainter p(&line);
        QPen pen(QColor(0, 0, 50, 150));
        pen.setWidth(2);
        p.setPen(pen);
        p.drawLine(QPointF(8, -2), QPointF(8, 18));
    }
    contentLineV = QPixmap::fromImage(line);
    // The same image is cleared and redrawn; the vertical tile already has its own pixmap.
    line.fill(Qt::transparent);
    {
        QPainter p(&line);
        QPen pen(QColor(0, 0, 50, 150));
        pen.setWidth(2);
        p.setPen(pen);
        p.drawLine(QPointF(-2, 8), QPointF(18, 8));
    }
    contentLineH = QPixmap::fromImage(line);

    snapTileV = QPixmap(QStringLiteral(":/Resources/ic7.png"));
    snapTileH = QPixmap(QStringLiteral(":/Resources/ic8.png"));
    targetFill = QPixmap(QStringLiteral(":/Resources/ic9.png"));
    // Pictures 0 to 5 come from resources; 6, 7 and 8 are 3, 4 and 5 turned a quarter, 9 is 8
    // turned again and 10 is 9 turned again. The order matters, since 9 reads 8 and 10 reads 9.
    for (int i = 0; i <= 5; ++i)
        handleImages[i] = QImage(QStringLiteral(":/Resources/ic%1.png").arg(i));
    handleImages[6] = turned90(handleImages[3]);
    handleImages[7] = turned90(handleImages[4]);
    handleImages[8] = turned90(handleImages[5]);
    handleImages[9] = turned90(handleImages[8]);
    handleImages[10] = turned90(handleImages[9]);

    // Comes after the pictures: the box is made through createControl, which sizes each handle
    // from its picture when setImage is called.
    setEnableBBoxControl(true);
    if (bboxControl)
        bboxControl->tapEnabled = true;

    snapMode = 0;
    snapModeUsed = 0;
    undoExternal = false;
    // Pictures 11 to 15 are loaded after the box; createControl uses none of them.
    for (int i = 0; i < 5; ++i)
        handleImages[11 + i] = QImage(QStringLiteral(":/Resources/ind%1.png").arg(i));
    contentResizeMode = 3;
}

CVGCtrlGeom::~CVGCtrlGeom()
{
    // Frames first, while the pictures and lists they point at still stand.
    bboxControl = nullptr;
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children)
        if (dynamic_cast<CVGCtrlItem *>(child))
            delete child;
}

// Live frames of this layer's type that handle an item, in child order, without the bounding box.
QList<CVGCtrlGeomItem *> CVGCtrlGeom::itemControls() const
{
    QList<CVGCtrlGeomItem *> out;
    for (CVGCtrlItem *frame : frames()) {
        auto *c = dynamic_cast<CVGCtrlGeomItem *>(frame);
        if (c && c != bboxControl && c->item && c->removeState == 0)
            out.append(c);
    }
    return out;
}

QList<CVGGraphicsItem *> CVGCtrlGeom::handledItems() const
{
    QList<CVGGraphicsItem *> out;
    for (CVGCtrlGeomItem *c : itemControls())
        out.append(c->item);
    return out;
}

void CVGCtrlGeom::setEnabled(bool enabled)
{
    // Disabling ends any gesture first; the snap-target layer is switched together with this one.
    if (!enabled)
        endGesture();
    CVGCtrl::setEnabled(enabled);
    if (snapTargets)
        snapTargets->setEnabled(enabled);
}

void CVGCtrlGeom::setItems(QList<QGraphicsItem *> list)
{
    // A gesture under way belongs to the old selection's spread.
    endGesture();
    // container is recomputed from the first item; an empty list, or one that starts with a
    // non-page item, leaves it null.
    container = nullptr;
    CVGCtrl::setItems(list);
    QList<QGraphicsItem *> targets;
    auto *first = list.isEmpty() ? nullptr : dynamic_cast<CVGGraphicsItem *>(list.first());
    if (first) {
        container = first->getParent(CVGGraphicsItem::VGGI_CONTAINER);
        // Snap targets exist only when the first item is a region inside a container: each page of
        // that container, and each live child of a page that is not itself selected. Otherwise the
        // empty list clears the targets.
        if (first->type == CVGGraphicsItem::VGGI_REGION && container) {
            for (QGraphicsItem *pg : container->childItems()) {
                auto *page = dynamic_cast<CVGGraphicsItem *>(pg);
                if (!page)
                    continue;
                targets.append(page);
                for (QGraphicsItem *child : page->childItems()) {
                    auto *c = dynamic_cast<CVGGraphicsItem *>(child);
                    if (c && c->stateDel == CVGGraphicsItem::VGGI_LIVE && !list.contains(child))
                        targets.append(child);
                }
            }
        }
    }
    if (snapTargets)
        snapTargets->setItems(targets);
}

bool CVGCtrlGeom::inAnimMetric() const
{
    if (animMetricRunning)
        return true;
    return snapTargets && snapTargets->inAnimMetric();
}

bool CVGCtrlGeom::inAnimOpaq() const
{
    if (animOpaqRunning)
        return true;
    return snapTargets && snapTargets->inAnimOpaq();
}

void CVGCtrlGeom::updateItems(double scale, double shift, QGraphicsSceneMouseEvent *event)
{
    // The base may set grabbedControl for the selecting press; that press is then replayed on the
    // frame, so the drag starts in the same gesture. The snap layer gets no press.
    CVGCtrl::updateItems(scale, shift, event);
    if (snapTargets)
        snapTargets->updateItems(scale, shift, nullptr);
    if (grabbedControl && event)
        mouseControlPressEvent(grabbedControl, event);
}

void CVGCtrlGeom::updateControls(double scale, double shift)
{
    CVGCtrl::updateControls(scale, shift);
    if (snapTargets)
        snapTargets->updateControls(scale, shift);
}

void CVGCtrlGeom::setMode(int value)
{
    // The long-press photo drag cuts the gesture: what it did stays one step.
    endGesture();
    mode = value;
    // A non-zero mode fades the content picture of each live item frame and turns its snap lines
    // off.
    if (value != 0) {
        for (CVGCtrlItem *frame : frames()) {
            auto *c = dynamic_cast<CVGCtrlGeomItem *>(frame);
            if (!c || c->removeState != 0 || c == bboxControl)
                continue;
            c->startAnimContentOpaq(c->contentOpacity, 0.0);
            snapLinesOff(c);
        }
    }
    // Rebuilds with shift 0, whatever shift the last update used.
    updateItems(scaleView, 0, nullptr);
}

CVGCtrlItem *CVGCtrlGeom::createControl()
{
    auto *c = new CVGCtrlGeomItem(this, this);
    // Handles on opposite sides share one picture; each handle holds a pointer into handleImages.
    c->rotateAnchor->setImage(&handleImages[1]);
    c->topAnchor->setImage(&handleImages[6]);
    c->bottomAnchor->setImage(&handleImages[6]);
    c->rightAnchor->setImage(&handleImages[3]);
    c->leftAnchor->setImage(&handleImages[3]);
    c->topLeftAnchor->setImage(&handleImages[7]);
    c->bottomRightAnchor->setImage(&handleImages[7]);
    c->topRightAnchor->setImage(&handleImages[4]);
    c->bottomLeftAnchor->setImage(&handleImages[4]);
    c->topLeftScaleAnchor->setImage(&handleImages[10]);
    c->topRightScaleAnchor->setImage(&handleImages[5]);
    c->bottomLeftScaleAnchor->setImage(&handleImages[9]);
    c->bottomRightScaleAnchor->setImage(&handleImages[8]);
    c->contentMoveAnchor->setImage(&handleImages[0]);
    c->contentRotateAnchor->setImage(&handleImages[1]);
    c->contentScaleAnchor->setImage(&handleImages[2]);
    // The content move handle takes the mouse over 24 x 24 instead of 12 x 12.
    c->contentMoveAnchor->setShape(QRectF(-12, -12, 24, 24));
    return c;
}

CVGCtrlItem *CVGCtrlGeom::createBoundingBoxControl()
{
    // These handles keep their mouse area but draw nothing; the rotate and corner handles stay
    // drawn.
    auto *c = static_cast<CVGCtrlGeomItem *>(createControl());
    for (CVGCtrlAnchor *a : {c->contentMoveAnchor, c->contentRotateAnchor, c->contentScaleAnchor, c->topAnchor,
                             c->rightAnchor, c->bottomAnchor, c->leftAnchor, c->topLeftScaleAnchor,
                             c->topRightScaleAnchor, c->bottomLeftScaleAnchor, c->bottomRightScaleAnchor})
        a->setFlag(QGraphicsItem::ItemHasNoContents, true);
    // The box has no picture: its picture handles would swallow presses in
    // the middle of the box, which is where a selection is grabbed to move.
    for (CVGCtrlAnchor *a : {c->contentMoveAnchor, c->contentRotateAnchor, c->contentScaleAnchor})
        a->setVisible(false);
    return c;
}

QList<CVGCtrlGeomItem *> CVGCtrlGeom::controlsAtPoint(QPointF scenePoint)
{
    QList<CVGCtrlGeomItem *> out;
    for (CVGCtrlItem *frame : frames()) {
        auto *c = dynamic_cast<CVGCtrlGeomItem *>(frame);
        // Hit-tests in each frame's own coordinates, so a turned frame is tested by its turned
        // shape; frames still fading out count too, and the bounding box never does.
        if (c && c != bboxControl && c->contains(c->mapFromScene(scenePoint)))
            out.append(c);
    }
    return out;
}

void CVGCtrlGeom::setSelInMultisel(bool value)
{
    // No change means no work; otherwise every frame but the box is rechecked as active.
    if (value == selInMultisel)
        return;
    selInMultisel = value;
    for (CVGCtrlItem *frame : frames())
        if (frame != bboxControl)
            checkAnhorState(frame, true);
}

void CVGCtrlGeom::checkAnhorState(CVGCtrlItem *control, bool active)
{
    auto *c = dynamic_cast<CVGCtrlGeomItem *>(control);
    // Only live item frames are changed; the box and fading frames are left as they are.
    if (!c || c->removeState != 0 || c == bboxControl)
        return;
    // Decides whether the frame takes the left button. With selInMultisel, every frame does and
    // multiselControl is dropped. An active frame does in a single selection, and in a multiple
    // one only when it is multiselControl. An inactive frame never does, and it clears
    // multiselControl when the selection is single or when it was that frame.
    bool result;
    if (selInMultisel) {
        result = true;
        multiselControl = nullptr;
    } else if (active) {
        result = !multiSelection || c == multiselControl;
    } else {
        result = false;
        if (!multiSelection || multiselControl == c)
            multiselControl = nullptr;
    }
    c->setAcceptedMouseButtons(result ? Qt::LeftButton : Qt::NoButton);
    c->updateAnhorsStateEvent();
}

void CVGCtrlGeom::addControlEvent(CVGCtrlItem *control)
{
    checkAnhorState(control, true);
    // Frames of a multiple selection fade in to half opacity; a single frame fades in to full.
    control->startAnimOpaq(control->opacity(), multiSelection ? 0.5 : 1.0);
}

void CVGCtrlGeom::removeControlEvent(CVGCtrlItem *control)
{
    // multiselControl never names a frame that is going.
    if (control == multiselControl)
        multiselControl = nullptr;
    control->startAnimOpaq(control->opacity(), 0.0);
}

void CVGCtrlGeom::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

// Double clicks and wheel turns on frames and handles do nothing in this layer.
void CVGCtrlGeom::mouseControlDoubleClickEvent(CVGCtrlItem *, QGraphicsSceneMouseEvent *) {}
void CVGCtrlGeom::wheelControlEvent(CVGCtrlItem *, QGraphicsSceneWheelEvent *) {}
void CVGCtrlGeom::mouseAnhorDoubleClickEvent(CVGCtrlItem *, CVGCtrlAnchor *, QGraphicsSceneMouseEvent *) {}
void CVGCtrlGeom::wheelAnhorEvent(CVGCtrlItem *, CVGCtrlAnchor *, QGraphicsSceneWheelEvent *) {}
