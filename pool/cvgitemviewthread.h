// The pool's worker: walks the shown sheet's items, one check per pass, and
// hands whatever needs the GUI thread (freeing deleted items and sheets,
// applying a check's result, layout, saving) over by a queued signal, then
// waits until the GUI-side slot has handled exactly that signal.
//
// Handshake: every signal carries a sequence number and the view's sheet
// generation; the worker waits until the GUI reports that number handled
// (so no spurious or stale wake-up releases it), and never waits once
// `stopFlag` is set. A stop (stopWorker) raises the generation, so signals
// queued before it are dropped by the slots. Flags are atomic.
//
// Locks: `itemMutex` guards taking an item and copying its fields (never held
// while decoding); `lockMutex` with `waitCondition` is the handshake. The
// worker never holds both; the GUI never holds `itemMutex` while it waits for
// the worker. Standard mutexes, which ThreadSanitizer sees (a QMutex that
// waits inside Qt is hidden from it); the worker's end is seen through
// `running`, which falls after its last step.
#ifndef CVGITEMVIEWTHREAD_H
#define CVGITEMVIEWTHREAD_H

#include "cvgitemcheck.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class CVGItemView;

class CVGItemViewThread : public QThread
{
    Q_OBJECT

public:
    explicit CVGItemViewThread(CVGItemView *view);
    ~CVGItemViewThread() override;

    void start(QThread::Priority priority = InheritPriority);
    // Sets the flags under the handshake lock and wakes a waiting worker;
    // does not wait for the thread.
    void stop();
    // stop(), then waits for the thread to end (GUI thread).
    void stopWorker();
    void lockLock() { lockMutex.lock(); }
    void lockUnlock() { lockMutex.unlock(); }
    void lockWake();
    void loopBreak() { breakFlag = true; }
    // GUI side, with lockMutex held: whether a signal with this number and
    // generation is the one the worker waits for now.
    bool isCurrent(quint64 seq, quint64 generation) const;
    // GUI side, with lockMutex held: the worker may go on past `seq`.
    void markHandled(quint64 seq, qint64 postedMs);

    std::mutex itemMutex;
    CVGItemView *view;
    std::mutex lockMutex;
    std::condition_variable waitCondition;
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> breakFlag{false};
    std::atomic<bool> running{false};
    std::atomic<bool> recheck{false};
    // Raised by every stop: older signals are stale.
    std::atomic<quint64> generation{1};
    // Pauses between items only while the GUI thread is slow to answer (ms).
    int lagThresholdMs = 20;
    // Sleep after a whole pass over the sheet found nothing to do (ms); the
    // next pass then also rests the view's item pause after every item.
    int idleMs = 100;

signals:
    // Emitted on the worker thread; handled on the GUI thread.
    void listsCheckSignal(quint64 seq, quint64 generation);
    void itemCheckSignal(const CVGItemResult &result);

protected:
    void run() override;

private:
    void listsCheck();
    void itemCheck(CVGItemResult &result);
    bool waitHandled(std::unique_lock<std::mutex> &lock, quint64 seq);
    void pause(int ms);

    quint64 postedSeq = 0;   // under lockMutex
    quint64 handledSeq = 0;  // under lockMutex
    qint64 lastLagMs = 0;    // under lockMutex
};

#endif // CVGITEMVIEWTHREAD_H
