// The encoder's kernel sets by vector level; the choice is made once per
// process (the level is fixed at first use).
#include "fdct.h"
#include "enccolor.h"

#include "simd/cpufeatures.h"

namespace jpegenc {

const EncoderKernels &plainEncoderKernels()
{
    static const EncoderKernels k = {fdctQuant8x8_8u, fdctQuant8x8_8u_x2, rowToYCbCr};
    return k;
}

const EncoderKernels &encoderKernelsFor(int simdLevel)
{
    const vgsimd::SimdLevel detected = vgsimd::detectedSimdLevel();
    if (simdLevel >= vgsimd::SimdAvx2 && detected >= vgsimd::SimdAvx2)
        return avx2EncoderKernels();
    if (simdLevel >= vgsimd::SimdSse2 && detected >= vgsimd::SimdSse2)
        return sse2EncoderKernels();
    return plainEncoderKernels();
}

const EncoderKernels &encoderKernels()
{
    static const EncoderKernels &k = encoderKernelsFor(vgsimd::simdLevel());
    return k;
}

} // namespace jpegenc
