// The script painter's cost per call against QPainter itself, and a script
// value's method against a plain script object's property.
//
// Painting: 10,000 rectangles of 20 x 20 pixels (a pen, a solid brush, the
// number form) on a 1000 x 1000 image, by a script through QScriptPainter and
// by the same loop in C++ with the script painter's starting state. Small
// rectangles keep the raster work near a microsecond, so the bar (script at
// most 4x C++) catches a wrapper, a collection or a state save per call.
//
//   build/bench/script_bench --benchmark_counters_tabular=true
#include "script/cvgscriptengine.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRects = 10000;

// Seconds per item (printed with an SI prefix: "2.6u" is 2.6 microseconds).
benchmark::Counter perItem(const benchmark::State &state, int itemsPerIteration)
{
    return benchmark::Counter(double(state.iterations()) * itemsPerIteration,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Format_ARGB32, as the scripts make their images; the position walks the
// image so that no two neighbouring calls paint the same pixels.
const char *kScriptPaint = R"(
var image = new QImage(1000, 1000, "Format_ARGB32");
var painter = new QPainter(image);
painter.setPen(new QColor(0, 0, 0, 255));
painter.setBrush(new QBrush(new QColor(200, 30, 30, 255)));
(function (count) {
    for (var i = 0; i < count; ++i)
        painter.drawRect((i * 7) % 980, (i * 13) % 980, 20, 20);
})
)";

void BM_ScriptDrawRect(benchmark::State &state)
{
    CVGScriptEngine engine;
    engine.setTimeLimit(600000);
    QScriptValue paint = engine.evaluate(QString::fromLatin1(kScriptPaint));
    for (auto _ : state)
        paint.call(QScriptValue(), QScriptValueList() << kRects);
    state.SetItemsProcessed(state.iterations() * kRects);
    state.counters["per_rect"] = perItem(state, kRects);
}
BENCHMARK(BM_ScriptDrawRect)->Unit(benchmark::kMillisecond);

void BM_CppDrawRect(benchmark::State &state)
{
    QImage image(1000, 1000, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    // The script painter's state: Qt 4's pixel grid, a cosmetic pen of the colour.
    painter.setRenderHint(QPainter::Qt4CompatiblePainting);
    painter.setPen(QPen(QBrush(QColor(0, 0, 0, 255)), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QBrush(QColor(200, 30, 30, 255)));
    for (auto _ : state) {
        for (int i = 0; i < kRects; ++i)
            painter.drawRect(QRect((i * 7) % 980, (i * 13) % 980, 20, 20));
    }
    state.SetItemsProcessed(state.iterations() * kRects);
    state.counters["per_rect"] = perItem(state, kRects);
}
BENCHMARK(BM_CppDrawRect)->Unit(benchmark::kMillisecond);

constexpr int kReads = 100000;

void readLoop(benchmark::State &state, const char *setup)
{
    CVGScriptEngine engine;
    engine.setTimeLimit(600000);
    QScriptValue read = engine.evaluate(QString::fromLatin1(setup));
    for (auto _ : state)
        benchmark::DoNotOptimize(read.call(QScriptValue(), QScriptValueList() << kReads).toNumber());
    state.counters["per_read"] = perItem(state, kReads);
}

void BM_ScriptPointX(benchmark::State &state)
{
    readLoop(state, "var p = new QPoint(3, 4);\n"
                    "(function (count) { var s = 0; for (var i = 0; i < count; ++i) s += p.x(); return s; })");
}
BENCHMARK(BM_ScriptPointX)->Unit(benchmark::kMillisecond);

void BM_ScriptPlainObjectX(benchmark::State &state)
{
    readLoop(state, "var o = {x: 3, y: 4};\n"
                    "(function (count) { var s = 0; for (var i = 0; i < count; ++i) s += o.x; return s; })");
}
BENCHMARK(BM_ScriptPlainObjectX)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
