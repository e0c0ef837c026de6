// Private to imagelib/simd/idct_sse2.cpp and idct_avx2.cpp: the 8-bit
// inverse DCT at full size and reduced to 4x4, on 128-bit vectors (SSE2
// instructions; the AVX2 file compiles the same code with VEX encoding).
// Exactly the arithmetic of jpeg/idct_islow.h and jpeg/idct_reduced.cpp:
// 16-bit saturated dequantisation, pmaddwd pair products, the same
// intermediate roundings and limits. Everything has internal linkage, so
// each including file keeps its own copy built with its own flags.
#ifndef IDCT_X86_P_H
#define IDCT_X86_P_H

#include "../jpeg/idct_islow.h"
#include "vec128_p.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace {

using namespace jpegdec::islow;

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

// Rows of the block dequantised and saturated to 16 bits.
inline void loadDequantised(const int16_t *coef, const uint16_t *qnt, __m128i r[8])
{
    const __m128i qmax = _mm_set1_epi16(0x7fff);
    for (int i = 0; i < 8; i++) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(coef + 8 * i));
        __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(qnt + 8 * i));
        q = _mm_subs_epu16(q, _mm_subs_epu16(q, qmax));  // min(q, 32767)
        const __m128i lo = _mm_mullo_epi16(c, q), hi = _mm_mulhi_epi16(c, q);
        r[i] = _mm_packs_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
    }
}

inline void idct8x8Vec(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    __m128i r[8];
    loadDequantised(coef, qnt, r);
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

// ---- 8x8 to 4x4 (the 1/2 reduction) --------------------------------------
// The sums of jpeg/idct_reduced.cpp term by term: first pass
// limit((sum_v m[y][v] F[v][u] + 2^9) >> 10) to +-65535, second pass
// (sum_u m[x][u] tmp[y][u] + 2^15) >> 16. The second pass's 17-bit inputs go
// through pmaddwd as 256 * high + low parts; both partial sums and their
// total stay inside 32 bits (|sum| < 31568 * 65535).

inline __m128i limit65535(__m128i v)
{
    const __m128i hi = _mm_set1_epi32(65535), lo = _mm_set1_epi32(-65535);
    const __m128i over = _mm_cmpgt_epi32(v, hi), under = _mm_cmplt_epi32(v, lo);
    v = _mm_or_si128(_mm_and_si128(over, hi), _mm_andnot_si128(over, v));
    return _mm_or_si128(_mm_and_si128(under, lo), _mm_andnot_si128(under, v));
}

// Two 32-bit lane vectors as 16-bit pairs (a in the low half of each lane).
inline __m128i pair16(__m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(a, _mm_set1_epi32(0xffff)), _mm_slli_epi32(b, 16));
}

struct Basis4 {
    // [x][k]: the pair constants of (u0,u2), (u4,u6), (u1,u3), (u5,u7).
    __m128i c[2][4];
    Basis4()
    {
        const int32_t(&m)[4][8] = jpegdec::reducedBasis4x4();
        for (int x = 0; x < 2; x++) {
            c[x][0] = pairConst(m[x][0], m[x][2]);
            c[x][1] = pairConst(m[x][4], m[x][6]);
            c[x][2] = pairConst(m[x][1], m[x][3]);
            c[x][3] = pairConst(m[x][5], m[x][7]);
        }
    }
};

inline void idct4x4Vec(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    static const Basis4 basis;
    __m128i r[8];
    loadDequantised(coef, qnt, r);
    // First pass, per half of the columns: tmp[y] with lanes u.
    __m128i t[2][4];
    const __m128i round1 = _mm_set1_epi32(1 << 9);
    for (int half = 0; half < 2; half++) {
        auto inter = [half](__m128i a, __m128i b) {
            return half ? _mm_unpackhi_epi16(a, b) : _mm_unpacklo_epi16(a, b);
        };
        const __m128i p02 = inter(r[0], r[2]), p46 = inter(r[4], r[6]);
        const __m128i p13 = inter(r[1], r[3]), p57 = inter(r[5], r[7]);
        for (int y = 0; y < 2; y++) {
            const __m128i *c = basis.c[y];
            const __m128i e = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(p02, c[0]), _mm_madd_epi16(p46, c[1])),
                                            round1);
            const __m128i o = _mm_add_epi32(_mm_madd_epi16(p13, c[2]), _mm_madd_epi16(p57, c[3]));
            t[half][y] = limit65535(_mm_srai_epi32(_mm_add_epi32(e, o), 10));
            t[half][3 - y] = limit65535(_mm_srai_epi32(_mm_sub_epi32(e, o), 10));
        }
        // Lanes y from here on: t[half][k] holds column 4 * half + k.
        transpose4x4(t[half][0], t[half][1], t[half][2], t[half][3]);
    }
    const __m128i *col = &t[0][0];  // columns 0..7 in order
    const __m128i byte = _mm_set1_epi32(255);
    __m128i hi[8], lo[8];
    for (int u = 0; u < 8; u++) {
        hi[u] = _mm_srai_epi32(col[u], 8);
        lo[u] = _mm_and_si128(col[u], byte);
    }
    const __m128i h02 = pair16(hi[0], hi[2]), h46 = pair16(hi[4], hi[6]);
    const __m128i h13 = pair16(hi[1], hi[3]), h57 = pair16(hi[5], hi[7]);
    const __m128i l02 = pair16(lo[0], lo[2]), l46 = pair16(lo[4], lo[6]);
    const __m128i l13 = pair16(lo[1], lo[3]), l57 = pair16(lo[5], lo[7]);
    const __m128i round2 = _mm_set1_epi32(1 << 15);
    __m128i o4[4];  // output column x, lanes y
    for (int x = 0; x < 2; x++) {
        const __m128i *c = basis.c[x];
        const __m128i eh = _mm_add_epi32(_mm_madd_epi16(h02, c[0]), _mm_madd_epi16(h46, c[1]));
        const __m128i oh = _mm_add_epi32(_mm_madd_epi16(h13, c[2]), _mm_madd_epi16(h57, c[3]));
        const __m128i el = _mm_add_epi32(_mm_madd_epi16(l02, c[0]), _mm_madd_epi16(l46, c[1]));
        const __m128i ol = _mm_add_epi32(_mm_madd_epi16(l13, c[2]), _mm_madd_epi16(l57, c[3]));
        const __m128i plus = _mm_add_epi32(_mm_slli_epi32(_mm_add_epi32(eh, oh), 8), _mm_add_epi32(el, ol));
        const __m128i minus = _mm_add_epi32(_mm_slli_epi32(_mm_sub_epi32(eh, oh), 8), _mm_sub_epi32(el, ol));
        o4[x] = _mm_srai_epi32(_mm_add_epi32(plus, round2), 16);
        o4[3 - x] = _mm_srai_epi32(_mm_add_epi32(minus, round2), 16);
    }
    transpose4x4(o4[0], o4[1], o4[2], o4[3]);  // rows y
    const __m128i center = _mm_set1_epi16(128);
    const __m128i rows = _mm_packus_epi16(_mm_adds_epi16(_mm_packs_epi32(o4[0], o4[1]), center),
                                            _mm_adds_epi16(_mm_packs_epi32(o4[2], o4[3]), center));
    alignas(16) uint8_t px[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(px), rows);
    for (int y = 0; y < 4; y++)
        std::memcpy(out + y * step, px + 4 * y, 4);
}

// ---- 8x8 to 2x2 (the 1/4 reduction, and 2x2-subsampled chroma at 1/8) ----
// The first pass as in the 4x4 form, all eight columns at once (frequencies
// 2, 4 and 6 have weight 0, so their rows add nothing and their columns'
// results are never weighed); the second pass, two rows of two, in scalar
// code (|sum| < 18576 * 65535).
struct Basis2 {
    __m128i c[4];  // the pair constants of (u0,u2), (u4,u6), (u1,u3), (u5,u7)
    int32_t m[8];
    Basis2()
    {
        const int32_t(&b)[2][8] = jpegdec::reducedBasis2x2();
        c[0] = pairConst(b[0][0], b[0][2]);
        c[1] = pairConst(b[0][4], b[0][6]);
        c[2] = pairConst(b[0][1], b[0][3]);
        c[3] = pairConst(b[0][5], b[0][7]);
        std::memcpy(m, b[0], sizeof m);
    }
};

inline void idct2x2Vec(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    static const Basis2 basis;
    __m128i r[8];
    loadDequantised(coef, qnt, r);
    alignas(16) int32_t t[2][8];  // [y][u]
    const __m128i round1 = _mm_set1_epi32(1 << 9);
    for (int half = 0; half < 2; half++) {
        auto inter = [half](__m128i a, __m128i b) {
            return half ? _mm_unpackhi_epi16(a, b) : _mm_unpacklo_epi16(a, b);
        };
        const __m128i e = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(inter(r[0], r[2]), basis.c[0]),
                                                      _mm_madd_epi16(inter(r[4], r[6]), basis.c[1])),
                                        round1);
        const __m128i o = _mm_add_epi32(_mm_madd_epi16(inter(r[1], r[3]), basis.c[2]),
                                        _mm_madd_epi16(inter(r[5], r[7]), basis.c[3]));
        _mm_store_si128(reinterpret_cast<__m128i *>(t[0] + 4 * half),
                        limit65535(_mm_srai_epi32(_mm_add_epi32(e, o), 10)));
        _mm_store_si128(reinterpret_cast<__m128i *>(t[1] + 4 * half),
                        limit65535(_mm_srai_epi32(_mm_sub_epi32(e, o), 10)));
    }
    const int32_t *m = basis.m;
    for (int y = 0; y < 2; y++) {
        const int32_t *v = t[y];
        const int32_t e = m[0] * v[0] + m[2] * v[2] + m[4] * v[4] + m[6] * v[6];
        const int32_t o = m[1] * v[1] + m[3] * v[3] + m[5] * v[5] + m[7] * v[7];
        out[y * step] = clampSample(descale(e + o, 16));
        out[y * step + 1] = clampSample(descale(e - o, 16));
    }
}

} // namespace

#endif // IDCT_X86_P_H
