// The fade of a page control's painted preview (`contentOpacity`): 300 ms,
// linear, made by its control on first use and deleted with it. A start
// towards the end value it already runs to is skipped. GUI thread.
#ifndef CVGCTRLPAGEOPAQANIM_H
#define CVGCTRLPAGEOPAQANIM_H

#include <QVariantAnimation>

class CVGCtrlPageItem;

class CVGCtrlPageOpaqAnim : public QVariantAnimation
{
    Q_OBJECT

public:
    explicit CVGCtrlPageOpaqAnim(CVGCtrlPageItem *control);

    void start(double from, double to);

    CVGCtrlPageItem *control;
    bool active = false;
    bool running = false;
    double valueFrom = 0.0;
    double valueTo = 0.0;

protected:
    // Writes one value step into the control.
    virtual void apply(double value);
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
    void updateCurrentValue(const QVariant &value) override;
};

#endif // CVGCTRLPAGEOPAQANIM_H
