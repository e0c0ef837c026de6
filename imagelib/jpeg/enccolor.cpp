/*
 * Converts one source row into separate component lines for the encoder: packed RGB-family pixels
 * to Y or YCbCr, planar RGB and grey to YCbCr, inverted CMYK to YCCK, packed 4:2:2 to three
 * planes, and plain channel splits for 8- and 16-bit samples. Every conversion goes through three
 * fixed-point helpers that share one set of weights. The packed entry points pick a loop with
 * compile-time byte offsets.
 */
#include "enccolor.h"

#include <algorithm>
#include <cstring>

namespace jpegenc {

namespace {
// 16 fraction bits; each row of weights sums to 65536 (Y) or 0 (Cb, Cr).
constexpr int32_t kYR = 19595, kYG = 38470, kYB = 7471;
// The Cb and Cr weights each sum to 0, so any grey input lands on the bias alone: (128 << 16 +
// 32767) >> 16 = 128.
constexpr int32_t kCbR = -11059, kCbG = -21709, kCbB = 32768;
// For b = 255 and r = g = 0, Cb sums to 8355840 + 8388608 + 32767 = 16777215, which shifts to 255.
// A bias of exactly one half would give 256, which wraps to 0 in the uint8_t.
constexpr int32_t kCrR = 32768, kCrG = -27439, kCrB = -5329;
// Cb and Cr round half down so that 255 stays in range.
constexpr int32_t kChromaBias = (128 << 16) + 32767;

// The Y weights sum to 65536, so r = g = b = v yields exactly v.
inline uint8_t toY(int32_t r, int32_t g, int32_t b)
{
    return uint8_t((kYR * r + kYG * g + kYB * b + 32768) >> 16);
}
inline uint8_t toCb(int32_t r, int32_t g, int32_t b)
{
    return uint8_t((kCbR * r + kCbG * g + kCbB * b + kChromaBias) >> 16);
}
inline uint8_t toCr(int32_t r, int32_t g, int32_t b)
{
    return uint8_t((kCrR * r + kCrG * g + kCrB * b + kChromaBias) >> 16);
}

template <int R, int G, int B, int S>
void toYCbCr(const uint8_t *src, int width, uint8_t *y, uint8_t *cb, uint8_t *cr)
{
    for (int i = 0; i < width; ++i, src += S) {
        const int32_t r = src[R], g = src[G], b = src[B];
        y[i] = toY(r, g, b);
        cb[i] = toCb(r, g, b);
        cr[i] = toCr(r, g, b);
    }
}

template <int R, int G, int B, int S>
void toGrey(const uint8_t *src, int width, uint8_t *y)
{
    for (int i = 0; i < width; ++i, src += S)
        y[i] = toY(src[R], src[G], src[B]);
}
} // namespace

// Any order other than the first three takes the BGRA loop; o.g and o.b are never read.
void rowToYCbCr(const uint8_t *src, int width, PixelOrder o, uint8_t *y, uint8_t *cb, uint8_t *cr)
{
    // The four layouts the encoder meets get their own loops.
    if (o.r == 0 && o.stride == 3)
        toYCbCr<0, 1, 2, 3>(src, width, y, cb, cr);
    else if (o.r == 2 && o.stride == 3)
        toYCbCr<2, 1, 0, 3>(src, width, y, cb, cr);
    else if (o.r == 0 && o.stride == 4)
        toYCbCr<0, 1, 2, 4>(src, width, y, cb, cr);
    else
        toYCbCr<2, 1, 0, 4>(src, width, y, cb, cr);
}

void rowToY(const uint8_t *src, int width, PixelOrder o, uint8_t *y)
{
    if (o.r == 0 && o.stride == 3)
        toGrey<0, 1, 2, 3>(src, width, y);
    else if (o.r == 2 && o.stride == 3)
        toGrey<2, 1, 0, 3>(src, width, y);
    else if (o.r == 0 && o.stride == 4)
        toGrey<0, 1, 2, 4>(src, width, y);
    else
        toGrey<2, 1, 0, 4>(src, width, y);
}

void rowPlanarToYCbCr(const uint8_t *r, const uint8_t *g, const uint8_t *b, int width, uint8_t *y, uint8_t *cb,
                      uint8_t *cr)
{
    for (int i = 0; i < width; ++i) {
        y[i] = toY(r[i], g[i], b[i]);
        cb[i] = toCb(r[i], g[i], b[i]);
        cr[i] = toCr(r[i], g[i], b[i]);
    }
}

void rowGreyToYCbCr(const uint8_t *src, int width, uint8_t *y, uint8_t *cb, uint8_t *cr)
{
    std::memcpy(y, src, size_t(width));
    std::memset(cb, 128, size_t(width));
    std::memset(cr, 128, size_t(width));
}

// A pixel with no ink, (0, 0, 0, k), becomes R = G = B = 255, giving Y = 255 and Cb = Cr = 128.
void rowCMYKToYCCK(const uint8_t *src, int width, uint8_t *y, uint8_t *cb, uint8_t *cr, uint8_t *k)
{
    for (int i = 0; i < width; ++i, src += 4) {
        const int32_t r = 255 - src[0], g = 255 - src[1], b = 255 - src[2];
        y[i] = toY(r, g, b);
        cb[i] = toCb(r, g, b);
        cr[i] = toCr(r, g, b);
        k[i] = src[3];
    }
}

// A width of 5 gives 3 pairs: five Y samples, and three each of Cb and Cr. The last pair still
// reads all four bytes, so src must hold 4 * pairs bytes.
void rowUnpackYCbCr422(const uint8_t *src, int width, uint8_t *y, uint8_t *cb, uint8_t *cr)
{
    const int pairs = (width + 1) / 2;
    for (int i = 0; i < pairs; ++i, src += 4) {
        y[2 * i] = src[0];
        if (2 * i + 1 < width)
            y[2 * i + 1] = src[2];
        cb[i] = src[1];
        cr[i] = src[3];
    }
}

void rowSplit8(const uint8_t *src, int width, int channels, uint8_t *const *dst)
{
    if (channels == 1) {
        std::memcpy(dst[0], src, size_t(width));
        return;
    }
    for (int c = 0; c < channels; ++c) {
        const uint8_t *s = src + c;
        uint8_t *d = dst[c];
        for (int i = 0; i < width; ++i, s += channels)
            d[i] = *s;
    }
}

// Each int16_t is reread as uint16_t before clamping, so -1 becomes 65535 and clamps to maxval
// (4095 for 12-bit samples).
void rowSplit16(const int16_t *src, int width, int channels, uint16_t *const *dst, int maxval)
{
    for (int c = 0; c < channels; ++c) {
        const int16_t *s = src + c;
        uint16_t *d = dst[c];
        for (int i = 0; i < width; ++i, s += channels)
            d[i] = uint16_t(std::clamp<int>(uint16_t(*s), 0, maxval));
    }
}

} // namespace jpegenc
