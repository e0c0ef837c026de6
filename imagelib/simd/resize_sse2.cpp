// SSE2 resampling kernels (x86-64 baseline). Same arithmetic as the plain ones.
#include "resize_p.h"

#include <emmintrin.h>

#include <cstring>

namespace vgresize {

namespace {

inline int32_t load32(const void *p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// 3 and 4 channels: two taps a step; each pixel is read as 4 bytes (the 4th
// byte of an RGB read belongs to the next pixel and lands in a lane that is
// dropped).
template <int C>
void horizontalPairs(const uint8_t *src, int16_t *dst, int outWidth, const AxisFilter &f)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kHorizontalShift - 1));
    for (int x = 0; x < outWidth; ++x) {
        const uint8_t *p = src + int64_t(f.start[x]) * C;
        const int16_t *w = f.weights + int64_t(x) * f.stride;
        __m128i acc = round;
        for (int k = 0; k < f.taps; k += 2) {
            __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(load32(p + k * C)), zero);
            __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(load32(p + (k + 1) * C)), zero);
            __m128i pair = _mm_set1_epi32(load32(w + k));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), pair));
        }
        acc = _mm_srai_epi32(acc, kHorizontalShift);
        // Writes 4 lanes; for RGB the 4th is overwritten by the next pixel or
        // falls into the row's padding.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + int64_t(x) * C), _mm_packs_epi32(acc, acc));
    }
}

void horizontal1(const uint8_t *src, int16_t *dst, int outWidth, const AxisFilter &f)
{
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < outWidth; ++x) {
        const uint8_t *p = src + f.start[x];
        const int16_t *w = f.weights + int64_t(x) * f.stride;
        __m128i acc = zero;
        for (int k = 0; k < f.taps; k += 4) {
            __m128i px = _mm_unpacklo_epi8(_mm_cvtsi32_si128(load32(p + k)), zero);
            __m128i wk = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + k));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(px, wk));
        }
        int32_t sum = _mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 4));
        dst[x] = int16_t((sum + (1 << (kHorizontalShift - 1))) >> kHorizontalShift);
    }
}

void vertical(const int16_t *const *rows, const int16_t *weights, int n, uint8_t *dst, int count)
{
    const __m128i round = _mm_set1_epi32(1 << (kVerticalShift - 1));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i lo = round, hi = round;
        for (int k = 0; k < n; k += 2) {
            __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k] + i));
            __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k + 1] + i));
            __m128i pair = _mm_set1_epi32(load32(weights + k));
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(r0, r1), pair));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(r0, r1), pair));
        }
        __m128i s16 = _mm_packs_epi32(_mm_srai_epi32(lo, kVerticalShift), _mm_srai_epi32(hi, kVerticalShift));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + i), _mm_packus_epi16(s16, s16));
    }
    verticalRange(rows, weights, n, dst, i, count);
}

} // namespace

const Kernels &sse2Kernels()
{
    static const Kernels kernels = {horizontal1, horizontalPairs<3>, horizontalPairs<4>, vertical};
    return kernels;
}

} // namespace vgresize
