// Encoder only: colour conversion of one source row into component lines.
// JFIF equations in 16-bit fixed point; Y, Cb and Cr in 0..255, Cb and Cr
// centred on 128.
#ifndef ENCCOLOR_H
#define ENCCOLOR_H

#include <cstdint>

namespace jpegenc {

// Byte offsets of R, G and B inside a packed pixel of `stride` bytes.
struct PixelOrder {
    int r, g, b, stride;
};
constexpr PixelOrder kOrderRGB{0, 1, 2, 3};
constexpr PixelOrder kOrderBGR{2, 1, 0, 3};
constexpr PixelOrder kOrderRGBA{0, 1, 2, 4};
constexpr PixelOrder kOrderBGRA{2, 1, 0, 4};

void rowToYCbCr(const uint8_t *src, int width, PixelOrder order, uint8_t *y, uint8_t *cb, uint8_t *cr);
void rowToY(const uint8_t *src, int width, PixelOrder order, uint8_t *y);
void rowPlanarToYCbCr(const uint8_t *r, const uint8_t *g, const uint8_t *b, int width, uint8_t *y, uint8_t *cb,
                      uint8_t *cr);
// Grey as R = G = B: Y is the grey value, Cb and Cr are 128.
void rowGreyToYCbCr(const uint8_t *src, int width, uint8_t *y, uint8_t *cb, uint8_t *cr);
// C, M, Y inverted to R, G, B, then YCbCr; K copied.
void rowCMYKToYCCK(const uint8_t *src, int width, uint8_t *y, uint8_t *cb, uint8_t *cr, uint8_t *k);
// Packed Y0 Cb Y1 Cr: Y at full width, Cb and Cr at half width (rounded up).
void rowUnpackYCbCr422(const uint8_t *src, int width, uint8_t *y, uint8_t *cb, uint8_t *cr);

// Channel split of interleaved samples into planes.
void rowSplit8(const uint8_t *src, int width, int channels, uint8_t *const *dst);
// 16-bit samples are limited to 0..maxval so that no coder sees a value
// outside the frame's precision.
void rowSplit16(const int16_t *src, int width, int channels, uint16_t *const *dst, int maxval);

} // namespace jpegenc

#endif // ENCCOLOR_H
