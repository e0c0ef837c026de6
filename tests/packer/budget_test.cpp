// The memory budget against what photos really allocate: this program's
// malloc family is watched, and on a thread that runs a queue task every
// large block alive must have been announced to the budget before it was
// allocated. Several very large photos on many workers then never have more
// announced at once than the budget plus one photo; a photo that passes the
// budget is decoded alone, and every photo is decoded once. Nothing is timed.
#include "packer/cdximage.h"
#include "packer/cdxresizer.h"
#include "packer/cdxstorage.h"
#include "packer/cdxworkqueue.h"

#include "common/sanitizerhints.h"
#include "packer_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>

#if !defined(__SANITIZE_ADDRESS__) && !defined(PB_TSAN)
#define PB_WATCH_MALLOC 1

extern "C" {
void *__libc_malloc(size_t);
void __libc_free(void *);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
}

namespace {

const size_t kLarge = size_t(1) << 20;

// Per task thread: large bytes alive that were allocated here, and blocks.
thread_local qint64 tLive = 0;
thread_local qint64 tBlocks = 0;
thread_local bool tInside = false;  // announcedByTask() itself is not watched
// The most any task thread had alive beyond what its task announced.
std::atomic<qint64> gWorstExcess(0);

void noteAlloc(void *p)
{
    if (!p || tInside)
        return;
    const size_t n = malloc_usable_size(p);
    if (n < kLarge)
        return;
    tInside = true;
    const qint64 announced = CDXWorkQueue::announcedByTask();
    tInside = false;
    if (announced < 0)
        return;
    tLive += qint64(n);
    ++tBlocks;
    // A block's usable size passes its request by less than a page.
    const qint64 excess = tLive - announced - tBlocks * 4096;
    qint64 worst = gWorstExcess.load();
    while (excess > worst && !gWorstExcess.compare_exchange_weak(worst, excess)) {
    }
}

void noteFree(void *p)
{
    if (!p || tInside)
        return;
    const size_t n = malloc_usable_size(p);
    if (n < kLarge || tBlocks == 0)
        return;
    tLive -= qint64(n);
    --tBlocks;
}

} // namespace

extern "C" {
void *malloc(size_t n)
{
    void *p = __libc_malloc(n);
    noteAlloc(p);
    return p;
}

void free(void *p)
{
    noteFree(p);
    __libc_free(p);
}

void *calloc(size_t n, size_t size)
{
    void *p = __libc_calloc(n, size);
    noteAlloc(p);
    return p;
}

void *realloc(void *old, size_t n)
{
    noteFree(old);
    void *p = __libc_realloc(old, n);
    noteAlloc(p ? p : old);
    return p;
}

void *memalign(size_t alignment, size_t n)
{
    void *p = __libc_memalign(alignment, n);
    noteAlloc(p);
    return p;
}

void *aligned_alloc(size_t alignment, size_t n)
{
    return memalign(alignment, n);
}

int posix_memalign(void **out, size_t alignment, size_t n)
{
    void *p = memalign(alignment, n);
    if (!p)
        return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif

namespace {

// One photo re-encoded as the walker's tasks do; it notes what it announced.
class ResizeTask : public CDXWorkQueue::Task
{
public:
    ResizeTask(CDXStorage *storage, const QString &path, int widthPx, int heightPx, int seq)
    {
        img.source = path;
        img.dpi = 300;
        img.widthPx = widthPx;
        img.heightPx = heightPx;
        resizer.reset(new CDXResizer(&img, storage));
        resizer->setStagingName(QStringLiteral(".budget-%1.part").arg(seq));
    }

    void run() override
    {
        ++runs;
        encoded = resizer->encode();
        announced = CDXWorkQueue::announcedByTask();
    }
    qint64 heldBytes() const override { return 0; }

    CDXImage img;
    std::unique_ptr<CDXResizer> resizer;
    bool encoded = false;
    qint64 announced = 0;
    int runs = 0;
};

} // namespace

TEST(PackerBudget, VeryLargePhotosOnManyWorkersAnnounceEveryBufferAndStayWithinTheBudgetPlusOnePhoto)
{
#ifndef PB_WATCH_MALLOC
    GTEST_SKIP() << "the sanitizers own malloc here";
#else
    QTemporaryDir dir;
    // Full size and reduced, baseline and progressive.
    ASSERT_TRUE(packertest::makePhotos(dir.path(), {"large-a.jpg:rgb:6000:4000", "large-b.jpg:progressivephoto:6000:4000",
                                        "large-c.jpg:rgb:5000:3500", "large-d.jpg:progressivephoto:5000:3500"}));
    CDXStorage storage;
    storage.projectPath = dir.filePath(QStringLiteral("book.folio"));
    ASSERT_TRUE(storage.setTmpFolder());
    storage.registerProtocol(QString::fromLatin1(kBookTag), dir.path());

    struct Use {
        const char *name;
        int widthPx, heightPx;
    };
    const Use uses[] = {{"large-a.jpg", 6000, 4000}, {"large-b.jpg", 2000, 1333}, {"large-c.jpg", 5000, 3500},
                        {"large-d.jpg", 5000, 3500}, {"large-a.jpg", 2900, 1933}, {"large-b.jpg", 6000, 4000},
                        {"large-c.jpg", 1600, 1120}, {"large-d.jpg", 2400, 1680}};
    const qint64 budget = qint64(96) << 20;  // less than one such photo needs
    gWorstExcess = 0;
    qint64 largestPhoto = 0;
    qint64 peak = 0;
    {
        CDXWorkQueue queue(8, budget);
        int pushed = 0;
        const int count = int(sizeof uses / sizeof uses[0]);
        for (int taken = 0; taken < count; ++taken) {
            while (pushed < count && queue.pending() < queue.window()) {
                const Use &u = uses[pushed];
                queue.push(std::unique_ptr<CDXWorkQueue::Task>(
                    new ResizeTask(&storage, dir.filePath(QString::fromLatin1(u.name)), u.widthPx, u.heightPx, pushed)));
                ++pushed;
            }
            std::unique_ptr<CDXWorkQueue::Task> task = queue.take();
            auto *resize = static_cast<ResizeTask *>(task.get());
            EXPECT_TRUE(resize->encoded) << uses[taken].name;
            // Its whole need is reserved before it starts: never stopped for an older photo.
            EXPECT_EQ(resize->runs, 1) << uses[taken].name << " was decoded again";
            largestPhoto = std::max(largestPhoto, resize->announced);
        }
        peak = queue.peakHeld();
    }
    storage.removeTmpFolder();
    EXPECT_GT(largestPhoto, qint64(6000) * 4000 * 3) << "the full-size photo's plane was not announced";
    EXPECT_LE(gWorstExcess.load(), 0) << "bytes allocated on a task thread and never announced";
    EXPECT_LE(peak, budget + largestPhoto);
    // Younger photos give way when the oldest passes the budget: it is then
    // alone (photos keep nothing once staged), not beside a budget's worth.
    EXPECT_LE(peak, std::max(budget, largestPhoto)) << "a photo past the budget ran beside others";
#endif
}
