// SSE2 kernels of the JPEG decoder: the 8-bit inverse DCT, and the level's
// kernel set.
#include "jpegdec_simd_p.h"
#include "idct_x86_p.h"

namespace jpegdec {

void idct8x8Sse2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    idct8x8Vec(coef, qnt, out, step);
}

void idct8x8To4x4Sse2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    idct4x4Vec(coef, qnt, out, step);
}

void idct8x8To2x2Sse2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    idct2x2Vec(coef, qnt, out, step);
}

const DecoderKernels &sse2DecoderKernels()
{
    static const DecoderKernels k = {
        idct8x8Sse2,
        idct8x8To4x4Sse2,
        idct8x8To2x2Sse2,
        {kYccSse2[0], kYccSse2[1], kYccSse2[2], kYccSse2[3]},
        upsampleH2V1Sse2,
        upsampleH2V2Sse2,
        finishReduce2x2,  // 32-bit products want SSE4.1
    };
    return k;
}

} // namespace jpegdec
