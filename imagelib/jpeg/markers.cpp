// Marker segments of the decoder: APPn, COM, DQT, DHT, SOFn, DRI, SOS, and
// the colour and sampling decisions made from them.
#include "jpegdec_p.h"

#include <cstdlib>
#include <cstring>

// Evaluates expr once and returns its status from the calling function unless it is JPEG_ERR_NONE;
// the do-while makes the expansion a single statement, so it works as the body of an unbraced if,
// as in the final seeks below.
#define RETURN_ON(expr)                                \
    do {                                               \
        int st_ = (expr);                              \
        if (st_ != JPEG_ERR_NONE)                      \
            return st_;                                \
    } while (0)

// Reads up to the next marker and stores its code byte without the 0xFF. Any run of 0xFF is fill,
// so bytes FF FF D9 give 0xD9; FF 00 is a stuffed data byte and the search goes on. Other bytes
// before a 0xFF are passed over.
int CJPEGDecoder::NextMarker(int *marker)
{
    for (;;) {
        int b = 0;
        RETURN_ON(m_BitStreamIn.ReadByte(b));
        if (b != 0xff)
            continue;
        do {
            RETURN_ON(m_BitStreamIn.ReadByte(b));
        } while (b == 0xff);
        if (b != 0x00) {
            *marker = b;
            return JPEG_ERR_NONE;
        }
    }
}

// The length word counts itself, so len - 2 bytes follow; a length under 2 would mean a backward
// seek and is refused.
int CJPEGDecoder::SkipMarker()
{
    int len = 0;
    RETURN_ON(m_BitStreamIn.ReadWord(len));
    if (len < 2)
        return JPEG_ERR_BAD_SEGMENT_DATA;
    RETURN_ON(m_BitStreamIn.Seek(len - 2, CVGBaseStream::SeekCurrent));
    // Clearing m_marker records that the segment has been consumed; each parser here does the same
    // on success.
    m_marker = JM_NONE;
    return JPEG_ERR_NONE;
}

int CJPEGDecoder::ParseSOI()
{
    m_marker = JM_NONE;
    return JPEG_ERR_NONE;
}

int CJPEGDecoder::ParseEOI()
{
    m_marker = JM_NONE;
    // EOI ends the frame, so m_frame_open drops to 0.
    m_frame_open = 0;
    return JPEG_ERR_NONE;
}

namespace {
// True when the next bytes of the reader equal `sig` (not consumed).
bool peekSignature(CBitStreamInput &in, const char *sig, int n)
{
    // CheckByte reads at offset i ahead without consuming, so a mismatch leaves the reader where
    // it was, and a failed read counts as no match. Bytes compare unsigned, and n covers the NUL
    // written inside the literal.
    for (int i = 0; i < n; i++) {
        int b = 0;
        if (in.CheckByte(i, b) != JPEG_ERR_NONE || b != uint8_t(sig[i]))
            return false;
    }
    return true;
}
} // namespace

int CJPEGDecoder::ParseAPP0()
{
    int len = 0;
    RETURN_ON(m_BitStreamIn.ReadWord(len));
    if (len < 2)
        return JPEG_ERR_BAD_SEGMENT_DATA;
    int remaining = len - 2;
    // The JFIF header is 14 bytes: the five-byte identifier, a version word, the units byte, two
    // density words and two thumbnail size bytes; any thumbnail pixels after them are left to the
    // final seek. Example: len 16 gives remaining 14, enough for the header and nothing more to
    // skip.
    if (remaining > 13 && peekSignature(m_BitStreamIn, "JFIF\0", 5)) {
        int b = 0, units = 0, xd = 0, yd = 0;
        RETURN_ON(m_BitStreamIn.Seek(5, CVGBaseStream::SeekCurrent));
        m_jfif_app0_detected = 1;
        // The version is read only to move past it.
        RETURN_ON(m_BitStreamIn.ReadWord(b));  // version
        RETURN_ON(m_BitStreamIn.ReadByte(units));
        RETURN_ON(m_BitStreamIn.ReadWord(xd));
        RETURN_ON(m_BitStreamIn.ReadWord(yd));
        RETURN_ON(m_BitStreamIn.ReadByte(b));  // thumbnail size
        RETURN_ON(m_BitStreamIn.ReadByte(b));
        m_jfif_app0_units = _JPEG_RES_UNITS(units);
        m_jfif_app0_xDensity = xd;
        m_jfif_app0_yDensity = yd;
        remaining -= 14;
    }
    // JFXX carries its identifier and one extension code byte, 6 in all; the rest of the extension
    // is skipped below.
    if (remaining > 5 && peekSignature(m_BitStreamIn, "JFXX\0", 5)) {
        m_jfxx_app0_detected = 1;
        RETURN_ON(m_BitStreamIn.Seek(6, CVGBaseStream::SeekCurrent));
        remaining -= 6;
    }
    // AVI1 is only peeked, not consumed, so all its bytes are still counted in remaining.
    if (remaining > 13 && peekSignature(m_BitStreamIn, "AVI1", 4))
        m_avi1_app0_detected = 1;
    // Whatever is left of the segment, including unknown APP0 kinds, is skipped here.
    if (remaining > 0)
        RETURN_ON(m_BitStreamIn.Seek(remaining, CVGBaseStream::SeekCurrent));
    m_marker = JM_NONE;
    return JPEG_ERR_NONE;
}

int CJPEGDecoder::ParseAPP1()
{
    int len = 0;
    RETURN_ON(m_BitStreamIn.ReadWord(len));
    if (len < 2)
        return JPEG_ERR_BAD_SEGMENT_DATA;
    int remaining = len - 2;
    // An Exif header with no data behind it is skipped like any other APP1.
    if (remaining > 6 && peekSignature(m_BitStreamIn, "Exif\0", 5)) {
        // Six bytes: the identifier with its NUL and the pad byte after it, so at least one data
        // byte remains.
        RETURN_ON(m_BitStreamIn.Seek(6, CVGBaseStream::SeekCurrent));
        remaining -= 6;
        // A later Exif segment replaces an earlier one.
        std::free(m_exif_app1_data);
        m_exif_app1_data = nullptr;
        m_exif_app1_data_size = 0;
        m_exif_app1_data = static_cast<uint8_t *>(std::malloc(size_t(remaining)));
        if (!m_exif_app1_data)
            return JPEG_ERR_MEMORY_ALLOCATION;
        for (int i = 0; i < remaining; i++) {
            int b = 0;
            RETURN_ON(m_BitStreamIn.ReadByte(b));
            m_exif_app1_data[i] = uint8_t(b);
        }
        // The size and the detected flag are set only once every byte has been copied; a read
        // failure before that leaves the size at 0.
        m_exif_app1_data_size = remaining;
        m_exif_app1_detected = 1;
        remaining = 0;
    }
    if (remaining > 0)
        RETURN_ON(m_BitStreamIn.Seek(remaining, CVGBaseStream::SeekCurrent));
    m_marker = JM_NONE;
    return JPEG_ERR_NONE;
}

int CJPEGDecoder::ParseAPP14()
{
    int len = 0;
    RETURN_ON(m_BitStreamIn.ReadWord(len));
    if (len < 2)
        return JPEG_ERR_BAD_SEGMENT_DATA;
    int remaining = len - 2;
    // The Adobe header puts the transform byte at offset 11, after five identifier bytes and the
    // version, flags0 and flags1 words, so twelve bytes are needed; it is only peeked, and the
    // whole segment is skipped below.
    if (remaining > 11 && peekSignature(m_BitStreamIn, "Adobe", 5)) {
        int transform = 0;
        RETURN_ON(m_BitStreamIn.CheckByte(11, transform));
        m_adobe_app14_detected = 1;
        m_adobe_app14_transform = transform;
    }
    if (remaining > 0)
        RETURN_ON(m_BitStreamIn.Seek(remaining, CVGBaseStream::SeekCurrent));
    m_marker = JM_NONE;
    return JPEG_ERR_NONE;
}

int CJPEGDecoder::ParseCOM()
{
    int len = 0;
    RETURN_ON(m_BitStreamIn.ReadWord(len));
    if (len < 2)
        return JPEG_ERR_BAD_SEGMENT_DATA;
    int remaining = len - 2;
    // The previous comment is dropped; the size is reset before allocating, so a failed allocation
    // leaves a null buffer with size 0.
    std::free(m_jpeg_comment);
    m_jpeg_comment_size = 0;
    // One extra byte for a terminating NUL, so the comment reads as a C string even when empty
    // (len 2).
    m_jpeg_comment = static_cast<uint8_t *>(std::malloc(size_t(remaining) + 1));
    if (!m_jpeg_comment)
        return JPEG_ERR_MEMORY_ALLOCATION;
    for (int i = 0; i < remaining; i++) {
        int b = 0;
        RETURN_ON(m_BitStreamIn.ReadByte(b));
        m_jpeg_comment[i] = uint8_t(b);
    }
    m_jpeg_comment[remaining] = 0;
    m_jpeg_comment_size = remaining;
    m_marker = JM_NONE;
    return JPEG_ERR_NONE;
}

int CJPEGDecoder::ParseDQT()
{
    int len = 0;
    RETURN_ON(m_BitStreamIn.ReadWord(len));
    // A segment may hold several tables, each a Pq/Tq byte and 64 values of one byte (Pq 0) or two
    // (Pq 1), 65 or 129 bytes in all. Example: len 67 is one 8-bit table. A length under 2 makes
    // remaining negative, skips the loop and is reported as a bad segment.
    int remaining = len - 2;
    while (remaining > 0) {
        int pqtq = 0;
        RETURN_ON(m_BitStreamIn.ReadByte(pqtq));
        int pq = pqtq >> 4;
        int tq = pqtq & 0x0f;
        if (tq > 3 || pq > 1)
            return JPEG_ERR_BAD_QUANT_TABLE_SEGMENT;
        // remaining still includes the Pq/Tq byte just read, so this asks for the whole table to
        // be present.
        if (remaining < 65 + 64 * pq)
            return JPEG_ERR_BAD_QUANT_TABLE_SEGMENT;
        if (pq == 0) {
            uint8_t q[64];
            for (int i = 0; i < 64; i++) {
                int b = 0;
                RETURN_ON(m_BitStreamIn.ReadByte(b));
                q[i] = uint8_t(b);
            }
            RETURN_ON(m_qntbl[tq].Init(tq, q));
        } else {
            uint16_t q[64];
            for (int i = 0; i < 64; i++) {
                int w = 0;
                RETURN_ON(m_BitStreamIn.ReadWord(w));
                q[i] = uint16_t(w);
            }
            RETURN_ON(m_qntbl[tq].Init(tq, q));
        }
        remaining -= 65 + 64 * pq;
    }
    m_marker = JM_NONE;
    return remaining == 0 ? JPEG_ERR_NONE : JPEG_ERR_BAD_QUANT_TABLE_SEGMENT;
}

int CJPEGDecoder::ParseDHT()
{
    int len = 0;
    RETURN_ON(m_BitStreamIn.ReadWord(len));
    // Each table is a Tc/Th byte, 16 code counts and then as many symbol bytes. Example: len 31
    // leaves 29, which is 17 header bytes and 12 symbols, ending at exactly 0.
    int remaining = len - 2;
    // A table needs at least 17 bytes; a tail of 1 to 16 bytes ends the loop and fails the final
    // check.
    while (remaining > 16) {
        int tcth = 0;
        uint8_t bits[16];
        uint8_t vals[256] = {};
        RETURN_ON(m_BitStreamIn.ReadByte(tcth));
        int count = 0;
        for (int i = 0; i < 16; i++) {
            int b = 0;
            RETURN_ON(m_BitStreamIn.ReadByte(b));
            bits[i] = uint8_t(b);
            count += b;
        }
        remaining -= 17;
        // count is checked against the 256-entry vals and against what is left of the segment
        // before any symbol is read.
        if (count > 256 || count > remaining)
            return JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT;
        for (int i = 0; i < count; i++) {
            int b = 0;
            RETURN_ON(m_BitStreamIn.ReadByte(b));
            vals[i] = uint8_t(b);
        }
        remaining -= count;
        int th = tcth & 0x0f;
        // The high nibble Tc is 0 for DC and 1 for AC, so DC tables have tcth below 16.
        bool dc = tcth < 16;
        if (th > 3 || (tcth >> 4) > 1)
            return JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT;
        CJPEGDecoderHuffmanTable &t = dc ? m_dctbl[th] : m_actbl[th];
        // A slot's storage is created on first definition; a later DHT for the same class and id
        // skips Create and Init fills it again.
        if (t.IsEmpty()) {
            int st = t.Create();
            if (st != JPEG_ERR_NONE) {
                SetErrorStr(dc ? "Can't create DC huffman table" : "Can't create AC huffman table");
                return st;
            }
        }
        if (t.Init(th, tcth >> 4, bits, vals) != JPEG_ERR_NONE) {
            SetErrorStr(dc ? "Can't build DC huffman table" : "Can't build AC huffman table");
            return JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT;
        }
    }
    m_marker = JM_NONE;
    return remaining == 0 ? JPEG_ERR_NONE : JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT;
}

// The four SOF parsers differ only in the mode they record.
int CJPEGDecoder::ParseSOF0()
{
    return ParseSOFCommon(JPEG_MODE_BASELINE);
}

int CJPEGDecoder::ParseSOF1()
{
    return ParseSOFCommon(JPEG_MODE_EXTENDED);
}

int CJPEGDecoder::ParseSOF2()
{
    return ParseSOFCommon(JPEG_MODE_PROGRESSIVE);
}

int CJPEGDecoder::ParseSOF3()
{
    return ParseSOFCommon(JPEG_MODE_LOSSLESS);
}

int CJPEGDecoder::ParseSOFCommon(int mode)
{
    int len = 0, precision = 0, height = 0, width = 0, ncomp = 0;
    RETURN_ON(m_BitStreamIn.ReadWord(len));
    RETURN_ON(m_BitStreamIn.ReadByte(precision));
    RETURN_ON(m_BitStreamIn.ReadWord(height));
    RETURN_ON(m_BitStreamIn.ReadWord(width));
    RETURN_ON(m_BitStreamIn.ReadByte(ncomp));
    // Lossless frames take 2 to 16 bits; DCT frames take 8 or 12, and progressive ones here only
    // 8.
    if (mode == JPEG_MODE_LOSSLESS) {
        if (precision < 2 || precision > 16)
            return JPEG_ERR_BAD_FRAME_SEGMENT;
    } else if (precision != 8 && precision != 12) {
        return JPEG_ERR_BAD_FRAME_SEGMENT;
    } else if (mode == JPEG_MODE_PROGRESSIVE && precision != 8) {
        return JPEG_ERR_NOT_IMPLEMENTED;
    }
    // A height of 0 would come later in a DNL segment, which we do not read.
    if (ncomp < 1 || ncomp > 4 || width == 0 || height == 0)
        return JPEG_ERR_BAD_FRAME_SEGMENT;
    // Length word, precision byte, two dimension words and the count byte make 8, plus 3 per
    // component: 17 for three components.
    if (len != 8 + 3 * ncomp)
        return JPEG_ERR_BAD_FRAME_SEGMENT;

    m_jpeg_precision = precision;
    m_jpeg_width = width;
    m_jpeg_height = height;
    m_jpeg_ncomp = ncomp;
    m_nblock = 0;
    m_max_hsampling = 1;
    m_max_vsampling = 1;
    for (int k = 0; k < ncomp; k++) {
        int id = 0, hv = 0, tq = 0;
        RETURN_ON(m_BitStreamIn.ReadByte(id));
        RETURN_ON(m_BitStreamIn.ReadByte(hv));
        RETURN_ON(m_BitStreamIn.ReadByte(tq));
        // A lone component is taken as 1x1 whatever its byte says, so each of its MCUs is one
        // block.
        int h = ncomp == 1 ? 1 : hv >> 4;
        int v = ncomp == 1 ? 1 : hv & 0x0f;
        if (h < 1 || v < 1 || h > 4 || v > 4 || tq > 3)
            return JPEG_ERR_BAD_FRAME_SEGMENT;
        CJPEGColorComponent &c = m_ccomp[k];
        c.m_id = id;
        c.m_comp_no = k;
        c.m_hsampling = h;
        c.m_vsampling = v;
        c.m_q_selector = tq;
        c.m_nblocks = h * v;
        c.m_lnz_ds = h * v;
        c.m_ac_scan_completed = 0;
        // m_nblock sums the blocks per MCU: Y at 2x2 with Cb and Cr at 1x1 gives 4 + 1 + 1 = 6.
        m_nblock += h * v;
        if (h > m_max_hsampling)
            m_max_hsampling = h;
        if (v > m_max_vsampling)
            m_max_vsampling = v;
    }
    // DetectSampling needs only the h and v values, so it runs before the factors are derived.
    DetectSampling();
    for (int k = 0; k < ncomp; k++) {
        CJPEGColorComponent &c = m_ccomp[k];
        // Up-sampling and buffer layout need whole ratios.
        if (m_max_hsampling % c.m_hsampling || m_max_vsampling % c.m_vsampling)
            return JPEG_ERR_BAD_FRAME_SEGMENT;
        // Factors are the up-sampling ratios: with a maximum of 2 across and a component at 1,
        // m_h_factor is 2; a 3 beside a 2 was refused just above.
        c.m_h_factor = m_max_hsampling / c.m_hsampling;
        c.m_v_factor = m_max_vsampling / c.m_vsampling;
    }
    m_jpeg_mode = _JPEG_MODE(mode);
    m_marker = JM_NONE;
    return JPEG_ERR_NONE;
}

int CJPEGDecoder::ParseDRI()
{
    int len = 0, ri = 0;
    RETURN_ON(m_BitStreamIn.ReadWord(len));
    // DRI is always 4 bytes, its length word and the interval in MCUs; under T.81 an interval of 0
    // turns restarts off.
    if (len != 4)
        return JPEG_ERR_WRONG_RESTART_MARKER;
    RETURN_ON(m_BitStreamIn.ReadWord(ri));
    m_jpeg_restart_interval = ri;
    // m_rst_go starts at the interval, and each SOS reloads it from there.
    m_rst_go = ri;
    m_marker = JM_NONE;
    return JPEG_ERR_NONE;
}

int CJPEGDecoder::ParseSOS(_JPEG_OPERATION op)
{
    int len = 0, ncomps = 0;
    RETURN_ON(m_BitStreamIn.ReadWord(len));
    m_sos_len = len;
    RETURN_ON(m_BitStreamIn.ReadByte(ncomps));
    // m_jpeg_ncomp is still 0 when no frame header has been parsed, so an SOS before any SOF is
    // refused.
    if (ncomps < 1 || ncomps > 4 || m_jpeg_ncomp == 0)
        return JPEG_ERR_BAD_SCAN_SEGMENT;
    // Outside progressive mode a scan must name one component or all of them; partial interleaving
    // is not handled.
    if (m_jpeg_mode != JPEG_MODE_PROGRESSIVE && ncomps < m_jpeg_ncomp && ncomps > 1)
        return JPEG_ERR_NOT_IMPLEMENTED;
    // Length word, count byte and the three Ss, Se and Ah/Al bytes make 6, plus 2 per component:
    // 12 for three.
    if (len != 6 + 2 * ncomps)
        return JPEG_ERR_BAD_SCAN_SEGMENT;
    for (int i = 0; i < ncomps; i++) {
        int id = 0, tdta = 0;
        RETURN_ON(m_BitStreamIn.ReadByte(id));
        RETURN_ON(m_BitStreamIn.ReadByte(tdta));
        // Components are named by the id from the frame header and mapped to their index k.
        int k = 0;
        while (k < m_jpeg_ncomp && m_ccomp[k].m_id != id)
            k++;
        if (k == m_jpeg_ncomp)
            return JPEG_ERR_BAD_SCAN_SEGMENT;
        int td = tdta >> 4, ta = tdta & 0x0f;
        if (td > 3 || ta > 3)
            return JPEG_ERR_BAD_SCAN_SEGMENT;
        for (int j = 0; j < i; j++)
            if (m_curr_scan_comps[j] == k)
                return JPEG_ERR_BAD_SCAN_SEGMENT;  // component named twice
        CJPEGColorComponent &c = m_ccomp[k];
        // Each scan starts its DC prediction from 0.
        c.m_lastDC = 0;
        c.m_comp_no = k;
        c.m_dc_selector = td;
        c.m_ac_selector = ta;
        // After the loop m_curr_comp_no holds the last component named, which is the only one in a
        // single-component scan.
        m_curr_comp_no = k;
        m_curr_scan_comps[i] = k;
    }
    m_scan_ncomps = ncomps;
    int ahal = 0;
    RETURN_ON(m_BitStreamIn.ReadByte(m_ss));
    RETURN_ON(m_BitStreamIn.ReadByte(m_se));
    RETURN_ON(m_BitStreamIn.ReadByte(ahal));
    m_ah = ahal >> 4;
    m_al = ahal & 0x0f;

    // Ranges of T.81 (B.2.3, G.1.1.1.1, H.1.1).
    if (m_jpeg_mode == JPEG_MODE_LOSSLESS) {
        // For lossless scans Ss is the predictor 1 to 7 and Al the point transform, which must
        // leave at least one bit of precision.
        if (m_ss < 1 || m_ss > 7 || m_ah != 0 || m_al >= m_jpeg_precision)
            return JPEG_ERR_BAD_SCAN_SEGMENT;
    } else {
        if (m_ss > m_se || m_se > 63 || m_ah > 13 || m_al > 13)
            return JPEG_ERR_BAD_SCAN_SEGMENT;
        if (m_jpeg_mode == JPEG_MODE_PROGRESSIVE) {
            // Progressive DC scans cover only coefficient 0, and AC scans (Ss above 0) carry one
            // component.
            if (m_ss == 0 && m_se != 0)
                return JPEG_ERR_BAD_SCAN_SEGMENT;
            if (m_ss != 0 && ncomps != 1)
                return JPEG_ERR_BAD_SCAN_SEGMENT;
        }
    }
    // Colour is decided only when the header is being read.
    if (op == JPEG_OP_READ_HEADER)
        DecideColor();
    // Restart counting begins afresh with each scan.
    m_rst_go = m_jpeg_restart_interval;
    return JPEG_ERR_NONE;
}

// Rules apply in order: JFIF gives YCbCr for three components and gray for one; an Adobe segment
// overrides that by its transform byte; with neither, a three-component 8-bit DCT frame is YCbCr
// and one component is gray. Other counts with neither marker, such as 2 or 4, stay unknown.
void CJPEGDecoder::DecideColor()
{
    _JPEG_COLOR color = JPEG_COLOR_UNKNOWN;
    if (m_jfif_app0_detected) {
        color = m_jpeg_ncomp == 3 ? JPEG_COLOR_YCBCR
              : m_jpeg_ncomp == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_UNKNOWN;
    }
    if (m_adobe_app14_detected) {
        switch (m_adobe_app14_transform) {
        case 2: color = JPEG_COLOR_YCCK; break;
        case 1: color = JPEG_COLOR_YCBCR; break;
        case 0:
            // Transform 0 means no colour transform, so components are taken as stored: 4 is CMYK,
            // 3 RGB and 1 gray.
            color = m_jpeg_ncomp == 4 ? JPEG_COLOR_CMYK
                  : m_jpeg_ncomp == 3 ? JPEG_COLOR_RGB
                  : m_jpeg_ncomp == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_UNKNOWN;
            break;
        default: color = JPEG_COLOR_UNKNOWN; break;
        }
    }
    if (!m_jfif_app0_detected && !m_adobe_app14_detected) {
        if (m_jpeg_ncomp == 3)
            color = m_jpeg_precision == 8 && m_jpeg_mode != JPEG_MODE_LOSSLESS ? JPEG_COLOR_YCBCR
                                                                              : JPEG_COLOR_UNKNOWN;
        else if (m_jpeg_ncomp == 1)
            color = JPEG_COLOR_GRAY;
    }
    m_jpeg_color = color;
}

void CJPEGDecoder::DetectSampling()
{
    // Names the layout from the factors: Cb and Cr (indexes 1 and 2) must be 1x1, and a fourth
    // must match the first, or the result is OTHER. Y at 2x1 gives 422, 1x2 gives 440, 2x2 gives
    // 420, and something like 4x1 gives OTHER. Two components leave m_jpeg_sampling unchanged.
    const CJPEGColorComponent *c = m_ccomp;
    auto is = [](const CJPEGColorComponent &x, int h, int v) {
        return x.m_hsampling == h && x.m_vsampling == v;
    };
    if (m_jpeg_ncomp == 1) {
        m_jpeg_sampling = JPEG_SAMPLING_444;
        return;
    }
    if (m_jpeg_ncomp != 3 && m_jpeg_ncomp != 4)
        return;
    m_jpeg_sampling = JPEG_SAMPLING_OTHER;
    if (!is(c[1], 1, 1) || !is(c[2], 1, 1))
        return;
    if (m_jpeg_ncomp == 4 && !is(c[3], c[0].m_hsampling, c[0].m_vsampling))
        return;
    if (is(c[0], 1, 1))
        m_jpeg_sampling = JPEG_SAMPLING_444;
    else if (is(c[0], 2, 1))
        m_jpeg_sampling = JPEG_SAMPLING_422;
    else if (is(c[0], 1, 2))
        m_jpeg_sampling = JPEG_SAMPLING_440;
    else if (is(c[0], 2, 2))
        m_jpeg_sampling = JPEG_SAMPLING_420;
}
