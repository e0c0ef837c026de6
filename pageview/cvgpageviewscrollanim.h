// Carries a master bar from its value to its visible bar's value (1000 ms,
// out-expo): the animated scroll of Preview mode. Its start is the scroll
// begin and its stop at the target the scroll end. GUI thread.
#ifndef CVGPAGEVIEWSCROLLANIM_H
#define CVGPAGEVIEWSCROLLANIM_H

#include <QVariantAnimation>

class CVGPageViewDrivenScroll;

class CVGPageViewScrollAnim : public QVariantAnimation
{
    Q_OBJECT

public:
    explicit CVGPageViewScrollAnim(CVGPageViewDrivenScroll *bar);
    ~CVGPageViewScrollAnim() override;

    // Nothing when the target is the end value already (running or not).
    void start(int from, int to, int duration);

    CVGPageViewDrivenScroll *bar;
    bool applying = false;

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
    void updateCurrentValue(const QVariant &value) override;
};

#endif // CVGPAGEVIEWSCROLLANIM_H
