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

const DecoderKernels &avx2DecoderKernels()
{
    static const DecoderKernels k = {
        idct8x8Avx2,
        idct8x8To4x4Avx2,
        idct8x8To2x2Avx2,
        {kYccAvx2[0], kYccAvx2[1], kYccAvx2[2], kYccAvx2[3]},
        upsampleH2V1Avx2,
        upsampleH2V2Avx2,
    };
    return k;
}

} // namespace jpegdec
