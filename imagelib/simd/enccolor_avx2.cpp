// AVX2 colour conversion of the JPEG encoder: R,G,B / B,G,R / R,G,B,A /
// B,G,R,A rows to Y, Cb, Cr lines, 16 pixels a step. The plain weights of
// jpeg/enccolor.cpp as pmaddwd pair products (38470 g = 19235 * 2g,
// 32768 b = 16384 * 2b), so the bytes are identical.
#include "jpeg/enccolor.h"

#include <immintrin.h>

namespace jpegenc {

namespace {

inline __m256i pairConst(int a, int b)
{
    return _mm256_set1_epi32(int(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16)));
}

// Byte shuffles that gather one channel of 16 pixels out of the 3 or 4
// source vectors that hold them (-1: the byte comes from another vector).
struct Gather {
    __m128i mask[2][3][4];  // [stride 3 / 4][channel byte][source vector]
    Gather()
    {
        for (int s = 0; s < 2; s++) {
            const int stride = 3 + s;
            for (int ch = 0; ch < 3; ch++)
                for (int v = 0; v < 4; v++) {
                    alignas(16) int8_t m[16];
                    for (int i = 0; i < 16; i++) {
                        const int byte = stride * i + ch;
                        m[i] = int8_t(byte / 16 == v ? byte % 16 : -1);
                    }
                    mask[s][ch][v] = _mm_load_si128(reinterpret_cast<const __m128i *>(m));
                }
        }
    }
};

inline __m128i gather(const __m128i *src, int vectors, const __m128i *mask)
{
    __m128i r = _mm_shuffle_epi8(src[0], mask[0]);
    for (int v = 1; v < vectors; v++)
        r = _mm_or_si128(r, _mm_shuffle_epi8(src[v], mask[v]));
    return r;
}

// (a * ca + b * cb) for the 16 lanes of a and b, as two 8-lane halves.
inline void dot(__m256i a, __m256i b, __m256i c, __m256i &lo, __m256i &hi)
{
    lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), c);
    hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), c);
}

// 16 results (two halves of 32-bit lanes, before the >> 16) to 16 bytes.
inline void store16(uint8_t *out, __m256i lo, __m256i hi)
{
    const __m256i v = _mm256_packs_epi32(_mm256_srai_epi32(lo, 16), _mm256_srai_epi32(hi, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                     _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

} // namespace

void rowToYCbCrAvx2(const uint8_t *src, int width, PixelOrder order, uint8_t *y, uint8_t *cb, uint8_t *cr)
{
    static const Gather g;  // built once, read-only afterwards
    const int s = order.stride == 4 ? 1 : 0;
    const int vectors = order.stride;  // 16 pixels are 48 or 64 bytes
    const __m256i one = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
    const __m256i bias = _mm256_set1_epi32((128 << 16) + 32767);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i v[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        for (int i = 0; i < vectors; i++)
            v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + x * order.stride + 16 * i));
        const __m256i r = _mm256_cvtepu8_epi16(gather(v, vectors, g.mask[s][order.r]));
        const __m256i gg = _mm256_cvtepu8_epi16(gather(v, vectors, g.mask[s][order.g]));
        const __m256i b = _mm256_cvtepu8_epi16(gather(v, vectors, g.mask[s][order.b]));
        __m256i l1, h1, l2, h2;
        // Y: 19595 r + 19235 (2g) + 7471 b + 16384 * 2.
        dot(r, _mm256_add_epi16(gg, gg), pairConst(19595, 19235), l1, h1);
        dot(b, _mm256_add_epi16(one, one), pairConst(7471, 16384), l2, h2);
        store16(y + x, _mm256_add_epi32(l1, l2), _mm256_add_epi32(h1, h2));
        // Cb: -11059 r - 21709 g + 16384 (2b) + bias.
        dot(r, gg, pairConst(-11059, -21709), l1, h1);
        dot(_mm256_add_epi16(b, b), zero, pairConst(16384, 0), l2, h2);
        store16(cb + x, _mm256_add_epi32(_mm256_add_epi32(l1, l2), bias),
                _mm256_add_epi32(_mm256_add_epi32(h1, h2), bias));
        // Cr: 16384 (2r) - 27439 g - 5329 b + bias.
        dot(_mm256_add_epi16(r, r), gg, pairConst(16384, -27439), l1, h1);
        dot(b, zero, pairConst(-5329, 0), l2, h2);
        store16(cr + x, _mm256_add_epi32(_mm256_add_epi32(l1, l2), bias),
                _mm256_add_epi32(_mm256_add_epi32(h1, h2), bias));
    }
    if (x < width)
        rowToYCbCr(src + x * order.stride, width - x, order, y + x, cb + x, cr + x);
}

} // namespace jpegenc
