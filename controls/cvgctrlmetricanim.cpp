/*
 * Drives a frame's geometry flight. The animation runs its eased progress from 0 to 1, and each
 * tick interpolates only the changing parts, the rect and/or the angle, and hands them to the
 * frame. The frame also hears when the flight starts, stops and reaches 1. While start() resets
 * the values, active is false, so any tick delivered in that window is dropped.
 */
#include "cvgctrlmetricanim.h"

#include "ctrlgeometry.h"
#include "cvgctrlitem.h"

#include <QEasingCurve>

CVGCtrlMetricAnim::CVGCtrlMetricAnim(CVGCtrlItem *frame)
    : QVariantAnimation(nullptr), ctrlItem(frame)
{
    setDuration(500);
    setEasingCurve(QEasingCurve::OutExpo);
    setStartValue(0.0);
    setEndValue(1.0);
}

void CVGCtrlMetricAnim::start(QRectF from, QRectF to, double aFrom, double aTo)
{
    // A running flight already heading to the same rect and angle keeps going rather than
    // restarting. A stopped flight from a place to itself is never started. A new target while
    // running restarts from the caller's `from`.
    if (running && ctrlFuzzyEqual(to, rectTo) && ctrlFuzzyEqual(aTo, angleTo))
        return;
    if (!running && ctrlFuzzyEqual(from, to) && ctrlFuzzyEqual(aFrom, aTo))
        return;
    active = false;
    rectFrom = from;
    rectTo = to;
    angleFrom = aFrom;
    angleTo = aTo;
    // Only the changing parts are animated, and the frame gets the event overload that matches
    // them.
    animRect = !ctrlFuzzyEqual(from, to);
    animAngle = !ctrlFuzzyEqual(aFrom, aTo);
    stop();
    QVariantAnimation::start(QAbstractAnimation::KeepWhenStopped);
    active = true;
}

void CVGCtrlMetricAnim::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    // Kept for the skip checks in start().
    running = newState == QAbstractAnimation::Running;
    if (oldState == QAbstractAnimation::Stopped && newState == QAbstractAnimation::Running)
        ctrlItem->animMetricStartEvent();
    else if (oldState == QAbstractAnimation::Running && newState == QAbstractAnimation::Stopped)
        ctrlItem->animMetricStopEvent();
}

void CVGCtrlMetricAnim::updateCurrentValue(const QVariant &value)
{
    if (!active)
        return;
    const double t = value.toDouble();
    // An angle that does not change is reported as angleTo. A changing one is linear in the eased
    // progress: 0 to 90 at progress 0.5 gives 45.
    const double angle = animAngle ? angleFrom + (angleTo - angleFrom) * t : angleTo;
    if (animRect) {
        const QRectF r(rectFrom.x() + (rectTo.x() - rectFrom.x()) * t, rectFrom.y() + (rectTo.y() - rectFrom.y()) * t,
                       rectFrom.width() + (rectTo.width() - rectFrom.width()) * t,
                       rectFrom.height() + (rectTo.height() - rectFrom.height()) * t);
        if (animAngle)
            ctrlItem->animMetricEvent(r, angle);
        else
            ctrlItem->animMetricEvent(r);
    } else if (animAngle) {
        ctrlItem->animMetricEvent(angle);
    }
    // Completion is reported on the tick whose progress equals 1, after that tick's geometry was
    // delivered.
    if (ctrlFuzzyEqual(t, 1.0))
        ctrlItem->animMetricCompliteEvent();
}
