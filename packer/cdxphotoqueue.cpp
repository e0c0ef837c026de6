/*
 * Worker threads pick the oldest Waiting slot under one mutex, encode its job with the lock
 * released and mark it Done; take() blocks until the front slot is Done, so jobs leave in push
 * order. The destructor sets m_stop, wakes and joins every worker.
 */
#include "cdxphotoqueue.h"

#include <QThread>
#include <sched.h>

// With 4 workers the window is 8 jobs; with 0 workers, one thread starts and the window is 2.
CDXPhotoQueue::CDXPhotoQueue(int workers)
    : m_window(2 * qMax(workers, 1))  // a second job per worker hides a slow oldest one
{
    for (int i = 0; i < qMax(workers, 1); ++i)
        m_workers.emplace_back([this] { work(); });
}

CDXPhotoQueue::~CDXPhotoQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so a worker between its predicate check and its wait cannot miss the
        // notify.
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

int CDXPhotoQueue::availableCores()
{
    // Not QThread::idealThreadCount(): it ignores the affinity (taskset, cgroups' cpusets).
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return qMax(QThread::idealThreadCount(), 1);
}

int CDXPhotoQueue::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_slots.size());
}

void CDXPhotoQueue::push(std::unique_ptr<Job> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Slot slot;
        slot.job = std::move(job);
        m_slots.push_back(std::move(slot));
    }
    m_wake.notify_one();
}

std::unique_ptr<CDXPhotoQueue::Job> CDXPhotoQueue::take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Without this check an empty deque would make front() undefined inside the wait.
    if (m_slots.empty())
        return nullptr;
    m_done.wait(lock, [this] { return m_slots.front().state == State::Done; });
    std::unique_ptr<Job> job = std::move(m_slots.front().job);
    m_slots.pop_front();
    return job;
}

void CDXPhotoQueue::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        Slot *next = nullptr;
        m_wake.wait(lock, [&] {
            if (m_stop)
                return true;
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
        // back; the walker only removes Done slots at the front.
        next->state = State::Running;
        Job *job = next->job.get();
        // Released during encoding so push(), take() and other workers proceed meanwhile.
        lock.unlock();
        job->encoded = job->resizer->encode();
        lock.lock();
        next->state = State::Done;
        // take() rechecks whether the front slot is Done, which may be another job.
        m_done.notify_all();
    }
}
