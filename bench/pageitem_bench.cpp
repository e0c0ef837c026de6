// Page items: the heap one item takes without textures (10,000 region items,
// the size of a large book's worth of elements), and a loader pass over a
// 24-page book with four real photographs a page (the JPEG photographs of
// Debian's plasma-workspace-wallpapers, 2000 to 4000 pixels) until every
// page has reported, beside the peer: decodeStream of the same 96 files to
// 1024 pixels alone, on one thread, as the loader decodes them.
//
// The loader runs on a thread of its own and the benchmark's thread delivers
// its reports, as the page view's GUI thread does; the wrapper has the
// non-power-of-two and pixel-buffer flags of the editor's usual context.
#include "render/cvggl.h"
#include "render/cvggraphicsitem.h"

#include "storage/cvgstorage.h"

#include "imagelib/imagelib.h"

#include "wallpaper_jpegs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

const int kItems = 10000;
const int kPages = 24;
const int kPhotosPerPage = 4;

QStringList &photos()
{
    static QStringList list;
    static bool made = false;
    if (made)
        return list;
    made = true;
    list = benchphoto::distinctWallpaperJpegs();
    return list;
}

QString photo(int i)
{
    return photos().at(i % photos().size());
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void BM_HeapPerItem(benchmark::State &state)
{
    CVGGL gl(nullptr);
    double perItem = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto page = std::make_unique<CVGGraphicsItem>(&gl, nullptr);
        page->setType(CVGGraphicsItem::VGGI_PAGE);
        for (int i = 0; i < kItems; ++i) {
            auto *item = new CVGGraphicsItem(&gl, page.get());
            item->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
            item->setRect(QRectF(i % 100, i / 100, 40, 30));
            item->setRectContent(QRectF(0, 0, 40, 30));
        }
        perItem = double(heapInUse() - before) / kItems;
        page.reset();
    }
    state.counters["bytes_per_item"] = perItem;
    state.counters["bar_bytes"] = 4096;
}
BENCHMARK(BM_HeapPerItem)->Iterations(3)->Unit(benchmark::kMillisecond);

// The GUI thread's part: it sleeps in its event loop until the loader's
// reports (and the loader's last post) wake it, as the editor's would.
void pump(const std::atomic<bool> &done)
{
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents();
}

void BM_LoaderPass(benchmark::State &state)
{
    if (photos().isEmpty()) {
        state.SkipWithError("no wallpaper photos (install with scripts/install-deps.sh --bench)");
        return;
    }
    CVGGL gl(nullptr);
    gl.nonPowerOfTwo = true;
    gl.pixelBufferObject = true;
    CVGStorage storage;
    // Items open only what lies in a registered folder.
    storage.addPathInEncoder(QStringLiteral("book:\\\\"), QStringLiteral("/usr/share/wallpapers"));
    for (auto _ : state) {
        state.PauseTiming();
        auto spread = std::make_unique<CVGGraphicsItem>(&gl, nullptr);
        spread->setType(CVGGraphicsItem::VGGI_CONTAINER);
        QList<CVGGraphicsItem *> pages;
        std::atomic<int> reported{0};
        for (int p = 0; p < kPages; ++p) {
            auto *page = new CVGGraphicsItem(&gl, spread.get());
            page->setType(CVGGraphicsItem::VGGI_PAGE);
            page->storage = &storage;
            page->setRect(QRectF(0, 0, 200, 100));
            QObject::connect(page, &CVGGraphicsItem::signalChangeItem, [&reported](CVGGraphicsItem *, int code) {
                if (code == CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED)
                    ++reported;
            });
            for (int r = 0; r < kPhotosPerPage; ++r) {
                auto *region = new CVGGraphicsItem(&gl, page);
                region->setType(CVGGraphicsItem::VGGI_REGION);
                region->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
                region->storage = &storage;
                region->setRect(QRectF(5 + 48 * r, 10, 45, 80));
                region->setRectContent(QRectF(0, 0, 45, 80));
                region->setSourceContent(photo(p * kPhotosPerPage + r));
            }
            pages.append(page);
        }
        spread->setModeNeed(CVGGraphicsItem::VGGI_MODE_EDIT);
        state.ResumeTiming();

        std::atomic<bool> done{false};
        std::thread loader([&] {
            for (CVGGraphicsItem *page : pages)
                page->check();
            done = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
        pump(done);
        loader.join();

        state.PauseTiming();
        if (reported != kPages)
            state.SkipWithError("not every page reported");
        spread.reset();
        state.ResumeTiming();
    }
    state.counters["photos"] = kPages * kPhotosPerPage;
}
BENCHMARK(BM_LoaderPass)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same files decoded to 1024 pixels, as a texture asks for them.
void BM_DecodeTo1024Alone(benchmark::State &state)
{
    if (photos().isEmpty()) {
        state.SkipWithError("no wallpaper photos (install with scripts/install-deps.sh --bench)");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kPages * kPhotosPerPage; ++i) {
            QtStdFileInput input;
            if (input.Open(photo(i)) != 0) {
                state.SkipWithError("cannot open a photo");
                return;
            }
            _VG_IM_FMT format = VG_FMT_UNKNOWN;
            int sw = 0, sh = 0, w = 0, h = 0;
            _VG_IM_COLOR layout = VG_IM_NONE, out = VG_IM_NONE;
            lvgptr_2 image;
            if (!decodeStream(&input, format, sw, sh, layout, image, w, h, out, nullptr, 1024, VG_IM_BGRA_MASK,
                              true)) {
                state.SkipWithError(getLibVgErrorStr());
                return;
            }
            benchmark::DoNotOptimize(image.data);
        }
    }
    state.counters["photos"] = kPages * kPhotosPerPage;
}
BENCHMARK(BM_DecodeTo1024Alone)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Items are QObjects with fonts and signals: a Qt application, offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
