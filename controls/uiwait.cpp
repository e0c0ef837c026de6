/*
 * Runs the bounded GUI wait. Each step sleeps, delivers non-input events, then calls the test hook
 * if one is set. It repeats while busy() holds and the bound allows. The hook lives in a
 * function-local static.
 */
#include "uiwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

std::function<void()> &stepHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

bool uiWaitWhile(const std::function<bool()> &busy, int boundMs, int stepMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QThread::msleep(unsigned(std::max(stepMs, 0)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        if (stepHook()) {
            // A copy: the hook may replace itself.
            const std::function<void()> hook = stepHook();
            hook();
        }
    } while (busy() && (boundMs < 0 || clock.elapsed() <= boundMs));
    // busy() is called again for the result rather than reusing the loop's last answer.
    return !busy();
}

void setUiWaitStepHookForTest(std::function<void()> hook)
{
    stepHook() = std::move(hook);
}
