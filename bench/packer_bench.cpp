// The whole packer program against the peer a user would pick for the same
// work: libvips resizing every photo in one process to the size the packer
// writes (one thread per core, each libvips call on one thread, shrink-on-load
// through vips_thumbnail, JPEG quality 99), then `zip` at its default level
// on the results. Each iteration runs both, back to back, so they see much
// the same load; the figures of a run compare only with each other.
//
// Three books, each on 8 cores and on 2 (both programs under `taskset` to the
// first n cores this benchmark may use):
// - Small24: a 6-page book of 24 photographs (Debian's plasma-workspace-
//   wallpapers, 2560 to 3200 pixels), frames of 150 mm at 300 dpi.
// - Book400: a 100-page book of 400 camera photos, 1,600 to 5,640 pixels on
//   their larger side, a quarter of them progressive, frames of 150 mm.
// - Large16: 16 frames of very large photos, in turn an 8000 x 6000 4:4:4
//   photo at full size, another such photo, an 8000 x 6000 progressive at
//   7,087 pixels and a 5640 x 3172 progressive at full size.
// The photos are tiled from a wallpaper and written by cjpeg; the packer's
// copies are stored as the editor stores them (CDCTMIP around the unchanged
// JPEG). Every frame has a file of its own (hard links to one file per kind).
//
// Counters: packer_s and peer_s (vips_s + zip_s) wall time of one run,
// speedup (peer_s / packer_s; the goal is 2 or more), packer_MB and vips_MB
// (peak resident size of each program as its own process, read by
// /usr/bin/time; the packer's goal is 400 MB at most), load (the one-minute
// load average when the case started). The reported time is the packer's.
//
// Nothing is committed; the books are built in a temporary folder
// (PB_BENCH_KEEP=1 keeps it and prints where, for runs by hand).
#include "common/projecttransform.h"

#include "imagelib/imagelib.h"

#include "bench_photo.h"
#include "wallpaper_jpegs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>
#include <vector>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sched.h>
#include <unistd.h>

namespace {

const int kDpi = 300;
const char kPeerMode[] = "--vips-peer";

// One kind of photo: its pixels, how it is written, the frame that shows it.
struct PhotoKind {
    int width;
    int height;
    bool progressive;
    bool fullChroma;  // 4:4:4, else cjpeg's 4:2:0
    double frameMm;   // larger side of the frame
};

struct BookPlan {
    int photos;
    int perPage;
    std::vector<PhotoKind> kinds;  // frame i shows a photo of kind i % size
    bool wallpapers = false;       // the kinds' photos are the wallpapers themselves
};

const BookPlan kSmall24{24, 4, {{0, 0, false, false, 150.0}}, true};
const BookPlan kBook400{400,
                        4,
                        {{1600, 1067, false, false, 150.0},
                         {2400, 1600, false, false, 150.0},
                         {3200, 2000, true, false, 150.0},
                         {4000, 3000, false, false, 150.0},
                         {4608, 3456, false, false, 150.0},
                         {5184, 3456, false, false, 150.0},
                         {5640, 3172, true, false, 150.0},
                         {3000, 4000, false, false, 150.0}}};
const BookPlan kLarge16{16,
                        4,
                        {{8000, 6000, false, true, 690.0},
                         {8000, 6000, false, true, 690.0},
                         {8000, 6000, true, false, 600.0},
                         {5640, 3172, true, false, 500.0}}};

int framePixels(double mm)
{
    return int(std::lround(mm * kDpi / 25.4));
}

struct Fixture {
    QTemporaryDir dir;
    QString book, zip, peerOut, peerZip;
    QStringList peerArgs;  // "<size>:<source JPEG>" per photo file
    int photos = 0;
    bool ok = false;
    QString error;
};

QString selfDir()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return QFileInfo(QString::fromLocal8Bit(buf, n > 0 ? int(n) : 0)).absolutePath();
}

QString packerPath()
{
    return selfDir() + QStringLiteral("/../bin/packer");
}

bool storePhoto(const QString &jpeg, const QString &target, int &w, int &h)
{
    QtStdFileInput in;
    QtStdFileOutput out;
    _VG_IM_COLOR layout = VG_IM_NONE;
    return in.Open(jpeg) == 0 && out.Open(target) == 0
        && convertStreamJpegToStreamCDCTMIP(&in, w, h, layout, &out, nullptr, 98, 1024, 1024, 1, 1, true);
}

// A JPEG of `kind` tiled from the wallpaper, written by cjpeg at quality 92.
bool makeJpeg(const std::string &wallpaper, const PhotoKind &kind, const QString &jpeg, const QString &work)
{
    const std::string ppm = (work + QStringLiteral("/tile.ppm")).toStdString();
    if (!benchphoto::writeTiledPpm(wallpaper, kind.width, kind.height, ppm))
        return false;
    QStringList args{QStringLiteral("-quality"), QStringLiteral("92")};
    if (kind.progressive)
        args << QStringLiteral("-progressive");
    if (kind.fullChroma)
        args << QStringLiteral("-sample") << QStringLiteral("1x1");
    args << QStringLiteral("-outfile") << jpeg << QString::fromStdString(ppm);
    QProcess cjpeg;
    cjpeg.start(QStringLiteral("cjpeg"), args);
    const bool done = cjpeg.waitForFinished(300000) && cjpeg.exitStatus() == QProcess::NormalExit
                      && cjpeg.exitCode() == 0;
    QFile::remove(QString::fromStdString(ppm));
    return done && QFileInfo(jpeg).isFile();
}

bool link(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void makeBook(Fixture &f, const BookPlan &plan)
{
    f.photos = plan.photos;
    if (qEnvironmentVariableIsSet("PB_BENCH_KEEP")) {
        f.dir.setAutoRemove(false);
        fprintf(stderr, "book kept in %s\n", qPrintable(f.dir.path()));
    }
    const QString project = f.dir.filePath(QStringLiteral("project"));
    const QString src = f.dir.filePath(QStringLiteral("src"));
    const QString kinds = f.dir.filePath(QStringLiteral("kinds"));
    f.peerOut = f.dir.filePath(QStringLiteral("peer"));
    for (const QString &d : {project, src, kinds, f.peerOut})
        QDir().mkpath(d);
    f.book = project + QStringLiteral("/book.folio");
    f.zip = f.dir.filePath(QStringLiteral("order.zip"));
    f.peerZip = f.dir.filePath(QStringLiteral("peer.zip"));

    // The JPEG of each kind (or each wallpaper), its stored copy and its size.
    struct Made {
        QString jpeg, stored;
        int w = 0, h = 0;
    };
    std::vector<Made> made;
    const QStringList wallpapers = benchphoto::distinctWallpaperJpegs();
    const std::string wallpaper = benchphoto::findPhoto();
    if (wallpapers.isEmpty() || wallpaper.empty()) {
        f.error = QStringLiteral("no wallpaper photographs (install with scripts/install-deps.sh --bench)");
        return;
    }
    const int distinct = plan.wallpapers ? std::min(plan.photos, int(wallpapers.size())) : int(plan.kinds.size());
    for (int k = 0; k < distinct; ++k) {
        Made m;
        m.jpeg = kinds + QStringLiteral("/K%1.jpg").arg(k);
        m.stored = kinds + QStringLiteral("/K%1.stored").arg(k);
        const bool jpegMade = plan.wallpapers ? QFile::copy(wallpapers.at(k), m.jpeg)
                                              : makeJpeg(wallpaper, plan.kinds[size_t(k)], m.jpeg, kinds);
        if (!jpegMade || !storePhoto(m.jpeg, m.stored, m.w, m.h)) {
            f.error = QStringLiteral("cannot make the photo ") + m.jpeg;
            return;
        }
        made.push_back(m);
    }

    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<STAGE type=\"BOOK\" version=\"2.0.0a\" style=\"books\\a4\">\n");
    for (int i = 0; i < plan.photos; ++i) {
        const Made &m = made[size_t(i) % made.size()];
        const PhotoKind &kind = plan.kinds[size_t(i) % plan.kinds.size()];
        const QString name = QStringLiteral("P%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!link(m.stored, project + '/' + name) || !link(m.jpeg, src + '/' + name)) {
            f.error = QStringLiteral("cannot link ") + name;
            return;
        }
        // The peer writes what the packer writes: the frame's pixels, never enlarged.
        const int side = std::min(framePixels(kind.frameMm), std::max(m.w, m.h));
        f.peerArgs << QStringLiteral("%1:%2").arg(side).arg(src + '/' + name);
        const double scale = kind.frameMm / std::max(m.w, m.h);
        if (i % plan.perPage == 0)
            xml += QStringLiteral("    <PAGE width=\"210.000\" height=\"297.000\" dpi=\"%1\">\n").arg(kDpi);
        xml += QStringLiteral("      <REGION type=\"image\">\n         <IMAGE width=\"%1\" height=\"%2\" src=\"book:\\\\%3\"/>\n      </REGION>\n")
                   .arg(QString::asprintf("%.3f", m.w * scale), QString::asprintf("%.3f", m.h * scale), name);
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

template <const BookPlan *Plan>
Fixture &book()
{
    static Fixture f;
    static bool made = false;
    if (!made) {
        made = true;
        makeBook(f, *Plan);
    }
    return f;
}

// The first `cores` CPUs this process may run on, as taskset's list; empty
// when there are fewer.
QString cpuList(int cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return QString();
    QStringList cpus;
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < cores; ++c) {
        if (CPU_ISSET(c, &set))
            cpus << QString::number(c);
    }
    return cpus.size() == cores ? cpus.join(',') : QString();
}

// Runs `program` on `cpus` under /usr/bin/time (a small parent, so the peak
// is the program's own); its wall time in seconds, or -1 when it failed.
double run(const QString &cpus, const QString &program, const QStringList &args, long *peakKb)
{
    QTemporaryDir timeDir;
    const QString timeOut = timeDir.filePath(QStringLiteral("peak"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());  // the packer's debug lines
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), cpus, QStringLiteral("/usr/bin/time"),
                                                   QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"),
                                                   timeOut, program}
                                           + args);
    if (!p.waitForFinished(1200000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    QFile f(timeOut);
    *peakKb = std::max(*peakKb, f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLong() : -1L);
    return seconds;
}

double loadAverage()
{
    double load = -1;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

void BM_PackerAgainstVipsAndZip(benchmark::State &state, Fixture &(*fixture)())
{
    const int cores = int(state.range(0));
    const QString cpus = cpuList(cores);
    if (cpus.isEmpty()) {
        state.SkipWithError("fewer cores than asked for");
        return;
    }
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError(f.error.toLocal8Bit().constData());
        return;
    }
    state.counters["load"] = loadAverage();
    long packerKb = 0, vipsKb = 0, zipKb = 0;
    double packerSum = 0, vipsSum = 0, zipSum = 0;
    for (auto _ : state) {
        QFile::remove(f.zip);
        QFile::remove(f.peerZip);
        QDir(f.peerOut).removeRecursively();
        QDir().mkpath(f.peerOut);
        const double packer = run(cpus, packerPath(), {f.book, f.zip}, &packerKb);
        const double vips = run(cpus, selfDir() + QStringLiteral("/packer_bench"),
                                QStringList{QLatin1String(kPeerMode), f.peerOut} + f.peerArgs, &vipsKb);
        // zip's default level, the names without folders, as a user would type it.
        const double zip = run(cpus, QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), QStringLiteral("zip -q -j \"$0\" \"$1\"/*"), f.peerZip, f.peerOut},
                               &zipKb);
        if (packer < 0 || vips < 0 || zip < 0) {
            state.SkipWithError(packer < 0 ? "the packer failed" : "the peer failed");
            return;
        }
        state.SetIterationTime(packer);
        packerSum += packer;
        vipsSum += vips;
        zipSum += zip;
    }
    const double n = double(state.iterations());
    state.counters["photos"] = f.photos;
    state.counters["packer_s"] = packerSum / n;
    state.counters["vips_s"] = vipsSum / n;
    state.counters["zip_s"] = zipSum / n;
    state.counters["peer_s"] = (vipsSum + zipSum) / n;
    state.counters["speedup"] = (vipsSum + zipSum) / packerSum;
    state.counters["packer_MB"] = packerKb / 1024.0;
    state.counters["vips_MB"] = vipsKb / 1024.0;
    state.counters["archive_MB"] = QFileInfo(f.zip).size() / 1e6;
    state.counters["peer_archive_MB"] = QFileInfo(f.peerZip).size() / 1e6;
}

BENCHMARK_CAPTURE(BM_PackerAgainstVipsAndZip, Small24, &book<&kSmall24>)
    ->Arg(8)->Arg(2)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackerAgainstVipsAndZip, Book400, &book<&kBook400>)
    ->Arg(8)->Arg(2)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackerAgainstVipsAndZip, Large16, &book<&kLarge16>)
    ->Arg(8)->Arg(2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peer: libvips, loaded at run time (only its runtime library is needed).
//   packer_bench --vips-peer <output folder> <size>:<JPEG>...
// Each photo into <output folder>/<its name>, its larger side <size> pixels.
int vipsPeer(int argc, char **argv)
{
    void *vips = dlopen("libvips.so.42", RTLD_NOW | RTLD_GLOBAL);
    void *gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!vips || !gobject) {
        std::fprintf(stderr, "no libvips (install with scripts/install-deps.sh --bench)\n");
        return 2;
    }
    using InitFn = int (*)(const char *);
    using ConcurrencyFn = void (*)(int);
    using ThumbnailFn = int (*)(const char *, void **, int, ...);
    using SaveFn = int (*)(void *, const char *, ...);
    using UnrefFn = void (*)(void *);
    using ShutdownFn = void (*)();
    using ErrorFn = const char *(*)();
    const auto init = reinterpret_cast<InitFn>(dlsym(vips, "vips_init"));
    const auto concurrency = reinterpret_cast<ConcurrencyFn>(dlsym(vips, "vips_concurrency_set"));
    const auto thumbnail = reinterpret_cast<ThumbnailFn>(dlsym(vips, "vips_thumbnail"));
    const auto save = reinterpret_cast<SaveFn>(dlsym(vips, "vips_jpegsave"));
    const auto threadShutdown = reinterpret_cast<ShutdownFn>(dlsym(vips, "vips_thread_shutdown"));
    const auto error = reinterpret_cast<ErrorFn>(dlsym(vips, "vips_error_buffer"));
    const auto unref = reinterpret_cast<UnrefFn>(dlsym(gobject, "g_object_unref"));
    if (!init || !concurrency || !thumbnail || !save || !threadShutdown || !error || !unref || init(argv[0]) != 0)
        return 2;
    concurrency(1);  // one thread per photo; the photos spread over the cores
    const std::string outDir = argv[2];
    std::vector<std::pair<int, std::string>> jobs;
    for (int i = 3; i < argc; ++i) {
        const char *colon = std::strchr(argv[i], ':');
        if (!colon)
            return 2;
        jobs.emplace_back(std::atoi(argv[i]), std::string(colon + 1));
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    const int threads = sched_getaffinity(0, sizeof(set), &set) == 0 ? std::max(CPU_COUNT(&set), 1) : 1;
    std::atomic<size_t> next(0);
    std::atomic<bool> failed(false);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (size_t i = next++; i < jobs.size(); i = next++) {
                const std::string &path = jobs[i].second;
                const std::string out = outDir + path.substr(path.rfind('/'));
                void *image = nullptr;
                if (thumbnail(path.c_str(), &image, jobs[i].first, "height", jobs[i].first, nullptr) != 0
                    || save(image, out.c_str(), "Q", 99, nullptr) != 0) {
                    std::fprintf(stderr, "%s: %s\n", path.c_str(), error());
                    failed = true;
                }
                if (image)
                    unref(image);
            }
            threadShutdown();
        });
    }
    for (std::thread &w : workers)
        w.join();
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], kPeerMode) == 0)
        return vipsPeer(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
