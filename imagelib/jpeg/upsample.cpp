// Up-sampling of sub-sampled components from their SS buffers into the CC
// buffers, with the triangle ("fancy") filters of the JFIF convention.
#include "jpegdec_p.h"

#include <cstring>

namespace jpegdec {

template <typename T>
void upsampleH2V1(const T *in, int inWidth, T *out)
{
    if (inWidth <= 0)
        return;
    if (inWidth == 1) {
        out[0] = out[1] = in[0];
        return;
    }
    out[0] = in[0];
    out[1] = T((3 * in[0] + in[1] + 2) >> 2);
    for (int i = 1; i < inWidth - 1; i++) {
        int c = 3 * in[i];
        out[2 * i] = T((c + in[i - 1] + 1) >> 2);
        out[2 * i + 1] = T((c + in[i + 1] + 2) >> 2);
    }
    int l = inWidth - 1;
    out[2 * l] = T((3 * in[l] + in[l - 1] + 1) >> 2);
    out[2 * l + 1] = in[l];
}

template <typename T>
void upsampleH2V2(const T *nearRow, const T *farRow, int inWidth, T *out)
{
    if (inWidth <= 0)
        return;
    // Vertical sums 3*near + far, then the same triangle horizontally (/16).
    int prev = 3 * nearRow[0] + farRow[0];
    if (inWidth == 1) {
        out[0] = T((4 * prev + 8) >> 4);
        out[1] = T((4 * prev + 7) >> 4);
        return;
    }
    int cur = prev;
    int next = 3 * nearRow[1] + farRow[1];
    out[0] = T((4 * cur + 8) >> 4);
    out[1] = T((3 * cur + next + 7) >> 4);
    for (int i = 1; i < inWidth - 1; i++) {
        prev = cur;
        cur = next;
        next = 3 * nearRow[i + 1] + farRow[i + 1];
        out[2 * i] = T((3 * cur + prev + 8) >> 4);
        out[2 * i + 1] = T((3 * cur + next + 7) >> 4);
    }
    int l = inWidth - 1;
    out[2 * l] = T((3 * next + cur + 8) >> 4);
    out[2 * l + 1] = T((4 * next + 7) >> 4);
}

template <typename T>
void upsampleReplicate(const T *in, int inWidth, int factor, T *out)
{
    for (int i = 0; i < inWidth; i++)
        for (int j = 0; j < factor; j++)
            *out++ = in[i];
}

template void upsampleH2V1<uint8_t>(const uint8_t *, int, uint8_t *);
template void upsampleH2V1<uint16_t>(const uint16_t *, int, uint16_t *);
template void upsampleH2V2<uint8_t>(const uint8_t *, const uint8_t *, int, uint8_t *);
template void upsampleH2V2<uint16_t>(const uint16_t *, const uint16_t *, int, uint16_t *);
template void upsampleReplicate<uint8_t>(const uint8_t *, int, int, uint8_t *);
template void upsampleReplicate<uint16_t>(const uint16_t *, int, int, uint16_t *);

} // namespace jpegdec

namespace {

template <typename T>
void upsampleComponent(CJPEGColorComponent &c, int mcuRow, int mcuHeight, int divisor,
                       int outWidth, bool keep422, int thread_id)
{
    using namespace jpegdec;
    uint8_t *ss = c.GetSSBufferPtr(thread_id);
    uint8_t *cc = c.GetCCBufferPtr(thread_id);
    const int ssStep = c.m_ss_step, ccStep = c.m_cc_step;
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
        int inWidth = divisor == 1 ? ssSamples : (outWidth + 1) / 2;
        for (int y = 0; y < mcuHeight / divisor; y++)
            upsampleH2V1(ssRow(y), inWidth, ccRow(y));
    } else if (c.m_h_factor == 1 && c.m_v_factor == 2) {
        for (int y = 0; y < mcuHeight / 2; y++) {
            std::memcpy(ccRow(2 * y), ssRow(y), size_t(ssStep));
            std::memcpy(ccRow(2 * y + 1), ssRow(y), size_t(ssStep));
        }
    } else if (c.m_h_factor == 2 && c.m_v_factor == 2) {
        // Data rows 1..last; row 0 holds the previous MCU row's last data
        // row, row last+1 repeats this one's (the next is not decoded yet).
        const int last = (mcuHeight / 2) / divisor;
        const int below = last + 1;
        std::memcpy(ssRow(0), ssRow(mcuRow == 0 ? 1 : below), size_t(ssStep));
        std::memcpy(ssRow(below), ssRow(last), size_t(ssStep));
        const int inWidth = ssSamples / divisor;
        for (int j = 1; j <= last; j++) {
            upsampleH2V2(ssRow(j), ssRow(j - 1), inWidth, ccRow(2 * (j - 1)));
            upsampleH2V2(ssRow(j), ssRow(j + 1), inWidth, ccRow(2 * j - 1));
        }
    } else {
        for (int y = 0; y < c.m_ss_height && y * c.m_v_factor < c.m_cc_height; y++) {
            T *out = ccRow(y * c.m_v_factor);
            upsampleReplicate(ssRow(y), ssSamples, c.m_h_factor, out);
            for (int k = 1; k < c.m_v_factor && y * c.m_v_factor + k < c.m_cc_height; k++)
                std::memcpy(ccRow(y * c.m_v_factor + k), out, size_t(ccStep));
        }
    }
}

} // namespace

int CJPEGDecoder::UpSampling(int mcu_row, int thread_id)
{
    const int outWidth = (m_jpeg_width + m_scale_denom - 1) / m_scale_denom;
    const bool keep422 = m_dst_sampling == JPEG_SAMPLING_422 && m_dst_color == JPEG_COLOR_YCBCR;
    for (int k = 0; k < m_jpeg_ncomp; k++) {
        CJPEGColorComponent &c = m_ccomp[k];
        if (!c.m_need_upsampling)
            continue;
        if (m_jpeg_precision > 8)
            upsampleComponent<uint16_t>(c, mcu_row, m_mcuHeight, m_scale_denom, outWidth, keep422, thread_id);
        else
            upsampleComponent<uint8_t>(c, mcu_row, m_mcuHeight, m_scale_denom, outWidth, keep422, thread_id);
        c.m_need_upsampling = 0;
    }
    return JPEG_ERR_NONE;
}
