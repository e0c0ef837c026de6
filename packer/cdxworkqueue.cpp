#include "cdxworkqueue.h"

#include "imagelib/imagelib.h"

#include <QThread>
#include <limits>
#include <sched.h>

namespace {

// The queue and slot of the task this worker thread runs.
struct Running {
    CDXWorkQueue *queue = nullptr;
    void *slot = nullptr;
};
thread_local Running tlsRunning;

} // namespace

CDXWorkQueue::CDXWorkQueue(int workers, qint64 budgetBytes)
    : m_window(2 * qMax(workers, 1))  // a second task per worker hides a slow oldest one
    , m_budget(budgetBytes)
{
    for (int i = 0; i < qMax(workers, 1); ++i)
        m_workers.emplace_back([this] { work(); });
}

CDXWorkQueue::~CDXWorkQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_freed.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

int CDXWorkQueue::availableCores()
{
    // Not QThread::idealThreadCount(): it ignores the affinity (taskset, cgroups' cpusets).
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return qMax(QThread::idealThreadCount(), 1);
}

int CDXWorkQueue::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_slots.size());
}

qint64 CDXWorkQueue::peakHeld() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peakHeld;
}

void CDXWorkQueue::push(std::unique_ptr<Task> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Slot slot;
        slot.task = std::move(task);
        m_slots.push_back(std::move(slot));
    }
    m_wake.notify_one();
}

std::unique_ptr<CDXWorkQueue::Task> CDXWorkQueue::take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_slots.empty())
        return nullptr;
    m_done.wait(lock, [this] { return m_slots.front().state == State::Done; });
    std::unique_ptr<Task> task = std::move(m_slots.front().task);
    m_held -= m_slots.front().held;
    m_slots.pop_front();
    lock.unlock();
    // Bytes are back, and the next task is now the oldest.
    m_freed.notify_all();
    return task;
}

bool CDXWorkQueue::reserve(qint64 bytes)
{
    const Running running = tlsRunning;
    if (!running.queue)
        return true;
    return running.queue->reserveFor(static_cast<Slot *>(running.slot), bytes, false);
}

bool CDXWorkQueue::reserveWhole(qint64 bytes)
{
    const Running running = tlsRunning;
    if (!running.queue)
        return true;
    return running.queue->reserveFor(static_cast<Slot *>(running.slot), bytes, true);
}

qint64 CDXWorkQueue::announcedByTask()
{
    const Running running = tlsRunning;
    if (!running.queue)
        return -1;
    std::lock_guard<std::mutex> lock(running.queue->m_mutex);
    return static_cast<Slot *>(running.slot)->held;
}

bool CDXWorkQueue::reserveFromLibrary(void *context, uint64_t bytes)
{
    Q_UNUSED(context);
    return reserve(qint64(qMin<uint64_t>(bytes, uint64_t(std::numeric_limits<qint64>::max()))));
}

bool CDXWorkQueue::goOnForLibrary(void *context)
{
    Q_UNUSED(context);
    const Running running = tlsRunning;
    if (!running.queue)
        return true;
    std::lock_guard<std::mutex> lock(running.queue->m_mutex);
    return !static_cast<Slot *>(running.slot)->evicted;
}

bool CDXWorkQueue::reserveFor(Slot *slot, qint64 bytes, bool whole)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (slot->prepaid >= bytes) {
        slot->prepaid -= bytes;  // counted in held already
        return true;
    }
    if (slot->prepaid >= 0) {
        // Past its whole need: what is left goes with the rest, and the task
        // may now be stopped like any other.
        bytes -= slot->prepaid;
        slot->prepaid = -1;
        m_freed.notify_all();  // an oldest task that waits for it may stop it now
    }
    for (;;) {
        if (m_stop || slot->evicted)
            return false;
        const bool oldest = &m_slots.front() == slot;
        if (m_held + bytes <= m_budget && (oldest || !m_oldestWaiting))
            break;
        if (oldest) {
            // The consumer waits for the oldest task and every other task
            // waits, directly or not, for the consumer: younger tasks give
            // way, and no younger one takes bytes until the oldest has its.
            m_oldestWaiting = true;
            bool holding = false;
            for (Slot &other : m_slots) {
                if (&other != slot && other.state == State::Running && other.held > 0) {
                    // A task with its whole need runs to its end without waiting.
                    if (other.prepaid < 0)
                        other.evicted = true;
                    holding = true;
                }
            }
            if (!holding)
                break;  // only finished tasks hold bytes: the oldest goes past the budget
            m_freed.notify_all();
        }
        m_freed.wait(lock);
    }
    if (&m_slots.front() == slot && m_oldestWaiting) {
        m_oldestWaiting = false;
        m_freed.notify_all();
    }
    addHeld(slot, bytes);
    if (whole)
        slot->prepaid = bytes;
    return true;
}

void CDXWorkQueue::addHeld(Slot *slot, qint64 bytes)
{
    slot->held += bytes;
    m_held += bytes;
    m_peakHeld = qMax(m_peakHeld, m_held);
}

void CDXWorkQueue::work()
{
    // The image library announces its large buffers here, and stops when the
    // task is stopped for the oldest one.
    CVGGoOnScope scope(&CDXWorkQueue::goOnForLibrary, nullptr, &CDXWorkQueue::reserveFromLibrary);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        Slot *next = nullptr;
        m_wake.wait(lock, [&] {
            if (m_stop)
                return true;
            // Tasks start in the order they were pushed.
            for (Slot &slot : m_slots) {
                if (slot.state == State::Waiting) {
                    next = &slot;
                    return true;
                }
            }
            return false;
        });
        if (m_stop)
            return;
        // Deque elements keep their address while others are added at the
        // back; the consumer only removes Done slots at the front.
        next->state = State::Running;
        Task *task = next->task.get();
        lock.unlock();
        tlsRunning = Running{this, next};
        task->run();
        tlsRunning = Running{};
        const qint64 kept = task->heldBytes();
        lock.lock();
        // What run() announced is free again; what it keeps counts until it is taken.
        m_held -= next->held;
        next->held = 0;
        next->prepaid = -1;
        if (next->evicted) {
            // Stopped for the oldest task: it runs again, from the start.
            next->evicted = false;
            next->state = State::Waiting;
            m_freed.notify_all();
            continue;
        }
        addHeld(next, kept);
        next->state = State::Done;
        m_done.notify_all();
        m_freed.notify_all();
    }
}
