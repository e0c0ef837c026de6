// Up-sampling of sub-sampled components from their SS buffers into the CC
// buffers, with the triangle ("fancy") filters of the JFIF convention.
#include "jpegdec_p.h"

#include <cstring>

namespace jpegdec {

// Doubles a row's width, writing outputs 2*from to 2*to-1, so callers can split one row into
// ranges. Each output blends its sample 3:1 with the neighbour on its side, and the rounding bias
// alternates between 1 and 2. Example: in = {10, 20} gives 10, (30+20+2)>>2 = 13, (60+10+1)>>2 =
// 17, 20. An end output copies its sample.
template <typename T>
void upsampleH2V1Range(const T *in, int inWidth, T *out, int from, int to)
{
    // A one-sample row has no neighbours, so both outputs copy it. Only the range that covers
    // sample 0 writes them, which keeps split calls from writing twice.
    if (inWidth == 1) {
        if (from == 0 && to > 0)
            out[0] = out[1] = in[0];
        return;
    }
    const int l = inWidth - 1;
    for (int i = from; i < to; i++) {
        const int c = 3 * in[i];
        out[2 * i] = i == 0 ? in[0] : T((c + in[i - 1] + 1) >> 2);
        out[2 * i + 1] = i == l ? in[l] : T((c + in[i + 1] + 2) >> 2);
    }
}

template <typename T>
void upsampleH2V1(const T *in, int inWidth, T *out)
{
    upsampleH2V1Range(in, inWidth, out, 0, inWidth);
}

// Writes one output row, which sits nearer to nearRow. The weights are 3x3, 3x1, 1x3 and 1x1,
// summing to 16. The bias alternates between 8 and 7. Example: near all 10, far all 20 gives sum
// 50, and each output is (150+50+8)>>4 = 13.
template <typename T>
void upsampleH2V2Range(const T *nearRow, const T *farRow, int inWidth, T *out, int from, int to)
{
    // Vertical sums 3*near + far, then the same triangle horizontally (/16);
    // at the row ends the missing neighbour is the sample itself.
    auto sum = [&](int i) { return 3 * nearRow[i] + farRow[i]; };
    const int l = inWidth - 1;
    for (int i = from; i < to; i++) {
        const int c = 3 * sum(i);
        out[2 * i] = T((c + sum(i == 0 ? 0 : i - 1) + 8) >> 4);
        out[2 * i + 1] = T((c + sum(i == l ? l : i + 1) + 7) >> 4);
    }
}

template <typename T>
void upsampleH2V2(const T *nearRow, const T *farRow, int inWidth, T *out)
{
    upsampleH2V2Range(nearRow, farRow, inWidth, out, 0, inWidth);
}

// Nearest-neighbour widening writes inWidth*factor samples. Example: {5, 9} with factor 3 gives 5
// 5 5 9 9 9.
template <typename T>
void upsampleReplicate(const T *in, int inWidth, int factor, T *out)
{
    for (int i = 0; i < inWidth; i++)
        for (int j = 0; j < factor; j++)
            *out++ = in[i];
}

// Explicit instantiations let other translation units link these templates. The Range forms exist
// only for 8-bit samples.
template void upsampleH2V1Range<uint8_t>(const uint8_t *, int, uint8_t *, int, int);
template void upsampleH2V2Range<uint8_t>(const uint8_t *, const uint8_t *, int, uint8_t *, int, int);
template void upsampleH2V1<uint8_t>(const uint8_t *, int, uint8_t *);
template void upsampleH2V1<uint16_t>(const uint16_t *, int, uint16_t *);
template void upsampleH2V2<uint8_t>(const uint8_t *, const uint8_t *, int, uint8_t *);
template void upsampleH2V2<uint16_t>(const uint16_t *, const uint16_t *, int, uint16_t *);
template void upsampleReplicate<uint8_t>(const uint8_t *, int, int, uint8_t *);
template void upsampleReplicate<uint16_t>(const uint16_t *, int, int, uint16_t *);

} // namespace jpegdec

namespace {

// The 8-bit filters of the image's kernel set, or the plain 16-bit ones.
template <typename T>
struct Filters {
    // Whole-row filters. For 8-bit samples they come from the decoder's m_kernels, otherwise from
    // the uint16_t templates.
    void (*h2v1)(const T *, int, T *);
    void (*h2v2)(const T *, const T *, int, T *);
};

// Reads this thread's SS buffer and writes its CC buffer, choosing the filter by the component's
// sampling factors. Rows are addressed by byte step, so T only sets how many samples a row holds.
template <typename T>
void upsampleComponent(CJPEGColorComponent &c, int mcuRow, int mcuHeight, int divisor,
                       int outWidth, bool keep422, const Filters<T> &filters, int thread_id)
{
    using namespace jpegdec;
    const auto h2v1 = filters.h2v1;
    const auto h2v2 = filters.h2v2;
    uint8_t *ss = c.GetSSBufferPtr(thread_id);
    uint8_t *cc = c.GetCCBufferPtr(thread_id);
    const int ssStep = c.m_ss_step, ccStep = c.m_cc_step;
    // Counts the samples in a row's whole step, including any padding past the image width.
    const int ssSamples = ssStep / int(sizeof(T));
    auto ssRow = [&](int y) { return reinterpret_cast<T *>(ss + y * ssStep); };
    auto ccRow = [&](int y) { return reinterpret_cast<T *>(cc + y * ccStep); };

    if (c.m_h_factor == 2 && c.m_v_factor == 1) {
        if (keep422) {
            // Packed 4:2:2 output keeps chroma at half width.
            for (int y = 0; y < c.m_ss_height; y++)
                std::memcpy(ccRow(y), ssRow(y), size_t(ssStep));
            return;
        }
        // Unscaled, the whole padded row is filtered. When scaled, only enough samples to cover
        // outWidth are filtered. Example: outWidth 101 gives 51 input samples.
        int inWidth = divisor == 1 ? ssSamples : (outWidth + 1) / 2;
        for (int y = 0; y < mcuHeight / divisor; y++)
            h2v1(ssRow(y), inWidth, ccRow(y));
    } else if (c.m_h_factor == 1 && c.m_v_factor == 2) {
        // A vertical factor of 2 alone needs no blending: each stored row fills two output rows.
        for (int y = 0; y < mcuHeight / 2; y++) {
            std::memcpy(ccRow(2 * y), ssRow(y), size_t(ssStep));
            std::memcpy(ccRow(2 * y + 1), ssRow(y), size_t(ssStep));
        }
    } else if (c.m_h_factor == 2 && c.m_v_factor == 2) {
        // Data rows 1..last; row 0 holds the previous MCU row's last data
        // row, row last+1 repeats this one's (the next is not decoded yet).
        const int last = (mcuHeight / 2) / divisor;
        const int below = last + 1;
        // Must run before the next copy. Row `below` still holds the previous MCU row's last data
        // row, and the next line overwrites it. The first MCU row has nothing above it, so its
        // first data row stands in.
        std::memcpy(ssRow(0), ssRow(mcuRow == 0 ? 1 : below), size_t(ssStep));
        std::memcpy(ssRow(below), ssRow(last), size_t(ssStep));
        const int inWidth = ssSamples / divisor;
        // Each input row j yields two output rows: first blended with the row above, then with the
        // row below. Example: last = 8 gives CC rows 0 to 15.
        for (int j = 1; j <= last; j++) {
            h2v2(ssRow(j), ssRow(j - 1), inWidth, ccRow(2 * (j - 1)));
            h2v2(ssRow(j), ssRow(j + 1), inWidth, ccRow(2 * j - 1));
        }
    } else {
        // Any other factors replicate each sample h_factor times, then copy the row down
        // v_factor-1 times. Both steps stop at m_cc_height.
        for (int y = 0; y < c.m_ss_height && y * c.m_v_factor < c.m_cc_height; y++) {
            T *out = ccRow(y * c.m_v_factor);
            upsampleReplicate(ssRow(y), ssSamples, c.m_h_factor, out);
            for (int k = 1; k < c.m_v_factor && y * c.m_v_factor + k < c.m_cc_height; k++)
                std::memcpy(ccRow(y * c.m_v_factor + k), out, size_t(ccStep));
        }
    }
}

} // namespace

// Filters every component whose m_need_upsampling flag is set, then clears the flag, so a repeated
// call does nothing until the flag is set again. outWidth is the width rounded up by the scale:
// 1001 at 1/8 gives 126.
int CJPEGDecoder::UpSampling(int mcu_row, int thread_id)
{
    const int outWidth = (m_jpeg_width + m_scale_denom - 1) / m_scale_denom;
    // Chroma stays at half width only for a YCbCr 4:2:2 destination.
    const bool keep422 = m_dst_sampling == JPEG_SAMPLING_422 && m_dst_color == JPEG_COLOR_YCBCR;
    for (int k = 0; k < m_jpeg_ncomp; k++) {
        CJPEGColorComponent &c = m_ccomp[k];
        if (!c.m_need_upsampling)
            continue;
        // Samples wider than 8 bits use the portable uint16_t templates. 8-bit samples use the
        // image's kernel set.
        if (m_jpeg_precision > 8) {
            const Filters<uint16_t> f = {jpegdec::upsampleH2V1<uint16_t>, jpegdec::upsampleH2V2<uint16_t>};
            upsampleComponent<uint16_t>(c, mcu_row, m_mcuHeight, m_scale_denom, outWidth, keep422, f, thread_id);
        } else {
            const Filters<uint8_t> f = {m_kernels->h2v1, m_kernels->h2v2};
            upsampleComponent<uint8_t>(c, mcu_row, m_mcuHeight, m_scale_denom, outWidth, keep422, f, thread_id);
        }
        c.m_need_upsampling = 0;
    }
    return JPEG_ERR_NONE;
}
