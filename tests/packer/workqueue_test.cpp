// The packer's work queue: tasks come back in push order, the memory they
// announce stays within the budget plus the oldest task's own need, the
// image library's large buffers are announced, and a stop frees tasks that
// wait for memory. Each test waits for states only; a queue that deadlocks
// hangs until CTest's time limit.
#include "packer/cdxworkqueue.h"

#include "imagelib/imagelib.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Announces `steps` amounts of `bytes` with a short pause after each (so
// tasks overlap), then keeps `kept` bytes.
class StepTask : public CDXWorkQueue::Task
{
public:
    StepTask(int seq, int steps, qint64 bytes, qint64 kept)
        : seq(seq), m_steps(steps), m_bytes(bytes), m_kept(kept)
    {
    }

    void run() override
    {
        // A run stopped for the oldest task is run again from the start.
        granted = true;
        for (int i = 0; i < m_steps; ++i) {
            granted = CDXWorkQueue::reserve(m_bytes) && granted;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    qint64 heldBytes() const override { return m_kept; }

    const int seq;
    bool granted = true;

private:
    const int m_steps;
    const qint64 m_bytes;
    const qint64 m_kept;
};

} // namespace

TEST(PackerWorkQueue, TasksComeBackInOrderWithinTheBudgetPlusTheOldestTask)
{
    struct Case {
        const char *what;
        qint64 budget;
        int steps;
        qint64 bytes;  // per step; a task needs steps * bytes
    } cases[] = {
        {"many tasks fit at once", 100, 4, 5},
        // Every task needs more than half the budget: only the oldest may
        // go past it, or all would wait for one another.
        {"one task at a time fits", 30, 2, 12},
        {"each task alone passes the budget", 10, 3, 8},
    };
    for (const Case &c : cases) {
        CDXWorkQueue queue(8, c.budget);
        const int count = 40;
        int pushed = 0;
        for (int expected = 0; expected < count; ++expected) {
            while (pushed < count && queue.pending() < queue.window()) {
                queue.push(std::unique_ptr<CDXWorkQueue::Task>(new StepTask(pushed, c.steps, c.bytes, pushed % 3)));
                ++pushed;
            }
            std::unique_ptr<CDXWorkQueue::Task> task = queue.take();
            ASSERT_TRUE(task) << c.what;
            auto *step = static_cast<StepTask *>(task.get());
            EXPECT_EQ(step->seq, expected) << c.what;
            EXPECT_TRUE(step->granted) << c.what;
        }
        EXPECT_FALSE(queue.take()) << c.what;
        // Finished tasks keep at most 2 bytes each while they wait to be taken.
        EXPECT_LE(queue.peakHeld(), c.budget + c.steps * c.bytes + 2 * queue.window()) << c.what;
        EXPECT_GE(queue.peakHeld(), c.steps * c.bytes) << c.what;
    }
}

namespace {

// Decodes a JPEG from memory, as the packer's photo tasks do.
class DecodeTask : public CDXWorkQueue::Task
{
public:
    DecodeTask(const std::vector<unsigned char> &jpeg)
        : m_jpeg(jpeg)
    {
    }

    void run() override
    {
        // A scope of the task's own that only answers whether to go on: the
        // worker's reserve still hears of the buffers.
        CVGGoOnScope stopper([](void *) { return true; }, nullptr);
        CVGMemBuffInput input;
        input.Open(reinterpret_cast<const char *>(m_jpeg.data()), m_jpeg.size());
        _VG_IM_FMT format;
        int sw, sh, w = 0, h = 0;
        _VG_IM_COLOR sl, layout;
        lvgptr_2 pixels;
        decoded = decodeStream(&input, format, sw, sh, sl, pixels, w, h, layout, nullptr, 0, VG_IM_NONE, false);
    }
    qint64 heldBytes() const override { return 0; }

    bool decoded = false;

private:
    const std::vector<unsigned char> &m_jpeg;
};

} // namespace

TEST(PackerWorkQueue, ImageLibraryBuffersAreAnnounced)
{
    const int w = 640, h = 480;
    lvgptr_2 plane;
    plane.data = static_cast<unsigned char *>(std::malloc(size_t(w) * h * 3));
    plane.dataSize = w * h * 3;
    for (int i = 0; i < w * h * 3; ++i)
        plane.data[i] = static_cast<unsigned char>(i * 7);
    CVGMemBuffOutput out;
    ASSERT_EQ(out.Open(1 << 16), 0);
    _VG_IM_COLOR written = VG_IM_NONE;
    ASSERT_TRUE(encodeStream(plane, w, h, VG_IM_RGB, &out, VG_FMT_JPEG, written, nullptr, 90, 300));
    uint64_t length = 0;
    out.Position(length);
    const std::vector<unsigned char> jpeg(out.Data(), out.Data() + length);
    out.Free();

    CDXWorkQueue queue(1, qint64(1) << 30);
    queue.push(std::unique_ptr<CDXWorkQueue::Task>(new DecodeTask(jpeg)));
    std::unique_ptr<CDXWorkQueue::Task> task = queue.take();
    ASSERT_TRUE(static_cast<DecodeTask *>(task.get())->decoded) << getLibVgErrorStr();
    // At least the decoded pixel plane went through the queue's reserve.
    EXPECT_GE(queue.peakHeld(), qint64(w) * h * 3);
}

namespace {

// The oldest task takes its bytes and holds them until another task has
// been refused; the next one then waits for memory that never comes.
class HoldingTask : public CDXWorkQueue::Task
{
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int reserving = 0;  // tasks that have called reserve
        int holding = 0;    // tasks granted their bytes
        int refused = 0;
    };

    HoldingTask(Shared *shared, qint64 bytes)
        : m_shared(shared), m_bytes(bytes)
    {
    }

    void run() override
    {
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            ++m_shared->reserving;
        }
        m_shared->changed.notify_all();
        const bool granted = CDXWorkQueue::reserve(m_bytes);
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        if (!granted) {
            ++m_shared->refused;
            lock.unlock();
            m_shared->changed.notify_all();
            return;
        }
        ++m_shared->holding;
        m_shared->changed.notify_all();
        m_shared->changed.wait(lock, [this] { return m_shared->refused > 0; });
    }
    qint64 heldBytes() const override { return 0; }

private:
    Shared *m_shared;
    const qint64 m_bytes;
};

} // namespace

TEST(PackerWorkQueue, StoppingRefusesATaskThatWaitsForMemory)
{
    HoldingTask::Shared shared;
    {
        CDXWorkQueue queue(2, 10);
        // The oldest takes 8 and holds them; the second's 8 more cannot fit.
        queue.push(std::unique_ptr<CDXWorkQueue::Task>(new HoldingTask(&shared, 8)));
        std::unique_lock<std::mutex> lock(shared.mutex);
        shared.changed.wait(lock, [&] { return shared.holding == 1; });
        lock.unlock();
        queue.push(std::unique_ptr<CDXWorkQueue::Task>(new HoldingTask(&shared, 8)));
        lock.lock();
        shared.changed.wait(lock, [&] { return shared.reserving == 2; });
        // Destroyed without taking: the waiting task must be refused, or
        // neither task ends and the destructor never returns.
    }
    EXPECT_EQ(shared.refused, 1);
}
