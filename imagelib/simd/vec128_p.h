// Private to the image library's vector kernels (imagelib/simd): small shared
// pieces. The lane-wise helpers have a 128-bit form and, in files built with
// AVX2, a 256-bit form that does the same in each 128-bit half, so one
// template serves both widths. Internal linkage, so every including file
// keeps a copy built with its own instruction-set flags.
#ifndef VEC128_P_H
#define VEC128_P_H

#include <emmintrin.h>
#ifdef __AVX2__
#include <immintrin.h>
#endif

#include <cstdint>

namespace {

inline __m128i pairConst(int a, int b)
{
    return _mm_set1_epi32(int(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16)));
}

// Lane-wise 16- and 32-bit operations by vector width.
inline __m128i vAdd16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
inline __m128i vSub16(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
inline __m128i vAdd32(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
inline __m128i vMadd16(__m128i a, __m128i b) { return _mm_madd_epi16(a, b); }
inline __m128i vPacks32(__m128i a, __m128i b) { return _mm_packs_epi32(a, b); }
inline __m128i vLo16(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
inline __m128i vHi16(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }
inline __m128i vLo32(__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); }
inline __m128i vHi32(__m128i a, __m128i b) { return _mm_unpackhi_epi32(a, b); }
inline __m128i vLo64(__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); }
inline __m128i vHi64(__m128i a, __m128i b) { return _mm_unpackhi_epi64(a, b); }
template <int N>
inline __m128i vSrai32(__m128i a) { return _mm_srai_epi32(a, N); }
// The same 32-bit value in every lane (V names the width).
template <class V>
V vSplat32(int v);
template <>
inline __m128i vSplat32<__m128i>(int v) { return _mm_set1_epi32(v); }
// Eight 16-bit values, repeated in every 128-bit half.
template <class V>
V vLoadRow16(const void *p);
template <>
inline __m128i vLoadRow16<__m128i>(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }

#ifdef __AVX2__
inline __m256i vAdd16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
inline __m256i vSub16(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
inline __m256i vAdd32(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
inline __m256i vMadd16(__m256i a, __m256i b) { return _mm256_madd_epi16(a, b); }
inline __m256i vPacks32(__m256i a, __m256i b) { return _mm256_packs_epi32(a, b); }
inline __m256i vLo16(__m256i a, __m256i b) { return _mm256_unpacklo_epi16(a, b); }
inline __m256i vHi16(__m256i a, __m256i b) { return _mm256_unpackhi_epi16(a, b); }
inline __m256i vLo32(__m256i a, __m256i b) { return _mm256_unpacklo_epi32(a, b); }
inline __m256i vHi32(__m256i a, __m256i b) { return _mm256_unpackhi_epi32(a, b); }
inline __m256i vLo64(__m256i a, __m256i b) { return _mm256_unpacklo_epi64(a, b); }
inline __m256i vHi64(__m256i a, __m256i b) { return _mm256_unpackhi_epi64(a, b); }
template <int N>
inline __m256i vSrai32(__m256i a) { return _mm256_srai_epi32(a, N); }
template <>
inline __m256i vSplat32<__m256i>(int v) { return _mm256_set1_epi32(v); }
template <>
inline __m256i vLoadRow16<__m256i>(const void *p)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i *>(p)));
}
#endif

// 8x8 16-bit transpose of r[0..7] in place (in each 128-bit half).
template <class V>
inline void transpose8x8(V r[8])
{
    V a0 = vLo16(r[0], r[1]), a1 = vHi16(r[0], r[1]);
    V a2 = vLo16(r[2], r[3]), a3 = vHi16(r[2], r[3]);
    V a4 = vLo16(r[4], r[5]), a5 = vHi16(r[4], r[5]);
    V a6 = vLo16(r[6], r[7]), a7 = vHi16(r[6], r[7]);
    V b0 = vLo32(a0, a2), b1 = vHi32(a0, a2);
    V b2 = vLo32(a1, a3), b3 = vHi32(a1, a3);
    V b4 = vLo32(a4, a6), b5 = vHi32(a4, a6);
    V b6 = vLo32(a5, a7), b7 = vHi32(a5, a7);
    r[0] = vLo64(b0, b4);
    r[1] = vHi64(b0, b4);
    r[2] = vLo64(b1, b5);
    r[3] = vHi64(b1, b5);
    r[4] = vLo64(b2, b6);
    r[5] = vHi64(b2, b6);
    r[6] = vLo64(b3, b7);
    r[7] = vHi64(b3, b7);
}

inline void transpose4x4(__m128i &a, __m128i &b, __m128i &c, __m128i &d)
{
    const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpackhi_epi32(a, b);
    const __m128i t2 = _mm_unpacklo_epi32(c, d), t3 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(t0, t2);
    b = _mm_unpackhi_epi64(t0, t2);
    c = _mm_unpacklo_epi64(t1, t3);
    d = _mm_unpackhi_epi64(t1, t3);
}

} // namespace

#endif // VEC128_P_H
