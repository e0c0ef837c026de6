#include "cvgctrl.h"

#include <render/cvggraphicsitem.h>

#include <QGraphicsScene>
#include <QTransform>

CVGCtrl::CVGCtrl(QGraphicsScene *scene_, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsItemGroup(parent), scene(scene_)
{
    if (scene && !parent)
        scene->addItem(this);
    setZValue(100);
    setAcceptedMouseButtons(Qt::NoButton);
}

CVGCtrl::~CVGCtrl() = default;

QList<QGraphicsItem *> CVGCtrl::getItems() const
{
    return items;
}

void CVGCtrl::setEnableBBoxControl(bool on)
{
    // The frames come with the editing controls; until then there is no box.
    Q_UNUSED(on)
}

QRectF CVGCtrl::mapItemToScene(CVGGraphicsItem *item, double scale)
{
    if (!item)
        return QRectF(0, 0, 0, 0);
    QList<CVGGraphicsItem *> chain;
    for (CVGGraphicsItem *e = item; e; e = e->getParent()) {
        chain.prepend(e);
        if (e->type == CVGGraphicsItem::VGGI_CONTAINER)
            break;
    }
    QTransform m;
    for (CVGGraphicsItem *e : qAsConst(chain)) {
        const QRectF r = e->getRectStatic();
        CVGGraphicsItem *p = e == chain.first() ? nullptr : e->getParent();
        if (p) {
            const QRectF pr = p->getRectStatic();
            m.translate(r.x() * scale + (r.width() - pr.width()) * scale / 2,
                        r.y() * scale + (r.height() - pr.height()) * scale / 2);
        } else {
            m.translate(r.x() * scale + r.width() * scale / 2, r.y() * scale + r.height() * scale / 2);
        }
        m.rotate(e->getRotationStatic());
    }
    const QPointF c = m.map(QPointF(0, 0));
    const QRectF r = item->getRectStatic();
    const double w = r.width() * scale;
    const double h = r.height() * scale;
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

void CVGCtrl::calcBoundingRect(const QPolygonF &points, QRectF &rect, double &angleFrom, double &angleTo)
{
    // Without a bounding-box frame the outputs stay as they are.
    Q_UNUSED(points)
    Q_UNUSED(rect)
    Q_UNUSED(angleFrom)
    Q_UNUSED(angleTo)
}

void CVGCtrl::setEnabled(bool enabled)
{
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
    Q_UNUSED(shift)
    Q_UNUSED(event)
    scaleView = scale;
    if (items.isEmpty() && !controlsShown)
        return;
    grabbedControl = nullptr;
    multiSelection = items.size() >= 2;
    controlsShown = !items.isEmpty();
}

void CVGCtrl::updateControls(double scale, double shift)
{
    Q_UNUSED(shift)
    scaleView = scale;
}

void CVGCtrl::setMode(int value)
{
    mode = value;
}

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

// The frames and their animations come with the editing controls; until then
// a layer has no frames and these hooks have nothing to act on.
void CVGCtrl::addControlEvent(CVGCtrlItem *) {}
void CVGCtrl::removeControlEvent(CVGCtrlItem *) {}
void CVGCtrl::boundingBoxControlEvent(CVGCtrlItem *, QRectF, double, double, double) {}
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

QRectF CVGCtrl::boundingRect() const
{
    return QRectF(0, 0, 100000, 100000);
}

CVGCtrlItem *CVGCtrl::createBoundingBoxControl()
{
    return nullptr;
}

CVGCtrlItem *CVGCtrl::createControl()
{
    return nullptr;
}

CVGCtrlItem *CVGCtrl::addControl(CVGGraphicsItem *, CVGCtrlItem *control)
{
    return control;
}

void CVGCtrl::removeControl(CVGCtrlItem *) {}

bool CVGCtrl::restoreControl(CVGCtrlItem *control)
{
    return control != nullptr;
}
