// Encoder only: forward DCT with quantisation of one 8x8 block.
#ifndef FDCT_H
#define FDCT_H

#include <cstdint>

namespace jpegenc {

// Reciprocals of one quantisation table, in natural order. The transform
// works with 8 times the T.81 coefficients, so each divisor is 8 * q.
struct QuantDivisors {
    uint64_t recip[64];  // ceil(2^40 / divisor)
    uint32_t half[64];   // divisor / 2, for rounding to nearest
    // The divisors as floats, for the vector kernels: below 2^24 a correctly
    // rounded float quotient truncates to the same integer.
    float divisor[64];
    void set(const uint16_t naturalQ[64]);
};

// Level-shifts (by 128), transforms (T.81 A.3.3) and quantises one block of
// 8-bit samples; `step` is the source row step in bytes. The 64 results are
// written in zig-zag order.
void fdctQuant8x8_8u(const uint8_t *src, int step, const QuantDivisors &q, int16_t out[64]);

// The encoder's kernels by vector level (enckernels.cpp, imagelib/simd);
// every set gives the same bytes as the plain one.
struct PixelOrder;
struct EncoderKernels {
    void (*fdctQuant8)(const uint8_t *src, int step, const QuantDivisors &q, int16_t out[64]);
    // enccolor.h's rowToYCbCr.
    void (*rowToYCbCr)(const uint8_t *src, int width, PixelOrder order, uint8_t *y, uint8_t *cb, uint8_t *cr);
};
const EncoderKernels &plainEncoderKernels();
const EncoderKernels &sse2EncoderKernels();
const EncoderKernels &avx2EncoderKernels();  // only on a processor with AVX2
const EncoderKernels &encoderKernelsFor(int simdLevel);  // a vgsimd::SimdLevel
// The set of the process's level (vgsimd::simdLevel()).
const EncoderKernels &encoderKernels();

// The same for 16-bit samples of up to 12 bits, level-shifted by 2048.
void fdctQuant8x8_16u(const uint16_t *src, int stepBytes, const QuantDivisors &q, int16_t out[64]);

} // namespace jpegenc

#endif // FDCT_H
