// Private to imagelib/simd/fdct_sse2.cpp and fdct_avx2.cpp: the encoder's
// forward DCT with quantisation of one 8-bit block on 128-bit vectors (SSE2;
// the AVX2 file compiles the same code with VEX encoding, and quantises 8
// lanes at a time and reorders with byte shuffles). Exactly the
// arithmetic of jpeg/fdct.cpp: the same 13-bit constants, the odd part as
// sums of pair products (pmaddwd), the same roundings; the quotient by the
// divisor as a float division, which truncates to the same integer below
// 2^24. Internal linkage, one copy per including file.
#ifndef FDCT_X86_P_H
#define FDCT_X86_P_H

#include "jpeg/fdct.h"
#include "jpeg/idct_islow.h"
#include "jpeg/stdtables.h"
#include "vec128_p.h"

#include <emmintrin.h>
#ifdef __AVX2__
#include <immintrin.h>
#endif

#include <cstdint>

namespace {

// One pass down the registers (each lane its own line of 8 samples).
// kFirst: rows, results kept with 2 fraction bits; else columns, results
// without them. Outputs land in lo/hi as 32-bit lanes (lines 0-3, 4-7).
template <bool kFirst>
inline void fdctPass(const __m128i x[8], __m128i lo[8], __m128i hi[8])
{
    using namespace jpegdec::islow;  // the LLM constants shared with the inverse
    constexpr int kShift = kFirst ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
    const __m128i s07 = _mm_add_epi16(x[0], x[7]), t7 = _mm_sub_epi16(x[0], x[7]);
    const __m128i s16 = _mm_add_epi16(x[1], x[6]), t6 = _mm_sub_epi16(x[1], x[6]);
    const __m128i s25 = _mm_add_epi16(x[2], x[5]), t5 = _mm_sub_epi16(x[2], x[5]);
    const __m128i s34 = _mm_add_epi16(x[3], x[4]), t4 = _mm_sub_epi16(x[3], x[4]);
    const __m128i tmp10 = _mm_add_epi16(s07, s34), tmp13 = _mm_sub_epi16(s07, s34);
    const __m128i tmp11 = _mm_add_epi16(s16, s25), tmp12 = _mm_sub_epi16(s16, s25);
    const int dcScale = kFirst ? 1 << kPass1Bits : 1;
    const __m128i cSum = pairConst(dcScale, dcScale), cDiff = pairConst(dcScale, -dcScale);
    const __m128i dcRound = _mm_set1_epi32(kFirst ? 0 : 1 << (kPass1Bits - 1));
    const __m128i round = _mm_set1_epi32(1 << (kShift - 1));
    for (int half = 0; half < 2; half++) {
        auto inter = [half](__m128i a, __m128i b) {
            return half ? _mm_unpackhi_epi16(a, b) : _mm_unpacklo_epi16(a, b);
        };
        __m128i *out = half ? hi : lo;
        const __m128i p1011 = inter(tmp10, tmp11), p1312 = inter(tmp13, tmp12);
        const __m128i p45 = inter(t4, t5), p67 = inter(t6, t7);
        out[0] = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(p1011, cSum), dcRound), kFirst ? 0 : kPass1Bits);
        out[4] = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(p1011, cDiff), dcRound), kFirst ? 0 : kPass1Bits);
        out[2] = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(p1312, pairConst(kE0, kE1)), round), kShift);
        out[6] = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(p1312, pairConst(kE1, kE2)), round), kShift);
        // Odd outputs 7, 5, 3, 1 from (t4, t5, t6, t7) with the same matrix
        // as the inverse's odd part (it is symmetric).
        for (int i = 0; i < 4; i++) {
            const __m128i v = _mm_add_epi32(_mm_madd_epi16(p45, pairConst(kOdd[i][0], kOdd[i][1])),
                                            _mm_madd_epi16(p67, pairConst(kOdd[i][2], kOdd[i][3])));
            out[7 - 2 * i] = _mm_srai_epi32(_mm_add_epi32(v, round), kShift);
        }
    }
}

#ifdef __SSSE3__
// Zig-zag order with byte shuffles: output vector o (positions 8o..8o+7)
// gathers its lanes from the natural rows that hold them.
struct ZigzagShuffles {
    __m128i mask[8][8];  // [output vector][source row]; unused ones pick nothing
    uint8_t rows[8];     // bit r: row r feeds output vector o
    ZigzagShuffles()
    {
        for (int o = 0; o < 8; o++) {
            rows[o] = 0;
            for (int r = 0; r < 8; r++) {
                alignas(16) int8_t m[16];
                for (int j = 0; j < 8; j++) {
                    const int nat = jpegtables::kZigzagToNatural[8 * o + j];
                    const bool here = nat / 8 == r;
                    m[2 * j] = int8_t(here ? 2 * (nat % 8) : -1);
                    m[2 * j + 1] = int8_t(here ? 2 * (nat % 8) + 1 : -1);
                    if (here)
                        rows[o] = uint8_t(rows[o] | (1 << r));
                }
                mask[o][r] = _mm_load_si128(reinterpret_cast<const __m128i *>(m));
            }
        }
    }
};

inline void zigzagStore(const __m128i natural[8], int16_t out[64])
{
    static const ZigzagShuffles z;  // built once, read-only afterwards
    for (int o = 0; o < 8; o++) {
        __m128i acc = _mm_setzero_si128();
        for (int r = 0; r < 8; r++)
            if (z.rows[o] & (1 << r))
                acc = _mm_or_si128(acc, _mm_shuffle_epi8(natural[r], z.mask[o][r]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8 * o), acc);
    }
}
#else
inline void zigzagStore(const __m128i natural[8], int16_t out[64])
{
    alignas(16) int16_t n[64];
    for (int v = 0; v < 8; v++)
        _mm_store_si128(reinterpret_cast<__m128i *>(n + 8 * v), natural[v]);
    for (int k = 0; k < 64; ++k)
        out[k] = n[jpegtables::kZigzagToNatural[k]];
}
#endif

inline void fdctQuant8Vec(const uint8_t *src, int step, const jpegenc::QuantDivisors &q, int16_t out[64])
{
    const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
    __m128i r[8];
    for (int i = 0; i < 8; i++)
        r[i] = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(src + i * step)), zero), c128);
    // Rows: lanes must run along the rows' lines, so transpose first.
    transpose8x8(r);
    __m128i lo[8], hi[8];
    fdctPass<true>(r, lo, hi);
    for (int k = 0; k < 8; k++)
        r[k] = _mm_packs_epi32(lo[k], hi[k]);  // row results fit 16 bits
    // r[k] holds frequency k of every row: back to rows, then columns.
    transpose8x8(r);
    fdctPass<false>(r, lo, hi);
    // Quantise: |x| + half, divided, truncated, sign back.
    __m128i natural[8];
    for (int v = 0; v < 8; v++) {
#ifdef __AVX2__
        const __m256i x = _mm256_set_m128i(hi[v], lo[v]);
        const __m256i sign = _mm256_srai_epi32(x, 31);
        const __m256i a = _mm256_sub_epi32(_mm256_xor_si256(x, sign), sign);
        const __m256i n =
            _mm256_add_epi32(a, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q.half + 8 * v)));
        const __m256i quot =
            _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_loadu_ps(q.divisor + 8 * v)));
        const __m256i res = _mm256_sub_epi32(_mm256_xor_si256(quot, sign), sign);
        natural[v] = _mm_packs_epi32(_mm256_castsi256_si128(res), _mm256_extracti128_si256(res, 1));
#else
        __m128i res[2];
        for (int h = 0; h < 2; h++) {
            const __m128i x = h ? hi[v] : lo[v];
            const int at = 8 * v + 4 * h;
            const __m128i sign = _mm_srai_epi32(x, 31);
            const __m128i a = _mm_sub_epi32(_mm_xor_si128(x, sign), sign);
            const __m128i n = _mm_add_epi32(a, _mm_loadu_si128(reinterpret_cast<const __m128i *>(q.half + at)));
            const __m128i quot = _mm_cvttps_epi32(
                _mm_div_ps(_mm_cvtepi32_ps(n), _mm_loadu_ps(q.divisor + at)));
            res[h] = _mm_sub_epi32(_mm_xor_si128(quot, sign), sign);
        }
        natural[v] = _mm_packs_epi32(res[0], res[1]);
#endif
    }
    zigzagStore(natural, out);
}

} // namespace

#endif // FDCT_X86_P_H
