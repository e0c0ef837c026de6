// Private to the JPEG decoder's 8-bit inverse DCT (idct.cpp and the vector
// kernels in imagelib/simd/idct_*.cpp): the constants and the plain pass that
// define its exact results.
//
// One 8-point pass of the Loeffler-Ligtenberg-Moschytz factorisation with
// 13-bit constants, its rotations written as dot products of coefficient
// pairs: even part (x0, x4) and (x2, x6), odd part (x7, x5) and (x3, x1).
// With 16-bit inputs no 32-bit sum can overflow (each output stays below
// 2^31 in magnitude), which the vector kernels rely on (pmaddwd pairs).
#ifndef IDCT_ISLOW_H
#define IDCT_ISLOW_H

#include <cstdint>

namespace jpegdec {
namespace islow {

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;
constexpr int kPass1Shift = kConstBits - kPass1Bits;
constexpr int kPass2Shift = kConstBits + kPass1Bits + 3;  // and /8

// Even part: tmp3 = x2 * kE0 + x6 * kE1, tmp2 = x2 * kE1 + x6 * kE2.
constexpr int kE0 = 10703;   // 0.541196100 + 0.765366865
constexpr int kE1 = 4433;    // 0.541196100
constexpr int kE2 = -10704;  // 0.541196100 - 1.847759065
// Odd part: each of the four odd terms as a sum over (x7, x5, x3, x1).
constexpr int kOdd[4][4] = {
    {-11363, 9633, -6436, 2260},   // x7 term (out3 / out4)
    {9633, 2261, -11362, 6437},    // x5 term (out2 / out5)
    {-6436, -11362, -2259, 9633},  // x3 term (out1 / out6)
    {2260, 6437, 9633, 11363},     // x1 term (out0 / out7)
};

inline int32_t sat16(int32_t v)
{
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

// Dequantisation values above 32767 only occur in nonsense tables; they are
// taken as 32767 so that vector code can multiply as signed 16-bit.
inline int32_t quantFactor(uint16_t q)
{
    return q > 32767 ? 32767 : int32_t(q);
}

inline int32_t descale(int32_t x, int n)
{
    return (x + (int32_t(1) << (n - 1))) >> n;
}

inline uint8_t clampSample(int32_t v)
{
    v += 128;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// `in` strided by `is`; results scaled by 2^kConstBits.
inline void pass(const int32_t *in, int is, int32_t out[8])
{
    const int32_t x0 = in[0], x1 = in[is], x2 = in[2 * is], x3 = in[3 * is];
    const int32_t x4 = in[4 * is], x5 = in[5 * is], x6 = in[6 * is], x7 = in[7 * is];
    const int32_t t0 = (x0 + x4) * (1 << kConstBits);
    const int32_t t1 = (x0 - x4) * (1 << kConstBits);
    const int32_t t3 = x2 * kE0 + x6 * kE1;
    const int32_t t2 = x2 * kE1 + x6 * kE2;
    const int32_t e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
    int32_t o[4];
    for (int i = 0; i < 4; i++)
        o[i] = x7 * kOdd[i][0] + x5 * kOdd[i][1] + x3 * kOdd[i][2] + x1 * kOdd[i][3];
    out[0] = e10 + o[3];
    out[7] = e10 - o[3];
    out[1] = e11 + o[2];
    out[6] = e11 - o[2];
    out[2] = e12 + o[1];
    out[5] = e12 - o[1];
    out[3] = e13 + o[0];
    out[4] = e13 - o[0];
}

} // namespace islow
} // namespace jpegdec

#endif // IDCT_ISLOW_H
