// CJPEGEncoder: marker segments. Lengths count themselves, not the marker;
// every multi-byte field is big-endian.
#include "jpegencoder.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {
// The encoder's fixed signature, followed by "; " and at most 127 characters
// of the caller's text when one is set.
constexpr int kCommentTextMax = 127;
} // namespace

// Each writer stops at the first failing byte and returns its status.
#define PUT(call)                         \
    do {                                  \
        int status_ = (call);             \
        if (status_ != JPEG_ERR_NONE)     \
            return status_;               \
    } while (0)

// SOI and EOI are bare two-byte markers with no length field, so nothing follows them.
int CJPEGEncoder::WriteSOI()
{
    PUT(m_BitStreamOut.WriteWord(0xff00 | JM_SOI));
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::WriteEOI()
{
    PUT(m_BitStreamOut.WriteWord(0xff00 | JM_EOI));
    return JPEG_ERR_NONE;
}

// Length 16 covers its own two bytes, the five identifier bytes with their zero, the version word,
// the units byte, two density words and the two zero thumbnail sizes: 2 + 5 + 2 + 1 + 4 + 2 = 16.
int CJPEGEncoder::WriteAPP0()
{
    PUT(m_BitStreamOut.WriteWord(0xff00 | JM_APP0));
    PUT(m_BitStreamOut.WriteWord(16));
    for (char c : {'J', 'F', 'I', 'F', '\0'})
        PUT(m_BitStreamOut.WriteByte(c));
    // Version word with major 1 in the high byte and minor 2 in the low byte.
    PUT(m_BitStreamOut.WriteWord(0x0102));
    PUT(m_BitStreamOut.WriteByte(m_jfif_app0_units));
    PUT(m_BitStreamOut.WriteWord(m_jfif_app0_xDensity));
    PUT(m_BitStreamOut.WriteWord(m_jfif_app0_yDensity));
    PUT(m_BitStreamOut.WriteByte(0));
    PUT(m_BitStreamOut.WriteByte(0));
    return JPEG_ERR_NONE;
}

// Length 14 covers its own two bytes, five identifier bytes, three words and the transform byte: 2
// + 5 + 6 + 1 = 14.
int CJPEGEncoder::WriteAPP14()
{
    PUT(m_BitStreamOut.WriteWord(0xff00 | JM_APP14));
    PUT(m_BitStreamOut.WriteWord(14));
    for (char c : {'A', 'd', 'o', 'b', 'e'})
        PUT(m_BitStreamOut.WriteByte(c));
    PUT(m_BitStreamOut.WriteWord(100));
    PUT(m_BitStreamOut.WriteWord(0));
    PUT(m_BitStreamOut.WriteWord(0));
    // The last byte tells a decoder how the components were transformed: 2 for YCCK, 1 for YCbCr,
    // 0 for every other colour.
    int transform = 0;
    if (m_jpeg_color == JPEG_COLOR_YCCK)
        transform = 2;
    else if (m_jpeg_color == JPEG_COLOR_YCBCR)
        transform = 1;
    PUT(m_BitStreamOut.WriteByte(transform));
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::WriteCOM(char *comment)
{
    // Room for the signature (up to 64 bytes), the clipped caller text with its "; " prefix, and
    // the terminating zero; snprintf truncates rather than writing past the array.
    char text[64 + kCommentTextMax + 1];
    int n = std::snprintf(text, sizeof text, "VGImage(R) JPEG encoder [%d.%d.%d] - %s", 1, 0, 0, "01.02.2011");
    if (comment)
        n += std::snprintf(text + n, sizeof text - size_t(n), "; %.*s", kCommentTextMax, comment);
    PUT(m_BitStreamOut.WriteWord(0xff00 | JM_COM));
    // The length counts the n text bytes, the terminating zero and its own two bytes.
    PUT(m_BitStreamOut.WriteWord(n + 1 + 2));
    for (int i = 0; i <= n; ++i) // the terminating zero too
        PUT(m_BitStreamOut.WriteByte(text[i]));
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::WriteDQT(CJPEGEncoderQuantTable *qtbl)
{
    if (!qtbl)
        return JPEG_ERR_WRONG_PARAMETERS;
    // Any non-zero precision selects 16-bit entries: 2 + 1 + 64 * 2 = 131 bytes, against 2 + 1 +
    // 64 = 67 for 8-bit entries.
    const bool wide = qtbl->m_precision != 0;
    PUT(m_BitStreamOut.WriteWord(0xff00 | JM_DQT));
    PUT(m_BitStreamOut.WriteWord(wide ? 131 : 67));
    PUT(m_BitStreamOut.WriteByte((qtbl->m_precision << 4) | qtbl->m_id));
    for (int k = 0; k < 64; ++k)
        PUT(wide ? m_BitStreamOut.WriteWord(qtbl->m_raw16[k]) : m_BitStreamOut.WriteByte(qtbl->m_raw8[k]));
    return JPEG_ERR_NONE;
}

// Shared by the four frame headers. The length is 8 (length, precision, height, width, count) plus
// 3 bytes per component, e.g. 17 for three components.
int CJPEGEncoder::writeSOF(int marker, int precision)
{
    PUT(m_BitStreamOut.WriteWord(0xff00 | marker));
    PUT(m_BitStreamOut.WriteWord(8 + 3 * m_jpeg_ncomp));
    PUT(m_BitStreamOut.WriteByte(precision));
    PUT(m_BitStreamOut.WriteWord(m_src_size.height));
    PUT(m_BitStreamOut.WriteWord(m_src_size.width));
    PUT(m_BitStreamOut.WriteByte(m_jpeg_ncomp));
    for (int i = 0; i < m_jpeg_ncomp; ++i) {
        const CJPEGColorComponent &c = m_ccomp[i];
        PUT(m_BitStreamOut.WriteByte(c.m_id));
        PUT(m_BitStreamOut.WriteByte((c.m_hsampling << 4) | c.m_vsampling));
        PUT(m_BitStreamOut.WriteByte(c.m_q_selector));
    }
    return JPEG_ERR_NONE;
}

// Baseline and progressive frames are always written as 8-bit; SOF1 and SOF3 use the configured
// precision.
int CJPEGEncoder::WriteSOF0()
{
    return writeSOF(JM_SOF0, 8);
}

int CJPEGEncoder::WriteSOF1()
{
    return writeSOF(JM_SOF1, m_jpeg_precision);
}

int CJPEGEncoder::WriteSOF2()
{
    return writeSOF(JM_SOF2, 8);
}

int CJPEGEncoder::WriteSOF3()
{
    return writeSOF(JM_SOF3, m_jpeg_precision);
}

int CJPEGEncoder::WriteDHT(CJPEGEncoderHuffmanTable *htbl)
{
    if (!htbl)
        return JPEG_ERR_WRONG_PARAMETERS;
    const int n = htbl->NumValues();
    PUT(m_BitStreamOut.WriteWord(0xff00 | JM_DHT));
    // The length is 19 (length word, class/id byte, 16 code-length counts) plus one byte per
    // symbol value.
    PUT(m_BitStreamOut.WriteWord(19 + n));
    PUT(m_BitStreamOut.WriteByte((htbl->m_hclass << 4) | htbl->m_id));
    for (int i = 0; i < 16; ++i)
        PUT(m_BitStreamOut.WriteByte(htbl->m_bits[i]));
    for (int i = 0; i < n; ++i)
        PUT(m_BitStreamOut.WriteByte(htbl->m_vals[i]));
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::WriteSOS()
{
    // Sequential and lossless scans carry every component in index order, with the spectral and
    // approximation fields taken from m_ss, m_se, m_ah and m_al.
    int ids[4] = {0, 1, 2, 3};
    return WriteSOS(m_jpeg_ncomp, ids, m_ss, m_se, m_ah, m_al);
}

int CJPEGEncoder::WriteSOS(int ncomp, int *id, int Ss, int Se, int Ah, int Al)
{
    // Each component index is only checked inside the loop, so a bad index returns an error after
    // part of the header has already been written.
    if (ncomp < 1 || ncomp > 4 || !id)
        return JPEG_ERR_WRONG_PARAMETERS;
    PUT(m_BitStreamOut.WriteWord(0xff00 | JM_SOS));
    // The length is 6 (length, count, Ss, Se, Ah/Al byte) plus 2 bytes per component for its id
    // and its table selectors.
    PUT(m_BitStreamOut.WriteWord(6 + 2 * ncomp));
    PUT(m_BitStreamOut.WriteByte(ncomp));
    for (int i = 0; i < ncomp; ++i) {
        if (id[i] < 0 || id[i] >= m_jpeg_ncomp)
            return JPEG_ERR_WRONG_PARAMETERS;
        const CJPEGColorComponent &c = m_ccomp[id[i]];
        PUT(m_BitStreamOut.WriteByte(c.m_id));
        PUT(m_BitStreamOut.WriteByte((c.m_dc_selector << 4) | c.m_ac_selector));
    }
    PUT(m_BitStreamOut.WriteByte(Ss));
    PUT(m_BitStreamOut.WriteByte(Se));
    PUT(m_BitStreamOut.WriteByte(((Ah & 0x0f) << 4) | (Al & 0x0f)));
    return JPEG_ERR_NONE;
}

// Defining an interval also restarts the counting, so the first restart marker written after this
// is RST0.
int CJPEGEncoder::WriteDRI(int restart_interval)
{
    PUT(m_BitStreamOut.WriteWord(0xff00 | JM_DRI));
    PUT(m_BitStreamOut.WriteWord(4));
    PUT(m_BitStreamOut.WriteWord(restart_interval));
    m_restarts_to_go = restart_interval;
    m_next_restart_num = 0;
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::WriteRST(int next_restart_num)
{
    // Restart markers cycle through RST0..RST7; e.g. number 9 writes RST1 and makes 2 the next
    // number.
    PUT(m_BitStreamOut.WriteWord(0xff00 | (JM_RST0 + (next_restart_num & 7))));
    m_next_restart_num = (next_restart_num + 1) & 7;
    return JPEG_ERR_NONE;
}

#undef PUT
