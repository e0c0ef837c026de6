// AVX2 YCbCr to R,G,B / B,G,R / R,G,B,A / B,G,R,A rows, 32 pixels a step;
// the arithmetic of color_sse2.cpp (identical bytes) on 256-bit vectors.
#include "jpegdec_simd_p.h"

#include <immintrin.h>

namespace jpegdec {
namespace {

inline __m256i pairConst(int a, int b)
{
    return _mm256_set1_epi32(int(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16)));
}

// unpack and pack work per 128-bit lane and undo each other, so the 16
// lanes of the result are in the order of the inputs.
inline __m256i term(__m256i a, __m256i b, __m256i c)
{
    const __m256i round = _mm256_set1_epi32(1 << 15);
    const __m256i lo = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), c), round), 16);
    const __m256i hi = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), c), round), 16);
    return _mm256_packs_epi32(lo, hi);
}

inline __m256i load16(const uint8_t *p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

// 16 pixels from position p: R, G, B as 16-bit lanes in pixel order.
inline void convert16(const uint8_t *py, const uint8_t *pcb, const uint8_t *pcr, __m256i &r, __m256i &g,
                      __m256i &b)
{
    const __m256i c128 = _mm256_set1_epi16(128);
    const __m256i y = load16(py);
    const __m256i cb = _mm256_sub_epi16(load16(pcb), c128);
    const __m256i cr = _mm256_sub_epi16(load16(pcr), c128);
    r = _mm256_add_epi16(y, term(_mm256_slli_epi16(cr, 2), cr, pairConst(22970, 1)));
    b = _mm256_add_epi16(y, term(_mm256_slli_epi16(cb, 2), cb, pairConst(29032, 2)));
    g = _mm256_add_epi16(y, term(cb, _mm256_slli_epi16(cr, 1), pairConst(-22553, -23401)));
}

template <int kTarget>
void yccRow(const uint8_t *const *src, uint8_t *dst, int width, int maxval)
{
    constexpr bool kBgr = kTarget == YccToBgr || kTarget == YccToBgra;
    constexpr int kN = kTarget >= YccToRgba ? 4 : 3;
    const uint8_t *py = src[0], *pcb = src[1], *pcr = src[2];
    const __m256i fourth = kN == 4 ? _mm256_set1_epi8(char(0xff)) : _mm256_setzero_si256();
    // Drops byte 3 of every 4-byte pixel, per 128-bit lane (bytes 12..15 zero).
    const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                             0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    // Three-byte pixels are stored 16 bytes at a time (4 past the group).
    const int end = kN == 4 ? width - 32 : width - 34;
    for (; x <= end; x += 32) {
        __m256i r0, g0, b0, r1, g1, b1;
        convert16(py + x, pcb + x, pcr + x, r0, g0, b0);
        convert16(py + x + 16, pcb + x + 16, pcr + x + 16, r1, g1, b1);
        // Lane 0: pixels 0-7 and 16-23; lane 1: 8-15 and 24-31.
        const __m256i r = _mm256_packus_epi16(r0, r1), g = _mm256_packus_epi16(g0, g1);
        const __m256i b = _mm256_packus_epi16(b0, b1);
        const __m256i first = kBgr ? b : r, third = kBgr ? r : b;
        const __m256i c01lo = _mm256_unpacklo_epi8(first, g), c01hi = _mm256_unpackhi_epi8(first, g);
        const __m256i c23lo = _mm256_unpacklo_epi8(third, fourth), c23hi = _mm256_unpackhi_epi8(third, fourth);
        // Pixels 0-3 | 8-11, 4-7 | 12-15, 16-19 | 24-27, 20-23 | 28-31.
        const __m256i a = _mm256_unpacklo_epi16(c01lo, c23lo), bq = _mm256_unpackhi_epi16(c01lo, c23lo);
        const __m256i c = _mm256_unpacklo_epi16(c01hi, c23hi), d = _mm256_unpackhi_epi16(c01hi, c23hi);
        const __m256i px[4] = {_mm256_permute2x128_si256(a, bq, 0x20), _mm256_permute2x128_si256(a, bq, 0x31),
                               _mm256_permute2x128_si256(c, d, 0x20), _mm256_permute2x128_si256(c, d, 0x31)};
        uint8_t *out = dst + x * kN;
        for (int i = 0; i < 4; i++) {
            if (kN == 4) {
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32 * i), px[i]);
            } else {
                const __m256i s = _mm256_shuffle_epi8(px[i], squeeze);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 24 * i), _mm256_castsi256_si128(s));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 24 * i + 12), _mm256_extracti128_si256(s, 1));
            }
        }
    }
    if (x < width) {
        const uint8_t *rest[3] = {py + x, pcb + x, pcr + x};
        plainDecoderKernels().ycc[kTarget](rest, dst + x * kN, width - x, maxval);
    }
}

} // namespace

const ColorRowFn kYccAvx2[4] = {yccRow<YccToRgb>, yccRow<YccToBgr>, yccRow<YccToRgba>, yccRow<YccToBgra>};

} // namespace jpegdec
