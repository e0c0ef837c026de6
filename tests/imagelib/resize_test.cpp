// Resampling: output sizes and kernel choice, the three kernels against a
// double-precision reference, every vector level against the plain kernels,
// the mask plane and the error texts.
#include "imagelib/vgpixel.h"
#include "imagelib/resize_p.h"
#include "imagelib/simd/cpufeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using vgresize::Method;
using vgsimd::SimdLevel;

// The same seed always yields the same bytes, so failures reproduce.
std::vector<uint8_t> noise(size_t bytes, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(bytes);
    for (auto &b : v)
        b = uint8_t(rng());
    return v;
}

unsigned char *mallocCopy(const std::vector<uint8_t> &v)
{
    // Returns a malloc block holding a copy of v; the tests place it in lvgptr_2 holders.
    auto *p = static_cast<unsigned char *>(std::malloc(v.size()));
    std::memcpy(p, v.data(), v.size());
    return p;
}

std::vector<SimdLevel> levels()
{
    std::vector<SimdLevel> all;
    // Covers every level from none up to the detected one, so each test runs all code paths this
    // CPU supports.
    for (int l = vgsimd::SimdNone; l <= vgsimd::detectedSimdLevel(); ++l)
        all.push_back(SimdLevel(l));
    return all;
}

// Runs one plane through the internal resampler with a chosen kernel set.
std::vector<uint8_t> resample(const std::vector<uint8_t> &src, int w, int h, int c, int nw, int nh, double fx,
                              double fy, Method method, const vgresize::Kernels &kernels)
{
    std::vector<uint8_t> out(size_t(nw) * nh * c);
    vgresize::Job job(src.data(), w, h, c, out.data(), nw, nh, fx, fy, method);
    // The resampler takes its scratch memory from the caller, sized by workBytes for this job.
    const int64_t bytes = vgresize::workBytes(job);
    EXPECT_GT(bytes, 0);
    std::vector<uint8_t> work(static_cast<size_t>(bytes));
    vgresize::resample(job, kernels, work.data());
    return out;
}

std::vector<uint8_t> resample(const std::vector<uint8_t> &src, int w, int h, int c, int nw, int nh, Method method,
                              const vgresize::Kernels &kernels = vgresize::plainKernels())
{
    // The scale factors are target over source per axis; for example, 37 -> 11 gives fx = 11/37.
    return resample(src, w, h, c, nw, nh, double(nw) / w, double(nh) / h, method, kernels);
}

// Straight from the definitions, in double precision, one output sample at a time.
double keys(double x)
{
    // Keys' cubic convolution kernel with a = -0.5. It is 1 at 0, 0 at 1 and 2, and negative
    // between 1 and 2, so results can overshoot the source range.
    x = std::fabs(x);
    if (x <= 1)
        return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2)
        return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// Weights of source samples for output o along one axis (index -> weight).
std::vector<std::pair<int, double>> referenceWeights(int o, int n, double f, Method m)
{
    std::vector<std::pair<int, double>> w;
    auto clamp = [n](int i) { return i < 0 ? 0 : i >= n ? n - 1 : i; };
    // Super: output o covers source span [o/f, (o+1)/f), cut at n, and each source pixel weighs
    // its overlap over the span length. For example, with f = 0.5 and o = 1 the span is [2, 4), so
    // pixels 2 and 3 each get 0.5.
    if (m == vgresize::Super) {
        const double a = o / f, b = std::min((o + 1) / f, double(n));
        for (int i = 0; i < n; ++i) {
            const double overlap = std::min(b, i + 1.0) - std::max(a, double(i));
            if (overlap > 0)
                w.push_back({i, overlap / (b - a)});
        }
        return w;
    }
    // Pixel centres map to pixel centres. For example, f = 2 and o = 0 give centre -0.25, base -1
    // and t = 0.75, so linear weights 0.25 and 0.75 both land on pixel 0 after clamping.
    const double centre = (o + 0.5) / f - 0.5;
    const int base = int(std::floor(centre));
    const double t = centre - base;
    if (m == vgresize::Linear) {
        w.push_back({clamp(base), 1 - t});
        w.push_back({clamp(base + 1), t});
    } else {
        // Four taps, base-1 to base+2, with edge pixels repeated by the clamp.
        for (int k = -1; k <= 2; ++k)
            w.push_back({clamp(base + k), keys(t - k)});
    }
    return w;
}

std::vector<double> reference(const std::vector<uint8_t> &src, int w, int h, int c, int nw, int nh, Method m)
{
    std::vector<double> out(size_t(nw) * nh * c);
    for (int y = 0; y < nh; ++y) {
        auto wy = referenceWeights(y, h, double(nh) / h, m);
        for (int x = 0; x < nw; ++x) {
            auto wx = referenceWeights(x, w, double(nw) / w, m);
            for (int ch = 0; ch < c; ++ch) {
                double v = 0;
                for (auto &[iy, ky] : wy)
                    for (auto &[ix, kx] : wx)
                        v += ky * kx * src[(size_t(iy) * w + ix) * c + ch];
                // The result is clamped because cubic overshoot can leave 0-255, but it is left
                // unrounded so the comparison sees the true error.
                out[(size_t(y) * nw + x) * c + ch] = std::min(255.0, std::max(0.0, v));
            }
        }
    }
    return out;
}

const char *methodName(Method m)
{
    return m == vgresize::Linear ? "linear" : m == vgresize::Cubic ? "cubic" : "super";
}

} // namespace

TEST(Resize, KernelsMatchTheirDefinitions)
{
    // Sizes with uneven ratios, single pixels and sides shorter than a kernel.
    struct Case { int w, h, nw, nh; };
    const Case cases[] = {{37, 23, 11, 7}, {9, 13, 23, 31}, {16, 16, 4, 4}, {5, 3, 1, 1},
                          {1, 1, 3, 2},    {2, 3, 7, 5},    {40, 6, 13, 17}};
    for (Method m : {vgresize::Linear, vgresize::Cubic, vgresize::Super}) {
        for (const Case &c : cases) {
            // Enlarging cases are skipped for super.
            if (m == vgresize::Super && (c.nw > c.w || c.nh > c.h))
                continue;  // super-sampling only ever shrinks
            for (int chans : {1, 3, 4}) {
                SCOPED_TRACE(std::string(methodName(m)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                             " -> " + std::to_string(c.nw) + "x" + std::to_string(c.nh) + " c" +
                             std::to_string(chans));
                auto src = noise(size_t(c.w) * c.h * chans, uint32_t(c.w * 31 + chans));
                auto got = resample(src, c.w, c.h, chans, c.nw, c.nh, m);
                auto want = reference(src, c.w, c.h, chans, c.nw, c.nh, m);
                // Rounding to a byte (0.5) plus the fixed point: 14-bit weights
                // and 6 fraction bits between the passes (well under 0.05).
                const double tolerance = 0.55;
                for (size_t i = 0; i < got.size(); ++i)
                    ASSERT_LE(std::fabs(got[i] - want[i]), tolerance) << "sample " << i;
            }
        }
    }
}

TEST(Resize, SuperSamplingByTwoIsTheBlockMean)
{
    const int w = 64, h = 48;
    for (int chans : {1, 3, 4}) {
        auto src = noise(size_t(w) * h * chans, 7);
        for (SimdLevel level : levels()) {
            SCOPED_TRACE(std::string(vgsimd::simdLevelName(level)) + " c" + std::to_string(chans));
            auto out = resample(src, w, h, chans, w / 2, h / 2, vgresize::Super, vgresize::kernelsFor(level));
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w / 2; ++x)
                    for (int c = 0; c < chans; ++c) {
                        auto at = [&](int sx, int sy) { return src[(size_t(sy) * w + sx) * chans + c]; };
                        const double mean =
                            (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) /
                            4.0;
                        // When halving, each output must be the mean of its 2x2 block, within 1.0
                        // for rounding.
                        ASSERT_LE(std::fabs(out[(size_t(y) * (w / 2) + x) * chans + c] - mean), 1.0);
                    }
        }
    }
}

TEST(Resize, ConstantImageStaysConstant)
{
    struct Case { int w, h, nw, nh; };
    const Case cases[] = {{50, 30, 17, 9}, {7, 5, 29, 21}, {3, 1, 1, 1}, {1, 4, 6, 2}};
    for (Method m : {vgresize::Linear, vgresize::Cubic, vgresize::Super})
        for (const Case &c : cases)
            for (int chans : {1, 3, 4})
                for (SimdLevel level : levels()) {
                    SCOPED_TRACE(std::string(methodName(m)) + " " + vgsimd::simdLevelName(level));
                    for (uint8_t value : {0, 1, 128, 254, 255}) {
                        std::vector<uint8_t> src(size_t(c.w) * c.h * chans, value);
                        auto out = resample(src, c.w, c.h, chans, c.nw, c.nh, m, vgresize::kernelsFor(level));
                        // Weights that sum to one must reproduce any constant exactly, including 0
                        // and 255, where cubic overshoot would otherwise be clipped.
                        ASSERT_EQ(out, std::vector<uint8_t>(out.size(), value)) << int(value);
                    }
                }
}

TEST(Resize, EveryVectorLevelGivesThePlainBytes)
{
    // Widths around the vector steps (8 and 16 outputs, 4 taps) and the edges.
    struct Case { int w, h, nw, nh; };
    const Case cases[] = {{333, 97, 101, 29}, {64, 64, 17, 33}, {5, 7, 16, 15},  {1, 1, 33, 1},
                          {200, 3, 2, 1},     {31, 17, 31, 17}, {4000, 2, 1023, 1}, {3, 40, 65, 9}};
    for (Method m : {vgresize::Linear, vgresize::Cubic, vgresize::Super})
        for (const Case &c : cases)
            for (int chans : {1, 3, 4}) {
                auto src = noise(size_t(c.w) * c.h * chans, uint32_t(c.nw + chans));
                auto plain = resample(src, c.w, c.h, chans, c.nw, c.nh, m);
                for (SimdLevel level : levels()) {
                    SCOPED_TRACE(std::string(methodName(m)) + " " + vgsimd::simdLevelName(level) + " " +
                                 std::to_string(c.w) + "x" + std::to_string(c.h) + " c" + std::to_string(chans));
                    // Vector kernels must give the plain kernels' bytes exactly, with no
                    // tolerance.
                    EXPECT_EQ(resample(src, c.w, c.h, chans, c.nw, c.nh, m, vgresize::kernelsFor(level)), plain);
                }
            }
}

TEST(Resize, OutputSizeAndKernelChoice)
{
    // metric 0 = the exact-size form. The kernel is recognised by comparing
    // with the internal resampler run with each method.
    struct Case { int w, h, metric, nw, nh; bool fast; Method method; double fx, fy; };
    // In the metric form the longer side becomes the metric, and both factors are metric over that
    // side. For example, 750x1000 with metric 999 uses 0.999 and gives 749x999, where 749/750
    // would differ.
    const double s128 = 128.0 / 1000, s2000 = 2.0;
    // Without fast, shrinking picks super and enlarging or mixed scaling picks cubic, as with
    // 100x100 -> 50x200. With fast, linear is picked in every case shown. A side rounding to 0,
    // like 3 * 0.064, becomes 1 with factor 1/3.
    const Case cases[] = {
        {1000, 750, 128, 128, 96, false, vgresize::Super, s128, s128},
        {1000, 750, 2000, 2000, 1500, false, vgresize::Cubic, s2000, s2000},
        {1000, 750, 128, 128, 96, true, vgresize::Linear, s128, s128},
        {1000, 750, 2000, 2000, 1500, true, vgresize::Linear, s2000, s2000},
        {750, 1000, 999, 749, 999, false, vgresize::Super, 0.999, 0.999},
        // A side that rounds to 0 becomes one pixel spanning the whole side.
        {2000, 3, 128, 128, 1, false, vgresize::Super, 0.064, 1.0 / 3},
        {3, 2000, 128, 1, 128, true, vgresize::Linear, 1.0 / 3, 0.064},
        {100, 100, 0, 50, 200, false, vgresize::Cubic, 0.5, 2},
        {100, 100, 0, 40, 40, false, vgresize::Super, 0.4, 0.4},
        {100, 100, 0, 40, 40, true, vgresize::Linear, 0.4, 0.4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " metric " + std::to_string(c.metric) +
                     (c.fast ? " fast" : ""));
        auto pixels = noise(size_t(c.w) * c.h * 3, 3);
        lvgptr_2 src;
        src.data = mallocCopy(pixels);
        lvgptr_2 dst;
        int nw = c.nw, nh = c.nh;
        if (c.metric)
            ASSERT_TRUE(resizeImage(src, c.w, c.h, VG_IM_RGB, dst, nw, nh, c.metric, c.fast));
        else
            ASSERT_TRUE(resizeImage(src, c.w, c.h, VG_IM_RGB, dst, c.nw, c.nh, c.fast));
        ASSERT_EQ(nw, c.nw);
        ASSERT_EQ(nh, c.nh);
        ASSERT_EQ(dst.dataSize, nw * nh * 3);
        // RGB has no extension plane.
        EXPECT_EQ(dst.ext, nullptr);
        std::vector<uint8_t> got(dst.data, dst.data + dst.dataSize);
        for (Method m : {vgresize::Linear, vgresize::Cubic, vgresize::Super}) {
            auto byMethod = resample(pixels, c.w, c.h, 3, nw, nh, c.fx, c.fy, m, vgresize::plainKernels());
            // Exactly one method must reproduce the output, which identifies the kernel chosen.
            EXPECT_EQ(got == byMethod, m == c.method) << methodName(m);
        }
    }
}

TEST(Resize, MaskPlaneIsResizedToo)
{
    const int w = 40, h = 30;
    auto bgra = noise(size_t(w) * h * 4, 1);
    auto mask = noise(size_t(w) * h, 2);
    lvgptr_2 src;
    src.data = mallocCopy(bgra);
    src.ext = mallocCopy(mask);
    for (bool fast : {false, true}) {
        lvgptr_2 dst;
        int nw = 0, nh = 0;
        // 40x30 with metric 16 gives 16x12, with the mask in the extension plane sized at one byte
        // per pixel.
        ASSERT_TRUE(resizeImage(src, w, h, VG_IM_BGRA_MASK, dst, nw, nh, 16, fast));
        ASSERT_EQ(nw, 16);
        ASSERT_EQ(nh, 12);
        ASSERT_NE(dst.ext, nullptr);
        EXPECT_EQ(dst.dataSize, 16 * 12 * 4);
        EXPECT_EQ(dst.extSize, 16 * 12);

        // The mask alone, as a grey image, gives the same bytes.
        lvgptr_2 grey, greyOut;
        grey.data = mallocCopy(mask);
        ASSERT_TRUE(resizeImage(grey, w, h, VG_IM_GRAY, greyOut, nw, nh, 16, fast));
        // The mask plane is resized exactly as if it were a grey image of its own.
        EXPECT_EQ(std::memcmp(dst.ext, greyOut.data, size_t(dst.extSize)), 0);
    }
}

TEST(Resize, ErrorsLeaveTheHolderCleared)
{
    lvgptr_2 empty;
    lvgptr_2 rgb;
    rgb.data = mallocCopy(noise(8 * 8 * 4, 1));
    struct Case { const char *name; lvgptr_2 *src; int w, h; int color; int metric, nw, nh; const char *text; };
    // Cases with a zero metric use the size form. Metric -1 marks the metric form called with 0.
    // Targets or metrics whose byte count passes 32 bits fail at allocation, while an oversized
    // source is reported as empty.
    const Case cases[] = {
        {"null source, metric", &empty, 8, 8, VG_IM_RGB, 4, 0, 0, "Resize : Source buffer is empty"},
        {"null source, size", &empty, 8, 8, VG_IM_RGB, 0, 4, 4, "Resize : Source buffer is empty"},
        {"zero width", &rgb, 0, 8, VG_IM_RGB, 4, 0, 0, "Resize : Source buffer is empty"},
        {"layout 2", &rgb, 8, 8, 2, 4, 0, 0, "Resize : Unsupported source color"},
        {"layout 0", &rgb, 8, 8, VG_IM_NONE, 0, 4, 4, "Resize : Unsupported source color"},
        {"mask missing", &rgb, 8, 8, VG_IM_BGRA_MASK, 4, 0, 0, "Resize : Ext source buffer is empty"},
        {"metric 0 of the metric form", &rgb, 8, 8, VG_IM_RGB, -1, 0, 0,
         "Resize : Destination buffer allocated error"},
        {"zero target", &rgb, 8, 8, VG_IM_RGB, 0, 0, 4, "Resize : Destination buffer allocated error"},
        {"target over 32 bits", &rgb, 8, 8, VG_IM_BGRA, 0, 40000, 40000,
         "Resize : Destination buffer allocated error"},
        {"metric over 32 bits", &rgb, 8, 8, VG_IM_BGRA, 40000, 0, 0, "Resize : Destination buffer allocated error"},
        {"source over 32 bits", &rgb, 50000, 50000, VG_IM_BGRA, 4, 0, 0, "Resize : Source buffer is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lvgptr_2 dst;
        int nw = 0, nh = 0;
        bool ok;
        if (c.metric)
            ok = resizeImage(*c.src, c.w, c.h, _VG_IM_COLOR(c.color), dst, nw, nh, c.metric < 0 ? 0 : c.metric,
                             false);
        else
            ok = resizeImage(*c.src, c.w, c.h, _VG_IM_COLOR(c.color), dst, c.nw, c.nh, false);
        EXPECT_FALSE(ok);
        EXPECT_STREQ(getLibVgErrorStr(), c.text);
        EXPECT_EQ(dst.data, nullptr);
        EXPECT_EQ(dst.ext, nullptr);
        EXPECT_EQ(dst.dataSize, 0);
    }
}

TEST(Simd, LevelRequestsOnlyLower)
{
    using namespace vgsimd;
    struct Case { SimdLevel detected; const char *request; SimdLevel want; };
    const Case cases[] = {
        {SimdAvx2, nullptr, SimdAvx2}, {SimdAvx2, "none", SimdNone}, {SimdAvx2, "sse2", SimdSse2},
        {SimdSse2, "avx2", SimdSse2},  {SimdAvx2, "fast", SimdAvx2}, {SimdAvx2, "", SimdAvx2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(limitSimdLevel(c.detected, c.request), c.want) << (c.request ? c.request : "(unset)");
    // The active level is the detected level limited by the PB_SIMD environment variable.
    EXPECT_EQ(simdLevel(), limitSimdLevel(detectedSimdLevel(), std::getenv("PB_SIMD")));
}
