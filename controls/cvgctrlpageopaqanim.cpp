/*
 * Runs a linear 300 ms QVariantAnimation between two doubles and passes each step to apply(),
 * which here writes the control's content opacity. start() restarts from scratch unless a run
 * already heads to that end value. updateState keeps running equal to Qt's Running state, and
 * active gates the steps.
 */
#include "cvgctrlpageopaqanim.h"

#include "ctrlgeometry.h"
#include "cvgctrlpageitem.h"

#include <QEasingCurve>

CVGCtrlPageOpaqAnim::CVGCtrlPageOpaqAnim(CVGCtrlPageItem *c)
    : QVariantAnimation(nullptr), control(c)
{
    setDuration(300);
    setEasingCurve(QEasingCurve::Linear);
}

void CVGCtrlPageOpaqAnim::start(double from, double to)
{
    // For example, start(0, 1) called again during a start(0, 1) run is dropped, so the fade keeps
    // its timing.
    if (running && ctrlFuzzyEqual(valueTo, to))
        return;
    // active stays false while stop() runs and the new values are set, so any step those calls
    // produce is not written to the control.
    active = false;
    valueFrom = from;
    valueTo = to;
    stop();
    setStartValue(from);
    setEndValue(to);
    QVariantAnimation::start(QAbstractAnimation::KeepWhenStopped);
    active = true;
}

void CVGCtrlPageOpaqAnim::apply(double value)
{
    control->animContentOpaqEvent(value);
}

void CVGCtrlPageOpaqAnim::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State)
{
    running = newState == QAbstractAnimation::Running;
}

void CVGCtrlPageOpaqAnim::updateCurrentValue(const QVariant &value)
{
    if (active)
        apply(value.toDouble());
}
