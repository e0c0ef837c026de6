// main() of the benchmarks that need a QApplication: on the display (run
// them under Xvfb where GL is used), or offscreen with PB_BENCH_OFFSCREEN.
#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char **argv)
{
#ifdef PB_BENCH_OFFSCREEN
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
