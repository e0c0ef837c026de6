/*
 * Fades a frame's opacity linearly between two values, passing each tick to the frame and telling
 * it when the fade starts, stops and reaches its end value.
 */
#include "cvgctrlopaqanim.h"

#include "ctrlgeometry.h"
#include "cvgctrlitem.h"

#include <QEasingCurve>

CVGCtrlOpaqAnim::CVGCtrlOpaqAnim(CVGCtrlItem *frame)
    : QVariantAnimation(nullptr), ctrlItem(frame)
{
    setDuration(300);
    setEasingCurve(QEasingCurve::Linear);
}

void CVGCtrlOpaqAnim::start(double from, double to)
{
    // A frame whose deletion is scheduled takes no fade. One fading out accepts only a fade to 0,
    // so nothing can bring it back.
    if (ctrlItem->removeState == 2)
        return;
    if (ctrlItem->removeState == 1 && to != 0.0)
        return;
    // A repeated request for the running target keeps the current fade instead of restarting it
    // from `from`.
    if (running && ctrlFuzzyEqual(to, opaqTo))
        return;
    active = false;
    opaqFrom = from;
    opaqTo = to;
    stop();
    setStartValue(from);
    setEndValue(to);
    QVariantAnimation::start(QAbstractAnimation::KeepWhenStopped);
    active = true;
}

void CVGCtrlOpaqAnim::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    running = newState == QAbstractAnimation::Running;
    if (oldState == QAbstractAnimation::Stopped && newState == QAbstractAnimation::Running)
        ctrlItem->animOpaqStartEvent();
    else if (oldState == QAbstractAnimation::Running && newState == QAbstractAnimation::Stopped)
        ctrlItem->animOpaqStopEvent();
}

void CVGCtrlOpaqAnim::updateCurrentValue(const QVariant &value)
{
    if (!active)
        return;
    const double o = value.toDouble();
    ctrlItem->animOpaqEvent(o);
    // Completion fires on the tick whose opacity matches opaqTo, after the frame has taken that
    // value.
    if (ctrlFuzzyEqual(o, opaqTo))
        ctrlItem->animOpaqCompliteEvent();
}
