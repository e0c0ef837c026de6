// The geometry animation of a page item: position, own and view scale, size,
// rotation, and the content's position, size, rotation and zoom, carried at
// once over 500 ms with an out-expo curve. Progress runs from 0.0 to 1.0.
//
// GUI thread only, driven by Qt's animation timer (or a test setting its time).
#ifndef CVGGIMETRICANIM_H
#define CVGGIMETRICANIM_H

#include <QPointF>
#include <QSizeF>
#include <QVariantAnimation>

class CVGGraphicsItem;
class QRectF;

class CVGGIMetricAnim : public QVariantAnimation
{
public:
    // Components, in the order of the change flags.
    enum Component {
        Position,
        TotalScale,
        Scale,
        ViewScale,
        Size,
        Rotation,
        ContentPosition,
        ContentSize,
        ContentRotation,
        ContentScale,
        ComponentCount
    };
    // Active flags, copied from the change flags when the animation starts running.
    enum Active {
        ActiveTranslate,
        ActiveScale,
        ActiveRotate,
        ActiveSize,
        ActiveContentTranslate,
        ActiveContentRotate,
        ActiveContentSize,
        ActiveContentScale,
        ActiveCount
    };

    explicit CVGGIMetricAnim(CVGGraphicsItem *item);
    ~CVGGIMetricAnim() override;

    bool setValues(const QPointF &posFrom, const QPointF &posTo, double scaleFrom, double scaleTo, double viewFrom,
                   double viewTo, bool force);
    bool setValues(const QPointF &posFrom, const QPointF &posTo, double scaleFrom, double scaleTo, double viewFrom,
                   double viewTo, double rotationFrom, double rotationTo, bool force);
    bool setValues(const QRectF &rectFrom, const QRectF &rectTo, double rotationFrom, double rotationTo,
                   const QRectF &contentFrom, const QRectF &contentTo, double contentRotationFrom,
                   double contentRotationTo, double scaleFrom, double scaleTo, double contentScaleFrom,
                   double contentScaleTo, double viewFrom, double viewTo, bool force);
    bool start();
    // The stop rule: a running animation stops, unless it scales an item
    // being removed towards a total scale other than 0.
    void stop();
    // Stops a removal shrink without ending the removal (the item comes back).
    void stopForRevival();
    // One frame at progress v, as the timer would deliver it.
    void frame(double v) { updateCurrentValue(QVariant(v)); }

    CVGGraphicsItem *item;
    double majorStart = 0.0;
    double minorStart = 0.0;
    double majorRatio = 0.0;
    double majorDelta = 0.0;
    bool xMajor = false;
    bool valuesReady = false;
    bool running = false;
    bool change[ComponentCount] = {};
    bool active[ActiveCount] = {};

    // Pending from and to values; the frames interpolate them.
    QPointF posFrom, posTo;
    double totalFrom = 0.0, totalTo = 0.0;
    double scaleFrom = 0.0, scaleTo = 0.0;
    double viewFrom = 0.0, viewTo = 0.0;
    QSizeF sizeFrom, sizeTo;
    double rotationFrom = 0.0, rotationTo = 0.0;
    QPointF contentPosFrom, contentPosTo;
    QSizeF contentSizeFrom, contentSizeTo;
    double contentRotationFrom = 0.0, contentRotationTo = 0.0;
    double contentScaleFrom = 0.0, contentScaleTo = 0.0;

    // Target values, filled by start(); what a later setValues compares against.
    QPointF targetPosFrom, targetPosTo;
    double targetTotalFrom = 0.0, targetTotalTo = 0.0;
    QSizeF targetSizeFrom, targetSizeTo;
    double targetRotationFrom = 0.0, targetRotationTo = 0.0;
    QPointF targetContentPosFrom, targetContentPosTo;
    QSizeF targetContentSizeFrom, targetContentSizeTo;
    double targetContentRotationFrom = 0.0, targetContentRotationTo = 0.0;
    double targetContentScaleFrom = 0.0, targetContentScaleTo = 0.0;

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
    void updateCurrentValue(const QVariant &value) override;

private:
    void settlePosition(const QPointF &to);
    void settleSize(const QSizeF &to);
    void settleRotation(double to);
    void settleContent(const QRectF &from, const QRectF &to, double rotationFrom, double rotationTo,
                       double scaleFrom, double scaleTo);
    // The from and to values of a move and scaling, what changes, and the
    // path of the move.
    void storeMotion(const QPointF &posFrom, const QPointF &posTo, double scaleFrom, double scaleTo,
                     double viewFrom, double viewTo);
    void preparePath();
    QPointF pathAt(double v) const;
    bool anyAnimated() const;
    void endRemoval();

    bool m_finalFrame = false;   // inside the frame that ends the animation
    bool m_quiet = false;        // a stop that must not end a removal
};

#endif // CVGGIMETRICANIM_H
