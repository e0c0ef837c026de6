/*
 * Animates a driven scroll bar's master bar from one value to another on an out-expo curve,
 * writing each step into the master through updateCurrentValue. start restarts only for a new
 * target, and the state changes tell the bar when a run stops and the view when one begins.
 */
#include "cvgpageviewscrollanim.h"

#include "cvgpageview.h"
#include "cvgpageviewdrivenscroll.h"
#include "cvgpageviewpaintbox.h"

#include <QEasingCurve>

CVGPageViewScrollAnim::CVGPageViewScrollAnim(CVGPageViewDrivenScroll *bar_)
    : QVariantAnimation(nullptr), bar(bar_)
{
    setDuration(1000);
    setEasingCurve(QEasingCurve::OutExpo);
}

CVGPageViewScrollAnim::~CVGPageViewScrollAnim()
{
    bar = nullptr;
}

void CVGPageViewScrollAnim::start(int from, int to, int duration)
{
    // KeepWhenStopped keeps the end value after a run ends, so a second start to 400 does nothing
    // even when the first has finished.
    if (endValue().isValid() && endValue().toInt() == to)
        return;
    // Cleared while the old run stops and the new range is set, so no value from that reset
    // reaches the master bar.
    applying = false;
    stop();
    setDuration(duration);
    setStartValue(from);
    setEndValue(to);
    applying = true;
    QVariantAnimation::start(QAbstractAnimation::KeepWhenStopped);
}

void CVGPageViewScrollAnim::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    QVariantAnimation::updateState(newState, oldState);
    if (!bar)
        return;
    // A restart also passes through here, because its stop() at the top ends the old run.
    if (oldState == QAbstractAnimation::Running && newState == QAbstractAnimation::Stopped)
        bar->stopAnim();
    else if (oldState == QAbstractAnimation::Stopped && newState == QAbstractAnimation::Running && bar->paintBox
             && bar->paintBox->view)
        bar->paintBox->view->scrollBeginEvent(bar->orientation());
}

void CVGPageViewScrollAnim::updateCurrentValue(const QVariant &value)
{
    if (applying && bar && bar->master)
        bar->master->setValue(value.toInt());
}
