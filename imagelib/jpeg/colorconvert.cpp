// Colour conversion of CC buffer rows into the destination (and the plain
// copy-out of planar destinations). Fixed-point JFIF (T.871) YCbCr.
#include "jpegdec_p.h"

#include <cmath>
#include <cstring>

namespace jpegdec {
namespace {

// Fixed point with 16 fraction bits. kHalf (32768) is one half, added before a right shift so that
// the shift rounds to nearest instead of flooring.
constexpr int kFixBits = 16;
constexpr int kHalf = 1 << (kFixBits - 1);

// Rounds half away from zero so that negative constants mirror positive ones: fix16(1.402) =
// int(91881.47 + 0.5) = 91881.
constexpr int fix16(double x)
{
    return int(x * (1 << kFixBits) + (x < 0 ? -0.5 : 0.5));
}

// Per-chroma-value terms for 8-bit samples, built once.
struct YccTables {
    // crR and cbB hold finished integer offsets. crG and cbG stay unshifted so that the green term
    // adds both and shifts once, and cbG carries kHalf so that this one shift rounds. For Cr = 255
    // (x = 127), crR = (91881 * 127 + 32768) >> 16 = 178.
    int crR[256], cbB[256], crG[256], cbG[256];
    YccTables()
    {
        for (int i = 0; i < 256; i++) {
            int x = i - 128;
            crR[i] = (fix16(1.402) * x + kHalf) >> kFixBits;
            cbB[i] = (fix16(1.772) * x + kHalf) >> kFixBits;
            crG[i] = -fix16(0.714136286) * x;
            cbG[i] = -fix16(0.344136286) * x + kHalf;
        }
    }
};

// The table is built on the first call. C++ initialises a function-local static once, even with
// concurrent callers.
const YccTables &ycc()
{
    static const YccTables t;
    return t;
}

// Forward (encoding) gamma of the CMYK paths: linear 0..1 to BT.709 transfer.
struct GammaTable {
    uint8_t v[256];
    // Below 0.018 the curve is the linear segment 4.5x; above it, the power law applies. This
    // gives v[0] = 0, v[4] = 18 (4.5 * 4) and v[255] = 255.
    GammaTable()
    {
        for (int i = 0; i < 256; i++) {
            double x = i / 255.0;
            double y = x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099;
            long r = std::lround(y * 255.0);
            v[i] = uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
        }
    }
};

const GammaTable &gamma()
{
    static const GammaTable t;
    return t;
}

inline uint8_t clamp8(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The weights 19595 + 38470 + 7471 sum to 65536, so equal R, G and B give back that same value
// exactly.
inline int grayOf(int r, int g, int b)
{
    return (fix16(0.299) * r + fix16(0.587) * g + fix16(0.114) * b + kHalf) >> kFixBits;
}

// Byte offsets of R, G, B (and A) in an output pixel.
template <bool kBgr>
struct Order {
    // kBgr swaps the red and blue offsets. Alpha, where present, is always byte 3.
    static constexpr int r = kBgr ? 2 : 0;
    static constexpr int g = 1;
    static constexpr int b = kBgr ? 0 : 2;
};

// width counts samples, not bytes. The unused last argument keeps the shared row-function
// signature.
template <typename T>
void copy1(const uint8_t *const *src, uint8_t *dst, int width, int)
{
    std::memcpy(dst, src[0], size_t(width) * sizeof(T));
}

// Each grey sample fills R, G and B. A fourth channel gets maxval, the opaque value at the frame
// precision (255 for 8-bit samples).
template <typename T, int kN>
void dupGray(const uint8_t *const *src, uint8_t *dst, int width, int maxval)
{
    const T *g = reinterpret_cast<const T *>(src[0]);
    T *out = reinterpret_cast<T *>(dst);
    for (int x = 0; x < width; x++, out += kN) {
        out[0] = out[1] = out[2] = g[x];
        if (kN == 4)
            out[3] = T(maxval);
    }
}

// With kReverse, output channels 0..2 read source planes 2, 1, 0, which turns RGB into BGR. A
// fourth channel always reads plane 3. kN may not exceed 4, the size of p.
template <typename T, int kN, bool kReverse>
void interleave(const uint8_t *const *src, uint8_t *dst, int width, int)
{
    const T *p[4];
    for (int k = 0; k < kN; k++)
        p[k] = reinterpret_cast<const T *>(src[kReverse && k < 3 ? 2 - k : k]);
    T *out = reinterpret_cast<T *>(dst);
    for (int x = 0; x < width; x++, out += kN)
        for (int k = 0; k < kN; k++)
            out[k] = p[k][x];
}

template <bool kBgr>
void rgbToAlpha(const uint8_t *const *src, uint8_t *dst, int width, int)
{
    using O = Order<kBgr>;
    for (int x = 0; x < width; x++, dst += 4) {
        dst[O::r] = src[0][x];
        dst[O::g] = src[1][x];
        dst[O::b] = src[2][x];
        dst[3] = 255;
    }
}

void rgbToGray(const uint8_t *const *src, uint8_t *dst, int width, int)
{
    for (int x = 0; x < width; x++)
        dst[x] = uint8_t(grayOf(src[0][x], src[1][x], src[2][x]));
}

// Y = 100 with Cb = Cr = 128 gives x = 0 in every table, a green term of 32768 >> 16 = 0, and the
// grey pixel (100, 100, 100). clamp8 keeps sums such as 200 + 178 within 0..255.
template <bool kBgr, int kN>
void ycbcrToRgb(const uint8_t *const *src, uint8_t *dst, int width, int)
{
    using O = Order<kBgr>;
    const YccTables &t = ycc();
    const uint8_t *y = src[0], *cb = src[1], *cr = src[2];
    for (int x = 0; x < width; x++, dst += kN) {
        int yy = y[x];
        dst[O::r] = clamp8(yy + t.crR[cr[x]]);
        dst[O::g] = clamp8(yy + ((t.cbG[cb[x]] + t.crG[cr[x]]) >> kFixBits));
        dst[O::b] = clamp8(yy + t.cbB[cb[x]]);
        if (kN == 4)
            dst[3] = 255;
    }
}

// Wide samples (12-bit frames): the same formulas around maxval/2.
template <bool kBgr>
void ycbcrToRgb16(const uint8_t *const *src, uint8_t *dst, int width, int maxval)
{
    using O = Order<kBgr>;
    const uint16_t *y = reinterpret_cast<const uint16_t *>(src[0]);
    const uint16_t *cb = reinterpret_cast<const uint16_t *>(src[1]);
    const uint16_t *cr = reinterpret_cast<const uint16_t *>(src[2]);
    uint16_t *out = reinterpret_cast<uint16_t *>(dst);
    // For 12-bit data, maxval is 4095 and center is 2048, the chroma zero point. The terms are
    // computed inline rather than from the 256-entry tables, results are clamped to 0..maxval, and
    // the output always has three samples per pixel.
    const int center = (maxval + 1) / 2;
    auto clamp = [maxval](int64_t v) { return uint16_t(v < 0 ? 0 : v > maxval ? maxval : v); };
    for (int x = 0; x < width; x++, out += 3) {
        int64_t yy = y[x], b = cb[x] - center, r = cr[x] - center;
        out[O::r] = clamp(yy + ((fix16(1.402) * r + kHalf) >> kFixBits));
        out[O::g] = clamp(yy + ((-fix16(0.344136286) * b - fix16(0.714136286) * r + kHalf) >> kFixBits));
        out[O::b] = clamp(yy + ((fix16(1.772) * b + kHalf) >> kFixBits));
    }
}

// Packs Y0 Cb Y1 Cr. Pixel x writes its Y, then Cb (even x) or Cr (odd x) of chroma sample x / 2,
// so pixels 0 and 1 share Cb[0] and Cr[0] and the chroma planes are read at half width.
void ycbcrTo422(const uint8_t *const *src, uint8_t *dst, int width, int)
{
    for (int x = 0; x < width; x++, dst += 2) {
        dst[0] = src[0][x];
        dst[1] = (x & 1) ? src[2][x >> 1] : src[1][x >> 1];
    }
}

// YCC of a YCCK pixel to its (Adobe, inverted) C, M, Y.
inline void yccToCmy(int y, int cb, int cr, int &c, int &m, int &ye)
{
    // The YCC part decodes like YCbCr, and each channel is then subtracted from 255. The callers
    // pass the same variables as inputs and outputs; this works because the inputs are taken by
    // value.
    const YccTables &t = ycc();
    c = 255 - clamp8(y + t.crR[cr]);
    m = 255 - clamp8(y + ((t.cbG[cb] + t.crG[cr]) >> kFixBits));
    ye = 255 - clamp8(y + t.cbB[cb]);
}

// K passes through unchanged; each output pixel is 4 bytes.
void ycckToCmyk(const uint8_t *const *src, uint8_t *dst, int width, int)
{
    for (int x = 0; x < width; x++, dst += 4) {
        int c, m, y;
        yccToCmy(src[0][x], src[1][x], src[2][x], c, m, y);
        dst[0] = uint8_t(c);
        dst[1] = uint8_t(m);
        dst[2] = uint8_t(y);
        dst[3] = src[3][x];
    }
}

// Computes v * k / 255 rounded to nearest, with ties going down. For inputs in 0..255 the result
// stays in 0..255, so it can index the gamma table: (128 * 128 + 127) / 255 = 64.
inline int premul(int v, int k)
{
    return (v * k + 127) / 255;
}

// CMYK (as Adobe stores it) or YCCK to colour: each of C, M, Y times K/255,
// then the forward gamma; or to grey from the premultiplied values.
template <bool kYcck, int kN, bool kBgr>
void cmykToRgb(const uint8_t *const *src, uint8_t *dst, int width, int)
{
    using O = Order<kBgr>;
    // With the stored (inverted) values, a plane times K/255 is the output level before gamma. c =
    // k = 255 gives 255 (full red), while k = 0 gives black whatever c is.
    const uint8_t *g = gamma().v;
    for (int x = 0; x < width; x++, dst += kN) {
        int c = src[0][x], m = src[1][x], y = src[2][x], k = src[3][x];
        if (kYcck)
            yccToCmy(c, m, y, c, m, y);
        dst[O::r] = g[premul(c, k)];
        dst[O::g] = g[premul(m, k)];
        dst[O::b] = g[premul(y, k)];
        if (kN == 4)
            dst[3] = 255;
    }
}

// The grey result comes from the premultiplied values directly, without the gamma table.
template <bool kYcck>
void cmykToGray(const uint8_t *const *src, uint8_t *dst, int width, int)
{
    for (int x = 0; x < width; x++) {
        int c = src[0][x], m = src[1][x], y = src[2][x], k = src[3][x];
        if (kYcck)
            yccToCmy(c, m, y, c, m, y);
        dst[x] = uint8_t(grayOf(premul(c, k), premul(m, k), premul(y, k)));
    }
}

// Returns nullptr for a CMYK target or any other target. The caller selects CMYK output itself.
template <bool kYcck>
ColorRowFn fourToColor(_JPEG_COLOR to)
{
    switch (to) {
    case JPEG_COLOR_RGB: return cmykToRgb<kYcck, 3, false>;
    case JPEG_COLOR_BGR: return cmykToRgb<kYcck, 3, true>;
    case JPEG_COLOR_RGBA: return cmykToRgb<kYcck, 4, false>;
    case JPEG_COLOR_BGRA: return cmykToRgb<kYcck, 4, true>;
    case JPEG_COLOR_GRAY: return cmykToGray<kYcck>;
    default: return nullptr;
    }
}

// Plain RGB and BGR reuse interleave. Only the alpha targets need rgbToAlpha to add the 255
// channel.
ColorRowFn rgbToColor(_JPEG_COLOR to)
{
    switch (to) {
    case JPEG_COLOR_RGB: return interleave<uint8_t, 3, false>;
    case JPEG_COLOR_BGR: return interleave<uint8_t, 3, true>;
    case JPEG_COLOR_RGBA: return rgbToAlpha<false>;
    case JPEG_COLOR_BGRA: return rgbToAlpha<true>;
    case JPEG_COLOR_GRAY: return rgbToGray;
    default: return nullptr;
    }
}

} // namespace

// Uses the same table arithmetic as ycbcrToRgb, but writes R, G and B into three separate planes.
void ycbcrToRgbPlanarRow(const uint8_t *const *src, uint8_t *const *dst, int width)
{
    const YccTables &t = ycc();
    for (int x = 0; x < width; x++) {
        int yy = src[0][x], cb = src[1][x], cr = src[2][x];
        dst[0][x] = clamp8(yy + t.crR[cr]);
        dst[1][x] = clamp8(yy + ((t.cbG[cb] + t.crG[cr]) >> kFixBits));
        dst[2][x] = clamp8(yy + t.cbB[cb]);
    }
}

// Returns nullptr for any pair it cannot convert. When kernels are given, the four 8-bit
// YCbCr-to-colour cases come from that table. plainDecoderKernels fills its table by calling here
// without kernels, so it receives the scalar ycbcrToRgb versions.
ColorRowFn selectColorRow(_JPEG_COLOR from, int ncomp, _JPEG_COLOR to, bool wide,
                          _JPEG_SAMPLING frameSampling, _JPEG_SAMPLING dstSampling,
                          const DecoderKernels *kernels)
{
    // A one-component frame is grey whatever a marker claimed.
    if (ncomp == 1 && from != JPEG_COLOR_UNKNOWN)
        from = JPEG_COLOR_GRAY;
    // The ">=" tests mean frames with more components than needed still match; only the first
    // three or four planes are read.
    const bool three = ncomp >= 3, four = ncomp >= 4;
    // Wide samples support only raw copies, grey, and packed three-channel RGB or BGR. Alpha and
    // CMYK targets give nullptr.
    if (wide) {
        switch (from) {
        case JPEG_COLOR_UNKNOWN:
            if (to == JPEG_COLOR_UNKNOWN)
                return ncomp == 1 ? copy1<uint16_t> : ncomp == 3 ? interleave<uint16_t, 3, false>
                     : ncomp == 4 ? interleave<uint16_t, 4, false> : nullptr;
            // Three unmarked components are taken as RGB.
            if (ncomp == 3 && (to == JPEG_COLOR_RGB || to == JPEG_COLOR_BGR))
                return to == JPEG_COLOR_RGB ? interleave<uint16_t, 3, false> : interleave<uint16_t, 3, true>;
            return nullptr;
        case JPEG_COLOR_GRAY:
            return to == JPEG_COLOR_GRAY ? copy1<uint16_t>
                 : to == JPEG_COLOR_RGB || to == JPEG_COLOR_BGR ? dupGray<uint16_t, 3> : nullptr;
        case JPEG_COLOR_RGB:
            if (!three)
                return nullptr;
            return to == JPEG_COLOR_RGB ? interleave<uint16_t, 3, false>
                 : to == JPEG_COLOR_BGR ? interleave<uint16_t, 3, true> : nullptr;
        case JPEG_COLOR_YCBCR:
            if (!three)
                return nullptr;
            return to == JPEG_COLOR_RGB ? ycbcrToRgb16<false>
                 : to == JPEG_COLOR_BGR ? ycbcrToRgb16<true>
                 : to == JPEG_COLOR_GRAY ? copy1<uint16_t> : nullptr;
        default:
            return nullptr;
        }
    }
    switch (from) {
    case JPEG_COLOR_UNKNOWN:
        // UNKNOWN to UNKNOWN copies or interleaves the planes unchanged, for 1, 3 or 4 components
        // only.
        if (to == JPEG_COLOR_UNKNOWN)
            return ncomp == 1 ? copy1<uint8_t> : ncomp == 3 ? interleave<uint8_t, 3, false>
                 : ncomp == 4 ? interleave<uint8_t, 4, false> : nullptr;
        // Unmarked three- and four-component frames are taken as RGB and CMYK.
        if (ncomp == 3)
            return rgbToColor(to);
        if (ncomp == 4)
            return fourToColor<false>(to);
        return nullptr;
    case JPEG_COLOR_GRAY:
        switch (to) {
        case JPEG_COLOR_GRAY: return copy1<uint8_t>;
        case JPEG_COLOR_RGB:
        case JPEG_COLOR_BGR: return dupGray<uint8_t, 3>;
        case JPEG_COLOR_RGBA:
        case JPEG_COLOR_BGRA: return dupGray<uint8_t, 4>;
        default: return nullptr;
        }
    case JPEG_COLOR_RGB:
        return three ? rgbToColor(to) : nullptr;
    case JPEG_COLOR_YCBCR:
        if (!three)
            return nullptr;
        switch (to) {
        // Grey from YCbCr copies the Y plane alone.
        case JPEG_COLOR_GRAY: return copy1<uint8_t>;
        case JPEG_COLOR_RGB: return kernels ? kernels->ycc[YccToRgb] : ycbcrToRgb<false, 3>;
        case JPEG_COLOR_BGR: return kernels ? kernels->ycc[YccToBgr] : ycbcrToRgb<true, 3>;
        case JPEG_COLOR_RGBA: return kernels ? kernels->ycc[YccToRgba] : ycbcrToRgb<false, 4>;
        case JPEG_COLOR_BGRA: return kernels ? kernels->ycc[YccToBgra] : ycbcrToRgb<true, 4>;
        // Packed 4:2:2 output needs both the frame and the destination at 4:2:2, because
        // ycbcrTo422 reads chroma at half width.
        case JPEG_COLOR_YCBCR:
            return frameSampling == JPEG_SAMPLING_422 && dstSampling == JPEG_SAMPLING_422 ? ycbcrTo422
                                                                                         : nullptr;
        default: return nullptr;
        }
    case JPEG_COLOR_CMYK:
        if (!four)
            return nullptr;
        // CMYK passes through interleaved. Any other target goes through the premultiply-and-gamma
        // converters.
        return to == JPEG_COLOR_CMYK ? interleave<uint8_t, 4, false> : fourToColor<false>(to);
    case JPEG_COLOR_YCCK:
        if (!four)
            return nullptr;
        // YCCK to CMYK converts only the YCC part and keeps K.
        return to == JPEG_COLOR_CMYK ? ycckToCmyk : fourToColor<true>(to);
    default:
        return nullptr;
    }
}

} // namespace jpegdec

// Takes the rows of the MCU row, minus the bottom padding on the last one, divided by the scale
// divisor and rounded up. With 16-row MCUs, 6 padding rows and divisor 2, the last row yields (10
// + 1) / 2 = 5 and every other row yields 8.
int CJPEGDecoder::outputRows(int mcu_row, int divisor) const
{
    int rows = mcu_row == m_numyMCU - 1 ? m_mcuHeight - m_yPadding : m_mcuHeight;
    return (rows + divisor - 1) / divisor;
}

// Converts one MCU row from this thread's CC buffers into the destination, after clipping the row
// count and width to the destination size.
int CJPEGDecoder::ColorConvert(int mcu_row, int thread_id)
{
    const int d = m_scale_denom;
    int n = outputRows(mcu_row, d);
    if (n <= 0)
        return JPEG_ERR_NONE;
    // Never write outside what the caller described.
    const int64_t y0 = int64_t(mcu_row) * (m_mcuHeight / d);
    // y0 counts output rows. MCU row 3 with 16-row MCUs at divisor 2 starts at row 24; if the
    // destination is 30 rows high, only 6 of its 8 rows are written.
    if (y0 >= m_dst_size.height)
        return JPEG_ERR_NONE;
    if (y0 + n > m_dst_size.height)
        n = int(m_dst_size.height - y0);
    // The output width rounds up like the rows: 1001 pixels at divisor 4 give 251, which is then
    // limited to the destination width.
    int width = (m_jpeg_width + d - 1) / d;
    if (width > m_dst_size.width)
        width = m_dst_size.width;

    // Entries beyond the frame's component count stay null. The converter chosen for that count
    // reads only the planes it needs.
    const uint8_t *cc[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = 0; k < m_jpeg_ncomp; k++)
        cc[k] = m_ccomp[k].GetCCBufferPtr(thread_id);
    const uint8_t *src[4] = {nullptr, nullptr, nullptr, nullptr};

    // This path does not consult m_color_row. It reads the first three planes as Y, Cb and Cr.
    if (m_dst_planar) {
        // YCbCr into separate R, G, B planes, all at the first plane's step.
        for (int y = 0; y < n; y++) {
            for (int k = 0; k < 3; k++)
                src[k] = cc[k] + y * m_ccomp[k].m_cc_step;
            uint8_t *dst[3];
            for (int k = 0; k < 3; k++)
                dst[k] = m_dst_plane[k] + (y0 + y) * m_dst_step[0];
            jpegdec::ycbcrToRgbPlanarRow(src, dst, width);
        }
        return JPEG_ERR_NONE;
    }
    if (!m_color_row)
        return JPEG_ERR_NOT_IMPLEMENTED;
    // maxval is 255 for 8-bit frames and 4095 for 12-bit frames. Only the converters that use
    // their last argument read it.
    const int maxval = (1 << m_jpeg_precision) - 1;
    // y0 is 64-bit, so the byte offset of the first row is computed in 64 bits.
    uint8_t *dst = m_dst_plane[0] + y0 * m_dst_step[0];
    for (int y = 0; y < n; y++, dst += m_dst_step[0]) {
        for (int k = 0; k < m_jpeg_ncomp; k++)
            src[k] = cc[k] + y * m_ccomp[k].m_cc_step;
        m_color_row(src, dst, width, maxval);
    }
    return JPEG_ERR_NONE;
}

// Copies each component's samples into its own destination plane, without colour conversion.
int CJPEGDecoder::ProcessBuffer(int mcu_row, int thread_id)
{
    const int d = m_scale_denom;
    const bool last = mcu_row == m_numyMCU - 1;
    for (int k = 0; k < m_jpeg_ncomp; k++) {
        CJPEGColorComponent &c = m_ccomp[k];
        // Every component needs a plane. The check runs per component, so earlier planes may
        // already hold this row when it fails.
        if (!m_dst_plane[k])
            return JPEG_ERR_WRONG_PARAMETERS;
        // Samples above 8 bits take two bytes each. This branch copies full-size rows and width,
        // minus the bottom padding on the last MCU row, and bypasses the sampling cases below.
        if (m_dst_precision > 8) {
            int rows = m_mcuHeight - (last ? m_yPadding : 0);
            const uint8_t *src = c.GetCCBufferPtr(thread_id);
            uint8_t *dst = m_dst_plane[k] + int64_t(mcu_row) * m_dst_step[k] * m_mcuHeight;
            const int width = m_dst_size.width < m_jpeg_width ? m_dst_size.width : m_jpeg_width;
            for (int y = 0; y < rows; y++)
                std::memcpy(dst + int64_t(y) * m_dst_step[k], src + y * c.m_cc_step, size_t(width) * 2);
            continue;
        }
        const uint8_t *src;
        int step, rows, padding;
        // Full-resolution components read the CC buffer, while the 2x2 and 2x1 factors read the SS
        // buffer. For 2x2, the copy starts one SS row down, takes m_ss_height - 2 rows, and halves
        // the padding. Any other factor pair is rejected.
        if (c.m_h_factor == 1 && c.m_v_factor == 1) {
            src = c.GetCCBufferPtr(thread_id);
            step = c.m_cc_step;
            rows = c.m_ss_height;
            padding = m_yPadding;
        } else if (c.m_h_factor == 2 && c.m_v_factor == 2) {
            src = c.GetSSBufferPtr(thread_id) + c.m_ss_step;
            step = c.m_ss_step;
            rows = c.m_ss_height - 2;
            padding = m_yPadding / 2;
        } else if (c.m_h_factor == 2 && c.m_v_factor == 1) {
            src = c.GetSSBufferPtr(thread_id);
            step = c.m_ss_step;
            rows = c.m_ss_height;
            padding = m_yPadding;
        } else {
            return JPEG_ERR_NOT_IMPLEMENTED;
        }
        // Rounds up after scaling: 16 rows with 6 padding rows at divisor 1 copy 10. A count of
        // zero or less returns from the whole call, so later components are not copied for this
        // row.
        int copy = (rows - (last ? padding : 0) + d - 1) / d;
        if (copy <= 0)
            return JPEG_ERR_NONE;
        // The buffers run to whole MCUs; the plane holds only the
        // component's own width (of a full one, the destination's).
        const int compW = int((int64_t(m_jpeg_width) * c.m_hsampling + m_max_hsampling - 1) / m_max_hsampling);
        int width = (compW + d - 1) / d;
        if (c.m_h_factor == 1 && width > m_dst_size.width)
            width = m_dst_size.width;
        // A row never copies more than step / d bytes of its source buffer.
        if (width > step / d)
            width = step / d;
        // Skips the rows already written for earlier MCU rows: with 16 rows and d = 2, MCU row 3
        // starts 24 rows down.
        uint8_t *dst = m_dst_plane[k] + int64_t(mcu_row) * rows / d * m_dst_step[k];
        for (int y = 0; y < copy; y++)
            std::memcpy(dst + int64_t(y) * m_dst_step[k], src + y * step, size_t(width));
    }
    return JPEG_ERR_NONE;
}
