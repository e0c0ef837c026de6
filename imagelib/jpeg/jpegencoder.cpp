// CJPEGEncoder: sources, parameters, tables and the header/data sequence.
#include "jpegencoder.h"

#include "stdtables.h"

#include <cstdio>
#include <cstring>

namespace {
// setSourceCommon rejects any source wider or taller than this, so every accepted size fits the
// frame header's fields.
constexpr int kMaxDimension = 65535;  // SOF carries 16-bit sizes

// Annex K tables in zig-zag order, as InitQuantTable takes them.
template <typename T>
void zigzagOf(const uint16_t natural[64], T out[64])
{
    // Each zig-zag slot k takes the natural-order entry that kZigzagToNatural[k] names; the
    // template lets the same natural tables fill both the uint8_t form and the uint16_t form of
    // InitQuantTable.
    for (int k = 0; k < 64; ++k)
        out[k] = T(natural[jpegtables::kZigzagToNatural[k]]);
}

// The check accepts every value in the closed range from JPEG_SAMPLING_444 to JPEG_SAMPLING_OTHER,
// so it depends on the order of those enumerators.
bool validSampling(_JPEG_SAMPLING s)
{
    return s >= JPEG_SAMPLING_444 && s <= JPEG_SAMPLING_OTHER;
}
} // namespace

// m_scan_script must be null before the encoder is used, because Clean (also run by the
// destructor) calls delete[] on it; resetSource and resetParams set the rest.
CJPEGEncoder::CJPEGEncoder()
{
    m_errorStr[0] = '\0';
    m_scan_script = nullptr;
    m_cc_kind = 0;
    resetSource();
    resetParams();
}

// Clean releases the tables, the component buffers, the coefficient buffer and the Huffman state.
CJPEGEncoder::~CJPEGEncoder()
{
    Clean();
}

// m_src_channels of 0 marks "no source": both SetParams overloads refuse to run while it holds.
void CJPEGEncoder::resetSource()
{
    for (int i = 0; i < 4; ++i) {
        m_src8[i] = nullptr;
        m_src16[i] = nullptr;
        m_src_step[i] = 0;
    }
    m_src_size = {0, 0};
    m_src_precision = 8;
    m_src_channels = 0;
    m_src_color = JPEG_COLOR_UNKNOWN;
    m_src_sampling = JPEG_SAMPLING_OTHER;
    m_src_planar = 0;
}

// These defaults describe a baseline 4:4:4 frame with a full spectral band (0..63), predictor 1
// and no comment; SetParams overwrites most of them.
void CJPEGEncoder::resetParams()
{
    m_jpeg_ncomp = 0;
    m_jpeg_precision = 8;
    m_jpeg_sampling = JPEG_SAMPLING_444;
    m_jpeg_color = JPEG_COLOR_UNKNOWN;
    m_jpeg_quality = 100;
    m_jpeg_restart_interval = 0;
    m_jpeg_mode = JPEG_MODE_BASELINE;
    m_numxMCU = m_numyMCU = 0;
    m_mcuWidth = m_mcuHeight = 0;
    m_ccWidth = 0;
    m_xPadding = m_yPadding = 0;
    m_restarts_to_go = 0;
    m_next_restart_num = 0;
    m_restart_pending = 0;
    m_scan_count = 0;
    m_ss = 0;
    m_se = 63;
    m_al = 0;
    m_ah = 0;
    m_predictor = 1;
    m_pt = 0;
    m_optimal_htbl = 0;
    m_num_threads = 1;
    m_nblock = 0;
    m_jfif_app0_xDensity = 1;
    m_jfif_app0_yDensity = 1;
    m_jfif_app0_units = JPEG_RES_NONE;
    m_comment = nullptr;
    for (int i = 0; i < 4; ++i) {
        m_h_reduction[i] = 1;
        m_v_reduction[i] = 1;
    }
}

// Frees every per-component table and buffer, the scan script, the coefficient buffer and the
// Huffman state, then restores the source and parameter defaults, so SetSource and SetParams must
// be called again before the next image.
int CJPEGEncoder::Clean()
{
    for (int i = 0; i < 4; ++i) {
        m_dctbl[i].Destroy();
        m_actbl[i].Destroy();
        CJPEGColorComponent &c = m_ccomp[i];
        c.DeleteBufferCC();
        c.DeleteBufferSS();
        c.DeleteBufferLNZ();
        c.m_row1.Delete();
        c.m_row2.Delete();
        c.m_curr_row = nullptr;
        c.m_prev_row = nullptr;
        c.m_lastDC = 0;
    }
    delete[] m_scan_script;
    m_scan_script = nullptr;
    m_coefbuf.Delete();
    m_state.Destroy();
    m_cc_kind = 0;
    resetSource();
    resetParams();
    return JPEG_ERR_NONE;
}

void CJPEGEncoder::SetErrorStr(const char *text)
{
    // snprintf cuts the text to the buffer size and always ends it with a terminator; a null text
    // stores an empty string.
    std::snprintf(m_errorStr, sizeof m_errorStr, "%s", text ? text : "");
}

// Shared by the four SetSource overloads: wide selects int16_t planes, and planar means one plane
// per channel instead of one interleaved plane. A rejected call returns before any member is
// written, so the previous source stays in place.
int CJPEGEncoder::setSourceCommon(void *const *planes, const int *steps, bool wide, IppiSize size, int channels,
                                  _JPEG_COLOR color, _JPEG_SAMPLING sampling, int precision, int planar)
{
    if (size.width <= 0 || size.height <= 0 || size.width > kMaxDimension || size.height > kMaxDimension ||
        channels < 1 || channels > 4 || precision < 1 || precision > 16 || !validSampling(sampling) ||
        (!wide && precision > 8))
        return JPEG_ERR_WRONG_PARAMETERS;
    // An interleaved source uses only planes[0] and steps[0].
    const int n = planar ? channels : 1;
    for (int i = 0; i < n; ++i) {
        // Every plane that will be read needs a pointer and a positive row step.
        if (!planes[i] || steps[i] <= 0)
            return JPEG_ERR_WRONG_PARAMETERS;
    }
    // Sub-sampled planes may be narrower; an interleaved row holds every channel.
    if (!planar && int64_t(steps[0]) < int64_t(size.width) * channels * (wide ? 2 : 1))
        return JPEG_ERR_WRONG_PARAMETERS;
    // A planar 4-channel source must keep the colour that an earlier SetParams chose. For example,
    // after SetParams with CMYK, a planar YCCK source is refused.
    if (planar && channels == 4 && m_jpeg_color != JPEG_COLOR_UNKNOWN && color != m_jpeg_color)
        return JPEG_ERR_WRONG_PARAMETERS;
    m_src_size = size;
    m_src_channels = channels;
    m_src_color = color;
    m_src_sampling = sampling;
    m_src_precision = precision;
    m_src_planar = planar;
    for (int i = 0; i < 4; ++i) {
        // Only one of m_src8 and m_src16 is filled for a slot; SetParams tests m_src16[0] to tell
        // a 16-bit source from an 8-bit one, and unused slots are nulled.
        m_src8[i] = !wide && i < n ? static_cast<uint8_t *>(planes[i]) : nullptr;
        m_src16[i] = wide && i < n ? static_cast<int16_t *>(planes[i]) : nullptr;
        m_src_step[i] = i < n ? steps[i] : 0;
    }
    // Wide sources above 10 bits switch on statistics-built Huffman tables.
    if (wide && precision > 10)
        m_optimal_htbl = 1;
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::SetSource(unsigned char *src, int step, IppiSize size, int channels, _JPEG_COLOR color,
                            _JPEG_SAMPLING sampling, int precision)
{
    // The interleaved overloads wrap the single pointer and step in one-entry arrays; with planar
    // 0 nothing past index 0 is read.
    void *planes[1] = {src};
    return setSourceCommon(planes, &step, false, size, channels, color, sampling, precision, 0);
}

int CJPEGEncoder::SetSource(short *src, int step, IppiSize size, int channels, _JPEG_COLOR color,
                            _JPEG_SAMPLING sampling, int precision)
{
    void *planes[1] = {src};
    return setSourceCommon(planes, &step, true, size, channels, color, sampling, precision, 0);
}

int CJPEGEncoder::SetSource(unsigned char *src[4], int step[4], IppiSize size, int channels, _JPEG_COLOR color,
                            _JPEG_SAMPLING sampling, int precision)
{
    // The planar overloads read four entries from each array, so both arrays must be present.
    if (!src || !step)
        return JPEG_ERR_WRONG_PARAMETERS;
    void *planes[4] = {src[0], src[1], src[2], src[3]};
    return setSourceCommon(planes, step, false, size, channels, color, sampling, precision, 1);
}

int CJPEGEncoder::SetSource(short *src[4], int step[4], IppiSize size, int channels, _JPEG_COLOR color,
                            _JPEG_SAMPLING sampling, int precision)
{
    if (!src || !step)
        return JPEG_ERR_WRONG_PARAMETERS;
    void *planes[4] = {src[0], src[1], src[2], src[3]};
    return setSourceCommon(planes, step, true, size, channels, color, sampling, precision, 1);
}

int CJPEGEncoder::SetDestination(CVGBaseStreamOutput *out)
{
    // The result is Attach's own status.
    return m_BitStreamOut.Attach(out);
}

bool CJPEGEncoder::chromaTables() const
{
    // A second quantisation table and Huffman table pair is used only for YCbCr and YCCK frames
    // with at least two components.
    return m_jpeg_ncomp >= 2 && (m_jpeg_color == JPEG_COLOR_YCBCR || m_jpeg_color == JPEG_COLOR_YCCK);
}

int CJPEGEncoder::componentsOf(_JPEG_COLOR color) const
{
    switch (color) {
    case JPEG_COLOR_GRAY: return 1;
    case JPEG_COLOR_RGB:
    case JPEG_COLOR_YCBCR: return 3;
    case JPEG_COLOR_CMYK:
    case JPEG_COLOR_YCCK: return 4;
    // Unlisted colours take the source channel count, capped at 4; for example, an unknown colour
    // with 2 channels gives 2 components.
    default: return m_src_channels < 4 ? m_src_channels : 4;
    }
}

// The MCU counts round up and the rest becomes padding. For example, width 100 with 16-wide MCUs
// gives 7 MCUs, m_ccWidth 112 and m_xPadding 12.
void CJPEGEncoder::setMCUGeometry(int mcuWidth, int mcuHeight)
{
    m_mcuWidth = mcuWidth;
    m_mcuHeight = mcuHeight;
    m_numxMCU = (m_src_size.width + mcuWidth - 1) / mcuWidth;
    m_numyMCU = (m_src_size.height + mcuHeight - 1) / mcuHeight;
    m_ccWidth = m_numxMCU * mcuWidth;
    m_xPadding = m_ccWidth - m_src_size.width;
    m_yPadding = m_numyMCU * mcuHeight - m_src_size.height;
}

// Must follow SetSource. Planar 3- or 4-channel sources may change colour only when they are
// deeper than 8 bits and 4:4:4; otherwise the requested colour must equal the source colour.
int CJPEGEncoder::SetParams(_JPEG_MODE mode, _JPEG_COLOR color, _JPEG_SAMPLING sampling, int restart_interval,
                            int huff_opt, int quality, _JPEG_THREADING_MODE)
{
    if (m_src_channels == 0)
        return JPEG_ERR_WRONG_PARAMETERS; // no source yet
    if (m_src_planar && (m_src_channels == 3 || m_src_channels == 4) && m_src_color != color &&
        (m_src_precision <= 8 || m_src_sampling != JPEG_SAMPLING_444))
        return JPEG_ERR_WRONG_PARAMETERS;
    // Lossless mode goes through the other overload.
    if (mode != JPEG_MODE_BASELINE && mode != JPEG_MODE_EXTENDED && mode != JPEG_MODE_PROGRESSIVE)
        return JPEG_ERR_WRONG_PARAMETERS;
    if (!validSampling(sampling) || restart_interval < 0 || restart_interval > 0xffff)
        return JPEG_ERR_WRONG_PARAMETERS;
    // DCT coding takes 8-bit samples, or 12-bit ones (16-bit source) in extended mode only.
    const bool sixteenBit = m_src16[0] != nullptr;
    // Extended mode takes 8-bit samples from uint8_t planes or 12-bit samples from int16_t planes.
    // Baseline and progressive take only 8-bit uint8_t sources.
    if (mode == JPEG_MODE_EXTENDED) {
        if (!(m_src_precision == 8 && !sixteenBit) && !(m_src_precision == 12 && sixteenBit))
            return JPEG_ERR_WRONG_PARAMETERS;
    } else if (m_src_precision != 8 || sixteenBit) {
        return JPEG_ERR_WRONG_PARAMETERS;
    }

    // Members change only after every argument check has passed; a later table failure still
    // leaves these new values set.
    m_jpeg_mode = mode;
    m_jpeg_color = color;
    m_jpeg_restart_interval = restart_interval;
    // m_restarts_to_go counts down from the interval.
    m_restarts_to_go = restart_interval;
    m_jpeg_quality = quality;
    m_optimal_htbl = huff_opt ? 1 : 0;
    m_jpeg_precision = m_src_precision;
    // The standard tables cover 8-bit samples only.
    if (m_jpeg_precision > 8)
        m_optimal_htbl = 1;

    m_jpeg_ncomp = componentsOf(color);
    // A single component is never sub-sampled: its blocks are coded one by one.
    m_jpeg_sampling = m_jpeg_ncomp == 1 ? JPEG_SAMPLING_444 : sampling;
    // The MCU is 8x8 for 4:4:4, 16x16 for 4:2:0, and 16x8 for any other sub-sampling.
    setMCUGeometry(m_jpeg_sampling != JPEG_SAMPLING_444 ? 16 : 8, m_jpeg_sampling == JPEG_SAMPLING_420 ? 16 : 8);

    const bool two = chromaTables();
    uint8_t q8[2][64];
    uint16_t q16[2][64];
    // Both entry widths are built; extended mode installs the 16-bit forms, the other modes the
    // 8-bit ones.
    zigzagOf(jpegtables::kLumaQuant, q8[0]);
    zigzagOf(jpegtables::kChromaQuant, q8[1]);
    zigzagOf(jpegtables::kLumaQuant, q16[0]);
    zigzagOf(jpegtables::kChromaQuant, q16[1]);
    for (int t = 0; t < (two ? 2 : 1); ++t) {
        // The quality value goes along with each table to its Init.
        int status = mode == JPEG_MODE_EXTENDED ? InitQuantTable(q16[t], t, quality) : InitQuantTable(q8[t], t, quality);
        if (status != JPEG_ERR_NONE) {
            SetErrorStr("can't attach quant table");
            return status;
        }
    }

    // Extended mode creates one DC/AC table pair per component; the other modes create one pair,
    // or two for YCC colours. Progressive mode installs no tables here.
    const int ntables = mode == JPEG_MODE_EXTENDED ? m_jpeg_ncomp : (two ? 2 : 1);
    for (int t = 0; t < ntables; ++t) {
        if (m_dctbl[t].Create() != JPEG_ERR_NONE || m_actbl[t].Create() != JPEG_ERR_NONE)
            return JPEG_ERR_MEMORY_ALLOCATION;
    }
    // Baseline always, and extended 8-bit without optimisation, code with the
    // Annex K tables; the others are built from statistics.
    if (mode == JPEG_MODE_BASELINE || (mode == JPEG_MODE_EXTENDED && !m_optimal_htbl)) {
        // Baseline takes these standard tables even when huff_opt asked for statistics-built ones.
        int status = installStandardHuffmanTables(two);
        if (status != JPEG_ERR_NONE)
            return status;
    }

    const bool ycc = m_jpeg_color == JPEG_COLOR_YCBCR || m_jpeg_color == JPEG_COLOR_YCCK;
    for (int i = 0; i < m_jpeg_ncomp; ++i) {
        // Only components 1 and 2 of YCbCr or YCCK use table set 1 (quantisation, DC and AC); Y
        // and the fourth YCCK component use set 0.
        const int t = ycc && (i == 1 || i == 2) ? 1 : 0;
        m_ccomp[i].m_q_selector = t;
        m_ccomp[i].m_dc_selector = t;
        m_ccomp[i].m_ac_selector = t;
    }
    return JPEG_ERR_NONE;
}

// This is the lossless overload: the mode must be lossless, sampling must be 4:4:4 (anything else
// gives NOT_IMPLEMENTED), the predictor must be 1..7, and the point transform must stay below the
// precision.
int CJPEGEncoder::SetParams(_JPEG_MODE mode, _JPEG_COLOR color, _JPEG_SAMPLING sampling, int restart_interval,
                            int huff_opt, int point_transform, int predictor)
{
    if (m_src_channels == 0 || mode != JPEG_MODE_LOSSLESS)
        return JPEG_ERR_WRONG_PARAMETERS;
    if (sampling != JPEG_SAMPLING_444)
        return JPEG_ERR_NOT_IMPLEMENTED;
    const int precision = m_src_precision;
    if (precision < 2 || predictor < 1 || predictor > 7 || point_transform < 0 || point_transform >= precision ||
        restart_interval < 0 || restart_interval > 0xffff)
        return JPEG_ERR_WRONG_PARAMETERS;
    // Restarts fall between rows only (prediction restarts at a row start).
    if (restart_interval % m_src_size.width != 0)
        return JPEG_ERR_WRONG_PARAMETERS;

    m_jpeg_mode = JPEG_MODE_LOSSLESS;
    m_jpeg_color = color;
    m_jpeg_sampling = JPEG_SAMPLING_444;
    m_jpeg_restart_interval = restart_interval;
    m_restarts_to_go = restart_interval;
    m_pt = point_transform;
    m_predictor = predictor;
    m_jpeg_precision = precision;
    m_optimal_htbl = huff_opt ? 1 : 0;
    // Standard tables are not used at 12 bits and above.
    if (precision >= 12)
        m_optimal_htbl = 1;
    m_jpeg_ncomp = componentsOf(color);
    // Each MCU is a single sample of every component.
    setMCUGeometry(1, 1);

    if (m_optimal_htbl) {
        // Statistics-built tables give each component its own DC table, numbered after it;
        // lossless coding uses DC tables only, so the AC selector stays 0.
        for (int i = 0; i < m_jpeg_ncomp; ++i) {
            if (m_dctbl[i].Create() != JPEG_ERR_NONE)
                return JPEG_ERR_MEMORY_ALLOCATION;
            m_ccomp[i].m_dc_selector = i;
            m_ccomp[i].m_ac_selector = 0;
        }
    } else {
        if (m_dctbl[0].Create() != JPEG_ERR_NONE)
            return JPEG_ERR_MEMORY_ALLOCATION;
        // Without optimisation, one standard luma DC table, id 0, serves every component.
        const jpegtables::HuffmanTableDef &dc = jpegtables::kDcLuma;
        int status = m_dctbl[0].Init(0, HTBL_DC, dc.bits, dc.values);
        if (status != JPEG_ERR_NONE)
            return status;
        for (int i = 0; i < m_jpeg_ncomp; ++i) {
            m_ccomp[i].m_dc_selector = 0;
            m_ccomp[i].m_ac_selector = 0;
        }
    }
    for (int i = 0; i < m_jpeg_ncomp; ++i)
        m_ccomp[i].m_q_selector = 0;
    return JPEG_ERR_NONE;
}

// Installs the standard luma tables as id 0 and, when asked, the chroma tables as id 1. It returns
// at the first Init failure.
int CJPEGEncoder::installStandardHuffmanTables(bool twoTables)
{
    using namespace jpegtables;
    const HuffmanTableDef *dc[2] = {&kDcLuma, &kDcChroma};
    const HuffmanTableDef *ac[2] = {&kAcLuma, &kAcChroma};
    for (int t = 0; t < (twoTables ? 2 : 1); ++t) {
        int status = m_dctbl[t].Init(t, HTBL_DC, dc[t]->bits, dc[t]->values);
        if (status == JPEG_ERR_NONE)
            status = m_actbl[t].Init(t, HTBL_AC, ac[t]->bits, ac[t]->values);
        if (status != JPEG_ERR_NONE)
            return status;
    }
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::InitQuantTable(unsigned char qnt[64], int tbl_id, int quality)
{
    if (tbl_id < 0 || tbl_id > 3 || !qnt)
        return JPEG_ERR_WRONG_PARAMETERS;
    // The ids 0..3 index m_qntbl directly.
    return m_qntbl[tbl_id].Init(tbl_id, qnt, quality);
}

int CJPEGEncoder::InitQuantTable(unsigned short qnt[64], int tbl_id, int quality)
{
    if (tbl_id < 0 || tbl_id > 3 || !qnt)
        return JPEG_ERR_WRONG_PARAMETERS;
    return m_qntbl[tbl_id].Init(tbl_id, qnt, quality);
}

int CJPEGEncoder::InitHuffmanTable(unsigned char bits[16], unsigned char vals[256], int tbl_id,
                                   _HTBL_CLASS tbl_class)
{
    if (tbl_id < 0 || tbl_id > 3 || !bits || !vals || (tbl_class != HTBL_DC && tbl_class != HTBL_AC))
        return JPEG_ERR_WRONG_PARAMETERS;
    CJPEGEncoderHuffmanTable &t = tbl_class == HTBL_DC ? m_dctbl[tbl_id] : m_actbl[tbl_id];
    // A Huffman table is created the first time an id is given, so later calls reuse its storage.
    if (!t.IsCreated()) {
        int status = t.Create();
        if (status != JPEG_ERR_NONE)
            return status;
    }
    return t.Init(tbl_id, tbl_class, bits, vals);
}

int CJPEGEncoder::AttachQuantTable(int tbl_id, int comp_no)
{
    // comp_no must be below m_jpeg_ncomp, so attaching only works after SetParams has set the
    // component count.
    if (tbl_id < 0 || tbl_id > 3 || comp_no < 0 || comp_no > 3 || comp_no >= m_jpeg_ncomp)
        return JPEG_ERR_WRONG_PARAMETERS;
    m_ccomp[comp_no].m_q_selector = tbl_id;
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::AttachHuffmanTable(int tbl_id, _HTBL_CLASS tbl_class, int comp_no)
{
    if (tbl_id < 0 || tbl_id > 3 || comp_no < 0 || comp_no > 3 || comp_no >= m_jpeg_ncomp ||
        (tbl_class != HTBL_DC && tbl_class != HTBL_AC))
        return JPEG_ERR_WRONG_PARAMETERS;
    if (tbl_class == HTBL_DC)
        m_ccomp[comp_no].m_dc_selector = tbl_id;
    else
        m_ccomp[comp_no].m_ac_selector = tbl_id;
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::SetComment(int comment_size, char *comment)
{
    // 65533 is the 16-bit segment length less its own two bytes. The size is only checked, not
    // stored.
    if (comment_size > 65533)
        return JPEG_ERR_WRONG_PARAMETERS;
    if (comment)
        m_comment = comment;
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::SetJFIFApp0Resolution(_JPEG_RES_UNITS units, int xdensity, int ydensity)
{
    // The check relies on the resolution units lying in order from JPEG_RES_NONE to JPEG_RES_DPCM.
    if (units < JPEG_RES_NONE || units > JPEG_RES_DPCM)
        return JPEG_ERR_WRONG_PARAMETERS;
    // The densities are 16-bit fields.
    if (xdensity < 0 || xdensity > 0xffff || ydensity < 0 || ydensity > 0xffff)
        return JPEG_ERR_WRONG_PARAMETERS;
    m_jfif_app0_units = units;
    m_jfif_app0_xDensity = xdensity;
    m_jfif_app0_yDensity = ydensity;
    return JPEG_ERR_NONE;
}

// Order of segments: Init, SOI, then APP14 for RGB, CMYK and YCCK or JFIF APP0 for gray and YCbCr
// (no application segment in lossless mode), COM, DQT and SOF (or SOF3 alone), Huffman tables,
// DRI, and a flush.
int CJPEGEncoder::WriteHeader()
{
    int status = Init();
    if (status != JPEG_ERR_NONE) {
        SetErrorStr("can't init encoder");
        return status;
    }
    status = WriteSOI();
    if (status != JPEG_ERR_NONE) {
        SetErrorStr("WriteSOI() failed");
        return status;
    }
    if (m_jpeg_mode != JPEG_MODE_LOSSLESS) {
        switch (m_jpeg_color) {
        case JPEG_COLOR_RGB:
        case JPEG_COLOR_CMYK:
        case JPEG_COLOR_YCCK:
            status = WriteAPP14();
            if (status != JPEG_ERR_NONE) {
                SetErrorStr("WriteAPP14() failed");
                return status;
            }
            break;
        case JPEG_COLOR_GRAY:
        case JPEG_COLOR_YCBCR:
            status = WriteAPP0();
            if (status != JPEG_ERR_NONE) {
                SetErrorStr("WriteAPP0() failed");
                return status;
            }
            break;
        default:
            break;
        }
    }
    // WriteCOM is called even when no comment was set, with m_comment null.
    status = WriteCOM(m_comment);
    if (status != JPEG_ERR_NONE) {
        SetErrorStr("WriteCOM() failed");
        return status;
    }

    if (m_jpeg_mode == JPEG_MODE_LOSSLESS) {
        status = WriteSOF3();
    } else {
        // Table 1 is written only for YCC frames, matching the selectors SetParams gave.
        status = WriteDQT(&m_qntbl[0]);
        if (status == JPEG_ERR_NONE && chromaTables())
            status = WriteDQT(&m_qntbl[1]);
        if (status != JPEG_ERR_NONE) {
            SetErrorStr("WriteDQT() failed");
            return status;
        }
        switch (m_jpeg_mode) {
        case JPEG_MODE_BASELINE: status = WriteSOF0(); break;
        case JPEG_MODE_EXTENDED: status = WriteSOF1(); break;
        case JPEG_MODE_PROGRESSIVE: status = WriteSOF2(); break;
        default: return JPEG_ERR_WRONG_PARAMETERS;
        }
    }
    if (status != JPEG_ERR_NONE) {
        SetErrorStr("WriteSOFx() failed");
        return status;
    }

    // For optimised extended and lossless frames, this method writes no DHT; the table-generation
    // step takes the place of the writes below.
    if (m_optimal_htbl && (m_jpeg_mode == JPEG_MODE_LOSSLESS || m_jpeg_mode == JPEG_MODE_EXTENDED)) {
        status = m_jpeg_mode == JPEG_MODE_LOSSLESS ? GenerateHuffmanTables() : GenerateHuffmanTablesEX();
        if (status != JPEG_ERR_NONE) {
            SetErrorStr("GenerateHuffmanTables() failed");
            return status;
        }
    } else if (m_jpeg_mode == JPEG_MODE_LOSSLESS) {
        status = WriteDHT(&m_dctbl[0]);
        if (status != JPEG_ERR_NONE) {
            SetErrorStr("WriteDHT() failed");
            return status;
        }
    } else if (m_jpeg_mode != JPEG_MODE_PROGRESSIVE) {
        status = WriteDHT(&m_dctbl[0]);
        if (status == JPEG_ERR_NONE)
            status = WriteDHT(&m_actbl[0]);
        if (status == JPEG_ERR_NONE && chromaTables())
            status = WriteDHT(&m_dctbl[1]);
        if (status == JPEG_ERR_NONE && chromaTables())
            status = WriteDHT(&m_actbl[1]);
        if (status != JPEG_ERR_NONE) {
            SetErrorStr("WriteDHT() failed");
            return status;
        }
    }

    // DRI is written only for a non-zero interval, so 0 means no restarts.
    if (m_jpeg_restart_interval) {
        status = WriteDRI(m_jpeg_restart_interval);
        if (status != JPEG_ERR_NONE) {
            SetErrorStr("WriteDRI() failed");
            return status;
        }
    }
    // The flush pushes the buffered header bytes to the stream before any entropy data follows.
    return m_BitStreamOut.FlushBuffer();
}

// WriteHeader must run first. WriteData picks the scan encoder by mode and source layout, then
// writes EOI and flushes.
int CJPEGEncoder::WriteData()
{
    // The buffers and the Huffman state come from WriteHeader.
    if (!m_state.m_state || !m_coefbuf.m_buffer)
        return JPEG_ERR_WRONG_PARAMETERS;
    int status;
    switch (m_jpeg_mode) {
    case JPEG_MODE_BASELINE:
        status = m_src_planar ? EncodeScanBaseline_P() : EncodeScanBaseline();
        break;
    case JPEG_MODE_EXTENDED:
        status = m_src_planar ? EncodeScanExtended_P() : EncodeScanExtended();
        break;
    case JPEG_MODE_PROGRESSIVE:
        status = m_src_planar ? EncodeScanProgressive_P() : EncodeScanProgressive();
        break;
    case JPEG_MODE_LOSSLESS:
        // Lossless mode has one encoder for both interleaved and planar sources.
        status = EncodeScanLossless();
        break;
    default:
        return JPEG_ERR_INTERNAL;
    }
    if (status != JPEG_ERR_NONE) {
        SetErrorStr("EncodeScanX() failed");
        return status;
    }
    status = WriteEOI();
    if (status != JPEG_ERR_NONE) {
        SetErrorStr("WriteEOI() failed");
        return status;
    }
    return m_BitStreamOut.FlushBuffer();
}
