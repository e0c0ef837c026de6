// Runs the photo jobs of one walk on all cores. Worker threads encode the
// jobs (CDXResizer::encode); take() hands them back in the order they were
// pushed, so the walker names, writes and counts them as one thread would.
//
// Memory: at most window() jobs are pushed and not yet taken. Only a job that
// a worker is running holds pixels; a finished one holds its encoded bytes.
//
// Threads: push(), take() and the destructor from one thread (the walker's);
// the workers are private and touch nothing but their job.
#ifndef CDXPHOTOQUEUE_H
#define CDXPHOTOQUEUE_H

#include "cdximage.h"
#include "cdxresizer.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CDXPhotoQueue
{
public:
    struct Job {
        CDXImage img;
        std::unique_ptr<CDXResizer> resizer;  // points at img
        bool encoded = false;                 // encode() succeeded
    };

    explicit CDXPhotoQueue(int workers);
    // Drops the jobs not yet started and waits for the running ones.
    ~CDXPhotoQueue();
    CDXPhotoQueue(const CDXPhotoQueue &) = delete;
    CDXPhotoQueue &operator=(const CDXPhotoQueue &) = delete;

    // Cores this process may run on (its CPU affinity), at least 1.
    static int availableCores();

    int window() const { return m_window; }
    // Jobs pushed and not yet taken.
    int pending() const;
    // Call only while pending() < window().
    void push(std::unique_ptr<Job> job);
    // The oldest job, once it has been encoded (or failed); null when none is pending.
    std::unique_ptr<Job> take();

private:
    enum class State { Waiting, Running, Done };
    struct Slot {
        std::unique_ptr<Job> job;
        State state = State::Waiting;
    };

    void work();

    const int m_window;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // a job to start, or stop
    std::condition_variable m_done;  // a job finished
    std::deque<Slot> m_slots;        // pushed and not taken, oldest first
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

#endif // CDXPHOTOQUEUE_H
