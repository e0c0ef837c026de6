// A grab handle on a frame: a small picture, a 12 x 12 mouse area, pointer
// events passed to its frame. A child item of the frame, so it moves and
// turns with it. GUI thread.
#ifndef CVGCTRLANCHOR_H
#define CVGCTRLANCHOR_H

#include <QGraphicsItem>
#include <QObject>
#include <QPointF>
#include <QRectF>

class CVGCtrlItem;
class QImage;

class CVGCtrlAnchor : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit CVGCtrlAnchor(CVGCtrlItem *frame);
    ~CVGCtrlAnchor() override;

    // The picture is not owned; its size sets rectImage, not rectShape.
    void setImage(QImage *picture);
    // The area that takes the mouse (and the bounding rect).
    void setShape(const QRectF &shape);
    // Shown, enabled and taking the left button, or none of these.
    void setVisible(bool visible);

    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    bool sceneEvent(QEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    QRectF boundingRect() const override;

    CVGCtrlItem *ctrlItem;
    QRectF rectImage{-10, -10, 20, 20};
    QRectF rectShape{-6, -6, 12, 12};
    QPointF pressScenePos;
    QPointF pressPos;
    QImage *image = nullptr;
    QPointF basePos;   // the picture handles' place before the picture's turn
};

#endif // CVGCTRLANCHOR_H
