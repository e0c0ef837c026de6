// SSE2 triangle up-sampling of 8-bit chroma rows, 16 input samples a step;
// the row ends go to the plain code. Same sums and roundings as the plain
// filters, so the bytes are identical.
#include "jpegdec_simd_p.h"

#include <emmintrin.h>

namespace jpegdec {
namespace {

inline __m128i load(const uint8_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// Two outputs per input sample: (3c + left + r0) >> s and (3c + right + r1) >> s
// on 16-bit lanes, interleaved and stored as 16 bytes.
template <int kShift>
inline void store2(uint8_t *out, __m128i c3, __m128i left, __m128i right, __m128i r0, __m128i r1, __m128i c3h,
                   __m128i lefth, __m128i righth)
{
    const __m128i even = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(c3, left), r0), kShift),
                                          _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(c3h, lefth), r0), kShift));
    const __m128i odd = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(c3, right), r1), kShift),
                                         _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(c3h, righth), r1), kShift));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(even, odd));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), _mm_unpackhi_epi8(even, odd));
}

inline __m128i times3(__m128i v)
{
    return _mm_add_epi16(v, _mm_add_epi16(v, v));
}

} // namespace

void upsampleH2V1Sse2(const uint8_t *in, int inWidth, uint8_t *out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1), two = _mm_set1_epi16(2);
    int i = 1;
    // Reads in[i - 1 .. i + 16]: stay clear of the last sample.
    for (; i + 17 <= inWidth; i += 16) {
        const __m128i c = load(in + i), l = load(in + i - 1), r = load(in + i + 1);
        store2<2>(out + 2 * i, times3(_mm_unpacklo_epi8(c, zero)), _mm_unpacklo_epi8(l, zero),
                  _mm_unpacklo_epi8(r, zero), one, two, times3(_mm_unpackhi_epi8(c, zero)),
                  _mm_unpackhi_epi8(l, zero), _mm_unpackhi_epi8(r, zero));
    }
    upsampleH2V1Range(in, inWidth, out, 0, 1);
    upsampleH2V1Range(in, inWidth, out, i, inWidth);
}

void upsampleH2V2Sse2(const uint8_t *nearRow, const uint8_t *farRow, int inWidth, uint8_t *out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i r8 = _mm_set1_epi16(8), r7 = _mm_set1_epi16(7);
    auto sums = [&](int at, __m128i &lo, __m128i &hi) {
        const __m128i n = load(nearRow + at), f = load(farRow + at);
        lo = _mm_add_epi16(times3(_mm_unpacklo_epi8(n, zero)), _mm_unpacklo_epi8(f, zero));
        hi = _mm_add_epi16(times3(_mm_unpackhi_epi8(n, zero)), _mm_unpackhi_epi8(f, zero));
    };
    int i = 1;
    for (; i + 17 <= inWidth; i += 16) {
        __m128i cl, ch, ll, lh, rl, rh;
        sums(i, cl, ch);
        sums(i - 1, ll, lh);
        sums(i + 1, rl, rh);
        store2<4>(out + 2 * i, times3(cl), ll, rl, r8, r7, times3(ch), lh, rh);
    }
    upsampleH2V2Range(nearRow, farRow, inWidth, out, 0, 1);
    upsampleH2V2Range(nearRow, farRow, inWidth, out, i, inWidth);
}

} // namespace jpegdec
