// A snap marker of the geometry control: a point (style 0, its picture drawn
// 16 x 16 about the origin) or a line (style 1, a dotted tile along its long
// axis; odd index vertical, even horizontal). Takes no mouse button, so the
// pointer reaches the items below. GUI thread.
#ifndef CVGCTRLPOINT_H
#define CVGCTRLPOINT_H

#include <QGraphicsItem>
#include <QObject>
#include <QRectF>

class QImage;

class CVGCtrlPoint : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    CVGCtrlPoint(QGraphicsItem *parent, const QRectF &rect, int index, int style);

    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QRectF boundingRect() const override;

    QImage *image = nullptr;   // a point's picture; not owned
    QRectF rect;
    int index;
    int style;                 // 0 point, 1 line, other values draw nothing
};

#endif // CVGCTRLPOINT_H
