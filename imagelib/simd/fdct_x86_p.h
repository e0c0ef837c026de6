// Private to imagelib/simd/fdct_sse2.cpp and fdct_avx2.cpp: the encoder's
// forward DCT with quantisation of 8-bit blocks on vectors: one block in
// 128-bit vectors (SSE2), or two side-by-side blocks in the two halves of
// 256-bit vectors (AVX2). Exactly the arithmetic of jpeg/fdct.cpp: the same
// 13-bit constants, the odd part as sums of pair products (pmaddwd), the same
// roundings; the quotient by the divisor through 16-bit multipliers that give
// the same integer (QuantDivisors). Internal linkage, one copy per including
// file.
#ifndef FDCT_X86_P_H
#define FDCT_X86_P_H

#include "../jpeg/fdct.h"
#include "../jpeg/idct_islow.h"
#include "../jpeg/stdtables.h"
#include "vec128_p.h"

#include <emmintrin.h>
#ifdef __SSSE3__
#include <tmmintrin.h>
#endif

#include <cstdint>

namespace {

// One pass down the registers (each lane its own line of 8 samples).
// kFirst: rows, results kept with 2 fraction bits; else columns, results
// without them. Results are packed back to 16 bits (they fit).
template <bool kFirst, class V>
inline void fdctPass(V x[8])
{
    using namespace jpegdec::islow;  // the LLM constants shared with the inverse
    constexpr int kShift = kFirst ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
    constexpr int kDcShift = kFirst ? 0 : kPass1Bits;
    const V s07 = vAdd16(x[0], x[7]), t7 = vSub16(x[0], x[7]);
    const V s16 = vAdd16(x[1], x[6]), t6 = vSub16(x[1], x[6]);
    const V s25 = vAdd16(x[2], x[5]), t5 = vSub16(x[2], x[5]);
    const V s34 = vAdd16(x[3], x[4]), t4 = vSub16(x[3], x[4]);
    const V tmp10 = vAdd16(s07, s34), tmp13 = vSub16(s07, s34);
    const V tmp11 = vAdd16(s16, s25), tmp12 = vSub16(s16, s25);
    const int dcScale = kFirst ? 1 << kPass1Bits : 1;
    auto pair = [](int a, int b) { return vSplat32<V>(int(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16))); };
    const V cSum = pair(dcScale, dcScale), cDiff = pair(dcScale, -dcScale);
    const V dcRound = vSplat32<V>(kFirst ? 0 : 1 << (kPass1Bits - 1));
    const V round = vSplat32<V>(1 << (kShift - 1));
    V res[2][8];
    for (int half = 0; half < 2; half++) {
        auto inter = [half](V a, V b) { return half ? vHi16(a, b) : vLo16(a, b); };
        V *out = res[half];
        const V p1011 = inter(tmp10, tmp11), p1312 = inter(tmp13, tmp12);
        const V p45 = inter(t4, t5), p67 = inter(t6, t7);
        out[0] = vSrai32<kDcShift>(vAdd32(vMadd16(p1011, cSum), dcRound));
        out[4] = vSrai32<kDcShift>(vAdd32(vMadd16(p1011, cDiff), dcRound));
        out[2] = vSrai32<kShift>(vAdd32(vMadd16(p1312, pair(kE0, kE1)), round));
        out[6] = vSrai32<kShift>(vAdd32(vMadd16(p1312, pair(kE1, kE2)), round));
        // Odd outputs 7, 5, 3, 1 from (t4, t5, t6, t7) with the same matrix
        // as the inverse's odd part (it is symmetric).
        for (int i = 0; i < 4; i++) {
            const V v = vAdd32(vMadd16(p45, pair(kOdd[i][0], kOdd[i][1])), vMadd16(p67, pair(kOdd[i][2], kOdd[i][3])));
            out[7 - 2 * i] = vSrai32<kShift>(vAdd32(v, round));
        }
    }
    for (int k = 0; k < 8; k++)
        x[k] = vPacks32(res[0][k], res[1][k]);
}

// Quantised row v of natural order: sign(x) * floor((|x| + 4q) / 8q), with
// |x| below 2^15 (8-bit samples give at most 8 x 1024).
template <class V>
inline V quantiseRow(V x, const jpegenc::QuantDivisors &q, int v)
{
#ifdef __AVX2__
    if constexpr (sizeof(V) == 32) {
        const V a = _mm256_abs_epi16(x);
        const V quarter = _mm256_srli_epi16(a, 2);
        const V y = _mm256_add_epi16(quarter, _mm256_mulhi_epu16(quarter, vLoadRow16<V>(q.mulLo + 8 * v)));
        const V r = _mm256_mulhi_epu16(_mm256_add_epi16(y, vLoadRow16<V>(q.bias + 8 * v)),
                                       vLoadRow16<V>(q.post + 8 * v));
        return _mm256_sign_epi16(r, x);
    } else
#endif
    {
        const __m128i sign = _mm_srai_epi16(x, 15);
        const __m128i a = _mm_sub_epi16(_mm_xor_si128(x, sign), sign);
        const __m128i quarter = _mm_srli_epi16(a, 2);
        const __m128i y = _mm_add_epi16(quarter, _mm_mulhi_epu16(quarter, vLoadRow16<__m128i>(q.mulLo + 8 * v)));
        const __m128i r = _mm_mulhi_epu16(_mm_add_epi16(y, vLoadRow16<__m128i>(q.bias + 8 * v)),
                                          vLoadRow16<__m128i>(q.post + 8 * v));
        return _mm_sub_epi16(_mm_xor_si128(r, sign), sign);
    }
}

#ifdef __SSSE3__
// Zig-zag order with byte shuffles: output vector o (positions 8o..8o+7)
// gathers its lanes from the natural rows that hold them.
struct ZigzagShuffles {
    alignas(16) int8_t mask[8][8][16];  // [output vector][source row]; unused ones pick nothing
    uint8_t rows[8];                    // bit r: row r feeds output vector o
    ZigzagShuffles()
    {
        for (int o = 0; o < 8; o++) {
            rows[o] = 0;
            for (int r = 0; r < 8; r++) {
                for (int j = 0; j < 8; j++) {
                    const int nat = jpegtables::kZigzagToNatural[8 * o + j];
                    const bool here = nat / 8 == r;
                    mask[o][r][2 * j] = int8_t(here ? 2 * (nat % 8) : -1);
                    mask[o][r][2 * j + 1] = int8_t(here ? 2 * (nat % 8) + 1 : -1);
                    if (here)
                        rows[o] = uint8_t(rows[o] | (1 << r));
                }
            }
        }
    }
};

inline __m128i vShuffle8(__m128i a, const int8_t *m)
{
    return _mm_shuffle_epi8(a, _mm_load_si128(reinterpret_cast<const __m128i *>(m)));
}
inline __m128i vOr(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
inline void vStoreBlocks(__m128i v, int16_t *out0, int16_t *, int at)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out0 + at), v);
}
#ifdef __AVX2__
inline __m256i vShuffle8(__m256i a, const int8_t *m)
{
    return _mm256_shuffle_epi8(a, _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(m))));
}
inline __m256i vOr(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
inline void vStoreBlocks(__m256i v, int16_t *out0, int16_t *out1, int at)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out0 + at), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out1 + at), _mm256_extracti128_si256(v, 1));
}
#endif

template <class V>
inline void zigzagStore(const V natural[8], int16_t *out0, int16_t *out1)
{
    static const ZigzagShuffles z;  // built once, read-only afterwards
    for (int o = 0; o < 8; o++) {
        V acc{};
        for (int r = 0; r < 8; r++)
            if (z.rows[o] & (1 << r))
                acc = vOr(acc, vShuffle8(natural[r], z.mask[o][r]));
        vStoreBlocks(acc, out0, out1, 8 * o);
    }
}
#else
inline void zigzagStore(const __m128i natural[8], int16_t *out0, int16_t *)
{
    alignas(16) int16_t n[64];
    for (int v = 0; v < 8; v++)
        _mm_store_si128(reinterpret_cast<__m128i *>(n + 8 * v), natural[v]);
    for (int k = 0; k < 64; ++k)
        out0[k] = n[jpegtables::kZigzagToNatural[k]];
}
#endif

// Rows of 8 level-shifted samples (of two blocks side by side in 256 bits).
inline __m128i loadRow(const uint8_t *p, __m128i)
{
    return _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), _mm_setzero_si128()),
                         _mm_set1_epi16(128));
}
#ifdef __AVX2__
inline __m256i loadRow(const uint8_t *p, __m256i)
{
    return _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))),
                            _mm256_set1_epi16(128));
}
#endif

// One block (V = __m128i) or the two blocks at src and src + 8 (V = __m256i).
template <class V>
inline void fdctQuantVec(const uint8_t *src, int step, const jpegenc::QuantDivisors &q, int16_t *out0,
                         int16_t *out1)
{
    V r[8];
    for (int i = 0; i < 8; i++)
        r[i] = loadRow(src + i * step, V{});
    // Rows: lanes must run along the rows' lines, so transpose first.
    transpose8x8(r);
    fdctPass<true>(r);
    // r[k] holds frequency k of every row: back to rows, then columns.
    transpose8x8(r);
    fdctPass<false>(r);
    for (int v = 0; v < 8; v++)
        r[v] = quantiseRow(r[v], q, v);
    zigzagStore(r, out0, out1);
}

} // namespace

#endif // FDCT_X86_P_H
