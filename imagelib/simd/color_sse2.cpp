// SSE2 YCbCr to R,G,B / B,G,R / R,G,B,A / B,G,R,A rows, 16 pixels a step.
// The same fixed-point JFIF terms as the plain tables, as pmaddwd pair
// products (for example R = Y + ((4Cr * 22970 + Cr * 1 + 2^15) >> 16) with
// Cr centred on 0, 91881 = 4 * 22970 + 1), so the bytes are identical.
#include "jpegdec_simd_p.h"

#include <emmintrin.h>

namespace jpegdec {
namespace {

inline __m128i pairConst(int a, int b)
{
    return _mm_set1_epi32(int(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16)));
}

// (a * ca + b * cb + 2^15) >> 16 for 8 lanes of 16-bit a and b.
inline __m128i term(__m128i a, __m128i b, __m128i c)
{
    const __m128i round = _mm_set1_epi32(1 << 15);
    const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), c), round), 16);
    const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), c), round), 16);
    return _mm_packs_epi32(lo, hi);
}

// 8 pixels: Y, Cb, Cr as 16-bit lanes (chroma not yet centred) to R, G, B.
inline void convert8(__m128i y, __m128i cb, __m128i cr, __m128i &r, __m128i &g, __m128i &b)
{
    const __m128i c128 = _mm_set1_epi16(128);
    cb = _mm_sub_epi16(cb, c128);
    cr = _mm_sub_epi16(cr, c128);
    r = _mm_add_epi16(y, term(_mm_slli_epi16(cr, 2), cr, pairConst(22970, 1)));
    b = _mm_add_epi16(y, term(_mm_slli_epi16(cb, 2), cb, pairConst(29032, 2)));
    g = _mm_add_epi16(y, term(cb, _mm_slli_epi16(cr, 1), pairConst(-22553, -23401)));
}

// Four pixels of 4 bytes each to their first 3 bytes, packed into bytes 0..11.
inline __m128i packRgb(__m128i px)
{
    const __m128i low = _mm_set_epi32(0, 0x00ffffff, 0, 0x00ffffff);
    const __m128i high = _mm_set_epi32(0x00ffffff, 0, 0x00ffffff, 0);
    const __m128i pairs = _mm_or_si128(_mm_and_si128(px, low), _mm_srli_epi64(_mm_and_si128(px, high), 8));
    const __m128i lane0 = _mm_set_epi32(0, 0, -1, -1);
    return _mm_or_si128(_mm_and_si128(pairs, lane0), _mm_srli_si128(_mm_andnot_si128(lane0, pairs), 2));
}

template <int kTarget>
void yccRow(const uint8_t *const *src, uint8_t *dst, int width, int maxval)
{
    constexpr bool kBgr = kTarget == YccToBgr || kTarget == YccToBgra;
    constexpr int kN = kTarget >= YccToRgba ? 4 : 3;
    const uint8_t *py = src[0], *pcb = src[1], *pcr = src[2];
    const __m128i zero = _mm_setzero_si128();
    const __m128i fourth = kN == 4 ? _mm_set1_epi8(char(0xff)) : zero;
    int x = 0;
    // Three-byte pixels are stored 16 bytes at a time (4 past the group):
    // keep those spare bytes inside the row.
    const int end = kN == 4 ? width - 16 : width - 18;
    for (; x <= end; x += 16) {
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(py + x));
        const __m128i cb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pcb + x));
        const __m128i cr = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pcr + x));
        __m128i r0, g0, b0, r1, g1, b1;
        convert8(_mm_unpacklo_epi8(y, zero), _mm_unpacklo_epi8(cb, zero), _mm_unpacklo_epi8(cr, zero), r0, g0, b0);
        convert8(_mm_unpackhi_epi8(y, zero), _mm_unpackhi_epi8(cb, zero), _mm_unpackhi_epi8(cr, zero), r1, g1, b1);
        const __m128i r = _mm_packus_epi16(r0, r1), g = _mm_packus_epi16(g0, g1), b = _mm_packus_epi16(b0, b1);
        const __m128i first = kBgr ? b : r, third = kBgr ? r : b;
        const __m128i c01lo = _mm_unpacklo_epi8(first, g), c01hi = _mm_unpackhi_epi8(first, g);
        const __m128i c23lo = _mm_unpacklo_epi8(third, fourth), c23hi = _mm_unpackhi_epi8(third, fourth);
        const __m128i px[4] = {_mm_unpacklo_epi16(c01lo, c23lo), _mm_unpackhi_epi16(c01lo, c23lo),
                               _mm_unpacklo_epi16(c01hi, c23hi), _mm_unpackhi_epi16(c01hi, c23hi)};
        uint8_t *out = dst + x * kN;
        for (int i = 0; i < 4; i++) {
            if (kN == 4)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * i), px[i]);
            else
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 12 * i), packRgb(px[i]));
        }
    }
    if (x < width) {
        const uint8_t *rest[3] = {py + x, pcb + x, pcr + x};
        plainDecoderKernels().ycc[kTarget](rest, dst + x * kN, width - x, maxval);
    }
}

} // namespace

const ColorRowFn kYccSse2[4] = {yccRow<YccToRgb>, yccRow<YccToBgr>, yccRow<YccToRgba>, yccRow<YccToBgra>};

} // namespace jpegdec
