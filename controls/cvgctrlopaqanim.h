// A frame's fade: 300 ms, linear, between two opacities. A frame on its way
// out only fades out. Owned by its frame. GUI thread.
#ifndef CVGCTRLOPAQANIM_H
#define CVGCTRLOPAQANIM_H

#include <QVariantAnimation>

class CVGCtrlItem;

class CVGCtrlOpaqAnim : public QVariantAnimation
{
    Q_OBJECT

public:
    explicit CVGCtrlOpaqAnim(CVGCtrlItem *frame);

    void start(double from, double to);

    CVGCtrlItem *ctrlItem;
    bool active = false;
    bool running = false;
    double opaqFrom = 0.0;
    double opaqTo = 0.0;

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
    void updateCurrentValue(const QVariant &value) override;
};

#endif // CVGCTRLOPAQANIM_H
