/*
 * Both waits poll the same way: each pass handles pending events for up to 5 ms, then sleeps, so
 * queued signals and results from other threads get delivered between looks.
 */
#include "waituntil.h"

#include "../common/testtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool waitUntil(const std::function<bool()> &done, int ms, int pauseUs)
{
    const int limit = scaledMs(ms);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The sleep stops the loop from spinning at full speed when no events are pending.
        QThread::usleep(pauseUs);
    }
    return true;
}

void pumpEvents(int ms, int pauseUs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(pauseUs);
    }
}
