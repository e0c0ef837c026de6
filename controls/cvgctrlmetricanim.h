// A frame's geometry flight: 500 ms, out-expo, eased progress 0 to 1 from
// which the rect and the angle are interpolated. Owned by its frame. GUI thread.
#ifndef CVGCTRLMETRICANIM_H
#define CVGCTRLMETRICANIM_H

#include <QRectF>
#include <QVariantAnimation>

class CVGCtrlItem;

class CVGCtrlMetricAnim : public QVariantAnimation
{
    Q_OBJECT

public:
    explicit CVGCtrlMetricAnim(CVGCtrlItem *frame);

    // A restart towards the running target, or a flight of nothing, is skipped.
    void start(QRectF from, QRectF to, double angleFrom, double angleTo);

    CVGCtrlItem *ctrlItem;
    bool active = false;
    bool running = false;
    bool animRect = false;
    bool animAngle = false;
    QRectF rectFrom;
    QRectF rectTo;
    double angleFrom = 0.0;
    double angleTo = 0.0;

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
    void updateCurrentValue(const QVariant &value) override;
};

#endif // CVGCTRLMETRICANIM_H
