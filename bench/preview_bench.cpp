// A composite pool element's preview from request to file: an A4 page (210 x
// 297 mm, so a 210 x 297 picture) of six photos in a two-by-three grid,
// queued with addSource, read, loaded (each photo a CDCTMIP file made here
// from the first six 2560x1600 photographs of plasma-workspace-wallpapers,
// as the page view stores dropped photos), drawn by the engine's worker in a
// context that shares a GUI-thread one, and saved as JPEG with its XML copy.
// Timed until the picture is in place. The worker's own pauses (1 ms before
// each texture) are part of it, as in the editor.
// Peer: ImageMagick's convert composing the same six photos, given at 1024
// pixels (the size of the CDCTMIP level), onto a page of the same size and
// writing it at quality 85, one process per page.
// Needs an X display (xvfb-run) for the GL context.
#include "../tests/common/bookfixture.h"
#include "bench_photo.h"
#include "document/cvgpreviewengine.h"
#include "render/cvgfontengine.h"
#include "storage/cvgstorage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGLWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

const int kPageWidth = 210;
const int kPageHeight = 297;
const int kPhotos = 6;
const char kConvert[] = "/usr/bin/convert";

QStringList findPhotos()
{
    QStringList found;
    for (const std::string &path : benchphoto::findPhotos(kPhotos))
        found << QString::fromStdString(path);
    return found;
}

// Region i of the grid: 10 mm margins and gutters.
QRect cell(int i)
{
    const int w = (kPageWidth - 30) / 2;
    const int h = (kPageHeight - 40) / 3;
    return QRect(10 + (i % 2) * (w + 10), 10 + (i / 2) * (h + 10), w, h);
}

struct Setup
{
    QTemporaryDir root;
    CVGStorage storage;
    std::unique_ptr<QGLWidget> editor;  // stands for the page editor's widget
    std::unique_ptr<CVGPreviewEngine> engine;
    QString pageXml;
    QStringList peerPhotos;  // 1024-pixel JPEGs for the peer
    bool ready = false;

    Setup()
    {
        const QStringList photos = findPhotos();
        if (photos.size() < kPhotos)
            return;
        const QString book = root.filePath(QStringLiteral("book"));
        const QString pages = root.filePath(QStringLiteral("pages"));
        QDir().mkpath(book);
        QDir().mkpath(pages);
        storage.addPathInEncoder(QStringLiteral("book:\\\\"), book);
        storage.addPathInEncoder(QStringLiteral("pages:\\\\"), pages);
        QString regions;
        for (int i = 0; i < kPhotos; ++i) {
            const QString name = QStringLiteral("%1").arg(i + 1, 32, 16, QLatin1Char('0')).toUpper();
            if (!bookfixture::storePhoto(photos.at(i), book + QLatin1Char('/') + name))
                return;
            const QString peer = root.filePath(QStringLiteral("peer%1.jpg").arg(i));
            if (QProcess::execute(QString::fromLatin1(kConvert),
                                  {photos.at(i), QStringLiteral("-resize"), QStringLiteral("1024x1024"), peer})
                != 0)
                return;
            peerPhotos << peer;
            const QRect r = cell(i);
            // The photo covers its region as the page view places it: the
            // 16:10 photo's height fills the region, its sides are cut.
            const double contentWidth = r.height() * 1.6;
            regions += QStringLiteral("<REGION type=\"image\" left=\"%1\" top=\"%2\" width=\"%3\" height=\"%4\">"
                                      "<IMAGE src=\"book:\\\\%5\" left=\"%6\" top=\"0\" width=\"%7\" height=\"%4\"/>"
                                      "</REGION>")
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(name)
                           .arg((r.width() - contentWidth) / 2)
                           .arg(contentWidth);
        }
        pageXml = QStringLiteral("<PAGE width=\"%1\" height=\"%2\" dpi=\"300\" bgcolor=\"FFFFFF\">%3</PAGE>")
                      .arg(kPageWidth)
                      .arg(kPageHeight)
                      .arg(regions);
        createFontEngine();
        editor = std::make_unique<QGLWidget>();
        engine = std::make_unique<CVGPreviewEngine>(&storage, editor.get());
        ready = true;
    }

    ~Setup()
    {
        engine.reset();
        editor.reset();
        releaseFontEngine();
    }
};

// Made on first use, gone before the application: the widgets need it.
std::unique_ptr<Setup> g_setup;

Setup &setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return *g_setup;
}

void BM_PreviewSixPhotos(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ready) {
        state.SkipWithError("no wallpaper photos (install with scripts/install-deps.sh --bench)");
        return;
    }
    const QString picture = s.root.filePath(QStringLiteral("pages/page.jpg"));
    for (auto _ : state) {
        QFile::remove(picture);
        QElapsedTimer timer;
        timer.start();
        if (!s.engine->addSource(QStringLiteral("pages:\\\\page.jpg"), s.pageXml)) {
            state.SkipWithError("request refused");
            return;
        }
        while (!QFileInfo::exists(picture)) {
            if (timer.elapsed() > 30000) {
                state.SkipWithError("no picture after 30 s");
                return;
            }
            QThread::usleep(200);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // The worker ends by itself; the next request starts it again.
        while (s.engine->thread.isRunning())
            QThread::usleep(200);
    }
}

void BM_PeerImageMagickCompose(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ready) {
        state.SkipWithError("no wallpaper photos (install with scripts/install-deps.sh --bench)");
        return;
    }
    QStringList args{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(kPageWidth).arg(kPageHeight),
                     QStringLiteral("xc:white")};
    for (int i = 0; i < kPhotos; ++i) {
        const QRect r = cell(i);
        const QString size = QStringLiteral("%1x%2").arg(r.width()).arg(r.height());
        args << QStringLiteral("(") << s.peerPhotos.at(i) << QStringLiteral("-resize") << size + QLatin1Char('^')
             << QStringLiteral("-gravity") << QStringLiteral("center") << QStringLiteral("-extent") << size
             << QStringLiteral(")") << QStringLiteral("-gravity") << QStringLiteral("northwest")
             << QStringLiteral("-geometry") << QStringLiteral("+%1+%2").arg(r.x()).arg(r.y())
             << QStringLiteral("-composite");
    }
    const QString out = s.root.filePath(QStringLiteral("peer-page.jpg"));
    args << QStringLiteral("-quality") << QStringLiteral("85") << out;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (QProcess::execute(QString::fromLatin1(kConvert), args) != 0) {
            state.SkipWithError("convert failed");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_PreviewSixPhotos)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PeerImageMagickCompose)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_setup.reset();
    return 0;
}
