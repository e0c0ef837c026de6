// The pool's thumbnailing of 1,000 photographs (Debian's wallpapers copied
// under new names, every other one re-coded progressive by jpegtran) through
// the whole view and worker, beside vipsthumbnail --size 128 (one run over
// all files) and djpeg -scale 1/8 (one process per file). Also: reopening
// the same pool from its thumbnail cache, the heap per item, and how late a
// 5 ms GUI timer fires while the pool loads. 1,000 is the size of a large
// pool; each benchmark runs once (the work is minutes, not microseconds).
#include <benchmark/benchmark.h>

#include "pool/cvgitem.h"
#include "pool/cvgitemview.h"
#include "pool/cvgitemviewscene.h"

#include "storage/cvgstorage.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace {

// Photos are taken from the sorted sources in turn, so with fewer wallpapers than this each one is
// used several times: with 50 sources, photo_0050 is a copy of the same file as photo_0000.
constexpr int kPhotos = 1000;

// Builds a temporary folder holding kPhotos copies under photos/ and an empty temp/ folder. ok
// stays false when no source JPEG is found, and every benchmark then skips.
struct Fixture
{
    QTemporaryDir dir;
    QStringList files;
    bool ok = false;

    Fixture()
    {
        QStringList sources;
        QDirIterator it(QStringLiteral("/usr/share/wallpapers"), {QStringLiteral("*.jpg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            sources << it.next();
        // Sorting fixes which source each index gets from run to run, since the iterator's order
        // is not defined.
        std::sort(sources.begin(), sources.end());
        if (sources.isEmpty())
            return;
        QDir(dir.path()).mkpath(QStringLiteral("photos"));
        QDir(dir.path()).mkpath(QStringLiteral("temp"));
        for (int i = 0; i < kPhotos; ++i) {
            const QString src = sources.at(i % sources.size());
            // The number is padded to four digits (photo_0007.jpg), so name order matches index
            // order.
            const QString dst = dir.filePath(QStringLiteral("photos/photo_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            // Odd indexes are re-coded progressive. If jpegtran is absent, fails or runs past 60
            // s, a plain copy is made instead, so the folder is always complete but that half may
            // be baseline.
            if (i % 2) {
                QProcess p;
                p.setStandardOutputFile(dst);
                p.start(QStringLiteral("jpegtran"), {QStringLiteral("-progressive"), QStringLiteral("-copy"),
                                                     QStringLiteral("none"), src});
                if (!p.waitForFinished(60000) || p.exitCode() != 0)
                    QFile::copy(src, dst);
            } else {
                QFile::copy(src, dst);
            }
            QFile f(dst);
            // The file is opened before its time is set, because QFileDevice::setFileTime works
            // only on an open file.
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
            files << dst;
        }
        ok = true;
    }
};

// This is a function-local static, so it is built on the first call and shared by every benchmark
// in the process. The reopen benchmark depends on this to find the pool file and cache left by the
// first load.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The second field of statm is resident pages, scaled by page size to KB: 3000 pages of 4 KB give
// 12000. It returns 0 when the file can't be read or has fewer than two fields.
long rssKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// An item counts as finished when it is loaded or missing. A scene with no items counts as
// settled.
bool settled(const CVGItemViewScene *s)
{
    for (const CVGItem *item : s->items) {
        const int st = item->getState();
        if (st != CVGItem::stLoaded && st != CVGItem::stMissing)
            return false;
    }
    return true;
}

struct LoadFigures
{
    double totalMs = 0;
    double firstVisibleMs = -1;
    double lateP95 = 0;
    double lateMax = 0;
    // loadPool multiplies by 1024 before storing, so this holds bytes per item.
    long rssPerItemKb = 0;
};

// One pool over the folder: adds the files (or reads the pool file) and runs
// the GUI loop until every item is loaded, with a 5 ms timer measuring how
// late it fires.
LoadFigures loadPool(CVGStorage &storage, const QString &poolFile, bool add)
{
    LoadFigures out;
    CVGItemView view(&storage, nullptr, nullptr, nullptr);
    view.resize(1200, 300);
    view.show();
    // The window system and GL start-up are the editor's, not the pool's.
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const long rssBefore = rssKb();
    QElapsedTimer clock;
    clock.start();
    CVGItemViewScene *sheet = view.addSceneFromXML(poolFile, QStringLiteral("P"), imdImage, false, true);
    view.setCurrentScene(sheet);
    if (add)
        view.addItemsFromList(fixture().files);

    std::vector<double> late;
    QElapsedTimer tick;
    tick.start();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    // Each timeout records how far the gap since the previous one exceeded 5 ms, floored at 0: a
    // tick 12 ms after the last gives 7.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        late.push_back(std::max<qint64>(0, tick.restart() - 5));
    });
    timer.start(5);
    // The loop gives up after 600000 ms (ten minutes), and totalMs then reports that cap.
    while (!settled(sheet) && clock.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The check stops once a time is recorded. It needs at least one visible item, so
        // firstVisibleMs stays -1 if none ever becomes visible.
        if (out.firstVisibleMs < 0) {
            bool visibleDone = true;
            bool anyVisible = false;
            for (const CVGItem *item : sheet->items) {
                if (!item->visibleInView)
                    continue;
                anyVisible = true;
                visibleDone = visibleDone && item->getState() == CVGItem::stLoaded;
            }
            if (anyVisible && visibleDone)
                out.firstVisibleMs = clock.elapsed();
        }
        QThread::usleep(200);
    }
    out.totalMs = clock.elapsed();
    timer.stop();
    std::sort(late.begin(), late.end());
    if (!late.empty()) {
        // The index is floor(n * 0.95), always below n: with 400 samples it is 380.
        out.lateP95 = late[size_t(late.size() * 0.95)];
        out.lateMax = late.back();
    }
    // max(1, ...) keeps an empty scene from dividing by zero. A shrinking RSS gives a negative
    // figure.
    out.rssPerItemKb = (rssKb() - rssBefore) * 1024 / std::max(1, int(sheet->items.size()));
    return out;
}

void registerTemp(CVGStorage &storage)
{
    // Both pool benchmarks map the same temp: prefix to the fixture's temp folder, so a reopened
    // pool resolves its cached paths to the files the first load wrote.
    storage.addPathInEncoder(QStringLiteral("temp:\\\\"), fixture().dir.filePath(QStringLiteral("temp")) + '/');
}

void BM_PoolFirstLoad(benchmark::State &state)
{
    if (!fixture().ok) {
        state.SkipWithError("no wallpapers (scripts/install-deps.sh --bench)");
        return;
    }
    for (auto _ : state) {
        // The cache folder and the pool file are removed first, so each first load starts without
        // thumbnails.
        QDir(fixture().dir.filePath(QStringLiteral("temp"))).removeRecursively();
        QDir(fixture().dir.path()).mkpath(QStringLiteral("temp"));
        QFile::remove(fixture().dir.filePath(QStringLiteral("pool.xml")));
        CVGStorage storage;
        registerTemp(storage);
        const LoadFigures f = loadPool(storage, fixture().dir.filePath(QStringLiteral("pool.xml")), true);
        // With manual time, only the load's own clock is reported, not the folder clean-up or the
        // storage set-up.
        state.SetIterationTime(f.totalMs / 1000.0);
        state.counters["ms_per_photo"] = f.totalMs / kPhotos;
        state.counters["timer_late_p95_ms"] = f.lateP95;
        state.counters["timer_late_max_ms"] = f.lateMax;
        state.counters["rss_per_item_bytes"] = double(f.rssPerItemKb);
    }
}
BENCHMARK(BM_PoolFirstLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// This depends on BM_PoolFirstLoad having run earlier in the same process, which registration
// order gives. Without that, there is no pool.xml to reopen.
void BM_PoolReopenFromCache(benchmark::State &state)
{
    if (!fixture().ok) {
        state.SkipWithError("no wallpapers");
        return;
    }
    for (auto _ : state) {
        CVGStorage storage;
        registerTemp(storage);
        const LoadFigures f = loadPool(storage, fixture().dir.filePath(QStringLiteral("pool.xml")), false);
        state.SetIterationTime(f.totalMs / 1000.0);
        state.counters["total_ms"] = f.totalMs;
        state.counters["first_visible_ms"] = f.firstVisibleMs;
        state.counters["timer_late_p95_ms"] = f.lateP95;
        state.counters["timer_late_max_ms"] = f.lateMax;
    }
}
BENCHMARK(BM_PoolReopenFromCache)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeerVipsthumbnail(benchmark::State &state)
{
    if (!fixture().ok) {
        state.SkipWithError("no wallpapers");
        return;
    }
    QDir(fixture().dir.path()).mkpath(QStringLiteral("vips"));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess p;
        QStringList args = {QStringLiteral("--size"), QStringLiteral("128"), QStringLiteral("-o"),
                            fixture().dir.filePath(QStringLiteral("vips/%s.jpg"))};
        args << fixture().files;
        p.start(QStringLiteral("vipsthumbnail"), args);
        // The single run is allowed ten minutes. On failure the benchmark is marked skipped, but
        // the elapsed time is still set.
        const bool ran = p.waitForFinished(600000) && p.exitCode() == 0;
        const double ms = clock.elapsed();
        if (!ran)
            state.SkipWithError("vipsthumbnail failed or missing");
        state.SetIterationTime(ms / 1000.0);
        state.counters["ms_per_photo"] = ms / kPhotos;
    }
}
BENCHMARK(BM_PeerVipsthumbnail)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeerDjpegEighth(benchmark::State &state)
{
    if (!fixture().ok) {
        state.SkipWithError("no wallpapers");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (const QString &file : fixture().files) {
            QProcess p;
            // Decoded pixels are discarded. Only the time of the 1,000 separate processes is kept,
            // each allowed 60 s.
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/8"), file});
            p.waitForFinished(60000);
        }
        const double ms = clock.elapsed();
        state.SetIterationTime(ms / 1000.0);
        state.counters["ms_per_photo"] = ms / kPhotos;
    }
}
BENCHMARK(BM_PeerDjpegEighth)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
