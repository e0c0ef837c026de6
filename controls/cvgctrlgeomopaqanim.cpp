/*
 * Fades a geometry frame's picture by writing each animated value into the frame's contentOpacity
 * and repainting it. start() restarts the fade from new ends unless a fade towards the same end is
 * already running.
 */
#include "cvgctrlgeomopaqanim.h"

#include "cvgctrlgeomitem.h"

#include <QEasingCurve>

CVGCtrlGeomOpaqAnim::CVGCtrlGeomOpaqAnim(CVGCtrlItem *t)
    : QVariantAnimation(nullptr), target(t)
{
    setDuration(300);
    setEasingCurve(QEasingCurve::Linear);
}

void CVGCtrlGeomOpaqAnim::start(double f, double t)
{
    if (running && t == to)
        return;
    // Until active is set again, values reported while the old run stops and the new ends are set
    // are not written to the frame.
    active = false;
    from = f;
    to = t;
    stop();
    setStartValue(f);
    setEndValue(t);
    // KeepWhenStopped keeps the animation alive after it ends, so the next start reuses it.
    QVariantAnimation::start(QAbstractAnimation::KeepWhenStopped);
    active = true;
}

void CVGCtrlGeomOpaqAnim::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State)
{
    running = newState == QAbstractAnimation::Running;
}

void CVGCtrlGeomOpaqAnim::updateCurrentValue(const QVariant &value)
{
    if (!active)
        return;
    auto *control = dynamic_cast<CVGCtrlGeomItem *>(target);
    if (!control)
        return;
    const double v = value.toDouble();
    control->contentOpacity = v;
    if (v == 0.0)
        control->contentFrameShown = false;
    control->update();
}
