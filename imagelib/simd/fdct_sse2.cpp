// SSE2 kernels of the JPEG encoder: forward DCT with quantisation, and the
// level's kernel set.
#include "fdct_x86_p.h"
#include "jpeg/enccolor.h"

namespace jpegenc {

namespace {
void fdctQuant8Sse2(const uint8_t *src, int step, const QuantDivisors &q, int16_t out[64])
{
    fdctQuant8Vec(src, step, q, out);
}
} // namespace

const EncoderKernels &sse2EncoderKernels()
{
    // Colour conversion stays plain: SSE2 has no byte shuffle to unpack
    // three-byte pixels with.
    static const EncoderKernels k = {fdctQuant8Sse2, rowToYCbCr};
    return k;
}

} // namespace jpegenc
