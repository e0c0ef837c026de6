// Accurate integer inverse DCT at full size (Loeffler-Ligtenberg-Moschytz
// factorisation, 13-bit constants), for 8- and 12-bit samples. The 12-bit
// form works in 64 bits; the 8-bit form is the reference of the vector
// kernels (idct_islow.h).
#include "jpegdec_p.h"
#include "idct_islow.h"
#include "dctconst_p.h"

#include <cstring>

namespace jpegdec {
namespace {

using namespace jpegdct;

inline int64_t descale(int64_t x, int n)
{
    return (x + (int64_t(1) << (n - 1))) >> n;
}

// One 8-point pass; `in` strided by `is`, results scaled by 2^kConstBits.
inline void idct1d(const int64_t *in, int is, int64_t out[8])
{
    int64_t z2 = in[2 * is], z3 = in[6 * is];
    int64_t z1 = (z2 + z3) * F_0_541196100;
    int64_t tmp2 = z1 - z3 * F_1_847759065;
    int64_t tmp3 = z1 + z2 * F_0_765366865;
    int64_t tmp0 = (in[0] + in[4 * is]) * (int64_t(1) << kConstBits);
    int64_t tmp1 = (in[0] - in[4 * is]) * (int64_t(1) << kConstBits);
    int64_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    int64_t tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;

    int64_t t0 = in[7 * is], t1 = in[5 * is], t2 = in[3 * is], t3 = in[1 * is];
    z1 = t0 + t3;
    z2 = t1 + t2;
    z3 = t0 + t2;
    int64_t z4 = t1 + t3;
    int64_t z5 = (z3 + z4) * F_1_175875602;
    t0 *= F_0_298631336;
    t1 *= F_2_053119869;
    t2 *= F_3_072711026;
    t3 *= F_1_501321110;
    z1 *= -F_0_899976223;
    z2 *= -F_2_562915447;
    z3 = z3 * -F_1_961570560 + z5;
    z4 = z4 * -F_0_390180644 + z5;
    t0 += z1 + z3;
    t1 += z2 + z4;
    t2 += z2 + z3;
    t3 += z1 + z4;

    out[0] = tmp10 + t3;
    out[7] = tmp10 - t3;
    out[1] = tmp11 + t2;
    out[6] = tmp11 - t2;
    out[2] = tmp12 + t1;
    out[5] = tmp12 - t1;
    out[3] = tmp13 + t0;
    out[4] = tmp13 - t0;
}

template <typename T, int kBits, int kPass1Bits>
inline void idctIslow(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    constexpr int kCenter = 1 << (kBits - 1);
    constexpr int kMax = (1 << kBits) - 1;
    int64_t ws[64];
    int64_t in[64];
    for (int i = 0; i < 64; i++)
        in[i] = int64_t(coef[i]) * qnt[i];
    // Columns.
    for (int c = 0; c < 8; c++) {
        const int64_t *col = in + c;
        if (!(col[8] | col[16] | col[24] | col[32] | col[40] | col[48] | col[56])) {
            int64_t dc = col[0] * (int64_t(1) << kPass1Bits);
            for (int r = 0; r < 8; r++)
                ws[r * 8 + c] = dc;
            continue;
        }
        int64_t o[8];
        idct1d(col, 8, o);
        for (int r = 0; r < 8; r++)
            ws[r * 8 + c] = descale(o[r], kConstBits - kPass1Bits);
    }
    // Rows: divide by 8 and remove the first pass's extra precision.
    for (int r = 0; r < 8; r++) {
        int64_t o[8];
        idct1d(ws + r * 8, 1, o);
        T *dst = reinterpret_cast<T *>(out + r * step);
        for (int c = 0; c < 8; c++) {
            int64_t v = descale(o[c], kConstBits + kPass1Bits + 3) + kCenter;
            dst[c] = T(v < 0 ? 0 : v > kMax ? kMax : v);
        }
    }
}

} // namespace

void idct8x8x12(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    idctIslow<uint16_t, 12, 1>(coef, qnt, out, step);
}

// The 8-bit transform in 32-bit arithmetic with 16-bit intermediates, the
// form the vector kernels compute: dequantised values and the first pass's
// results saturate to 16 bits (only hostile coefficients get there: real
// 8-bit data stays below 2^12 before and 2^14 after the first pass), and the
// rotations are written as sums of products of coefficient pairs, so no
// 32-bit sum can overflow whatever the input. Every level gives the same
// bytes.
void idct8x8(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    int32_t in[64];
    for (int i = 0; i < 64; i++)
        in[i] = islow::sat16(int32_t(coef[i]) * islow::quantFactor(qnt[i]));
    int32_t ws[64];
    for (int c = 0; c < 8; c++) {
        const int32_t *col = in + c;
        if (!(col[8] | col[16] | col[24] | col[32] | col[40] | col[48] | col[56])) {
            const int32_t dc = islow::sat16(col[0] * (1 << islow::kPass1Bits));
            for (int r = 0; r < 8; r++)
                ws[r * 8 + c] = dc;
            continue;
        }
        int32_t o[8];
        islow::pass(col, 8, o);
        for (int r = 0; r < 8; r++)
            ws[r * 8 + c] = islow::sat16(islow::descale(o[r], islow::kPass1Shift));
    }
    for (int r = 0; r < 8; r++) {
        int32_t o[8];
        islow::pass(ws + r * 8, 1, o);
        uint8_t *dst = out + r * step;
        for (int c = 0; c < 8; c++)
            dst[c] = islow::clampSample(islow::descale(o[c], islow::kPass2Shift));
    }
}

void idct8x8DcOnly(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    // The full transform's arithmetic for a block with no AC coefficient.
    const int32_t ws = islow::sat16(islow::sat16(int32_t(coef[0]) * islow::quantFactor(qnt[0]))
                                    * (1 << islow::kPass1Bits));
    const uint8_t px = islow::clampSample(islow::descale(ws * (1 << islow::kConstBits), islow::kPass2Shift));
    for (int r = 0; r < 8; r++)
        std::memset(out + r * step, px, 8);
}

} // namespace jpegdec
