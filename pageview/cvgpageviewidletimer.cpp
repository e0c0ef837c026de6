/*
 * On its own tick the timer puts the page view's idle state back to normal and stops; ticks with
 * other timer ids go to QTimer.
 */
#include "cvgpageviewidletimer.h"

#include "cvgpageview.h"

CVGPageViewIdleTimer::CVGPageViewIdleTimer(CVGPageView *view_)
    : QTimer(nullptr), view(view_)
{
}

CVGPageViewIdleTimer::~CVGPageViewIdleTimer() = default;

void CVGPageViewIdleTimer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId()) {
        QTimer::timerEvent(event);
        return;
    }
    if (view)
        view->idle = CVGPageView::VGPV_IDLE_NORMAL;
    stop();
}
