// JPEG encoding speed: our encoder through encodeStreamJPEG against
// libturbojpeg (loaded at run time when installed) on the same pixels.
// 2000 x 1500 is a typical photo after the packer's resize; quality 85 is the
// preview setting and 99 the print setting. The progressive run shows the
// cost of the whole-image coefficient buffer and the per-scan tables.
#include "imagelib/imagelib.h"
#include "holder_copy.h"
#include "imagelib/jpeg/jpegencoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <dlfcn.h>
#include <random>
#include <vector>

namespace {
// 2000 x 1500 is 3 megapixels, the per-iteration figure behind every Mpx/s counter below.
constexpr int kWidth = 2000;
constexpr int kHeight = 1500;

// Smooth gradients, soft edges and mild noise: compresses like a photograph.
const std::vector<uint8_t> &photo()
{
    // The lambda runs once, on the first call, and fills 9,000,000 interleaved RGB bytes.
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kWidth) * kHeight * 3);
        // A fixed seed gives every run, and every encoder here, the same pixels.
        std::mt19937 rng(1);
        std::normal_distribution<double> noise(0.0, 3.0);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const double fx = double(x) / kWidth, fy = double(y) / kHeight;
                // Cells 97 wide and 61 tall alternate an offset of 0 or 40, so the image has hard
                // edges as well as gradients.
                const double edge = (x / 97 + y / 61) % 2 ? 40.0 : 0.0;
                const double base[3] = {40 + 150 * fx + edge, 60 + 120 * fy + 20 * std::sin(x * 0.03),
                                        200 - 120 * fx * fy + 15 * std::cos(y * 0.05)};
                for (int c = 0; c < 3; ++c) {
                    const double v = base[c] + noise(rng);
                    // Noise with a standard deviation of 3 can push values past 0 or 255, so each
                    // value is clamped before the uint8_t conversion.
                    p[(size_t(y) * kWidth + x) * 3 + c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
                }
            }
        }
        return p;
    }();
    return pixels;
}

void BM_EncodeStreamJPEG(benchmark::State &state)
{
    const int quality = int(state.range(0));
    // The holder is copied once, before the loop, and reused by every iteration, so only encoding
    // is timed.
    const lvgptr_2 image = holderCopy(photo().data(), photo().size());
    uint64_t bytes = 0;
    for (auto _ : state) {
        CVGMemBuffOutput out;
        out.Open(1 << 20);
        _VG_IM_COLOR layout;
        if (!encodeStreamJPEG(image, kWidth, kHeight, VG_IM_RGB, &out, layout, quality, 300, VG_IM_NONE)) {
            state.SkipWithError(getLibVgErrorStr());
            // Stops the loop on the first failure rather than timing further failing encodes.
            break;
        }
        // Only the last iteration's size survives; it feeds the bytes counter.
        out.Size(bytes);
        out.Free();
    }
    state.counters["bytes"] = double(bytes);
    // The iteration-invariant rate multiplies 3.0 by the iteration count and divides by the
    // elapsed time. For example, 20 ms per iteration reports 150 Mpx/s.
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EncodeStreamJPEG)->Arg(85)->Arg(99)->Unit(benchmark::kMillisecond);

void BM_EncodeProgressive(benchmark::State &state)
{
    uint64_t bytes = 0;
    for (auto _ : state) {
        CVGMemBuffOutput out;
        out.Open(1 << 20);
        // Drives CJPEGEncoder directly. Each step runs only while every earlier step has returned
        // 0, so the first nonzero status skips the rest.
        CJPEGEncoder enc;
        // The row stride is kWidth * 3 = 6000 bytes of packed RGB.
        int status = enc.SetSource(const_cast<uint8_t *>(photo().data()), kWidth * 3, IppiSize{kWidth, kHeight}, 3,
                                   JPEG_COLOR_RGB);
        if (status == 0)
            status = enc.SetDestination(&out);
        if (status == 0)
            status = enc.SetParams(JPEG_MODE_PROGRESSIVE, JPEG_COLOR_YCBCR, JPEG_SAMPLING_444, 0, 0, int(state.range(0)));
        if (status == 0)
            status = enc.WriteHeader();
        if (status == 0)
            status = enc.WriteData();
        if (status != 0) {
            state.SkipWithError("encoder failed");
            break;
        }
        out.Position(bytes);
        out.Free();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EncodeProgressive)->Arg(85)->Unit(benchmark::kMillisecond);

// The peer, through its documented C entry points.
struct TurboJpeg {
    using Init = void *(*)();
    using Compress = int (*)(void *, const unsigned char *, int, int, int, int, unsigned char **, unsigned long *, int,
                             int, int);
    using Free = void (*)(unsigned char *);
    using Destroy = int (*)(void *);
    // The library is opened when the object is constructed. If it is absent, all four function
    // pointers stay null.
    void *lib = dlopen("libturbojpeg.so.0", RTLD_NOW);
    Init init = lib ? reinterpret_cast<Init>(dlsym(lib, "tjInitCompress")) : nullptr;
    Compress compress = lib ? reinterpret_cast<Compress>(dlsym(lib, "tjCompress2")) : nullptr;
    Free release = lib ? reinterpret_cast<Free>(dlsym(lib, "tjFree")) : nullptr;
    Destroy destroy = lib ? reinterpret_cast<Destroy>(dlsym(lib, "tjDestroy")) : nullptr;
    // True only when every one of the four symbols resolved.
    bool ok() const { return init && compress && release && destroy; }
};

void BM_TurboJpegPeer(benchmark::State &state)
{
    // A static object, so the library is opened once per process and shared by both quality
    // arguments.
    static TurboJpeg tj;
    if (!tj.ok()) {
        state.SkipWithError("libturbojpeg.so.0 not installed");
        return;
    }
    // One compressor handle serves every iteration, so creating it is not timed.
    void *handle = tj.init();
    unsigned long bytes = 0;
    for (auto _ : state) {
        // A null buffer with a size of 0 makes tjCompress2 allocate the output itself on each
        // call.
        unsigned char *jpeg = nullptr;
        bytes = 0;
        // Pixel format 0 = RGB, sub-sampling 0 = 4:4:4, flags 0 = accurate DCT.
        if (tj.compress(handle, photo().data(), kWidth, kWidth * 3, kHeight, 0, &jpeg, &bytes, 0, int(state.range(0)),
                        0) != 0) {
            state.SkipWithError("tjCompress2 failed");
            break;
        }
        // Releases the buffer allocated by tjCompress2 within the same iteration, so each
        // iteration's allocation and free are both timed.
        tj.release(jpeg);
    }
    // The handle is destroyed only after the loop, including after a failed compress.
    tj.destroy(handle);
    state.counters["bytes"] = double(bytes);
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
// Uses the same quality arguments (85 and 99) as BM_EncodeStreamJPEG, so the two sets of results
// line up.
BENCHMARK(BM_TurboJpegPeer)->Arg(85)->Arg(99)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
