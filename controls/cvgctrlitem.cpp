/*
 * Base frame for a control layer's items. The frame's rect, rotation, content rect, content
 * rotation and clip are set through setters that ignore unchanged values and lead into
 * updateMetrics. updateMetrics rebuilds the centred local geometry and calls the updateMetricEvent
 * and updateContentEvent hooks that subclasses fill in. Metric and opacity animations are made on
 * first use, report their starts and stops to the layer's counters, and on completion delete a
 * frame whose removal was requested. Mouse, wheel and handle input, and a one-second tap, are
 * forwarded to the layer, while the frame keeps the press positions and mouse-grab state.
 */
#include "cvgctrlitem.h"

#include "ctrlgeometry.h"
#include "cursorpos.h"
#include "cvgctrl.h"
#include "cvgctrlanchor.h"
#include "cvgctrlmetricanim.h"
#include "cvgctrlopaqanim.h"

#include <render/cvggraphicsitem.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QTimer>

#include <cmath>

CVGCtrlItem::CVGCtrlItem(CVGCtrl *layer)
    : QObject(nullptr), QGraphicsItem(nullptr), ctrl(layer)
{
    setCacheMode(QGraphicsItem::NoCache);
    // Only the left button is accepted unless a subclass changes it; the outline items, for
    // example, accept none.
    setAcceptedMouseButtons(Qt::LeftButton);
    setZValue(0);
}

CVGCtrlItem::~CVGCtrlItem()
{
    // Stopping first sends the stop events, which keep the layer's counters right.
    if (animMetric) {
        animMetric->stop();
        delete animMetric;
    }
    if (animOpaq) {
        animOpaq->stop();
        delete animOpaq;
    }
    delete timerTap;
}

void CVGCtrlItem::setItem(CVGGraphicsItem *value)
{
    if (item == value)
        return;
    item = value;
    updateMetrics();
}

void CVGCtrlItem::setScaleView(double value)
{
    if (scaleView == value)
        return;
    scaleView = value;
    updateMetrics();
}

void CVGCtrlItem::setRect(const QRectF &value)
{
    if (ctrlFuzzyEqual(value, rect))
        return;
    rect = value;
    updateMetrics();
}

void CVGCtrlItem::setPos(const QPointF &value)
{
    // Only the top-left moves and the size is kept; coordinates within 1e-12 count as unchanged.
    if (std::abs(value.x() - rect.x()) <= 1e-12 && std::abs(value.y() - rect.y()) <= 1e-12)
        return;
    rect.moveTopLeft(value);
    updateMetrics();
}

void CVGCtrlItem::setSize(const QSizeF &value)
{
    if (ctrlFuzzyEqual(value.width(), rect.width()) && ctrlFuzzyEqual(value.height(), rect.height()))
        return;
    rect.setSize(value);
    updateMetrics();
}

void CVGCtrlItem::setRotation(double value)
{
    // A rotation change does not touch rect, so only updateRotationEvent runs, not updateMetrics.
    if (value == rotation())
        return;
    QGraphicsItem::setRotation(value);
    updateRotationEvent();
}

void CVGCtrlItem::setRectContent(const QRectF &value)
{
    if (ctrlFuzzyEqual(value, rectContent))
        return;
    rectContent = value;
    updateMetrics();
}

void CVGCtrlItem::setPosContent(const QPointF &value)
{
    if (std::abs(value.x() - rectContent.x()) <= 1e-12 && std::abs(value.y() - rectContent.y()) <= 1e-12)
        return;
    rectContent.moveTopLeft(value);
    updateMetrics();
}

void CVGCtrlItem::setSizeContent(const QSizeF &value)
{
    if (ctrlFuzzyEqual(value.width(), rectContent.width()) && ctrlFuzzyEqual(value.height(), rectContent.height()))
        return;
    rectContent.setSize(value);
    updateMetrics();
}

void CVGCtrlItem::setRotationContent(double value)
{
    if (value == rotationContent)
        return;
    rotationContent = value;
    updateMetrics();
}

void CVGCtrlItem::setRectClipRaw(const QRectF &value)
{
    if (ctrlFuzzyEqual(value, rectClipRaw))
        return;
    rectClipRaw = value;
    updateMetrics();
}

void CVGCtrlItem::setMetrics(const QRectF &r, double rotationValue, const QRectF &content, double contentRotation,
                             const QRectF &clip)
{
    // All values are set without the setters' checks, so updateMetrics runs once; the rotation
    // goes through QGraphicsItem directly, so updateRotationEvent is not called here.
    rect = r;
    QGraphicsItem::setRotation(rotationValue);
    rectContent = content;
    rotationContent = contentRotation;
    rectClipRaw = clip;
    updateMetrics();
}

void CVGCtrlItem::startAnimMetric(QRectF from, QRectF to, double angleFrom, double angleTo)
{
    // removeState 2 means deletion is already scheduled, so no new animation starts.
    if (removeState == 2)
        return;
    if (!animMetric)
        animMetric = new CVGCtrlMetricAnim(this);
    // The frame first jumps to the start rect and angle, so the animation begins from what is
    // shown.
    if (!ctrlFuzzyEqual(rect, from))
        setRect(from);
    if (rotation() != angleFrom && !ctrlFuzzyEqual(rotation(), angleFrom)) {
        QGraphicsItem::setRotation(angleFrom);
        updateRotationEvent();
    }
    animMetric->start(from, to, angleFrom, angleTo);
}

void CVGCtrlItem::stopAnimMetric()
{
    if (animMetric)
        animMetric->stop();
}

bool CVGCtrlItem::inAnimMetric()
{
    return animMetric && animMetric->state() == QAbstractAnimation::Running;
}

void CVGCtrlItem::startAnimOpaq(double from, double to)
{
    if (removeState == 2)
        return;
    // Made on first use and kept for later fades; the destructor stops and deletes it.
    if (!animOpaq)
        animOpaq = new CVGCtrlOpaqAnim(this);
    animOpaq->start(from, to);
}

void CVGCtrlItem::stopAnimOpaq()
{
    if (animOpaq)
        animOpaq->stop();
}

bool CVGCtrlItem::inAnimOpaq()
{
    return animOpaq && animOpaq->state() == QAbstractAnimation::Running;
}

double CVGCtrlItem::animOpaqEndValue()
{
    return animOpaq ? animOpaq->endValue().toDouble() : 0.0;
}

void CVGCtrlItem::equalizeItem()
{
    if (!item)
        return;
    CVGGraphicsItem *page = item->getParent();
    const double s = scaleView;
    // Without a page, or without a positive finite scale, nothing is written.
    if (!page || !(s > 0.0) || !std::isfinite(s))
        return;
    // Writes the frame back into its item in page units: the frame's centre in the page's
    // coordinates, together with a point one unit to its right, gives the angle, and rect is
    // divided by scaleView. Example: scale 2, centre (40, 20), a 300 by 200 page and a 100 by 60
    // rect give size 50 by 30 and top-left (20, 10) + (150, 100) - (25, 15) = (145, 95).
    const QPointF p0 = mapToItem(page, rectLocal.center());
    const QPointF p1 = mapToItem(page, rectLocal.center() + QPointF(1, 0));
    const double r = normAngle(-QLineF(p0, p1).angle());
    const QSizeF size(rect.width() / s, rect.height() / s);
    const QRectF pr = page->rect;
    const QPointF topLeft = p0 / s + QPointF(pr.width() / 2, pr.height() / 2)
        - QPointF(size.width() / 2, size.height() / 2);
    if (!std::isfinite(topLeft.x()) || !std::isfinite(topLeft.y()) || !std::isfinite(size.width())
        || !std::isfinite(size.height()))
        return;
    item->setRotation(r);
    item->setRect(QRectF(topLeft, size));
    // Content flows the other way: the item's content rotation replaces the frame's, and the
    // item's content rect, scaled by the view scale, becomes the frame's.
    if (item->rotationContent != rotationContent) {
        rotationContent = item->rotationContent;
        updateMetrics();
    }
    const QRectF c = item->rectContent;
    setRectContent(QRectF(c.x() * s, c.y() * s, c.width() * s, c.height() * s));
}

void CVGCtrlItem::startTapWait()
{
    if (!tapEnabled)
        return;
    // Each press replaces any earlier timer; the new timer has no parent and is owned through
    // timerTap.
    delete timerTap;
    timerTap = new QTimer;
    connect(timerTap, &QTimer::timeout, this, &CVGCtrlItem::timerTapEvent);
    timerTap->start(1000);
}

void CVGCtrlItem::stopTapWait()
{
    delete timerTap;
    timerTap = nullptr;
}

void CVGCtrlItem::timerTapEvent()
{
    if (timerTap) {
        timerTap->stop();
        // The timer is the sender of this call, so it is released with deleteLater rather than
        // deleted.
        timerTap->deleteLater();
        timerTap = nullptr;
    }
    // A press held for a second with no move or release becomes a tap, sent as a press event with
    // the stored positions and no buttons.
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setScreenPos(globalCursorPos());
    event.setScenePos(pressScenePos);
    event.setPos(pressPos);
    event.setButtons(Qt::NoButton);
    event.setModifiers(Qt::NoModifier);
    mouseTapEvent(&event);
}

void CVGCtrlItem::updateMetrics()
{
    const double w = rect.width();
    const double h = rect.height();
    bool contentChanged = false;
    // Stage one: a changed rect re-centres the item on rect's centre, so local coordinates run
    // from -w/2 to w/2.
    if (!ctrlFuzzyEqual(rect, lastRect)) {
        const bool sized = !ctrlFuzzyEqual(w, lastRect.width()) || !ctrlFuzzyEqual(h, lastRect.height());
        // prepareGeometryChange must come before rectLocal, and with it boundingRect, changes.
        prepareGeometryChange();
        lastRect = rect;
        halfSize = QSizeF(w / 2, h / 2);
        rectLocal = QRectF(-w / 2, -h / 2, w, h);
        QGraphicsItem::setPos(rect.center());
        updateMetricEvent();
        // Only a size change, not a move, forces the content stage, because content is stored
        // relative to rect's top-left and its local form depends on w and h.
        contentChanged = sized;
    }
    bool clipChanged = false;
    if (contentChanged || !ctrlFuzzyEqual(rectContent, lastRectContent)
        || !ctrlFuzzyEqual(rotationContent, lastRotationContent)) {
        lastRectContent = rectContent;
        lastRotationContent = rotationContent;
        rectContentLocal = QRectF(rectContent.x() - w / 2, rectContent.y() - h / 2, rectContent.width(),
                                  rectContent.height());
        halfSizeContent = QSizeF(rectContent.width() / 2, rectContent.height() / 2);
        clipChanged = true;
    }
    if (clipChanged || !ctrlFuzzyEqual(rectClipRaw, lastRectClipRaw)) {
        lastRectClipRaw = rectClipRaw;
        // Clip values are fractions of the frame: w 200, h 100 and clip (0.25, 0, 0.5, 1) give
        // rectClipLocal (-50, -50, 100, 100).
        rectClipLocal = QRectF(rectClipRaw.x() * w - w / 2, rectClipRaw.y() * h - h / 2, rectClipRaw.width() * w,
                               rectClipRaw.height() * h);
        updateContentEvent();
    }
    update();
}

void CVGCtrlItem::animMetricEvent(QRectF r)
{
    setRect(r);
    update();
}

void CVGCtrlItem::animMetricEvent(double angle)
{
    // Angle frames set the rotation directly, so updateRotationEvent does not run during them.
    QGraphicsItem::setRotation(angle);
}

void CVGCtrlItem::animMetricEvent(QRectF r, double angle)
{
    setRect(r);
    QGraphicsItem::setRotation(angle);
}

void CVGCtrlItem::animMetricStartEvent()
{
    // The layer counts the running metric animations of all its frames; animMetricRunning stays
    // true while any of them runs.
    ++ctrl->animMetricCount;
    ctrl->animMetricRunning = ctrl->animMetricCount > 0;
}

void CVGCtrlItem::animMetricStopEvent()
{
    --ctrl->animMetricCount;
    ctrl->animMetricRunning = ctrl->animMetricCount > 0;
}

void CVGCtrlItem::animMetricCompliteEvent()
{
    // removeState 1 marks a requested removal: whichever of the two animations completes last
    // schedules the deletion.
    if (removeState == 1 && !inAnimOpaq())
        scheduleDeletion();
}

void CVGCtrlItem::animOpaqEvent(double value)
{
    setOpacity(value);
    // Only the layer's bbox control is hidden and disabled at exactly 0, and it is shown again
    // once the value rises above 0 while it is invisible.
    if (ctrl->bboxControl == this) {
        if (value == 0.0) {
            QGraphicsItem::setEnabled(false);
            QGraphicsItem::setVisible(false);
        } else if (value > 0.0 && !isVisible()) {
            QGraphicsItem::setEnabled(true);
            QGraphicsItem::setVisible(true);
        }
    }
}

void CVGCtrlItem::animOpaqStartEvent()
{
    ++ctrl->animOpaqCount;
    ctrl->animOpaqRunning = ctrl->animOpaqCount > 0;
}

void CVGCtrlItem::animOpaqStopEvent()
{
    --ctrl->animOpaqCount;
    ctrl->animOpaqRunning = ctrl->animOpaqCount > 0;
}

void CVGCtrlItem::animOpaqCompliteEvent()
{
    if (removeState == 1 && !inAnimMetric())
        scheduleDeletion();
}

void CVGCtrlItem::scheduleDeletion()
{
    // Setting removeState to 2 first turns later animation starts into no-ops; the object itself
    // is deleted later from the event loop.
    removeState = 2;
    deleteLater();
}

void CVGCtrlItem::updateMetricEvent() {}
void CVGCtrlItem::updateRotationEvent() {}
void CVGCtrlItem::updateContentEvent() {}

bool CVGCtrlItem::sceneEvent(QEvent *event)
{
    // The layer's group handles its children's events: QGraphicsItem's
    // default would hand them to it, so every event stops here.
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove:
        mouseMoveEvent(static_cast<QGraphicsSceneMouseEvent *>(event));
        break;
    case QEvent::GraphicsSceneMousePress:
        mousePressEvent(static_cast<QGraphicsSceneMouseEvent *>(event));
        break;
    case QEvent::GraphicsSceneMouseRelease:
        mouseReleaseEvent(static_cast<QGraphicsSceneMouseEvent *>(event));
        break;
    case QEvent::GraphicsSceneMouseDoubleClick:
        mouseDoubleClickEvent(static_cast<QGraphicsSceneMouseEvent *>(event));
        break;
    case QEvent::GraphicsSceneWheel:
        wheelEvent(static_cast<QGraphicsSceneWheelEvent *>(event));
        break;
    case QEvent::UngrabMouse:
        ungrabMouseEvent(event);
        break;
    default:
        break;
    }
    event->accept();
    return true;
}

void CVGCtrlItem::mouseAnhorPressEvent(CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event)
{
    // Positions are recorded in this frame's coordinates before the layer sees the handle press.
    pressScenePos = event->scenePos();
    pressPos = mapFromScene(pressScenePos);
    ctrl->mouseAnhorPressEvent(this, anchor, event);
}

void CVGCtrlItem::mouseAnhorReleaseEvent(CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event)
{
    // The grab ends before the layer handles the release.
    if (mouseGrabbed)
        endGrab();
    ctrl->mouseAnhorReleaseEvent(this, anchor, event);
}

void CVGCtrlItem::mouseAnhorMoveEvent(CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event)
{
    ctrl->mouseAnhorMoveEvent(this, anchor, event);
}

void CVGCtrlItem::mouseAnhorDoubleClickEvent(CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event)
{
    ctrl->mouseAnhorDoubleClickEvent(this, anchor, event);
}

void CVGCtrlItem::wheelAnhorEvent(CVGCtrlAnchor *anchor, QGraphicsSceneWheelEvent *event)
{
    ctrl->wheelAnhorEvent(this, anchor, event);
}

void CVGCtrlItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // While grabbed, presses are counted so that only the last release ends the grab: two presses
    // give 2, the first release leaves 1 and keeps the grab, and the second ends it.
    if (mouseGrabbed)
        ++pressCount;
    pressScenePos = event->scenePos();
    pressPos = mapFromScene(event->scenePos());
    ctrl->mouseControlPressEvent(this, event);
    // The tap wait starts only after the layer has handled the press.
    startTapWait();
}

void CVGCtrlItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    stopTapWait();
    if (mouseGrabbed && --pressCount <= 0) {
        pressCount = 0;
        endGrab();
    }
    ctrl->mouseControlReleaseEvent(this, event);
}

void CVGCtrlItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    stopTapWait();
    // When a press position is pending, the first move supplies it.
    if (pressPosPending) {
        pressScenePos = event->scenePos();
        pressPos = mapFromScene(event->scenePos());
        pressPosPending = false;
    }
    ctrl->mouseControlMoveEvent(this, event);
}

void CVGCtrlItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    ctrl->mouseControlDoubleClickEvent(this, event);
}

void CVGCtrlItem::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    ctrl->wheelControlEvent(this, event);
}

void CVGCtrlItem::mouseTapEvent(QGraphicsSceneMouseEvent *event)
{
    pressScenePos = event->scenePos();
    pressPos = event->pos();
    ctrl->mouseControlTapEvent(this, event);
}

void CVGCtrlItem::endGrab()
{
    mouseGrabbed = false;
    pressPosPending = false;
    if (ctrl->grabbedControl == this)
        ctrl->grabbedControl = nullptr;
    if (scene() && scene()->mouseGrabberItem() == this) {
        // m_endingGrab makes ungrabMouseEvent ignore the UngrabMouse event that this call
        // produces.
        m_endingGrab = true;
        ungrabMouse();
        m_endingGrab = false;
    }
}

void CVGCtrlItem::ungrabMouseEvent(QEvent *)
{
    if (m_endingGrab)
        return;
    // A grab the layer gave and that went before its release (another
    // grabber, the item hidden): the frame's state ends with it.
    if (mouseGrabbed) {
        mouseGrabbed = false;
        pressPosPending = false;
        pressCount = 0;
        if (ctrl->grabbedControl == this)
            ctrl->grabbedControl = nullptr;
    }
    // In every case except a grab this frame ended itself, the tap wait stops and the layer is
    // told the grab is lost.
    stopTapWait();
    ctrl->mouseGrabLostEvent(this);
}

QRectF CVGCtrlItem::boundingRect() const
{
    return rectLocal;
}

QPainterPath CVGCtrlItem::shape() const
{
    QPainterPath path;
    // The whole frame rect is both the bounding area and the hit area.
    path.addRect(rectLocal);
    return path;
}

void CVGCtrlItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Default look is a 3 pixel black outline; subclasses paint their own.
    QPen pen(QColor(0, 0, 0, 255));
    pen.setWidth(3);
    painter->setPen(pen);
    painter->drawRect(rectLocal);
}
