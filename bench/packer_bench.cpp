// The whole packer program on a 40-photo project of real photographs against
// a shell pipeline doing the same work with peer tools: vipsthumbnail to the
// same pixel size at JPEG quality 99, then zip.
//
// Photos: the JPEG photographs of Debian's plasma-workspace-wallpapers
// (distinct ones at 2560 x 1600 and 3200 x 2000, taken in turn for the 40
// photos), stored in the project as the editor stores them (CDCTMIP around
// the unchanged JPEG). Every frame is 150 mm on its larger side at 300 dpi, so each
// photo is reduced to 1772 pixels: the usual case of a photo book page.
// Nothing is committed; the project is built in a temporary folder.
//
// The bar: the packer at least twice as fast as the peer pipeline (vipsthumbnail
// with its default threads, then zip) and a peak resident size of at most
// 400 MB (peak_MB: the packer's, or vipsthumbnail's, read through
// /usr/bin/time). Both spread over the cores they are given, so
// `taskset -c 0,1 build/bench/packer_bench` gives the two-core figures.
#include "common/projecttransform.h"

#include "imagelib/imagelib.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

const int kPhotos = 40;
const int kDpi = 300;
const double kFrameMm = 150.0;
const int kTargetPx = 1772;  // round(150 mm * 300 / 25.4)

struct Fixture {
    QTemporaryDir dir;
    QString project, book, zip, peerOut, peerZip;
    QStringList sources;  // the original JPEG files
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

Fixture &fixture()
{
    static Fixture f;
    static bool made = false;
    if (made)
        return f;
    made = true;
    // The package ships each photograph many times under different names (one
    // per screen size, same bytes): keep distinct contents only, 2000 to 4000
    // pixels on the larger side (the photographs; the 5120-pixel and portrait
    // files are renders), and use them in turn for the 40 photos.
    QStringList jpegs;
    QSet<QByteArray> seen;
    QDirIterator it(QStringLiteral("/usr/share/wallpapers"), {QStringLiteral("*.jpg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
        const QSize size = QImageReader(path).size();
        const int side = std::max(size.width(), size.height());
        if (side >= 2000 && side <= 4000 && !seen.contains(digest)) {
            seen.insert(digest);
            jpegs.append(path);
        }
    }
    jpegs.sort();
    if (jpegs.isEmpty()) {
        f.error = QStringLiteral("no JPEG photographs under /usr/share/wallpapers (plasma-workspace-wallpapers)");
        return f;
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
    for (int i = 0; i < kPhotos; ++i) {
        const QString name = QStringLiteral("P%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        int w = 0, h = 0;
        if (!storePhoto(jpegs[i % jpegs.size()], f.project + '/' + name, w, h)) {
            f.error = QStringLiteral("cannot store ") + jpegs[i % jpegs.size()];
            return f;
        }
        // The peer gets the same bytes under the same distinct names.
        const QString copy = f.dir.filePath(QStringLiteral("src/")) + name;
        if (!QFile::copy(jpegs[i % jpegs.size()], copy)) {
            f.error = QStringLiteral("cannot copy ") + jpegs[i % jpegs.size()];
            return f;
        }
        f.sources.append(copy);
        const double scale = kFrameMm / std::max(w, h);
        if (i % 2 == 0)
            xml += QStringLiteral("    <PAGE width=\"210.000\" height=\"297.000\" dpi=\"%1\">\n").arg(kDpi);
        xml += QStringLiteral("      <REGION type=\"image\">\n         <IMAGE width=\"%1\" height=\"%2\" src=\"book:\\\\%3\"/>\n      </REGION>\n")
                   .arg(QString::asprintf("%.3f", w * scale), QString::asprintf("%.3f", h * scale), name);
        if (i % 2 == 1)
            xml += QStringLiteral("    </PAGE>\n");
    }
    xml += QStringLiteral("</STAGE>");
    QFile out(f.book);
    if (!out.open(QIODevice::WriteOnly) || out.write(projectfile::encodeProject(xml)) < 0) {
        f.error = QStringLiteral("cannot write the project");
        return f;
    }
    out.close();
    f.ok = true;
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

// Times `once` (one whole run) on the project; `archive` names its result,
// `peakKb` gets the largest peak resident size of the runs.
void timeRuns(benchmark::State &state, const std::function<bool(Fixture &, long *)> &once, QString Fixture::*archive)
{
    Fixture &f = fixture();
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
    state.counters["photos"] = kPhotos;
    state.counters["peak_MB"] = peakKb / 1024.0;
}

void BM_Packer40Photos(benchmark::State &state)
{
    timeRuns(state, [](Fixture &f, long *peakKb) { return run(packerPath(), {f.book, f.zip}, peakKb) == 0; },
             &Fixture::zip);
}

void BM_PeerVipsthumbnailAndZip40Photos(benchmark::State &state)
{
    timeRuns(state,
             [](Fixture &f, long *peakKb) {
                 QStringList args{QStringLiteral("--size"), QStringLiteral("%1x%1").arg(kTargetPx), QStringLiteral("-o"),
                                  f.peerOut + QStringLiteral("/%s.jpg[Q=99]")};
                 args += f.sources;
                 return run(QStringLiteral("vipsthumbnail"), args, peakKb) == 0
                     && run(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("zip -q -j \"$0\" \"$1\"/*"), f.peerZip, f.peerOut})
                     == 0;
             },
             &Fixture::peerZip);
}

BENCHMARK(BM_Packer40Photos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeerVipsthumbnailAndZip40Photos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
