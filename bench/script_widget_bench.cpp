// Script widgets with a large live script heap: a related-widget getter
// (childAt, as mouse-move handlers call it) against an owning construction
// ("QWidget", which runs a full collection first). 100,000 live script
// objects stand for a control script with a large state; the getter must stay
// far below a frame (0.1 ms a call), the construction pays a collection.
#include "script/cvgscriptengine.h"

#include <QApplication>
#include <QScriptValue>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLiveObjects = 100000;

// One engine for the whole run: filling its heap takes seconds.
CVGScriptEngine &engine()
{
    static std::unique_ptr<CVGScriptEngine> e = [] {
        auto made = std::make_unique<CVGScriptEngine>();
        made->setTimeLimit(600000);
        made->runScript(QStringLiteral(R"(
var live = [];
for (var i = 0; i < %1; ++i)
    live.push(i % 2 ? new QPoint(i, i) : {index: i, name: "object " + i});
var window = new QWidget();
window.resize(200, 100);
var child = new QWidget(window);
child.setGeometry(10, 10, 50, 50);
function probe(n) {
    var found = 0;
    for (var i = 0; i < n; ++i)
        found += window.childAt(20, 20) !== null ? 1 : 0;
    return found;
}
function construct(n) {
    for (var i = 0; i < n; ++i)
        new QWidget();
}
)")
                            .arg(kLiveObjects),
                        QStringLiteral("bench.js"));
        return made;
    }();
    return *e;
}

void BM_ChildAtGetter(benchmark::State &state)
{
    QScriptValue probe = engine().globalObject().property(QStringLiteral("probe"));
    const int perIteration = 1000;
    for (auto _ : state) {
        const QScriptValue found = probe.call(QScriptValue(), QScriptValueList() << perIteration);
        benchmark::DoNotOptimize(found.toInt32());
    }
    // items_per_second is calls a second: 10,000/s is the 0.1 ms bar.
    state.SetItemsProcessed(state.iterations() * perIteration);
}
BENCHMARK(BM_ChildAtGetter)->Unit(benchmark::kMillisecond);

void BM_OwningConstruction(benchmark::State &state)
{
    QScriptValue construct = engine().globalObject().property(QStringLiteral("construct"));
    for (auto _ : state)
        construct.call(QScriptValue(), QScriptValueList() << 1);
    state.SetItemsProcessed(state.iterations());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_OwningConstruction)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    engine();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
