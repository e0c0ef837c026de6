// How fast a decode stops: the page loader and the pool worker drop a photo
// the user scrolled away from by answering false in their go-on scope. Time
// from another thread setting the flag to decodeStream returning, on a
// 40-megapixel photo (8000x5000, a current camera's frame), baseline and
// progressive 4:2:0 quality 92, at the scales the callers use: full size
// (the packer), metric 1024 (page textures, 1/4) and metric 128 (pool
// thumbnails, 1/8). The flag is set at 5 % to 95 % of the whole decode.
// For scale, the same decodes run to the end by us and by TurboJPEG.
//
// The photo is the wallpaper tiled with mirrored copies (real detail at every
// point, unlike an enlargement), made by cjpeg at start-up. Run on demand:
//   taskset -c 3,4 build/bench/decodestop_bench
#include "imagelib/imagelib.h"
#include "bench_photo.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using benchphoto::Bytes;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 8000;
constexpr int kHeight = 5000;

struct Inputs {
    Bytes baseline;
    Bytes progressive;
    bool ok = false;
};

// The photo decoded, tiled to kWidth x kHeight with every other tile mirrored
// (no seams), written as PPM and coded by cjpeg.
const Inputs &inputs()
{
    static Inputs in = [] {
        Inputs r;
        const std::string photo = benchphoto::findPhoto();
        if (photo.empty())
            return r;
        char dir[] = "/tmp/pbstop-XXXXXX";
        if (!mkdtemp(dir))
            return r;
        const std::string d = dir;
        auto run = [](const std::string &cmd) { return std::system(cmd.c_str()) == 0; };
        if (benchphoto::writeTiledPpm(photo, kWidth, kHeight, d + "/photo.ppm")
            && run("cjpeg -quality 92 -sample 2x2 -outfile " + d + "/base.jpg " + d + "/photo.ppm")
            && run("cjpeg -quality 92 -sample 2x2 -progressive -outfile " + d + "/prog.jpg " + d + "/photo.ppm")) {
            r.baseline = benchphoto::readFile(d + "/base.jpg");
            r.progressive = benchphoto::readFile(d + "/prog.jpg");
        }
        run("rm -rf " + d);
        r.ok = !r.baseline.empty() && !r.progressive.empty();
        return r;
    }();
    return in;
}

bool ready(benchmark::State &state)
{
    return benchphoto::ready(state, inputs().ok);
}

const Bytes &file(int progressive)
{
    return progressive ? inputs().progressive : inputs().baseline;
}

bool decode(const Bytes &jpeg, int metric)
{
    CVGMemBuffInput in;
    in.Open(reinterpret_cast<const char *>(jpeg.data()), jpeg.size());
    _VG_IM_FMT format;
    int sw, sh, ow, oh;
    _VG_IM_COLOR sl, ol;
    lvgptr_2 image;
    return decodeStream(&in, format, sw, sh, sl, image, ow, oh, ol, nullptr, metric, VG_IM_NONE, false);
}

bool goOnUnlessSet(void *flag)
{
    return !static_cast<std::atomic<bool> *>(flag)->load(std::memory_order_relaxed);
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Arguments: progressive (0/1), metric. Reported time: flag set -> return.
void StopLatency(benchmark::State &state)
{
    if (!ready(state))
        return;
    const Bytes &jpeg = file(int(state.range(0)));
    const int metric = int(state.range(1));
    Clock::duration whole = Clock::duration::max();
    for (int i = 0; i < 2; ++i) {
        const Clock::time_point begin = Clock::now();
        decode(jpeg, metric);
        whole = std::min(whole, Clock::now() - begin);
    }

    const double fractions[] = {0.05, 0.25, 0.5, 0.75, 0.95};
    double worst = 0;
    int64_t n = 0;
    for (auto _ : state) {
        // A decode that ends before the flag (a slow thread start) is run
        // again with the flag set earlier.
        double fraction = fractions[n++ % 5];
        double latency = -1;
        while (latency < 0 && fraction > 0.01) {
            std::atomic<bool> flag{false};
            std::atomic<int64_t> setAt{0};
            const auto delay = std::chrono::duration_cast<Clock::duration>(whole * fraction);
            std::thread setter([&] {
                std::this_thread::sleep_for(delay);
                setAt.store(Clock::now().time_since_epoch().count());
                flag.store(true);
            });
            bool ok;
            {
                CVGGoOnScope scope(goOnUnlessSet, &flag);
                ok = decode(jpeg, metric);
            }
            const Clock::time_point end = Clock::now();
            setter.join();
            if (!ok)
                latency = seconds(end - Clock::time_point(Clock::duration(setAt.load())));
            fraction /= 2;
        }
        if (latency < 0) {
            state.SkipWithError("the decode always ended before the flag was set");
            break;
        }
        worst = std::max(worst, latency);
        state.SetIterationTime(latency);
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["whole_ms"] = seconds(whole) * 1e3;
}

// The same decodes to the end. Arguments: progressive, scale divisor (1, 4, 8).
void WholeDecode_ours(benchmark::State &state)
{
    if (!ready(state))
        return;
    const Bytes &jpeg = file(int(state.range(0)));
    const int divisor = int(state.range(1));
    const int metric = divisor == 1 ? 0 : divisor == 4 ? 1024 : 128;
    for (auto _ : state) {
        if (!decode(jpeg, metric)) {
            state.SkipWithError(getLibVgErrorStr());
            break;
        }
    }
}

// TurboJPEG at the same DCT scale (our final resize to the metric not counted).
void WholeDecode_peer(benchmark::State &state)
{
    if (!ready(state))
        return;
    const Bytes &jpeg = file(int(state.range(0)));
    const int divisor = int(state.range(1));
    const int w = (kWidth + divisor - 1) / divisor, h = (kHeight + divisor - 1) / divisor;
    tjhandle handle = tjInitDecompress();
    Bytes out(size_t(w) * h * 3);
    for (auto _ : state) {
        if (tjDecompress2(handle, jpeg.data(), jpeg.size(), out.data(), w, 0, h, TJPF_RGB, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(handle);
}

void stopArgs(benchmark::internal::Benchmark *b)
{
    for (int progressive : {0, 1})
        for (int metric : {0, 1024, 128})
            b->Args({progressive, metric});
}

void wholeArgs(benchmark::internal::Benchmark *b)
{
    for (int progressive : {0, 1})
        for (int divisor : {1, 4, 8})
            b->Args({progressive, divisor});
}

} // namespace

BENCHMARK(StopLatency)->Apply(stopArgs)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeDecode_ours)->Apply(wholeArgs)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeDecode_peer)->Apply(wholeArgs)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
