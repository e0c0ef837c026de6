// The fade of an item control's picture frame: 300 ms, linear; a fade to
// exactly 0 switches the frame off. Owned by its control. GUI thread.
#ifndef CVGCTRLGEOMOPAQANIM_H
#define CVGCTRLGEOMOPAQANIM_H

#include <QVariantAnimation>

class CVGCtrlItem;

class CVGCtrlGeomOpaqAnim : public QVariantAnimation
{
    Q_OBJECT

public:
    explicit CVGCtrlGeomOpaqAnim(CVGCtrlItem *target);

    // A fade towards the end it already runs to goes on.
    void start(double from, double to);

    CVGCtrlItem *target;
    bool active = false;
    bool running = false;
    double from = 0.0;
    double to = 0.0;

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
    void updateCurrentValue(const QVariant &value) override;
};

#endif // CVGCTRLGEOMOPAQANIM_H
