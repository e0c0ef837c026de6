// Private to the JPEG decoder: its pixel and entropy kernels. Include it only
// from the decoder's own sources in imagelib/jpeg and its kernel tests (not from
// the encoder or the stream functions). Kernels are plain functions chosen once per image
// through the pointer types below, so faster variants can replace them.
#ifndef JPEGDEC_P_H
#define JPEGDEC_P_H

#include <cstdint>

#include "jpegdecoder.h"

namespace jpegdec {

// ---- Huffman decoding (huffmandecoder.cpp) --------------------------------
// Each returns 0, or -1 for a code that matches no symbol, a size category
// beyond the precision or a run past coefficient 63; nothing is written
// outside the 64 coefficients. Bits come straight from the reader's buffer,
// refilled as needed; at a marker or the end of data zero bits are fed.

int buildLookup(HuffLookup &lut, const uint8_t bits[16], const uint8_t vals[256]);

// One sequential block: coefficients in natural order, not dequantised.
// `maxCat` is the largest AC size category (10 for 8-bit, 14 for 12-bit);
// DC categories may be one larger.
int decodeBlock(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, const HuffLookup &ac,
                int16_t *blk, int16_t &pred, int maxCat);
int decodeDCFirst(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, int16_t *blk,
                  int16_t &pred, int al);
int decodeDCRefine(CBitStreamInput &in, HuffBits &st, int16_t *blk, int al);
int decodeACFirst(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                  int ss, int se, int al);
int decodeACRefine(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                   int ss, int se, int al);
// One lossless difference (category 16 is 32768).
int decodeDiff(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, int &diff);

// ---- Inverse DCT (idct.cpp, idct_reduced.cpp) -----------------------------
// Dequantise `coef` (natural order) with `qnt`, transform, level-shift and
// clamp. 8-bit forms write side x side bytes at `step` bytes per row.
void idct8x8(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8DcOnly(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8To4x4(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8To2x2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8To1x1(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
// 12-bit samples as 16-bit values, `step` in bytes.
void idct8x8x12(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);

// ---- Up-sampling (upsample.cpp) ------------------------------------------
// Triangle filters: 3/4 of the nearer and 1/4 of the farther sample.
// `T` is uint8_t or uint16_t; widths in samples of the input row.
template <typename T> void upsampleH2V1(const T *in, int inWidth, T *out);
template <typename T> void upsampleH2V2(const T *nearRow, const T *farRow, int inWidth, T *out);
template <typename T> void upsampleReplicate(const T *in, int inWidth, int factor, T *out);

// ---- Colour conversion (colorconvert.cpp) --------------------------------
// One output row from the component rows `src` (as many as the frame has),
// `width` pixels. 16-bit forms read and write uint16_t samples; `maxval` is
// the largest sample value (255, 4095, 65535).
// (ColorRowFn is declared with the decoder.)

// YCbCr into three separate R, G, B planes (planar destinations).
void ycbcrToRgbPlanarRow(const uint8_t *const *src, uint8_t *const *dst, int width);

// The conversion from a frame colour with `ncomp` components into a
// destination colour, or null when there is none.
ColorRowFn selectColorRow(_JPEG_COLOR from, int ncomp, _JPEG_COLOR to, bool wide,
                          _JPEG_SAMPLING frameSampling, _JPEG_SAMPLING dstSampling);

} // namespace jpegdec

#endif // JPEGDEC_P_H
