/*
 * Runs the pool's background checks on the current sheet's items and hands each change to the GUI
 * thread, blocking until that thread has handled it. `run` loops until `stopFlag`: it idles while
 * the view scrolls, and first runs a lists check when `breakFlag` is set or deletions are pending.
 * It then takes the next item under `itemMutex`, copies its inputs, checks them without the lock,
 * and posts a changed result through `itemCheck`. Each post takes a new sequence number under
 * `lockMutex` and waits until `markHandled` reaches it. The pacing between items comes from idle
 * passes and from the lag the GUI thread reports.
 */
#include "cvgitemviewthread.h"

#include "cvgitem.h"
#include "cvgitemview.h"
#include "cvgitemviewscene.h"

#include "imagelib/vgimage.h"

#include <QDateTime>

namespace {
// A stop ends a long decode of the worker at its next check.
bool workerGoesOn(void *context)
{
    return !static_cast<CVGItemViewThread *>(context)->stopFlag.load();
}
} // namespace

CVGItemViewThread::CVGItemViewThread(CVGItemView *owner)
    : QThread(owner)
    , view(owner)
{
    // A queued connection can carry `CVGItemResult` across threads only once the type is
    // registered.
    qRegisterMetaType<CVGItemResult>("CVGItemResult");
}

CVGItemViewThread::~CVGItemViewThread()
{
    stopWorker();
}

void CVGItemViewThread::start(QThread::Priority priority)
{
    // Clears only the stop. The generation stays raised, so signals left from an earlier run still
    // fail `isCurrent`.
    stopFlag = false;
    QThread::start(priority);
}

void CVGItemViewThread::stop()
{
    // The flags are set under the handshake lock, so a worker in `waitHandled` cannot test
    // `stopFlag` and then start waiting after this notify.
    std::lock_guard<std::mutex> lock(lockMutex);
    stopFlag = true;
    breakFlag = true;
    ++generation;
    waitCondition.notify_all();
}

void CVGItemViewThread::stopWorker()
{
    stop();
    wait();
    // QThread::wait orders nothing for ThreadSanitizer (it waits inside Qt);
    // `running` falls after the worker's last step and says the same.
    (void)running.load();
}

void CVGItemViewThread::lockWake()
{
    // Pairs with `lockLock`: it notifies, then releases the mutex that `lockLock` took.
    waitCondition.notify_all();
    lockMutex.unlock();
}

bool CVGItemViewThread::isCurrent(quint64 seq, quint64 gen) const
{
    // Example: the worker posted seq 5 in generation 2. Seq 4 fails as stale. Generation 2 fails
    // after a stop raised it to 3. Seq 5 fails once `handledSeq` is 5.
    return gen == generation.load() && seq == postedSeq && handledSeq < seq;
}

void CVGItemViewThread::markHandled(quint64 seq, qint64 postedMs)
{
    // Ignores numbers not yet posted or already passed. The lag is measured on the same
    // `poolClockMs` clock as `itemCheck`'s `postedMs`.
    if (seq > handledSeq && seq <= postedSeq) {
        handledSeq = seq;
        lastLagMs = poolClockMs() - postedMs;
    }
    waitCondition.notify_all();
}

bool CVGItemViewThread::waitHandled(std::unique_lock<std::mutex> &lock, quint64 seq)
{
    // The loop makes a spurious wake-up, or a wake-up for another number, go back to waiting.
    while (!stopFlag && handledSeq < seq)
        waitCondition.wait(lock);
    return !stopFlag;
}

void CVGItemViewThread::listsCheck()
{
    std::unique_lock<std::mutex> lock(lockMutex);
    // The number is posted and emitted under the lock, so the GUI-side `isCurrent` already sees it
    // as `postedSeq` when the queued slot runs.
    const quint64 seq = ++postedSeq;
    emit listsCheckSignal(seq, generation.load());
    waitHandled(lock, seq);
}

void CVGItemViewThread::itemCheck(CVGItemResult &result)
{
    std::unique_lock<std::mutex> lock(lockMutex);
    result.seq = ++postedSeq;
    result.generation = generation.load();
    result.postedMs = poolClockMs();
    emit itemCheckSignal(result);
    waitHandled(lock, result.seq);
}

void CVGItemViewThread::pause(int ms)
{
    // A zero or negative pause only yields.
    if (ms > 0)
        msleep(ulong(ms));
    else
        yieldCurrentThread();
}

void CVGItemViewThread::run()
{
    running = true;
    CVGGoOnScope goOn(workerGoesOn, this);
    bool workSincePassStart = true;
    bool idlePass = false;
    while (!stopFlag) {
        // While the view scrolls, no item is taken; the worker polls every 100 ms.
        if (view->scrolling) {
            msleep(100);
            continue;
        }
        CVGItemViewScene *sheet = view->currentScene;
        // A lists check is due on a break, on sheets waiting for deletion, or on the current
        // sheet's pending item deletions.
        const bool listCheckDue = breakFlag || view->delScenesCount > 0 || (sheet && sheet->preDelCount > 0);
        if (!listCheckDue) {
            breakFlag = false;
            if (!sheet) {
                msleep(100);
                continue;
            }
        } else {
            listsCheck();
            msleep(1);
            breakFlag = false;
            if (stopFlag)
                break;
            // Read again, since the GUI side may have changed the current sheet while handling the
            // lists check.
            sheet = view->currentScene;
            if (!sheet) {
                msleep(100);
                continue;
            }
        }

        CVGItem *item = nullptr;
        CVGItemInputs in;
        bool passStart = false;
        {
            std::lock_guard<std::mutex> lock(itemMutex);
            // An iterator at or below 0, or at or past the item count, makes this take the start
            // of a new pass.
            passStart = sheet->iterThread <= 0 || sheet->iterThread >= sheet->items.size();
            item = sheet->itemFromIterThreadInc();
            if (item)
                in = item->checkInputs();
        }
        recheck = false;
        if (!item) {
            msleep(100);
            continue;
        }
        if (passStart) {
            // A whole pass found nothing to do: the loaded items are only
            // watched for changes, which needs no hurry.
            idlePass = !workSincePassStart;
            if (idlePass)
                msleep(ulong(idleMs));
            workSincePassStart = false;
            if (stopFlag || breakFlag)
                continue;
        }

        bool worked = false;
        for (;;) {
            CVGItemResult result = runItemCheck(in, QDateTime::currentMSecsSinceEpoch());
            if (breakFlag)
                break;
            // An unchanged result has nothing for the GUI thread.
            if (!result.changed(in))
                break;
            worked = true;
            result.item = item;
            itemCheck(result);
            if (breakFlag || !recheck)
                break;
            recheck = false;
            // If `recheck` was set, the inputs are read again, but only while the item is still in
            // the sheet's list.
            std::lock_guard<std::mutex> lock(itemMutex);
            if (!sheet->items.contains(item))
                break;
            in = item->checkInputs();
        }
        // The loop top runs the lists check the break asks for.
        if (breakFlag)
            continue;
        if (!worked) {
            // Watching settled items: one file every few milliseconds.
            if (idlePass)
                msleep(ulong(view->itemPause));
        } else {
            workSincePassStart = true;
            qint64 lag = 0;
            {
                std::lock_guard<std::mutex> lock(lockMutex);
                lag = lastLagMs;
            }
            // The pause only while the GUI thread lags behind.
            pause(lag > lagThresholdMs ? view->itemPause : 0);
        }
    }
    // Falls last, after every other step of the worker.
    running = false;
}
