// Runs tasks on worker threads and hands them back in the order they were
// pushed, so the consumer applies them as one thread would (the photos of a
// walk, the entries of the archive).
//
// Memory: a running task announces what it allocates, through reserve() and,
// for the image library's large buffers, through the reserve of the go-on
// scope each worker installs. A task whose announcement would take the queue
// past its budget waits there. The oldest task, which the consumer waits
// for, waits only for younger running tasks to give their bytes back: it
// stops them (their reserve() answers false, the library's go-on says stop)
// and each is run again from the start later; a task that reserved its
// whole need at its start is never stopped but awaited. So the tasks hold at most the
// budget, or the oldest one alone passes it (a photo larger than the budget
// is decoded alone) beside what finished tasks keep. A finished task keeps
// heldBytes() until it is taken. At most window() tasks are pushed and not
// yet taken.
//
// Threads: push(), take(), pending() and the destructor from one thread (the
// consumer's); Task::run() on a worker, where reserve() may be called.
#ifndef CDXWORKQUEUE_H
#define CDXWORKQUEUE_H

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CDXWorkQueue
{
public:
    class Task
    {
    public:
        virtual ~Task() = default;
        // On a worker thread. Called again, to start afresh, when the queue
        // stopped the run to give its memory to the oldest task.
        virtual void run() = 0;
        // After run(): the bytes the task holds until it is taken.
        virtual qint64 heldBytes() const = 0;
    };

    // The packer's budget for work in flight. With the program itself (about
    // 40 MB), a run stays near 300 MB while eight photos of 6 megapixels
    // still decode at once; a photo that needs more is decoded alone.
    static const qint64 kBudgetBytes = qint64(256) << 20;

    CDXWorkQueue(int workers, qint64 budgetBytes = kBudgetBytes);
    // Running tasks are told to stop (reserve() answers false) and awaited;
    // tasks not started are dropped.
    ~CDXWorkQueue();
    CDXWorkQueue(const CDXWorkQueue &) = delete;
    CDXWorkQueue &operator=(const CDXWorkQueue &) = delete;

    // Cores this process may run on (its CPU affinity), at least 1.
    static int availableCores();

    int window() const { return m_window; }
    // Tasks pushed and not yet taken.
    int pending() const;
    // Call only while pending() < window().
    void push(std::unique_ptr<Task> task);
    // The oldest task once it has run; null when none is pending.
    std::unique_ptr<Task> take();

    // From a task's run(): waits until `bytes` more fit the budget (or, for
    // the oldest task, until no younger running task holds bytes). False
    // when the queue is stopping or the task was stopped for the oldest one:
    // the task is to give up. True at once on a thread that is not a worker.
    static bool reserve(qint64 bytes);
    // From a task's run(), before it allocates anything: reserves all that
    // the task will announce, as reserve() does. Its later announcements
    // are drawn from this without waiting, so the task is never stopped for
    // the oldest one and runs once; the oldest waits for it to finish. An
    // announcement past what is left goes through reserve() as usual.
    static bool reserveWhole(qint64 bytes);

    // The most bytes the tasks held at once (announced and kept), for tests.
    qint64 peakHeld() const;
    // What the task running on this thread has announced so far; -1 on a
    // thread that runs no task. For tests.
    static qint64 announcedByTask();

private:
    enum class State { Waiting, Running, Done };
    struct Slot {
        std::unique_ptr<Task> task;
        State state = State::Waiting;
        qint64 held = 0;       // announced while running, heldBytes() once done
        bool evicted = false;  // stopped for the oldest task: to run again
        qint64 prepaid = -1;   // left of what reserveWhole() took; -1 without it
    };

    void work();
    bool reserveFor(Slot *slot, qint64 bytes, bool whole);
    static bool reserveFromLibrary(void *context, uint64_t bytes);
    static bool goOnForLibrary(void *context);
    void addHeld(Slot *slot, qint64 bytes);

    const int m_window;
    const qint64 m_budget;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;     // a task to start, or stop
    std::condition_variable m_done;     // a task finished
    std::condition_variable m_freed;    // bytes given back, a new oldest task, or stop
    std::deque<Slot> m_slots;           // pushed and not taken, oldest first
    qint64 m_held = 0;                  // sum of the slots' held
    qint64 m_peakHeld = 0;
    bool m_stop = false;
    bool m_oldestWaiting = false;       // the oldest task waits for younger ones to let go
    std::vector<std::thread> m_workers;
};

#endif // CDXWORKQUEUE_H
