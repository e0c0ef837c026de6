// One handle frame of a control layer: mirrors a page item's geometry in
// scene pixels (rect, rotation, picture rect and rotation, clip fractions),
// derives its own drawing geometry, hands every pointer event on itself or on
// its handles to its layer, turns a held press into a tap, and fades in,
// moves, fades out and finally deletes itself through its two animations.
//
// The frame's origin is the item's rotated centre; its own coordinates turn
// with the item. The layer owns its frames through the item tree and deletes
// them in its own destructor, so a frame never calls into a layer that is
// going. GUI thread only.
#ifndef CVGCTRLITEM_H
#define CVGCTRLITEM_H

#include <QGraphicsItem>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class CVGCtrl;
class CVGCtrlAnchor;
class CVGCtrlMetricAnim;
class CVGCtrlOpaqAnim;
class CVGGraphicsItem;
class QGraphicsSceneMouseEvent;
class QGraphicsSceneWheelEvent;
class QTimer;

class CVGCtrlItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit CVGCtrlItem(CVGCtrl *layer);
    ~CVGCtrlItem() override;

    // Each stores only a changed value (rects: Qt's fuzzy compare per value)
    // and then recomputes.
    void setItem(CVGGraphicsItem *value);
    void setScaleView(double value);
    void setRect(const QRectF &value);
    void setPos(const QPointF &value);
    void setSize(const QSizeF &value);
    void setRotation(double value);
    void setRectContent(const QRectF &value);
    void setPosContent(const QPointF &value);
    void setSizeContent(const QSizeF &value);
    void setRotationContent(double value);
    void setRectClipRaw(const QRectF &value);
    // All five without comparing, then one recompute.
    void setMetrics(const QRectF &rect, double rotation, const QRectF &rectContent, double rotationContent,
                    const QRectF &rectClipRaw);

    virtual void startAnimMetric(QRectF from, QRectF to, double angleFrom, double angleTo);
    virtual void stopAnimMetric();
    virtual bool inAnimMetric();
    virtual void startAnimOpaq(double from, double to);
    virtual void stopAnimOpaq();
    virtual bool inAnimOpaq();
    virtual double animOpaqEndValue();
    // Writes the frame's geometry back to its content item.
    virtual void equalizeItem();
    virtual void startTapWait();
    virtual void stopTapWait();
    virtual void updateMetrics();
    virtual void animMetricEvent(QRectF rect);
    virtual void animMetricEvent(double angle);
    virtual void animMetricEvent(QRectF rect, double angle);
    virtual void animMetricStartEvent();
    virtual void animMetricStopEvent();
    virtual void animMetricCompliteEvent();
    virtual void animOpaqEvent(double value);
    virtual void animOpaqStartEvent();
    virtual void animOpaqStopEvent();
    virtual void animOpaqCompliteEvent();
    virtual void updateMetricEvent();
    virtual void updateRotationEvent();
    virtual void updateContentEvent();
    bool sceneEvent(QEvent *event) override;
    virtual void mouseAnhorPressEvent(CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event);
    virtual void mouseAnhorReleaseEvent(CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event);
    virtual void mouseAnhorMoveEvent(CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event);
    virtual void mouseAnhorDoubleClickEvent(CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event);
    virtual void wheelAnhorEvent(CVGCtrlAnchor *anchor, QGraphicsSceneWheelEvent *event);
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    virtual void mouseTapEvent(QGraphicsSceneMouseEvent *event);
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Ends a grab the layer gave this frame at its release.
    void endGrab();
    // The mouse grab of the frame or of one of its handles went: a grab the
    // layer gave ends, and the layer closes what the gesture opened.
    void ungrabMouseEvent(QEvent *event);

    CVGCtrl *ctrl;
    CVGCtrlMetricAnim *animMetric = nullptr;   // owned, made on first use
    CVGCtrlOpaqAnim *animOpaq = nullptr;       // owned, made on first use
    QPointer<CVGGraphicsItem> item;            // none for a bounding box; not owned
    QTimer *timerTap = nullptr;                // owned
    bool marksSelection = true;
    bool mouseGrabbed = false;
    int pressCount = 0;
    bool pressPosPending = false;
    bool tapEnabled = false;
    int removeState = 0;                       // 0 live, 1 fading out, 2 deletion scheduled
    QPointF pressScenePos;
    QPointF pressPos;
    QRectF lastRect;
    QRectF lastRectContent;
    double lastRotationContent = 0.0;
    QRectF lastRectClipRaw;
    double scaleView = 1.0;
    QRectF rect;                               // scene pixels, centred on the rotated centre
    QRectF rectLocal;
    QSizeF halfSize;
    QRectF rectContent;                        // from the item's top-left, scene pixels
    QRectF rectContentLocal;
    QSizeF halfSizeContent;
    double rotationContent = 0.0;
    QRectF rectClipRaw{0, 0, 1, 1};            // fractions of the item's size
    QRectF rectClipLocal;

private slots:
    void timerTapEvent();

private:
    void scheduleDeletion();

    bool m_endingGrab = false;   // our own ungrab at a release is no lost grab
};

#endif // CVGCTRLITEM_H
