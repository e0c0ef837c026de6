// Private to imagelib/simd/idct_sse2.cpp and idct_avx2.cpp: the 8-bit
// inverse DCT on 128-bit vectors (SSE2 instructions; the AVX2 file compiles
// the same code with VEX encoding). Exactly the arithmetic of
// jpeg/idct_islow.h: 16-bit saturated dequantisation, pmaddwd pair products,
// 16-bit saturated first-pass results. Everything has internal linkage, so
// each including file keeps its own copy built with its own flags.
#ifndef IDCT_X86_P_H
#define IDCT_X86_P_H

#include "jpeg/idct_islow.h"

#include <emmintrin.h>

#include <cstdint>

namespace {

using namespace jpegdec::islow;

inline __m128i pairConst(int a, int b)
{
    return _mm_set1_epi32(int(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16)));
}

// 8x8 16-bit transpose of r[0..7] in place.
inline void transpose8x8(__m128i r[8])
{
    __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
    __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
    __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
    __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
    __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4);
    r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5);
    r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6);
    r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7);
    r[7] = _mm_unpackhi_epi64(b3, b7);
}

// One pass down the registers (each lane its own line); results descaled by
// `shift` and saturated to 16 bits.
template <int kShift>
inline void idctPass(__m128i x[8])
{
    const __m128i round = _mm_set1_epi32(1 << (kShift - 1));
    const __m128i cSum = pairConst(1 << kConstBits, 1 << kConstBits);
    const __m128i cDiff = pairConst(1 << kConstBits, -(1 << kConstBits));
    const __m128i cT3 = pairConst(kE0, kE1), cT2 = pairConst(kE1, kE2);
    __m128i res[8];
    for (int half = 0; half < 2; half++) {
        auto inter = [half](__m128i a, __m128i b) {
            return half ? _mm_unpackhi_epi16(a, b) : _mm_unpacklo_epi16(a, b);
        };
        const __m128i p04 = inter(x[0], x[4]), p26 = inter(x[2], x[6]);
        const __m128i p75 = inter(x[7], x[5]), p31 = inter(x[3], x[1]);
        const __m128i t0 = _mm_add_epi32(_mm_madd_epi16(p04, cSum), round);
        const __m128i t1 = _mm_add_epi32(_mm_madd_epi16(p04, cDiff), round);
        const __m128i t3 = _mm_madd_epi16(p26, cT3), t2 = _mm_madd_epi16(p26, cT2);
        const __m128i e10 = _mm_add_epi32(t0, t3), e13 = _mm_sub_epi32(t0, t3);
        const __m128i e11 = _mm_add_epi32(t1, t2), e12 = _mm_sub_epi32(t1, t2);
        __m128i o[4];
        for (int i = 0; i < 4; i++)
            o[i] = _mm_add_epi32(_mm_madd_epi16(p75, pairConst(kOdd[i][0], kOdd[i][1])),
                                 _mm_madd_epi16(p31, pairConst(kOdd[i][2], kOdd[i][3])));
        const __m128i v[8] = {_mm_add_epi32(e10, o[3]), _mm_add_epi32(e11, o[2]), _mm_add_epi32(e12, o[1]),
                              _mm_add_epi32(e13, o[0]), _mm_sub_epi32(e13, o[0]), _mm_sub_epi32(e12, o[1]),
                              _mm_sub_epi32(e11, o[2]), _mm_sub_epi32(e10, o[3])};
        for (int k = 0; k < 8; k++) {
            const __m128i s = _mm_srai_epi32(v[k], kShift);
            if (half == 0)
                res[k] = s;
            else
                x[k] = _mm_packs_epi32(res[k], s);
        }
    }
}

inline void idct8x8Vec(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    const __m128i qmax = _mm_set1_epi16(0x7fff);
    __m128i r[8];
    for (int i = 0; i < 8; i++) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(coef + 8 * i));
        __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(qnt + 8 * i));
        q = _mm_subs_epu16(q, _mm_subs_epu16(q, qmax));  // min(q, 32767)
        const __m128i lo = _mm_mullo_epi16(c, q), hi = _mm_mulhi_epi16(c, q);
        r[i] = _mm_packs_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
    }
    idctPass<kPass1Shift>(r);  // columns
    transpose8x8(r);
    idctPass<kPass2Shift>(r);  // rows
    transpose8x8(r);
    const __m128i center = _mm_set1_epi16(128);
    for (int i = 0; i < 8; i += 2) {
        const __m128i px = _mm_packus_epi16(_mm_adds_epi16(r[i], center), _mm_adds_epi16(r[i + 1], center));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i * step), px);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + (i + 1) * step), _mm_srli_si128(px, 8));
    }
}

} // namespace

#endif // IDCT_X86_P_H
