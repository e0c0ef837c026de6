// The whole packer program against a shell pipeline doing the same work with
// peer tools: vipsthumbnail to the same pixel size at JPEG quality 99 (libvips
// on every core it is given), then zip. Three books:
//
// - Book400: a 100-page book of 400 photos, the size of a real order. The
//   photos are the JPEG photographs of Debian's plasma-workspace-wallpapers
//   (distinct ones at 2560 x 1600 and 3200 x 2000, taken in turn), stored as
//   the editor stores them (CDCTMIP around the unchanged JPEG). Every frame is
//   150 mm on its larger side at 300 dpi, so each photo is reduced to 1772
//   pixels: the usual case of a photo book page.
// - Progressive16: a 4-page book of 16 frames, each showing its own copy of
//   one 5640 x 3172 progressive JPEG (a wallpaper tiled to a current camera's
//   frame, cjpeg -progressive, 4:2:0). Frames of 140 mm at 300 dpi (1654
//   pixels): above the container's 1024-pixel level, so the JPEG itself is
//   decoded. A progressive frame keeps all its coefficients until the last
//   scan, so this is the book whose memory follows the photo, not the output.
// - OnePhoto16: the same 4 pages and 16 frames, all showing ONE file of that
//   progressive photo, at 140, 100, 70 and 120 mm on pages 1 to 4. The packer
//   writes the photo once, at its largest frame (1654 pixels, as above), and
//   points every frame at it; the peer does the same: one vipsthumbnail at
//   that size, then zip.
//
// Nothing is committed; the projects are built in a temporary folder
// (PB_BENCH_KEEP=1 keeps it and prints where, for runs by hand).
//
// The bar: the packer at least twice as fast as the peer pipeline, and a peak
// resident size (peak_MB: VmHWM of the packer, or of vipsthumbnail, read
// through /usr/bin/time) of at most 400 MB on every book. Both spread over
// the cores they are given: `taskset -c 0,1 build/bench/packer_bench` gives
// the two-core figures. The machine may be shared: compare the packer with
// the peer of the same run only.
#include "common/projecttransform.h"

#include "imagelib/imagelib.h"

#include "bench_photo.h"
#include "wallpaper_jpegs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

const int kDpi = 300;

struct BookPlan {
    int photos;                   // frames
    int perPage;
    std::vector<double> frameMm;  // larger side of the frames, per page in turn
    int targetPx;                 // round(largest frameMm * kDpi / 25.4): the peer's size
    bool oneFile = false;         // every frame shows the same photo file
};

// 400 photos on 100 pages, 150 mm frames.
const BookPlan kBook400{400, 4, {150.0}, 1772};
// 16 copies of one large progressive photo on 4 pages, 140 mm frames.
const BookPlan kProgressive16{16, 4, {140.0}, 1654};
// One file of that photo in 16 frames on 4 pages, a frame size per page.
const BookPlan kOnePhoto16{16, 4, {140.0, 100.0, 70.0, 120.0}, 1654, true};

const int kLargeWidth = 5640;
const int kLargeHeight = 3172;

struct Fixture {
    QTemporaryDir dir;
    QString project, book, zip, peerOut, peerZip;
    QStringList sources;  // the original JPEG files, one per photo
    int photos = 0;
    int targetPx = 0;
    bool ok = false;
    QString error;
};

QString packerPath()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    const QString self = QString::fromLocal8Bit(buf, n > 0 ? int(n) : 0);
    return QFileInfo(self).absolutePath() + QStringLiteral("/../bin/packer");
}

bool storePhoto(const QString &jpeg, const QString &target, int &w, int &h)
{
    QtStdFileInput in;
    QtStdFileOutput out;
    _VG_IM_COLOR layout = VG_IM_NONE;
    return in.Open(jpeg) == 0 && out.Open(target) == 0
        && convertStreamJpegToStreamCDCTMIP(&in, w, h, layout, &out, nullptr, 98, 1024, 1024, 1, 1, true);
}

// A project of plan.photos frames; photo i is the JPEG jpegs[i % size]
// (jpegs[0] for all with plan.oneFile), stored for the packer and copied for
// the peer under the same name, once per file.
void makeBook(Fixture &f, const BookPlan &plan, const QStringList &jpegs)
{
    f.photos = plan.photos;
    f.targetPx = plan.targetPx;
    if (qEnvironmentVariableIsSet("PB_BENCH_KEEP")) {
        f.dir.setAutoRemove(false);
        fprintf(stderr, "book kept in %s\n", qPrintable(f.dir.path()));
    }
    f.project = f.dir.filePath(QStringLiteral("project"));
    f.peerOut = f.dir.filePath(QStringLiteral("peer"));
    QDir().mkpath(f.project);
    QDir().mkpath(f.peerOut);
    QDir().mkpath(f.dir.filePath(QStringLiteral("src")));
    f.book = f.project + QStringLiteral("/book.folio");
    f.zip = f.dir.filePath(QStringLiteral("order.zip"));
    f.peerZip = f.dir.filePath(QStringLiteral("peer.zip"));

    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<STAGE type=\"BOOK\" version=\"2.0.0a\" style=\"books\\a4\">\n");
    int w = 0, h = 0;
    for (int i = 0; i < plan.photos; ++i) {
        const int file = plan.oneFile ? 0 : i;
        const QString jpeg = jpegs[file % jpegs.size()];
        const QString name = QStringLiteral("P%1.jpg").arg(file, 3, 10, QLatin1Char('0'));
        if (file == i) {
            if (!storePhoto(jpeg, f.project + '/' + name, w, h)) {
                f.error = QStringLiteral("cannot store ") + jpeg;
                return;
            }
            const QString copy = f.dir.filePath(QStringLiteral("src/")) + name;
            if (!QFile::copy(jpeg, copy)) {
                f.error = QStringLiteral("cannot copy ") + jpeg;
                return;
            }
            f.sources.append(copy);
        }
        const int page = i / plan.perPage;
        const double scale = plan.frameMm[size_t(page) % plan.frameMm.size()] / std::max(w, h);
        if (i % plan.perPage == 0)
            xml += QStringLiteral("    <PAGE width=\"210.000\" height=\"297.000\" dpi=\"%1\">\n").arg(kDpi);
        xml += QStringLiteral("      <REGION type=\"image\">\n         <IMAGE width=\"%1\" height=\"%2\" src=\"book:\\\\%3\"/>\n      </REGION>\n")
                   .arg(QString::asprintf("%.3f", w * scale), QString::asprintf("%.3f", h * scale), name);
        if (i % plan.perPage == plan.perPage - 1 || i == plan.photos - 1)
            xml += QStringLiteral("    </PAGE>\n");
    }
    xml += QStringLiteral("</STAGE>");
    QFile out(f.book);
    if (!out.open(QIODevice::WriteOnly) || out.write(projectfile::encodeProject(xml)) < 0) {
        f.error = QStringLiteral("cannot write the project");
        return;
    }
    out.close();
    f.ok = true;
}

void makeBook400(Fixture &f)
{
    const QStringList jpegs = benchphoto::distinctWallpaperJpegs();
    if (jpegs.isEmpty()) {
        f.error = QStringLiteral("no JPEG photographs under /usr/share/wallpapers (plasma-workspace-wallpapers)");
        return;
    }
    makeBook(f, kBook400, jpegs);
}

// A book of the 5640 x 3172 progressive photo, made here with cjpeg.
void makeLargeProgressiveBook(Fixture &f, const BookPlan &plan)
{
    const std::string wallpaper = benchphoto::findPhoto();
    if (wallpaper.empty()) {
        f.error = QStringLiteral("no wallpaper photo (install with scripts/install-deps.sh --bench)");
        return;
    }
    const std::string ppm = f.dir.filePath(QStringLiteral("large.ppm")).toStdString();
    const QString large = f.dir.filePath(QStringLiteral("large.jpg"));
    QProcess cjpeg;
    if (benchphoto::writeTiledPpm(wallpaper, kLargeWidth, kLargeHeight, ppm)) {
        cjpeg.start(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("92"), QStringLiteral("-progressive"),
                                              QStringLiteral("-outfile"), large, QString::fromStdString(ppm)});
        cjpeg.waitForFinished(120000);
    }
    QFile::remove(QString::fromStdString(ppm));
    if (cjpeg.exitStatus() != QProcess::NormalExit || cjpeg.exitCode() != 0 || !QFileInfo(large).isFile()) {
        f.error = QStringLiteral("cannot make the progressive photo with cjpeg");
        return;
    }
    makeBook(f, plan, {large});
}

void makeProgressive16(Fixture &f)
{
    makeLargeProgressiveBook(f, kProgressive16);
}

void makeOnePhoto16(Fixture &f)
{
    makeLargeProgressiveBook(f, kOnePhoto16);
}

// Each book is made once, when a benchmark first asks for it.
template <void (*Make)(Fixture &)>
Fixture &book()
{
    static Fixture f;
    static bool made = false;
    if (!made) {
        made = true;
        Make(f);
    }
    return f;
}

// Runs `program`; with `peakKb`, under /usr/bin/time, which reports its peak resident size.
int run(const QString &program, const QStringList &args, long *peakKb = nullptr)
{
    QTemporaryDir timeDir;
    const QString timeOut = timeDir.filePath(QStringLiteral("peak"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);  // the packer's debug lines: discarded below
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    if (peakKb)
        p.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-f"), QStringLiteral("%M"),
                                                             QStringLiteral("-o"), timeOut, program} + args);
    else
        p.start(program, args);
    if (!p.waitForFinished(600000))
        return -1;
    if (peakKb) {
        QFile f(timeOut);
        *peakKb = f.open(QIODevice::ReadOnly) ? qMax(*peakKb, f.readAll().trimmed().toLong()) : -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Times `once` (one whole run) on the book; `archive` names its result,
// `peakKb` gets the largest peak resident size of the runs.
void timeRuns(benchmark::State &state, Fixture &f, const std::function<bool(Fixture &, long *)> &once,
              QString Fixture::*archive)
{
    if (!f.ok) {
        state.SkipWithError(f.error.toLocal8Bit().constData());
        return;
    }
    long peakKb = 0;
    for (auto _ : state) {
        QFile::remove(f.*archive);
        if (!once(f, &peakKb)) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    state.counters["archive_MB"] = QFileInfo(f.*archive).size() / 1e6;
    state.counters["photos"] = f.photos;
    state.counters["peak_MB"] = peakKb / 1024.0;
}

bool runPacker(Fixture &f, long *peakKb)
{
    return run(packerPath(), {f.book, f.zip}, peakKb) == 0;
}

bool runPeer(Fixture &f, long *peakKb)
{
    QStringList args{QStringLiteral("--size"), QStringLiteral("%1x%1").arg(f.targetPx), QStringLiteral("-o"),
                     f.peerOut + QStringLiteral("/%s.jpg[Q=99]")};
    args += f.sources;
    return run(QStringLiteral("vipsthumbnail"), args, peakKb) == 0
        && run(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), QStringLiteral("zip -q -j \"$0\" \"$1\"/*"), f.peerZip, f.peerOut})
        == 0;
}

void BM_PackerBook400(benchmark::State &state)
{
    timeRuns(state, book<makeBook400>(), runPacker, &Fixture::zip);
}

void BM_PeerVipsthumbnailAndZipBook400(benchmark::State &state)
{
    timeRuns(state, book<makeBook400>(), runPeer, &Fixture::peerZip);
}

void BM_PackerProgressive16(benchmark::State &state)
{
    timeRuns(state, book<makeProgressive16>(), runPacker, &Fixture::zip);
}

void BM_PeerVipsthumbnailAndZipProgressive16(benchmark::State &state)
{
    timeRuns(state, book<makeProgressive16>(), runPeer, &Fixture::peerZip);
}

void BM_PackerOnePhoto16(benchmark::State &state)
{
    timeRuns(state, book<makeOnePhoto16>(), runPacker, &Fixture::zip);
}

void BM_PeerVipsthumbnailAndZipOnePhoto16(benchmark::State &state)
{
    timeRuns(state, book<makeOnePhoto16>(), runPeer, &Fixture::peerZip);
}

// Each book's packer and peer run back to back, so both see much the same load.
BENCHMARK(BM_PackerBook400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeerVipsthumbnailAndZipBook400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PackerProgressive16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeerVipsthumbnailAndZipProgressive16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PackerOnePhoto16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeerVipsthumbnailAndZipOnePhoto16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
