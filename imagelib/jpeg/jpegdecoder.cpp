// CJPEGDecoder: life cycle, public calls, the marker loop and restarts.
#include "jpegdec_p.h"
#include "../vgerror_p.h"

#include <cstdlib>
#include <cstring>

// The comment and Exif pointers are nulled before Reset runs, so the destructor's Clean can always
// hand them to std::free, which accepts null.
CJPEGDecoder::CJPEGDecoder()
{
    m_err_str[0] = '\0';
    m_jpeg_comment = nullptr;
    m_exif_app1_data = nullptr;
    Reset();
}

CJPEGDecoder::~CJPEGDecoder()
{
    Clean();
}

// Returns every field to the no-frame state: 8-bit precision, scale 1/1 with denominator 1, an
// 8-sample IDCT side, 64 coefficients per block, 444 destination sampling and no destination. The
// mode becomes JPEG_MODE_UNKNOWN, which makes ReadData refuse until ReadHeader has parsed a frame
// header.
void CJPEGDecoder::Reset()
{
    m_jpeg_width = m_jpeg_height = m_jpeg_ncomp = 0;
    m_jpeg_precision = 8;
    m_jpeg_sampling = JPEG_SAMPLING_OTHER;
    m_jpeg_color = JPEG_COLOR_UNKNOWN;
    m_jpeg_restart_interval = 0;
    m_jpeg_mode = JPEG_MODE_UNKNOWN;
    m_jpeg_dct_scale = JPEG_SCALE_1_1;
    m_scale_denom = 1;
    m_dct_type = 0;

    m_jpeg_comment_size = 0;
    m_jpeg_comment = nullptr;
    m_jfif_app0_detected = 0;
    m_jfif_app0_xDensity = m_jfif_app0_yDensity = 0;
    m_jfif_app0_units = JPEG_RES_NONE;
    m_jfxx_app0_detected = 0;
    m_avi1_app0_detected = 0;
    m_exif_app1_detected = 0;
    m_exif_app1_data_size = 0;
    m_exif_app1_data = nullptr;
    m_adobe_app14_detected = 0;
    m_adobe_app14_transform = 0;

    m_max_hsampling = m_max_vsampling = 0;
    m_numxMCU = m_numyMCU = 0;
    m_mcuWidth = m_mcuHeight = 0;
    m_yPadding = 0;

    m_restarted_interval = 0;
    m_rst_go = 0;
    m_sos_len = 0;
    m_curr_comp_no = 0;
    m_scan_ncomps = 0;
    std::memset(m_curr_scan_comps, 0, sizeof m_curr_scan_comps);
    m_ss = m_se = m_al = m_ah = 0;
    m_dc_scan_completed = 0;
    m_ac_scans_completed = 0;
    m_init_done = 0;
    m_marker = JM_NONE;

    m_block_buffer_rows = 0;
    m_num_threads = 0;
    m_nblock = 0;
    m_frame_open = 0;
    m_output_done = 0;
    m_pending_output = 0;

    for (int i = 0; i < 4; i++) {
        m_dst_plane[i] = nullptr;
        m_dst_step[i] = 0;
    }
    m_dst_size = JpegSize();
    m_dst_precision = 0;
    m_dst_nchannels = 0;
    m_dst_color = JPEG_COLOR_UNKNOWN;
    m_dst_sampling = JPEG_SAMPLING_444;
    m_dst_planar = 0;
    m_dst_set = 0;

    m_idct = nullptr;
    m_idct2s = nullptr;
    m_idct_side = 8;
    m_color_row = nullptr;
    // The kernel set matches the process's vector level; per-image choices such as m_idct and
    // m_color_row start null and are chosen later.
    m_kernels = &jpegdec::decoderKernels();
    for (int k = 0; k < 4; k++) {
        m_dc_only[k] = 0;
        m_reduce2x2[k] = 0;
        m_blk_words[k] = 64;
        m_comp_words[k] = 0;
    }
    m_mcu_words = 0;
    m_dc_apart = 0;
    for (int &w : m_dc_words)
        w = 0;
    m_dc_mcu_words = 0;
    m_dc_plane = 0;
    m_dc_row = nullptr;
    m_row_decoded = 0;
    m_stopped = 0;
}

// Frees each owned allocation: comment, Exif data, each component's prediction rows and CC, SS and
// LNZ buffers, the block buffer, the Huffman state and all eight Huffman tables. Header values
// such as size, mode and precision are left as they are.
void CJPEGDecoder::Clean()
{
    std::free(m_jpeg_comment);
    m_jpeg_comment = nullptr;
    m_jpeg_comment_size = 0;
    std::free(m_exif_app1_data);
    m_exif_app1_data = nullptr;
    m_exif_app1_data_size = 0;
    for (CJPEGColorComponent &c : m_ccomp) {
        std::free(c.m_curr_row);
        std::free(c.m_prev_row);
        c.m_curr_row = c.m_prev_row = nullptr;
        c.DeleteBufferCC();
        c.DeleteBufferSS();
        c.DeleteBufferLNZ();
    }
    m_block_buffer.Delete();
    m_state.Destroy();
    for (int i = 0; i < 4; i++) {
        m_dctbl[i].Destroy();
        m_actbl[i].Destroy();
    }
    m_jfif_app0_detected = 0;
    m_jfxx_app0_detected = 0;
    m_avi1_app0_detected = 0;
    m_exif_app1_detected = 0;
    m_adobe_app14_detected = 0;
    m_init_done = 0;
    m_scan_ncomps = 0;
}

void CJPEGDecoder::SetErrorStr(const char *text)
{
    // strncpy does not terminate a text it cuts off, so the last byte is set by hand; a null text
    // gives an empty string.
    std::strncpy(m_err_str, text ? text : "", sizeof m_err_str - 1);
    m_err_str[sizeof m_err_str - 1] = '\0';
}

int CJPEGDecoder::SetSource(CVGBaseStreamInput *in)
{
    if (!in)
        return JPEG_ERR_WRONG_PARAMETERS;
    // A null stream is refused before anything is attached; otherwise the reader's Init status is
    // returned as is.
    m_BitStreamIn.Attach(in);
    return m_BitStreamIn.Init(16384);
}

// Parses up to the first SOS in header mode (that SOS is put back for ReadData), then derives the
// MCU grid. Example: 8-bit data with largest h = v = 2, 100 x 75 pixels, gives 16 x 16 MCUs,
// m_numxMCU = (100 + 15) / 16 = 7, m_numyMCU = (75 + 15) / 16 = 5, m_yPadding = 80 - 75 = 5.
int CJPEGDecoder::ReadHeader(int *width, int *height, int *nchannels, _JPEG_COLOR *color,
                             _JPEG_SAMPLING *sampling, int *precision)
{
    int st = ParseJPEGBitStream(JPEG_OP_READ_HEADER);
    if (st != JPEG_ERR_NONE) {
        SetErrorStr("ParseJPEGBitStream() failed");
        return st;
    }
    // The parse can succeed without any SOFn, for example when EOI comes first, and then there is
    // no frame to report.
    if (m_jpeg_mode == JPEG_MODE_UNKNOWN)
        return JPEG_ERR_BAD_SEGMENT_DATA;

    // A lossless MCU is one sample per sampling unit, a DCT MCU eight; a largest factor of 0
    // counts as 1.
    int unit = m_jpeg_mode == JPEG_MODE_LOSSLESS ? 1 : 8;
    m_mcuWidth = unit * (m_max_hsampling > 1 ? m_max_hsampling : 1);
    m_mcuHeight = unit * (m_max_vsampling > 1 ? m_max_vsampling : 1);
    m_numxMCU = (m_jpeg_width + m_mcuWidth - 1) / m_mcuWidth;
    m_numyMCU = (m_jpeg_height + m_mcuHeight - 1) / m_mcuHeight;
    m_yPadding = m_numyMCU * m_mcuHeight - m_jpeg_height;

    // Each out pointer may be null to skip that value.
    if (width) *width = m_jpeg_width;
    if (height) *height = m_jpeg_height;
    if (nchannels) *nchannels = m_jpeg_ncomp;
    if (color) *color = m_jpeg_color;
    if (sampling) *sampling = m_jpeg_sampling;
    if (precision) *precision = m_jpeg_precision;
    return JPEG_ERR_NONE;
}

// Copies all four plane pointers and steps as given; m_dst_set is what ReadData checks before
// decoding.
void CJPEGDecoder::StoreDestination(uint8_t *const planes[4], const int steps[4], JpegSize size,
                                    int channels, _JPEG_COLOR color, _JPEG_SAMPLING sampling,
                                    int precision, int planar)
{
    for (int i = 0; i < 4; i++) {
        m_dst_plane[i] = planes[i];
        m_dst_step[i] = steps[i];
    }
    m_dst_size = size;
    m_dst_nchannels = channels;
    m_dst_color = color;
    m_dst_sampling = sampling;
    m_dst_precision = precision;
    m_dst_planar = planar;
    m_dst_set = 1;
}

// Interleaved 8-bit output into plane 0 only. The precision must equal the frame's, which is 8
// until a header has been read, so this is called after ReadHeader. Only the uint8_t forms store
// the DCT scale; the int16_t forms leave the earlier one.
int CJPEGDecoder::SetDestination(uint8_t *dst, int dstStep, JpegSize dstSize, int dstChannels,
                                 _JPEG_COLOR dstColor, _JPEG_SAMPLING dstSampling, int dstPrecision,
                                 _JPEG_DCT_SCALE scale)
{
    if (!dst || dstStep < 0 || dstChannels < 1 || dstChannels > 4 || dstPrecision <= 0
        || dstPrecision != m_jpeg_precision)
        return JPEG_ERR_WRONG_PARAMETERS;
    uint8_t *planes[4] = {dst, nullptr, nullptr, nullptr};
    const int steps[4] = {dstStep, 0, 0, 0};
    StoreDestination(planes, steps, dstSize, dstChannels, dstColor, dstSampling, dstPrecision, 0);
    m_jpeg_dct_scale = scale;
    return JPEG_ERR_NONE;
}

// The step's sign and the precision are not checked against the frame here; the 16-bit pointer is
// kept as a byte pointer, and the step is passed on unchanged.
int CJPEGDecoder::SetDestination(int16_t *dst, int dstStep, JpegSize dstSize, int dstChannels,
                                 _JPEG_COLOR dstColor, _JPEG_SAMPLING dstSampling, int dstPrecision)
{
    if (!dst || dstChannels < 1 || dstChannels > 4)
        return JPEG_ERR_WRONG_PARAMETERS;
    uint8_t *planes[4] = {reinterpret_cast<uint8_t *>(dst), nullptr, nullptr, nullptr};
    const int steps[4] = {dstStep, 0, 0, 0};
    StoreDestination(planes, steps, dstSize, dstChannels, dstColor, dstSampling, dstPrecision, 0);
    return JPEG_ERR_NONE;
}

// Planar output: only the two arrays are checked for null, not each plane pointer in them.
int CJPEGDecoder::SetDestination(uint8_t *dst[4], const int dstStep[4], JpegSize dstSize,
                                 int dstChannels, _JPEG_COLOR dstColor, _JPEG_SAMPLING dstSampling,
                                 int dstPrecision, _JPEG_DCT_SCALE scale)
{
    if (!dst || !dstStep || dstChannels < 1 || dstChannels > 4)
        return JPEG_ERR_WRONG_PARAMETERS;
    // With four channels the destination colour must equal the frame's colour, for example CMYK
    // for a CMYK frame.
    if (dstChannels == 4 && dstColor != m_jpeg_color)
        return JPEG_ERR_WRONG_PARAMETERS;
    StoreDestination(dst, dstStep, dstSize, dstChannels, dstColor, dstSampling, dstPrecision, 1);
    m_jpeg_dct_scale = scale;
    return JPEG_ERR_NONE;
}

int CJPEGDecoder::SetDestination(int16_t *dst[4], const int dstStep[4], JpegSize dstSize,
                                 int dstChannels, _JPEG_COLOR dstColor, _JPEG_SAMPLING dstSampling,
                                 int dstPrecision)
{
    if (!dst || !dstStep || dstChannels < 1 || dstChannels > 4)
        return JPEG_ERR_WRONG_PARAMETERS;
    uint8_t *planes[4];
    for (int i = 0; i < 4; i++)
        planes[i] = reinterpret_cast<uint8_t *>(dst[i]);
    StoreDestination(planes, dstStep, dstSize, dstChannels, dstColor, dstSampling, dstPrecision, 1);
    return JPEG_ERR_NONE;
}

// Needs both a destination and a parsed frame header. A stop request overrides whatever status the
// parse returned.
int CJPEGDecoder::ReadData()
{
    if (!m_dst_set || m_jpeg_mode == JPEG_MODE_UNKNOWN)
        return JPEG_ERR_WRONG_PARAMETERS;
    int st = ParseJPEGBitStream(JPEG_OP_READ_DATA);
    if (m_stopped) {
        SetErrorStr(vgimage::kStoppedText);
        return JPEG_ERR_INTERNAL;
    }
    // Never report success for a destination that was not written.
    if (st == JPEG_ERR_NONE && !m_output_done)
        st = JPEG_ERR_BAD_SEGMENT_DATA;
    // A scan or segment cut short, or no EOI after the last scan.
    if (st == JPEG_ERR_BUFFER_TOO_SMALL)
        SetErrorStr("unexpected end of data");
    return st;
}

// Hands out the decoder's own comment buffer, not a copy, and only when both out pointers are
// given; Clean frees it.
void CJPEGDecoder::Comment(uint8_t **buf, int *size)
{
    if (buf && size) {
        *buf = m_jpeg_comment;
        *size = m_jpeg_comment_size;
    }
}

void CJPEGDecoder::GetJFIFApp0Resolution(_JPEG_RES_UNITS *units, int *xDensity, int *yDensity)
{
    if (units) *units = m_jfif_app0_units;
    if (xDensity) *xDensity = m_jfif_app0_xDensity;
    if (yDensity) *yDensity = m_jfif_app0_yDensity;
}

// Table ids are 0..3; this form takes 8-bit entries, the next one 16-bit entries.
int CJPEGDecoder::InitQuantTable(const uint8_t qnt[64], int id)
{
    if (!qnt || id < 0 || id > 3)
        return JPEG_ERR_WRONG_PARAMETERS;
    return m_qntbl[id].Init(id, qnt);
}

int CJPEGDecoder::InitQuantTable(const uint16_t qnt[64], int id)
{
    if (!qnt || id < 0 || id > 3)
        return JPEG_ERR_WRONG_PARAMETERS;
    return m_qntbl[id].Init(id, qnt);
}

// compNo is the component's position in the frame, so this needs m_jpeg_ncomp from a parsed frame
// header.
int CJPEGDecoder::AttachQuantTable(int id, int compNo)
{
    if (id < 0 || id > 3 || compNo < 0 || compNo >= m_jpeg_ncomp)
        return JPEG_ERR_WRONG_PARAMETERS;
    m_ccomp[compNo].m_q_selector = id;
    return JPEG_ERR_NONE;
}

// The table's storage is created on first use and then initialised, so an id can be defined again
// with new contents.
int CJPEGDecoder::InitHuffmanTable(const uint8_t bits[16], const uint8_t vals[256], int id,
                                   _HTBL_CLASS hclass)
{
    if (!bits || !vals || id < 0 || id > 3 || (hclass != HTBL_DC && hclass != HTBL_AC))
        return JPEG_ERR_WRONG_PARAMETERS;
    CJPEGDecoderHuffmanTable &t = hclass == HTBL_DC ? m_dctbl[id] : m_actbl[id];
    if (t.IsEmpty()) {
        int st = t.Create();
        if (st != JPEG_ERR_NONE)
            return st;
    }
    return t.Init(id, hclass, bits, vals);
}

int CJPEGDecoder::AttachHuffmanTable(int id, _HTBL_CLASS hclass, int compNo)
{
    if (id < 0 || id > 3 || compNo < 0 || compNo >= m_jpeg_ncomp
        || (hclass != HTBL_DC && hclass != HTBL_AC))
        return JPEG_ERR_WRONG_PARAMETERS;
    if (hclass == HTBL_DC)
        m_ccomp[compNo].m_dc_selector = id;
    else
        m_ccomp[compNo].m_ac_selector = id;
    return JPEG_ERR_NONE;
}

// A new marker is read only while m_marker is JM_NONE, so a marker a handler leaves in m_marker is
// dispatched on the next pass. Header mode returns at the first SOS or at EOI; data mode decodes
// each scan and returns at EOI.
int CJPEGDecoder::ParseJPEGBitStream(_JPEG_OPERATION op)
{
    // Each call starts by reading a marker; the header pass seeks back over its SOS, so the data
    // pass reads that SOS again.
    m_marker = JM_NONE;
    for (;;) {
        int st = JPEG_ERR_NONE;
        if (m_marker == JM_NONE) {
            int marker = 0;
            st = NextMarker(&marker);
            if (st != JPEG_ERR_NONE)
                return st;
            m_marker = marker;
        }
        switch (m_marker) {
        case JM_SOF0:
        case JM_SOF1:
        case JM_SOF2:
        case JM_SOF3:
            // One frame per decoder: also after an EOI that came before any
            // scan, since the buffers and the caller's destination were sized
            // for the frame that the header pass reported.
            if (m_frame_open || m_jpeg_mode != JPEG_MODE_UNKNOWN)
                return JPEG_ERR_BAD_FRAME_SEGMENT;
            st = m_marker == JM_SOF0 ? ParseSOF0() : m_marker == JM_SOF1 ? ParseSOF1()
               : m_marker == JM_SOF2 ? ParseSOF2() : ParseSOF3();
            if (st == JPEG_ERR_NONE)
                m_frame_open = 1;
            break;
        case JM_DHT: st = ParseDHT(); break;
        case JM_DQT: st = ParseDQT(); break;
        case JM_APP0: st = ParseAPP0(); break;
        case JM_APP1: st = ParseAPP1(); break;
        case JM_APP14: st = ParseAPP14(); break;
        case JM_COM: st = ParseCOM(); break;
        case JM_SOF5: case JM_SOF6: case JM_SOF7:
        case JM_SOF9: case JM_SOFA: case JM_SOFB:
        case JM_SOFD: case JM_SOFE: case JM_SOFF:
            return JPEG_ERR_NOT_IMPLEMENTED;
        // An RSTn outside a scan is ignored and the next marker is read.
        case JM_RST0: case JM_RST1: case JM_RST2: case JM_RST3:
        case JM_RST4: case JM_RST5: case JM_RST6: case JM_RST7:
            m_marker = JM_NONE;
            break;
        case JM_SOI: st = ParseSOI(); break;
        // EOI ends the call in both modes; in data mode FinishFrame then writes any output still
        // pending.
        case JM_EOI:
            st = ParseEOI();
            if (st == JPEG_ERR_NONE && op == JPEG_OP_READ_DATA)
                st = FinishFrame();
            return st;
        case JM_DRI: st = ParseDRI(); break;
        case JM_SOS:
            st = ParseSOS(op);
            if (op == JPEG_OP_READ_HEADER) {
                // Steps back over the SOS segment (m_sos_len) and its two marker bytes, so
                // ReadData's parse begins at this SOS.
                if (st == JPEG_ERR_NONE)
                    st = m_BitStreamIn.Seek(-(int64_t(m_sos_len) + 2), CVGBaseStream::SeekCurrent);
                return st;
            }
            if (st == JPEG_ERR_NONE)
                st = DecodeScan();
            if (st != JPEG_ERR_NONE || m_stopped)
                return st;
            continue;  // dispatch the marker that ended the scan
        default:
            // Reserved codes 0x02-0xBF (TEM is 0x01): skipping one by a
            // "length" would read on through whatever segment it stands for
            // and decode the frame without it.
            if (m_marker >= 0x02 && m_marker <= 0xbf) {
                SetErrorStr("reserved marker");
                return JPEG_ERR_BAD_SEGMENT_DATA;
            }
            st = SkipMarker();
            break;
        }
        if (st != JPEG_ERR_NONE)
            return st;
    }
}

// Reads the next marker. An RSTn is consumed and leaves the state's marker as it was; any other
// marker is stored there for ProcessRestart to judge.
int CJPEGDecoder::ParseRST()
{
    int marker = 0;
    int st = NextMarker(&marker);
    if (st != JPEG_ERR_NONE) {
        SetErrorStr("NextMarker() failed");
        return st;
    }
    // Anything but RSTn stays pending for the marker loop (see ProcessRestart).
    if (marker < JM_RST0 || marker > JM_RST7)
        m_state.m_state->marker = marker;
    return JPEG_ERR_NONE;
}

// Runs when an interval's MCUs are used up: resets the Huffman state and every DC predictor, takes
// the restart marker, and starts a new interval of m_jpeg_restart_interval MCUs. A null state
// gives no pending marker.
int CJPEGDecoder::ProcessRestart()
{
    HuffBits *bits = m_state.m_state;
    // The marker the bits stopped at is read before m_state.Init and afterwards written back or
    // cleared below, whatever Init leaves there.
    int pending = bits ? bits->marker : 0;
    // More MCUs are due, so the data must go on (an interval that ran short
    // of its RST marker is damage the restart recovers from).
    if (bits && bits->eod)
        return ScanDataEnded(true);
    if (m_state.Init() != JPEG_ERR_NONE) {
        SetErrorStr("ippiDecodeHuffmanStateInit_JPEG_8u() failed");
        return JPEG_ERR_INTERNAL;
    }
    for (int k = 0; k < m_jpeg_ncomp; k++)
        m_ccomp[k].m_lastDC = 0;
    // Whatever RSTn comes is taken (its number is not checked). EOI (after
    // damaged data) is kept for the marker loop, so the rest of the scan
    // decodes as empty and the image still completes; any other marker
    // ends the scan's data too early.
    if (pending == 0) {
        if (ParseRST() != JPEG_ERR_NONE) {
            SetErrorStr("ParseRST() failed");
            return ScanDataEnded(true);
        }
        pending = m_state.m_state->marker;
    }
    // The RSTn is consumed here, so the next interval's bits start after it.
    if (pending >= JM_RST0 && pending <= JM_RST7) {
        m_state.m_state->marker = 0;
    } else if (pending == JM_EOI) {
        m_state.m_state->marker = pending;
    } else if (pending != 0) {
        m_state.m_state->marker = pending;
        return ScanDataEnded(false);
    }
    // m_rst_go is reset to the full interval for the MCUs that follow.
    m_restarted_interval = 1;
    m_rst_go = m_jpeg_restart_interval;
    return JPEG_ERR_NONE;
}

// Nothing to do without restart intervals or while MCUs of the current interval remain.
int CJPEGDecoder::RestartIfDue()
{
    if (!m_jpeg_restart_interval || m_rst_go > 0)
        return JPEG_ERR_NONE;
    int st = ProcessRestart();
    // Only an internal failure gets this text; the end-of-data statuses keep the text
    // ScanDataEnded gave them.
    if (st == JPEG_ERR_INTERNAL)
        SetErrorStr("ProcessRestart() failed");
    return st;
}

// Bits that ran out at EOI or at an RSTn are left to the marker loop or the restart; running out
// anywhere else means the scan ended early. At the end of the stream that is
// JPEG_ERR_BUFFER_TOO_SMALL, at another marker JPEG_ERR_BAD_SEGMENT_DATA.
int CJPEGDecoder::CheckScanData()
{
    const HuffBits &bits = *m_state.m_state;
    if (!bits.ranOut() || bits.marker == JM_EOI || (bits.marker >= JM_RST0 && bits.marker <= JM_RST7))
        return JPEG_ERR_NONE;
    return ScanDataEnded(bits.eod != 0);
}

// The two statuses let ReadData tell data that stopped (BUFFER_TOO_SMALL) from a scan cut off by
// another marker.
int CJPEGDecoder::ScanDataEnded(bool endOfData)
{
    if (endOfData) {
        SetErrorStr("unexpected end of data");
        return JPEG_ERR_BUFFER_TOO_SMALL;
    }
    SetErrorStr("scan data ends before its last MCU");
    return JPEG_ERR_BAD_SEGMENT_DATA;
}

// Latches: once goOn has refused, the decoder stays stopped and goOn is not asked again; ReadData
// turns this into JPEG_ERR_INTERNAL.
bool CJPEGDecoder::StopAsked()
{
    if (!m_stopped && !vgimage::goOn()) {
        m_stopped = 1;
        SetErrorStr(vgimage::kStoppedText);
    }
    return m_stopped != 0;
}

// Output happens here only when something is pending and the destination has not been written yet,
// so a frame already output is not written twice.
int CJPEGDecoder::FinishFrame()
{
    // Data of a frame coded in several scans that never completed (or a
    // progressive frame, written once at its end) is output now.
    if (m_pending_output && !m_output_done)
        return OutputWholeImage();
    return JPEG_ERR_NONE;
}
