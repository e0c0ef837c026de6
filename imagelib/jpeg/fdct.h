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
    // For the vector kernels, on 16-bit lanes and |x| < 2^15:
    // floor((|x| + 4q) / 8q) = (floor(floor(|x| / 4) / q) + 1) / 2, where
    // floor(u / q) = floor(y / 2^s) for u < 2^13, y = u + mulhi(u, mulLo),
    // multiplier 2^16 + mulLo = ceil(2^(16+s) / q), s = ceil(log2 q); the final
    // halving with rounding is mulhi(y + bias, post), bias = 2^s,
    // post = 2^(15-s). Entries of 2^13 and more give 0 (all three zero).
    alignas(32) uint16_t mulLo[64];
    alignas(32) uint16_t bias[64];
    alignas(32) uint16_t post[64];
    void set(const uint16_t naturalQ[64]);
};

// Level-shifts (by 128), transforms (T.81 A.3.3) and quantises one block of
// 8-bit samples; `step` is the source row step in bytes. The 64 results are
// written in zig-zag order.
void fdctQuant8x8_8u(const uint8_t *src, int step, const QuantDivisors &q, int16_t out[64]);
void fdctQuant8x8_8u_x2(const uint8_t *src, int step, const QuantDivisors &q, int16_t *out0, int16_t *out1);

// The encoder's kernels by vector level (enckernels.cpp, imagelib/simd);
// every set gives the same bytes as the plain one.
struct PixelOrder;
struct EncoderKernels {
    void (*fdctQuant8)(const uint8_t *src, int step, const QuantDivisors &q, int16_t out[64]);
    // The two blocks at src and src + 8 into out0 and out1.
    void (*fdctQuant8x2)(const uint8_t *src, int step, const QuantDivisors &q, int16_t *out0, int16_t *out1);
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
