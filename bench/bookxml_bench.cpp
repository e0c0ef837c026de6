// Book XML reading and writing on the generated 200-spread book (400 pages,
// 3,200 content items: a large photo book), read into a book scene without a
// page view, against Qt's DOM parser of the same text (the peer: it only
// builds a tree, no items). Also the hostile inputs the readers refuse, each
// expected to end in well under 100 ms. Run from the build folder.
#include "../tests/common/bookfixture.h"

#include <document/cvgxmlfactoryold.h>
#include <pageview/cvgpageviewscene.h>

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString &bigBook()
{
    static QTemporaryDir dir;
    static const QString text = bookfixture::makeBook(dir.path(), 200, false, false, false);
    return text;
}

// Peak resident set of the process so far, in kB (Linux).
long vmHwmKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

std::unique_ptr<CVGPageViewScene> readBook(const QString &text)
{
    auto scene = std::make_unique<CVGPageViewScene>(nullptr, &bookfixture::storage(), nullptr);
    CVGXMLFactoryOld f(&bookfixture::storage());
    if (!f.deserialize(text, scene.get()))
        return nullptr;
    return scene;
}

// First, so that the high-water mark grows from this book alone: one read
// and write, peak growth reported in kB.
void BM_PeakGrowthReadWrite(benchmark::State &state)
{
    const QString &text = bigBook();
    for (auto _ : state) {
        const long before = vmHwmKb();
        auto scene = readBook(text);
        CVGXMLFactoryOld f(&bookfixture::storage());
        const QString out = f.serialize(scene.get());
        benchmark::DoNotOptimize(out.size());
        scene.reset();
        state.counters["peak_growth_kB"] = double(vmHwmKb() - before);
        state.counters["pages"] = double(text.count(QStringLiteral("<PAGE ")));
        state.counters["regions"] = double(text.count(QStringLiteral("<REGION ")));
    }
}
BENCHMARK(BM_PeakGrowthReadWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReadAndWriteBook(benchmark::State &state)
{
    const QString &text = bigBook();
    for (auto _ : state) {
        auto scene = readBook(text);
        CVGXMLFactoryOld f(&bookfixture::storage());
        benchmark::DoNotOptimize(f.serialize(scene.get()).size());
        state.PauseTiming();
        scene.reset();  // freeing the items is the scene's business, not the reader's
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadAndWriteBook)->Unit(benchmark::kMillisecond);

void BM_ReadBook(benchmark::State &state)
{
    const QString &text = bigBook();
    for (auto _ : state) {
        auto scene = readBook(text);
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadBook)->Unit(benchmark::kMillisecond);

void BM_WriteBook(benchmark::State &state)
{
    auto scene = readBook(bigBook());
    for (auto _ : state) {
        CVGXMLFactoryOld f(&bookfixture::storage());
        benchmark::DoNotOptimize(f.serialize(scene.get()).size());
    }
}
BENCHMARK(BM_WriteBook)->Unit(benchmark::kMillisecond);

void BM_PeerQDomSetContent(benchmark::State &state)
{
    const QString &text = bigBook();
    for (auto _ : state) {
        QDomDocument doc;
        benchmark::DoNotOptimize(doc.setContent(text));
    }
}
BENCHMARK(BM_PeerQDomSetContent)->Unit(benchmark::kMillisecond);

// The fragment reader (clipboard, layouts) on the same book's pages.
void BM_FragmentReader(benchmark::State &state)
{
    const QString &text = bigBook();
    for (auto _ : state) {
        CVGXMLFactoryOld f(&bookfixture::storage());
        benchmark::DoNotOptimize(f.deserialize(text).size());
    }
}
BENCHMARK(BM_FragmentReader)->Unit(benchmark::kMillisecond);

QString hostile(int which)
{
    QString laughs = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"lol\">");
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += QStringLiteral("<!ENTITY %1 \"%2\">").arg(QChar(c)).arg(QStringLiteral("&%1;").arg(QChar(c - 1)).repeated(10));
    laughs += QStringLiteral("]><STAGE style=\"s\" type=\"BOOK\"><PAGE name=\"&j;\"/></STAGE>");
    switch (which) {
    case 0: return laughs;
    case 1: return QStringLiteral("<STAGE style=\"s\" type=\"BOOK\">") + QStringLiteral("<a>").repeated(100000);
    case 2: return QStringLiteral("<STAGE style=\"s\" type=\"BOOK\"><PAGE view=\"1\"><REGION left=\"1e39\" "
                                  "width=\"nan\" guid=\"../../x\"/></PAGE></STAGE>");
    default: return bigBook().left(bigBook().size() / 2);  // a file cut in half
    }
}

void BM_HostileProjectText(benchmark::State &state)
{
    const QString text = hostile(int(state.range(0)));
    for (auto _ : state) {
        auto scene = std::make_unique<CVGPageViewScene>(nullptr, &bookfixture::storage(), nullptr);
        CVGXMLFactoryOld f(&bookfixture::storage());
        benchmark::DoNotOptimize(f.deserialize(text, scene.get()));
    }
}
// 0 billion laughs, 1 100,000 nested elements, 2 1e39/nan lengths and a path
// GUID, 3 the big book cut in half.
BENCHMARK(BM_HostileProjectText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Reading logs its refusals; they are expected here.
    QLoggingCategory::setFilterRules(QStringLiteral("editor.document.warning=false"));
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
