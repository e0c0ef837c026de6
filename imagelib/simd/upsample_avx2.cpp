// AVX2 triangle up-sampling of 8-bit chroma rows, 32 input samples a step;
// the arithmetic of upsample_sse2.cpp (identical bytes) on 256-bit vectors.
#include "jpegdec_simd_p.h"

#include <immintrin.h>

namespace jpegdec {
namespace {

// 16 samples from p as 16-bit lanes in order.
inline __m256i load16(const uint8_t *p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

inline __m256i times3(__m256i v)
{
    return _mm256_add_epi16(v, _mm256_add_epi16(v, v));
}

// 16 input samples (16-bit lanes in order) to 32 output bytes.
template <int kShift>
inline void store2(uint8_t *out, __m256i c3, __m256i left, __m256i right, __m256i r0, __m256i r1)
{
    const __m256i even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(c3, left), r0), kShift);
    const __m256i odd = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(c3, right), r1), kShift);
    // Both fit a byte: put odd in the high byte of each 16-bit lane.
    const __m256i pairs = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), pairs);
}

} // namespace

void upsampleH2V1Avx2(const uint8_t *in, int inWidth, uint8_t *out)
{
    const __m256i one = _mm256_set1_epi16(1), two = _mm256_set1_epi16(2);
    int i = 1;
    for (; i + 17 <= inWidth; i += 16)
        store2<2>(out + 2 * i, times3(load16(in + i)), load16(in + i - 1), load16(in + i + 1), one, two);
    upsampleH2V1Range(in, inWidth, out, 0, 1);
    upsampleH2V1Range(in, inWidth, out, i, inWidth);
}

void upsampleH2V2Avx2(const uint8_t *nearRow, const uint8_t *farRow, int inWidth, uint8_t *out)
{
    const __m256i r8 = _mm256_set1_epi16(8), r7 = _mm256_set1_epi16(7);
    auto sum = [&](int at) { return _mm256_add_epi16(times3(load16(nearRow + at)), load16(farRow + at)); };
    int i = 1;
    for (; i + 17 <= inWidth; i += 16)
        store2<4>(out + 2 * i, times3(sum(i)), sum(i - 1), sum(i + 1), r8, r7);
    upsampleH2V2Range(nearRow, farRow, inWidth, out, 0, 1);
    upsampleH2V2Range(nearRow, farRow, inWidth, out, i, inWidth);
}

} // namespace jpegdec
