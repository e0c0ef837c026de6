// Resampling at the sizes the system meets: a 12-megapixel photo (4000 x 3000)
// brought to 1024 on its larger side (textures, the packer's pages) by
// super-sampling and by the fast linear path, and a 2x cubic enlargement
// (1000 x 750 -> 2000 x 1500, a small photo placed large). Each runs at every
// vector level; Qt's smooth QImage::scaled is the peer.
#include "imagelib/vgpixel.h"
#include "holder_copy.h"
#include "imagelib/resize_p.h"
#include "imagelib/simd/cpufeatures.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> photo(int w, int h, int c)
{
    std::vector<uint8_t> v(size_t(w) * h * c);
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < c; ++k) {
                noise = noise * 1664525u + 1013904223u;
                v[(size_t(y) * w + x) * c + k] = uint8_t((x * 255 / w + y * 255 / h) / 2 + (noise >> 28));
            }
    return v;
}

// args: source width, height, channels, target width, height, method, level
void BM_Resample(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1)), c = int(state.range(2));
    const int nw = int(state.range(3)), nh = int(state.range(4));
    const auto method = vgresize::Method(state.range(5));
    const auto level = vgsimd::SimdLevel(state.range(6));
    if (level > vgsimd::detectedSimdLevel()) {
        state.SkipWithError("level not available on this processor");
        return;
    }
    std::vector<uint8_t> src = photo(w, h, c);
    std::vector<uint8_t> dst(size_t(nw) * nh * c);
    vgresize::Job job(src.data(), w, h, c, dst.data(), nw, nh, double(nw) / w, double(nh) / h, method);
    std::vector<uint8_t> work(static_cast<size_t>(vgresize::workBytes(job)));
    const vgresize::Kernels &kernels = vgresize::kernelsFor(level);
    for (auto _ : state) {
        vgresize::resample(job, kernels, work.data());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetLabel(vgsimd::simdLevelName(level));
    state.counters["Mpix/s"] = benchmark::Counter(double(w) * h, benchmark::Counter::kIsIterationInvariantRate);
}

void resampleArgs(benchmark::internal::Benchmark *b)
{
    for (int level = vgsimd::SimdNone; level <= vgsimd::SimdAvx2; ++level) {
        b->Args({4000, 3000, 3, 1024, 768, vgresize::Super, level});
        b->Args({4000, 3000, 4, 1024, 768, vgresize::Super, level});
        b->Args({4000, 3000, 3, 1024, 768, vgresize::Linear, level});
        b->Args({1000, 750, 3, 2000, 1500, vgresize::Cubic, level});
    }
}
BENCHMARK(BM_Resample)->Apply(resampleArgs)->Unit(benchmark::kMillisecond);

// The public call as the packer makes it (metric, with its allocations).
void BM_ResizeImageToMetric(benchmark::State &state)
{
    const int c = int(state.range(0));
    const bool fast = state.range(1) != 0;
    std::vector<uint8_t> pixels = photo(4000, 3000, c);
    const lvgptr_2 src = holderCopy(pixels.data(), pixels.size());
    for (auto _ : state) {
        lvgptr_2 dst;
        int nw = 0, nh = 0;
        if (!resizeImage(src, 4000, 3000, c == 4 ? VG_IM_BGRA : VG_IM_RGB, dst, nw, nh, 1024, fast))
            state.SkipWithError(getLibVgErrorStr());
    }
    state.SetLabel(vgsimd::simdLevelName(vgsimd::simdLevel()));
}
BENCHMARK(BM_ResizeImageToMetric)->Args({3, 0})->Args({4, 0})->Args({3, 1})->Unit(benchmark::kMillisecond);

// Peer: Qt's smooth scaling of the same planes.
void BM_QtSmoothScaled(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1)), c = int(state.range(2));
    const int nw = int(state.range(3)), nh = int(state.range(4));
    std::vector<uint8_t> pixels = photo(w, h, c);
    QImage image(pixels.data(), w, h, w * c, c == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    for (auto _ : state) {
        QImage scaled = image.scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(BM_QtSmoothScaled)
    ->Args({4000, 3000, 3, 1024, 768})
    ->Args({4000, 3000, 4, 1024, 768})
    ->Args({1000, 750, 3, 2000, 1500})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
