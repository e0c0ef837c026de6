// Accurate integer forward DCT (Loeffler, Ligtenberg and Moschytz
// factorisation, 13-bit constants). Rows first with two extra fraction bits,
// then columns; the result is 8 times the normalised DCT, which the
// quantisation divisors absorb.
#include "fdct.h"

#include "dctconst_p.h"
#include "stdtables.h"

namespace jpegenc {

namespace {
using namespace jpegdct;
constexpr int kPass1Bits = 2;

template <typename T>
inline T descale(T x, int n)
{
    return (x + (T(1) << (n - 1))) >> n;
}

// One 8-point pass over d[0], d[stride], ... d[7 * stride]. The first pass
// keeps kPass1Bits fraction bits, the second removes them. Acc is int32_t for
// 8-bit samples and int64_t for 12-bit ones, whose column sums overflow 32 bits.
template <typename Acc, bool First>
inline void pass(Acc *d, int stride)
{
    Acc d0 = d[0], d1 = d[stride], d2 = d[2 * stride], d3 = d[3 * stride];
    Acc d4 = d[4 * stride], d5 = d[5 * stride], d6 = d[6 * stride], d7 = d[7 * stride];

    Acc tmp0 = d0 + d7, tmp7 = d0 - d7;
    Acc tmp1 = d1 + d6, tmp6 = d1 - d6;
    Acc tmp2 = d2 + d5, tmp5 = d2 - d5;
    Acc tmp3 = d3 + d4, tmp4 = d3 - d4;

    // Even part.
    Acc tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    Acc tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    constexpr int outShift = First ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
    if (First) {
        d[0] = (tmp10 + tmp11) * (Acc(1) << kPass1Bits);
        d[4 * stride] = (tmp10 - tmp11) * (Acc(1) << kPass1Bits);
    } else {
        d[0] = descale<Acc>(tmp10 + tmp11, kPass1Bits);
        d[4 * stride] = descale<Acc>(tmp10 - tmp11, kPass1Bits);
    }
    Acc z1 = (tmp12 + tmp13) * F_0_541196100;
    d[2 * stride] = descale<Acc>(z1 + tmp13 * F_0_765366865, outShift);
    d[6 * stride] = descale<Acc>(z1 - tmp12 * F_1_847759065, outShift);

    // Odd part.
    z1 = tmp4 + tmp7;
    Acc z2 = tmp5 + tmp6;
    Acc z3 = tmp4 + tmp6;
    Acc z4 = tmp5 + tmp7;
    Acc z5 = (z3 + z4) * F_1_175875602;
    tmp4 *= F_0_298631336;
    tmp5 *= F_2_053119869;
    tmp6 *= F_3_072711026;
    tmp7 *= F_1_501321110;
    z1 *= -F_0_899976223;
    z2 *= -F_2_562915447;
    z3 = z3 * -F_1_961570560 + z5;
    z4 = z4 * -F_0_390180644 + z5;
    d[7 * stride] = descale<Acc>(tmp4 + z1 + z3, outShift);
    d[5 * stride] = descale<Acc>(tmp5 + z2 + z4, outShift);
    d[3 * stride] = descale<Acc>(tmp6 + z2 + z3, outShift);
    d[stride] = descale<Acc>(tmp7 + z1 + z4, outShift);
}

template <typename Acc>
inline void transformAndQuantise(Acc *ws, const QuantDivisors &q, int16_t out[64])
{
    for (int r = 0; r < 8; ++r)
        pass<Acc, true>(ws + 8 * r, 1);
    for (int c = 0; c < 8; ++c)
        pass<Acc, false>(ws + c, 8);
    // Natural order first (contiguous, so the compiler can vectorise), then
    // the zig-zag permutation.
    int16_t q16[64];
    for (int n = 0; n < 64; ++n) {
        const int64_t x = int64_t(ws[n]);
        const int64_t sign = x >> 63;
        const uint64_t a = uint64_t((x ^ sign) - sign);
        const int64_t v = int64_t(((a + q.half[n]) * q.recip[n]) >> 40);
        q16[n] = int16_t((v ^ sign) - sign);
    }
    for (int k = 0; k < 64; ++k)
        out[k] = q16[jpegtables::kZigzagToNatural[k]];
}
} // namespace

void QuantDivisors::set(const uint16_t naturalQ[64])
{
    for (int i = 0; i < 64; ++i) {
        // Exact for numerators below 2^20 (12-bit coefficients, times 8, plus the rounding half).
        uint64_t d = uint64_t(naturalQ[i] ? naturalQ[i] : 1) * 8u;
        recip[i] = ((uint64_t(1) << 40) + d - 1) / d;
        half[i] = uint32_t(d / 2);
        const uint32_t qi = uint32_t(d / 8);
        int s = 0;
        while ((1u << s) < qi)
            ++s;
        if (qi >= (1u << 13)) {
            mulLo[i] = bias[i] = post[i] = 0;
        } else {
            mulLo[i] = uint16_t(((uint64_t(1) << (16 + s)) + qi - 1) / qi - (1u << 16));
            bias[i] = uint16_t(1u << s);
            post[i] = uint16_t(1u << (15 - s));
        }
    }
}

void fdctQuant8x8_8u(const uint8_t *src, int step, const QuantDivisors &q, int16_t out[64])
{
    int32_t ws[64];
    for (int r = 0; r < 8; ++r, src += step) {
        for (int c = 0; c < 8; ++c)
            ws[8 * r + c] = int32_t(src[c]) - 128;
    }
    transformAndQuantise<int32_t>(ws, q, out);
}

void fdctQuant8x8_8u_x2(const uint8_t *src, int step, const QuantDivisors &q, int16_t *out0, int16_t *out1)
{
    fdctQuant8x8_8u(src, step, q, out0);
    fdctQuant8x8_8u(src + 8, step, q, out1);
}

void fdctQuant8x8_16u(const uint16_t *src, int stepBytes, const QuantDivisors &q, int16_t out[64])
{
    int64_t ws[64];
    const auto *row = reinterpret_cast<const uint8_t *>(src);
    for (int r = 0; r < 8; ++r, row += stepBytes) {
        const auto *s = reinterpret_cast<const uint16_t *>(row);
        for (int c = 0; c < 8; ++c)
            ws[8 * r + c] = int64_t(s[c]) - 2048;
    }
    transformAndQuantise<int64_t>(ws, q, out);
}

} // namespace jpegenc
