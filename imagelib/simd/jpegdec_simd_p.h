// Private to the JPEG decoder's vector kernels (imagelib/simd/*_sse2.cpp,
// *_avx2.cpp): the functions each file gives its level's kernel set.
#ifndef JPEGDEC_SIMD_P_H
#define JPEGDEC_SIMD_P_H

#include "../jpeg/jpegdec_p.h"

namespace jpegdec {

void idct8x8Sse2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8Avx2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8To4x4Sse2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8To4x4Avx2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8To2x2Sse2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8To2x2Avx2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void finishReduce2x2Avx2(const int32_t sums[16], int16_t px[4]);

// YCbCr rows, by YccTarget.
extern const ColorRowFn kYccSse2[4];
extern const ColorRowFn kYccAvx2[4];

void upsampleH2V1Sse2(const uint8_t *in, int inWidth, uint8_t *out);
void upsampleH2V2Sse2(const uint8_t *nearRow, const uint8_t *farRow, int inWidth, uint8_t *out);
void upsampleH2V1Avx2(const uint8_t *in, int inWidth, uint8_t *out);
void upsampleH2V2Avx2(const uint8_t *nearRow, const uint8_t *farRow, int inWidth, uint8_t *out);

} // namespace jpegdec

#endif // JPEGDEC_SIMD_P_H
