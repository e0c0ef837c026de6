/*
 * A handle accepts every scene event and hands pointer events to its frame's anchor hooks, so the
 * gesture logic lives in the frame and its layer. A press records its position in handle and scene
 * coordinates before the frame's hook runs, so the hook can read them. The mouse area (rectShape)
 * and the drawn picture (rectImage) are separate rectangles.
 */
#include "cvgctrlanchor.h"

#include "cvgctrlitem.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QImage>
#include <QPainter>
#include <QPen>

CVGCtrlAnchor::CVGCtrlAnchor(CVGCtrlItem *frame)
    : QObject(nullptr), QGraphicsItem(frame), ctrlItem(frame)
{
    setCacheMode(QGraphicsItem::NoCache);
    setAcceptedMouseButtons(Qt::LeftButton);
    // Z value 1 puts the handle above the frame's children that have a lower z.
    setZValue(1);
}

CVGCtrlAnchor::~CVGCtrlAnchor() = default;

void CVGCtrlAnchor::setImage(QImage *picture)
{
    image = picture;
    // A null picture keeps the last rectImage, so the outline drawn instead has the old size; a 20
    // x 16 picture gives (-10, -8, 20, 16), centred on the handle.
    if (picture) {
        prepareGeometryChange();
        const double w = picture->width();
        const double h = picture->height();
        rectImage = QRectF(-w / 2, -h / 2, w, h);
    }
    update();
}

void CVGCtrlAnchor::setShape(const QRectF &shape)
{
    // Called before the change, since boundingRect and shape both come from rectShape.
    prepareGeometryChange();
    rectShape = shape;
}

void CVGCtrlAnchor::setVisible(bool visible)
{
    QGraphicsItem::setVisible(visible);
    QGraphicsItem::setEnabled(visible);
    setAcceptedMouseButtons(visible ? Qt::LeftButton : Qt::NoButton);
}

QPainterPath CVGCtrlAnchor::shape() const
{
    QPainterPath path;
    path.addRect(rectShape);
    return path;
}

void CVGCtrlAnchor::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (image && !image->isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The whole picture is scaled into rectImage.
        painter->drawImage(rectImage, *image, QRectF(image->rect()));
    } else {
        // Without a picture, a translucent blue outline of rectImage is drawn.
        QPen pen(QColor(0, 0, 255, 150));
        pen.setWidth(1);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rectImage);
    }
}

bool CVGCtrlAnchor::sceneEvent(QEvent *event)
{
    // As the frame: the group above handles children's events, so nothing
    // goes to QGraphicsItem's default handling.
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
        // The implicit grab of a handle press ends after its release; earlier
        // means the gesture was cut.
        ctrlItem->ungrabMouseEvent(event);
        break;
    default:
        break;
    }
    // Every event, listed or not, is marked accepted and reported handled.
    event->accept();
    return true;
}

void CVGCtrlAnchor::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    ctrlItem->wheelAnhorEvent(this, event);
}

void CVGCtrlAnchor::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Recorded before the frame's hook, which may read them.
    pressPos = mapFromScene(event->scenePos());
    pressScenePos = event->scenePos();
    ctrlItem->mouseAnhorPressEvent(this, event);
}

void CVGCtrlAnchor::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    ctrlItem->mouseAnhorReleaseEvent(this, event);
}

void CVGCtrlAnchor::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    ctrlItem->mouseAnhorMoveEvent(this, event);
}

void CVGCtrlAnchor::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    ctrlItem->mouseAnhorDoubleClickEvent(this, event);
}

QRectF CVGCtrlAnchor::boundingRect() const
{
    return rectShape;
}
