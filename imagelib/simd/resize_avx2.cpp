// AVX2 resampling kernels. Same arithmetic as the plain ones. Nothing here may
// be shared with other files (templates or inline functions compiled with
// AVX2 could be picked by the linker for the plain path).
#include "resize_p.h"

#include <immintrin.h>

#include <cstring>

namespace vgresize {

namespace {

// Four taps a step: 16 bytes are loaded into both halves, and a byte shuffle
// builds the (tap k, tap k+1) word pairs of every channel in the low half and
// those of taps k+2, k+3 in the high half. For RGB the 4th lane reads a
// neighbour byte and is dropped.
template <int C>
void horizontalQuads(const uint8_t *src, int16_t *dst, int outWidth, const AxisFilter &f)
{
    const __m256i shuffle = C == 4
        ? _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,
                           8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1)
        : _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, 3, -1, 6, -1,
                           6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, 9, -1, 12, -1);
    const __m128i round = _mm_set1_epi32(1 << (kHorizontalShift - 1));
    for (int x = 0; x < outWidth; ++x) {
        const uint8_t *p = src + int64_t(f.start[x]) * C;
        const __m256i *w = reinterpret_cast<const __m256i *>(f.quadWeights + int64_t(x) * f.stride * 2);
        __m256i acc = _mm256_setzero_si256();
        for (int k = 0; k < f.taps; k += 4) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k * C));
            __m256i pairs = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(bytes), shuffle);
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(pairs, _mm256_loadu_si256(w + k / 4)));
        }
        __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        sum = _mm_srai_epi32(_mm_add_epi32(sum, round), kHorizontalShift);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + int64_t(x) * C), _mm_packs_epi32(sum, sum));
    }
}

void horizontal1(const uint8_t *src, int16_t *dst, int outWidth, const AxisFilter &f)
{
    for (int x = 0; x < outWidth; ++x) {
        const uint8_t *p = src + f.start[x];
        const int16_t *w = f.weights + int64_t(x) * f.stride;
        __m128i acc = _mm_setzero_si128();
        for (int k = 0; k < f.taps; k += 4) {
            int32_t four;
            std::memcpy(&four, p + k, 4);
            __m128i px = _mm_cvtepu8_epi16(_mm_cvtsi32_si128(four));
            __m128i wk = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + k));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(px, wk));
        }
        int32_t sum = _mm_cvtsi128_si32(acc) + _mm_extract_epi32(acc, 1);
        dst[x] = int16_t((sum + (1 << (kHorizontalShift - 1))) >> kHorizontalShift);
    }
}

void vertical(const int16_t *const *rows, const int16_t *weights, int n, uint8_t *dst, int count)
{
    const __m256i round = _mm256_set1_epi32(1 << (kVerticalShift - 1));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i lo = round, hi = round;
        for (int k = 0; k < n; k += 2) {
            __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[k] + i));
            __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[k + 1] + i));
            int32_t pairBits;
            std::memcpy(&pairBits, weights + k, 4);
            __m256i pair = _mm256_set1_epi32(pairBits);
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(r0, r1), pair));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(r0, r1), pair));
        }
        // Per 128-bit half: lo holds elements 0-3 (8-11), hi 4-7 (12-15), so
        // the packs keep the order within each half.
        __m256i s16 = _mm256_packs_epi32(_mm256_srai_epi32(lo, kVerticalShift), _mm256_srai_epi32(hi, kVerticalShift));
        __m256i u8 = _mm256_permute4x64_epi64(_mm256_packus_epi16(s16, s16), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm256_castsi256_si128(u8));
    }
    verticalRange(rows, weights, n, dst, i, count);
}

} // namespace

const Kernels &avx2Kernels()
{
    static const Kernels kernels = {horizontal1, horizontalQuads<3>, horizontalQuads<4>, vertical};
    return kernels;
}

} // namespace vgresize
