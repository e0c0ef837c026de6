// Adding a photograph to the book: addFileToBook of the largest photograph
// the image library's speed benchmarks prepare (the wallpaper tiled to
// 8000x5000 and coded by cjpeg at quality 92, 4:2:0: a current camera's
// frame), which keeps the JPEG's bytes and encodes one 1024-pixel level,
// against the peer doing the same work with common tools: vipsthumbnail
// -s 1024 (the level) plus cp (the full image), each run as its process.
// Run on demand:
//   taskset -c 3,4 build/bench/addfile_bench
#include "bench_photo.h"

#include <controls/cvgdrag.h>
#include <pageview/cvgpageview.h>
#include <storage/cvgstorage.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 8000;
constexpr int kHeight = 5000;

// The slot is the scripts'; the benchmark reaches it as a subclass.
class AddingView : public CVGPageView
{
public:
    using CVGPageView::CVGPageView;
    using CVGPageView::addFileToBook;
};

struct Inputs
{
    QTemporaryDir dir;
    std::string photo;     // the tiled JPEG
    std::string project;   // the "book:\\" folder
    bool ok = false;
};

Inputs &inputs()
{
    static Inputs in;
    static bool made = false;
    if (made)
        return in;
    made = true;
    const std::string wallpaper = benchphoto::findPhoto();
    if (wallpaper.empty() || !in.dir.isValid())
        return in;
    const std::string d = in.dir.path().toStdString();
    in.photo = d + "/photo.jpg";
    in.project = d + "/project";
    QDir().mkpath(QString::fromStdString(in.project));
    in.ok = benchphoto::writeTiledPpm(wallpaper, kWidth, kHeight, d + "/photo.ppm")
            && std::system(("cjpeg -quality 92 -sample 2x2 -outfile " + in.photo + " " + d + "/photo.ppm").c_str()) == 0;
    QFile::remove(QString::fromStdString(d + "/photo.ppm"));
    return in;
}

void BM_AddFileToBook(benchmark::State &state)
{
    Inputs &in = inputs();
    if (!benchphoto::ready(state, in.ok))
        return;
    CVGStorage storage;
    storage.addPathInEncoder(QStringLiteral("book:\\\\"), QString::fromStdString(in.project));
    CVGDrag drag;
    AddingView view(&storage, &drag, nullptr);
    const QString photo = QString::fromStdString(in.photo);
    for (auto _ : state) {
        QString name, hash;
        if (!view.addFileToBook(photo, name, hash)) {
            state.SkipWithError("addFileToBook failed");
            return;
        }
        state.PauseTiming();
        QFile::remove(storage.pathDecode(name));
        state.ResumeTiming();
    }
}

void BM_Peer_VipsThumbnailAndCp(benchmark::State &state)
{
    Inputs &in = inputs();
    if (!benchphoto::ready(state, in.ok))
        return;
    const std::string level = in.project + "/level.jpg";
    const std::string copy = in.project + "/copy.jpg";
    const std::string thumb = "vipsthumbnail -s 1024 -o " + level + " " + in.photo;
    const std::string cp = "cp " + in.photo + " " + copy;
    for (auto _ : state) {
        if (std::system(thumb.c_str()) != 0 || std::system(cp.c_str()) != 0) {
            state.SkipWithError("vipsthumbnail or cp failed (libvips-tools)");
            return;
        }
        state.PauseTiming();
        std::remove(level.c_str());
        std::remove(copy.c_str());
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_AddFileToBook)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Peer_VipsThumbnailAndCp)->Unit(benchmark::kMillisecond)->UseRealTime();
