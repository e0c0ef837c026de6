// AVX2 kernels of the JPEG encoder: forward DCT with quantisation (two blocks
// at a time in the two halves of 256-bit vectors), and the level's kernel set.
#include "fdct_x86_p.h"

namespace jpegenc {

void rowToYCbCrAvx2(const uint8_t *src, int width, PixelOrder order, uint8_t *y, uint8_t *cb, uint8_t *cr);

namespace {
void fdctQuant8Avx2(const uint8_t *src, int step, const QuantDivisors &q, int16_t out[64])
{
    fdctQuantVec<__m128i>(src, step, q, out, nullptr);
}

void fdctQuant8x2Avx2(const uint8_t *src, int step, const QuantDivisors &q, int16_t *out0, int16_t *out1)
{
    fdctQuantVec<__m256i>(src, step, q, out0, out1);
}
} // namespace

const EncoderKernels &avx2EncoderKernels()
{
    static const EncoderKernels k = {fdctQuant8Avx2, fdctQuant8x2Avx2, rowToYCbCrAvx2};
    return k;
}

} // namespace jpegenc
