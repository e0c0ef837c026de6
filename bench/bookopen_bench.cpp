// Opening a book through the editor (setProjectSource: the checks, a new
// scene read from the text, the page view showing it, and the save that
// follows the open, which stops the page loader and writes every page's
// preview): time to a result and the process' peak resident set (VmHWM).
// - One page of 100,000 empty photo frames: the extreme of one page, where a
//   wait for the GUI thread per item, or anything quadratic in the items,
//   shows at once (10,000 for the trend); and the same page with a photo in
//   every frame (8 photos shared), which the loader decodes meanwhile.
// - 500 spreads of the fixture's pages (999 pages, 8 content items and 4
//   photos each): the extreme of a long book. Making its photos takes minutes.
// The editor is shown, as in use, so the canvas paints while the book opens.
// Each case runs once (an open takes seconds). Run under Xvfb from the build
// folder, one case per process so that VmHWM is that case's own:
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench/bookopen_bench --benchmark_filter=CrowdedPage/100000/0/
// A case without a result after kCeilingS prints how far it got and ends the
// process.
#include "../tests/common/bookfixture.h"

#include <shell/cvgeditor.h>
#include <storage/cvgstorage.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// Seconds an open may take before the case is called hung.
constexpr int kCeilingS = 600;

// Peak resident set of the process so far, in kB (Linux).
long vmHwmKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Ends the process when an open outlasts the ceiling (a hung GUI thread
// cannot be interrupted from inside).
class Watchdog
{
public:
    explicit Watchdog(const char *what) : m_what(what), m_thread([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(kCeilingS), [this] { return m_done; }))
            return;
        std::fprintf(stderr, "%s: no result within %d s, VmHWM %ld kB\n", m_what, kCeilingS, vmHwmKb());
        std::fflush(stderr);
        _exit(3);
    }

    const char *m_what;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

QString photoName(int i)
{
    return QStringLiteral("F%1").arg(i, 31, 16, QLatin1Char('0')).toUpper();
}

// One spread of one page holding `regions` photo frames in a grid, empty or
// each with one of 8 photos.
QString crowdedPageBook(int regions, bool photos)
{
    QString text;
    text.reserve(regions * (photos ? 480 : 240) + 1024);
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<STAGE type=\"BOOK\" version=\"2.0.0a\" style=\"books\\a4\" >\n"
                           "    <PAGE guid=\"PA000000000000000000000000000001\" width=\"210.000\" height=\"297.000\" "
                           "dpi=\"300\" bgcolor=\"FFFFFF\" lock=\"0\" pageDragLock=\"0\" view=\"1\" shade=\"0\" "
                           "side1=\"5.000\" side2=\"5.000\" side3=\"5.000\" side4=\"5.000\" name=\"crowded\">\n");
    const int columns = 300;
    for (int i = 0; i < regions; ++i) {
        const double x = (i % columns) * 0.7;
        const double y = (i / columns % 424) * 0.7;
        text += QStringLiteral("      <REGION guid=\"RE%1\" type=\"image\" name=\"r\" left=\"%2\" top=\"%3\" "
                               "width=\"0.600\" height=\"0.600\" angle=\"0.00\" opaq=\"255\" r=\"255\" g=\"255\" "
                               "b=\"255\" locks=\"\" badSize=\"0\">\n")
                    .arg(i, 30, 16, QLatin1Char('0'))
                    .arg(x, 0, 'f', 3)
                    .arg(y, 0, 'f', 3);
        if (photos)
            text += QStringLiteral("         <IMAGE guid=\"IM%1\" left=\"0.000\" top=\"0.000\" width=\"0.600\" "
                                   "height=\"0.600\" angle=\"0.00\" flip=\"\" mirr=\"0\" opaq=\"255\" r=\"255\" "
                                   "g=\"255\" b=\"255\" sw=\"64\" sh=\"48\" src=\"book:\\\\%2\"/>\n")
                        .arg(i, 30, 16, QLatin1Char('0'))
                        .arg(photoName(i % 8));
        text += QStringLiteral("      </REGION>\n");
    }
    text += QStringLiteral("    </PAGE>\n</STAGE>");
    return text;
}

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// The style package and a folder per book.
struct World
{
    World() { style = bookfixture::makeStyle(root.path()); }
    QString folder(const QString &name)
    {
        const QString path = root.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    QTemporaryDir root;
    QString style;
};

World &world()
{
    static World w;
    return w;
}

// Opens `book` in a shown editor; reports seconds to the result and VmHWM.
void openOnce(benchmark::State &state, const QString &book, const char *what)
{
    for (auto _ : state) {
        CVGEditor editor;
        editor.storage()->addPathInEncoder(QStringLiteral("products_root:\\\\"),
                                           world().root.path() + QStringLiteral("/products"), false);
        editor.resize(1280, 900);
        editor.show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        bool opened;
        {
            Watchdog watch(what);
            opened = editor.setProjectSource(book);
        }
        state.SetIterationTime(clock.elapsed() / 1000.0);
        state.counters["opened"] = opened ? 1 : 0;
        state.counters["VmHWM_MB"] = vmHwmKb() / 1024.0;
    }
}

// Arguments: the number of frames, and whether each holds a photo.
void BM_OpenCrowdedPage(benchmark::State &state)
{
    const int regions = int(state.range(0));
    const bool photos = state.range(1) != 0;
    const QString folder = world().folder(QStringLiteral("crowded%1_%2").arg(regions).arg(photos));
    if (photos) {
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        const QString jpeg = folder + QStringLiteral("/photo.jpg");
        photo.save(jpeg, "JPG");
        for (int i = 0; i < 8; ++i)
            bookfixture::storePhoto(jpeg, folder + QLatin1Char('/') + photoName(i));
    }
    const QString book = folder + QStringLiteral("/book.folio");
    if (!writeText(book, crowdedPageBook(regions, photos))) {
        state.SkipWithError("cannot write the book");
        return;
    }
    openOnce(state, book, "crowded page");
}
BENCHMARK(BM_OpenCrowdedPage)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_OpenLongBook(benchmark::State &state)
{
    const QString folder = world().folder(QStringLiteral("long"));
    const QString text = bookfixture::makeBook(folder, int(state.range(0)), false, true, true);
    const QString book = folder + QStringLiteral("/book.folio");
    if (text.isEmpty() || !writeText(book, text)) {
        state.SkipWithError("cannot make the book");
        return;
    }
    openOnce(state, book, "long book");
}
BENCHMARK(BM_OpenLongBook)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
