// The decoder's kernel sets by vector level; the choice is made once per
// process (the level is fixed at first use) and read once per image.
#include "jpegdec_p.h"

namespace jpegdec {

const DecoderKernels &plainDecoderKernels()
{
    static const DecoderKernels k = {
        idct8x8,
        idct8x8To4x4,
        idct8x8To2x2,
        {selectColorRow(JPEG_COLOR_YCBCR, 3, JPEG_COLOR_RGB, false, JPEG_SAMPLING_444, JPEG_SAMPLING_444),
         selectColorRow(JPEG_COLOR_YCBCR, 3, JPEG_COLOR_BGR, false, JPEG_SAMPLING_444, JPEG_SAMPLING_444),
         selectColorRow(JPEG_COLOR_YCBCR, 3, JPEG_COLOR_RGBA, false, JPEG_SAMPLING_444, JPEG_SAMPLING_444),
         selectColorRow(JPEG_COLOR_YCBCR, 3, JPEG_COLOR_BGRA, false, JPEG_SAMPLING_444, JPEG_SAMPLING_444)},
        upsampleH2V1<uint8_t>,
        upsampleH2V2<uint8_t>,
        finishReduce2x2,
    };
    return k;
}

const DecoderKernels &decoderKernelsFor(vgsimd::SimdLevel level)
{
    if (level >= vgsimd::SimdAvx2 && vgsimd::detectedSimdLevel() >= vgsimd::SimdAvx2)
        return avx2DecoderKernels();
    if (level >= vgsimd::SimdSse2 && vgsimd::detectedSimdLevel() >= vgsimd::SimdSse2)
        return sse2DecoderKernels();
    return plainDecoderKernels();
}

const DecoderKernels &decoderKernels()
{
    static const DecoderKernels &k = decoderKernelsFor(vgsimd::simdLevel());
    return k;
}

} // namespace jpegdec
