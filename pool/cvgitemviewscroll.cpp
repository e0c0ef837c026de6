/*
 * Couples the canvas's hidden bar and the visible bar. The master bar copies its range and steps
 * to the visible bar. When the user moves the visible bar, a timer starts, and its ticks animate
 * the master bar toward the visible bar's value until the two values agree. The final position is
 * then recorded in the view, and the view lays out.
 */
#include "cvgitemviewscroll.h"

#include "cvgitemview.h"
#include "cvgitemviewpaintbox.h"
#include "cvgscrollstyle.h"

#include <QEasingCurve>

void CVGItemViewScrollTimer::timerEvent(QTimerEvent *event)
{
    // The timeout signal is not used: each tick is one glide step.
    if (event->timerId() == timerId() && driven)
        driven->tickTaimer();
}

CVGItemViewScrollAnim::CVGItemViewScrollAnim(CVGItemViewDrivenScroll *bar)
    : driven(bar)
{
    setDuration(500);
    setEasingCurve(QEasingCurve::OutExpo);
}

void CVGItemViewScrollAnim::startProcess(int from, int to)
{
    // Ticks every 10 ms would otherwise restart the 500 ms curve again and again. The curve
    // restarts only when the target changes, and it starts from the master bar's current value.
    if (state() == Running && endValue().toInt() == to)
        return;
    stop();
    setStartValue(from);
    setEndValue(to);
    start();
}

void CVGItemViewScrollAnim::updateCurrentValue(const QVariant &value)
{
    // Each animated value moves the master bar. The master bar copies only range and step changes
    // to the visible bar, so this does not feed back into it.
    if (driven && driven->master && state() == Running)
        driven->master->setValue(value.toInt());
}

CVGItemViewDrivenScroll::CVGItemViewDrivenScroll(Qt::Orientation orientation, QScrollBar *masterBar,
                                                 CVGItemViewPaintBox *box)
    : QScrollBar(orientation, box)
    , paintBox(box)
    , master(masterBar)
    , timer(this)
    , anim(this)
    , scrollStyle(std::make_unique<CVGScrollStyle>())
{
    setStyle(scrollStyle.get());
}

CVGItemViewDrivenScroll::~CVGItemViewDrivenScroll()
{
    stopGlide();
    setStyle(nullptr);
}

void CVGItemViewDrivenScroll::stopGlide()
{
    timer.stop();
    anim.stop();
}

void CVGItemViewDrivenScroll::sliderChange(SliderChange change)
{
    QScrollBar::sliderChange(change);
    // Returns when the bars already agree or a glide is running. A drag during a glide only moves
    // the target that the next tick picks up.
    if (change != SliderValueChange || !master || master->value() == value() || timer.isActive())
        return;
    if (CVGItemView *view = paintBox ? paintBox->view : nullptr) {
        view->scrolling = true;
        // The start position is taken for `scrollDelta`, and it is 0 when the view cannot scroll.
        view->prevScrollPos = view->scrollable ? value() : 0;
    }
    timer.start(paintBox ? paintBox->scrollInterval : 10);
}

void CVGItemViewDrivenScroll::tickTaimer()
{
    if (!master)
        return;
    // While the bars differ, a tick only starts or retargets the animation.
    if (master->value() != value()) {
        anim.startProcess(master->value(), value());
        return;
    }
    timer.stop();
    if (CVGItemView *view = paintBox ? paintBox->view : nullptr) {
        view->scrolling = false;
        view->scrollPos = view->scrollable ? value() : 0;
        view->prevViewRect = view->viewRect;
        // Example: a glide from 120 to 300 gives a `scrollDelta` of 180.
        view->scrollDelta = view->scrollPos - view->prevScrollPos;
        view->calcItemsMetrics(CVGItemView::orderScrollEnd);
    }
}

CVGItemViewMasterScroll::CVGItemViewMasterScroll(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
}

void CVGItemViewMasterScroll::sliderChange(SliderChange change)
{
    QScrollBar::sliderChange(change);
    if (!driven)
        return;
    // Value changes are not copied to the visible bar; the visible bar copies the value back
    // through the glide.
    if (change == SliderRangeChange) {
        driven->setRange(minimum(), maximum());
    } else if (change == SliderStepsChange) {
        driven->setPageStep(pageStep());
        driven->setSingleStep(singleStep());
    }
}
