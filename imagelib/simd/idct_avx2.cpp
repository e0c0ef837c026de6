// AVX2 kernels of the JPEG decoder: the 8-bit inverse DCT (the 128-bit
// algorithm, VEX-encoded), and the level's kernel set.
#include "jpegdec_simd_p.h"
#include "idct_x86_p.h"

namespace jpegdec {

void idct8x8Avx2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    idct8x8Vec(coef, qnt, out, step);
}

void idct8x8To4x4Avx2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    idct4x4Vec(coef, qnt, out, step);
}

void idct8x8To2x2Avx2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    idct2x2Vec(coef, qnt, out, step);
}

namespace {
// The second pass's weights of column u for the sample at the group's
// start (plus) and its mirror (minus); rows and columns 2, 4 and 6 weigh 0.
struct Finish2x2Weights {
    __m256i plus, minus;
    Finish2x2Weights()
    {
        const int32_t *m = reducedBasis2x2()[0];
        alignas(32) int32_t p[8], n[8];
        for (int u = 0; u < 8; u++) {
            const bool used = u == 0 || (u & 1);
            p[u] = used ? m[u] : 0;
            n[u] = used ? (u & 1 ? -m[u] : m[u]) : 0;
        }
        plus = _mm256_load_si256(reinterpret_cast<const __m256i *>(p));
        minus = _mm256_load_si256(reinterpret_cast<const __m256i *>(n));
    }
};
} // namespace

void finishReduce2x2Avx2(const int32_t sums[16], int16_t px[4])
{
    static const Finish2x2Weights w;
    const __m256i e = _mm256_load_si256(reinterpret_cast<const __m256i *>(sums));
    const __m256i o = _mm256_load_si256(reinterpret_cast<const __m256i *>(sums + 8));
    const __m256i round1 = _mm256_set1_epi32(1 << 9), lo = _mm256_set1_epi32(-65535), hi = _mm256_set1_epi32(65535);
    auto pass1 = [&](__m256i v) {
        return _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(_mm256_add_epi32(v, round1), 10), lo), hi);
    };
    const __m256i t0 = pass1(_mm256_add_epi32(e, o)), t1 = pass1(_mm256_sub_epi32(e, o));
    // Sums over u of t0 * plus, t0 * minus, t1 * plus and t1 * minus (|sum|
    // < 2^30): the two hadd steps leave each 128-bit half with the four
    // sums over its four columns.
    const __m256i h = _mm256_hadd_epi32(
        _mm256_hadd_epi32(_mm256_mullo_epi32(t0, w.plus), _mm256_mullo_epi32(t0, w.minus)),
        _mm256_hadd_epi32(_mm256_mullo_epi32(t1, w.plus), _mm256_mullo_epi32(t1, w.minus)));
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
    s = _mm_srai_epi32(_mm_add_epi32(s, _mm_set1_epi32(1 << 15)), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(px), _mm_packs_epi32(s, s));
}

const DecoderKernels &avx2DecoderKernels()
{
    static const DecoderKernels k = {
        idct8x8Avx2,
        idct8x8To4x4Avx2,
        idct8x8To2x2Avx2,
        {kYccAvx2[0], kYccAvx2[1], kYccAvx2[2], kYccAvx2[3]},
        upsampleH2V1Avx2,
        upsampleH2V2Avx2,
        finishReduce2x2Avx2,
    };
    return k;
}

} // namespace jpegdec
