// Private to the image library: separable resampling of one 8-bit plane.
//
// Fixed point throughout, so every ISA gives the same bytes: filter weights
// sum to 1 << kWeightBits; the horizontal pass keeps kInterBits fractional
// bits in int16 (cubic overshoot stays inside -2048..18432); the vertical pass
// rounds and clamps to 0..255.
#ifndef RESIZE_P_H
#define RESIZE_P_H

#include "simd/cpufeatures.h"

#include <cstdint>

namespace vgresize {

// The interpolation codes of the resize call.
enum Method { Linear = 2, Cubic = 4, Super = 8 };

constexpr int kWeightBits = 14;
constexpr int kInterBits = 6;
constexpr int kHorizontalShift = kWeightBits - kInterBits;
constexpr int kVerticalShift = kWeightBits + kInterBits;

// Bytes readable behind the last tap of a source row (vector loads read past
// the window; the padded weights there are 0).
constexpr int kRowPad = 64;
// int16 slots behind an intermediate row (3-channel stores write 4 lanes).
constexpr int kInterPad = 16;

// One axis of the filter: output o reads source samples start[o] ..
// start[o] + stride - 1 with weights[o * stride ..]; weights past `taps` are 0.
// stride is a multiple of 4 and start[o] + taps <= source length.
struct AxisFilter {
    int taps = 0;
    int stride = 0;
    int32_t *start = nullptr;
    int16_t *weights = nullptr;
    // The horizontal axis also has the weights as 256-bit vectors, one per 4
    // taps: the pair (k, k+1) four times, then the pair (k+2, k+3) four times
    // (saves a shuffle per step in the AVX2 kernels).
    int32_t *quadWeights = nullptr;
};

// A horizontal pass turns one source row into outWidth * channels int16
// values; src must be readable for kRowPad bytes behind the last window.
using HorizontalFn = void (*)(const uint8_t *src, int16_t *dst, int outWidth, const AxisFilter &filter);
// A vertical pass folds n intermediate rows (n even; rows past the filter's
// taps are a zero row with weight 0) into `count` output bytes.
using VerticalFn = void (*)(const int16_t *const *rows, const int16_t *weights, int n, uint8_t *dst,
                            int count);

// The plain arithmetic over part of a row; the vector kernels finish their
// rows with these (out of line, so no vector code leaks into the plain path).
void horizontalRange(const uint8_t *src, int16_t *dst, int from, int to, int channels, const AxisFilter &f);
void verticalRange(const int16_t *const *rows, const int16_t *weights, int n, uint8_t *dst, int from, int to);

struct Kernels {
    HorizontalFn horizontal1;
    HorizontalFn horizontal3;
    HorizontalFn horizontal4;
    VerticalFn vertical;
};

const Kernels &plainKernels();
const Kernels &sse2Kernels();
const Kernels &avx2Kernels();  // only on a processor with AVX2
// The best set not above `level`.
const Kernels &kernelsFor(vgsimd::SimdLevel level);

struct Job {
    Job(const uint8_t *src_, int width_, int height_, int channels_, uint8_t *dst_, int newWidth_, int newHeight_,
        double factorX_, double factorY_, Method method_)
        : src(src_), width(width_), height(height_), channels(channels_), dst(dst_), newWidth(newWidth_),
          newHeight(newHeight_), factorX(factorX_), factorY(factorY_), method(method_)
    {
    }

    const uint8_t *src = nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;  // 1, 3 or 4
    uint8_t *dst = nullptr;
    int newWidth = 0;
    int newHeight = 0;
    double factorX = 1;
    double factorY = 1;
    Method method = Cubic;
};

// Work buffer bytes for a job (a multiple of 32); -1 when over 32 bits.
int64_t workBytes(const Job &job);
// Runs the job in a work buffer of workBytes(job) bytes. Cannot fail.
void resample(const Job &job, const Kernels &kernels, void *work);

} // namespace vgresize

#endif // RESIZE_P_H
