// SSE2 kernels of the JPEG encoder: forward DCT with quantisation, and the
// level's kernel set.
#include "fdct_x86_p.h"
#include "jpeg/enccolor.h"

namespace jpegenc {

namespace {
void fdctQuant8Sse2(const uint8_t *src, int step, const QuantDivisors &q, int16_t out[64])
{
    fdctQuantVec<__m128i>(src, step, q, out, nullptr);
}

void fdctQuant8x2Sse2(const uint8_t *src, int step, const QuantDivisors &q, int16_t *out0, int16_t *out1)
{
    fdctQuantVec<__m128i>(src, step, q, out0, nullptr);
    fdctQuantVec<__m128i>(src + 8, step, q, out1, nullptr);
}
} // namespace

const EncoderKernels &sse2EncoderKernels()
{
    // Colour conversion stays plain: SSE2 has no byte shuffle to unpack
    // three-byte pixels with.
    static const EncoderKernels k = {fdctQuant8Sse2, fdctQuant8x2Sse2, rowToYCbCr};
    return k;
}

} // namespace jpegenc
