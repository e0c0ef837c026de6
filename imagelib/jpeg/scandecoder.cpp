// Scan decoding: buffer set-up, sequential, progressive and lossless scans,
// and the whole-image output of frames coded in several scans.
#include "jpegdec_p.h"
#include "stdtables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// A scan whose entropy data ran out (see CheckScanData).
bool isRunOut(int st)
{
    return st == JPEG_ERR_BUFFER_TOO_SMALL || st == JPEG_ERR_BAD_SEGMENT_DATA;
}
} // namespace

// Prepares the frame once, on its first scan. It checks the destination against precision, scale
// and sampling, picks the IDCT kernels and the color-row converter, sets each component's row
// geometry, lays out the words of an MCU, and allocates and clears the block buffer. m_init_done
// is set only at the very end, so a call that failed runs again in full on the next scan.
int CJPEGDecoder::Init()
{
    if (m_init_done)
        return JPEG_ERR_NONE;
    m_num_threads = get_num_threads();
    const bool wide = m_dst_precision > 8;
    // The denominator is 1 << scale, so only shifts 0 to 3 pass the range check, giving 1, 2, 4
    // and 8. Samples wider than 8 bits always get 1.
    m_scale_denom = wide ? 1 : 1 << int(m_jpeg_dct_scale);
    if (m_scale_denom > 8 || m_scale_denom < 1)
        return JPEG_ERR_WRONG_PARAMETERS;

    // Samples wider than 8 bits travel as 16-bit values end to end; a
    // destination of the other width would be overrun.
    if ((m_jpeg_precision > 8) != wide)
        return JPEG_ERR_WRONG_PARAMETERS;
    if (m_jpeg_mode == JPEG_MODE_LOSSLESS) {
        // Lossless frames are never reduced; the caller sized for full size.
        if (m_scale_denom != 1)
            return JPEG_ERR_WRONG_PARAMETERS;
        // Lossless rows hold one sample per MCU per component (see ReconstructMCURowLS), so any
        // subsampled lossless frame is refused here.
        if (m_max_hsampling != 1 || m_max_vsampling != 1)
            return JPEG_ERR_NOT_IMPLEMENTED;
    }
    if (m_dst_size.width <= 0 || m_dst_size.height <= 0)
        return JPEG_ERR_WRONG_PARAMETERS;

    // Kernels for the whole image.
    using namespace jpegdec;
    // High precision always decodes at full size, so both kernels are the 12-bit 8x8 transform.
    if (m_jpeg_precision > 8) {
        m_idct = idct8x8x12;
        m_idct2s = idct8x8x12;
        m_idct_side = 8;
    } else {
        // m_idct shrinks each 8x8 block to m_idct_side samples a side, and m_idct2s yields twice
        // that side. For example, at 1/4 they give 2x2 and 4x4. At full size both are 8x8.
        switch (m_scale_denom) {
        case 2: m_idct = m_kernels->idct4x4; m_idct2s = m_kernels->idct8x8; m_idct_side = 4; break;
        case 4: m_idct = m_kernels->idct2x2; m_idct2s = m_kernels->idct4x4; m_idct_side = 2; break;
        case 8: m_idct = idct8x8To1x1; m_idct2s = m_kernels->idct2x2; m_idct_side = 1; break;
        default: m_idct = m_kernels->idct8x8; m_idct2s = m_idct; m_idct_side = 8; break;
        }
    }
    m_color_row = nullptr;
    // An interleaved destination needs a row converter for this color and sampling pair, and a
    // stride wide enough for one scaled row.
    if (!m_dst_planar) {
        m_color_row = selectColorRow(m_jpeg_color, m_jpeg_ncomp, m_dst_color, wide,
                                     m_jpeg_sampling, m_dst_sampling, m_kernels);
        if (!m_color_row)
            return JPEG_ERR_NOT_IMPLEMENTED;
        int bpp;
        switch (m_dst_color) {
        case JPEG_COLOR_GRAY: bpp = 1; break;
        case JPEG_COLOR_YCBCR: bpp = 2; break;
        case JPEG_COLOR_RGB:
        case JPEG_COLOR_BGR: bpp = 3; break;
        // An unknown color space passes through with one byte per component. Every other
        // destination color not listed takes four.
        case JPEG_COLOR_UNKNOWN: bpp = m_jpeg_ncomp; break;
        default: bpp = 4; break;
        }
        // The scaled width rounds up: a 1001-sample row at 1/8 gives (1001 + 7) / 8 = 126 pixels.
        // The destination may clip it narrower, and 16-bit samples double the bytes checked.
        int64_t width = (m_jpeg_width + m_scale_denom - 1) / m_scale_denom;
        if (width > m_dst_size.width)
            width = m_dst_size.width;
        if (m_dst_step[0] < width * bpp * (wide ? 2 : 1))
            return JPEG_ERR_WRONG_PARAMETERS;
    } else if (m_dst_color != m_jpeg_color
               && !(m_jpeg_color == JPEG_COLOR_YCBCR && m_dst_color == JPEG_COLOR_RGB
                    && m_jpeg_ncomp == 3 && !wide)) {
        return JPEG_ERR_NOT_IMPLEMENTED;
    }

    const bool firstScanAll = m_scan_ncomps == m_jpeg_ncomp;
    // Every scan of a sequential frame whose first scan has every component
    // goes through the one-row buffer, unless the frame is one MCU row
    // high: then that buffer holds the whole image and takes scans of
    // single components too (see DecodeScan).
    const bool rowScansOnly = firstScanAll && m_numyMCU > 1
                              && (m_jpeg_mode == JPEG_MODE_BASELINE || m_jpeg_mode == JPEG_MODE_EXTENDED);
    const int64_t numx = m_numxMCU;
    // Per-component row geometry. The cc step is the byte width of one MCU row of full-resolution
    // samples, and the ss step is that width divided by the horizontal factor. For example, 100
    // MCUs of 16 samples at 8 bits give 1600 bytes, and a component with h_factor 2 gets an ss
    // step of 800.
    for (int k = 0; k < m_jpeg_ncomp; k++) {
        CJPEGColorComponent &c = m_ccomp[k];
        const bool both2 = c.m_h_factor == 2 && c.m_v_factor == 2;
        int64_t ccStep = 0;
        switch (m_jpeg_mode) {
        case JPEG_MODE_BASELINE:
        case JPEG_MODE_EXTENDED:
            ccStep = (wide ? 2 : 1) * numx * m_mcuWidth;
            // A component subsampled 2x2 both ways gets two more rows in its subsampled buffer
            // than the MCU height divided by its vertical factor.
            c.m_ss_height = m_mcuHeight / c.m_v_factor + (both2 ? 2 : 0);
            break;
        case JPEG_MODE_PROGRESSIVE:
            ccStep = numx * m_mcuWidth;
            c.m_ss_height = m_mcuHeight / c.m_v_factor + (both2 ? 2 : 0);
            break;
        case JPEG_MODE_LOSSLESS:
            ccStep = 2 * numx * m_mcuWidth;
            c.m_ss_height = m_mcuHeight / c.m_v_factor;
            break;
        default:
            return JPEG_ERR_WRONG_PARAMETERS;
        }
        // Rows wider than INT32_MAX / 64 bytes are refused, so the step times 64 still fits an
        // int.
        if (ccStep > INT32_MAX / 64)
            return JPEG_ERR_MEMORY_ALLOCATION;
        c.m_cc_height = m_mcuHeight;
        c.m_cc_step = int(ccStep);
        c.m_ss_step = int(ccStep / c.m_h_factor);
        // One entry per block of an MCU row: MCUs across times the component's blocks per MCU.
        c.m_lnz_bufsize = int(numx * c.m_hsampling * c.m_vsampling);
        c.m_need_upsampling = 0;
        // At 1/8 every block becomes one sample from its DC coefficient,
        // except 2x2-subsampled chroma of interleaved destinations, which
        // takes the 2x2 transform (see ReconstructBlocks).
        m_dc_only[k] = m_scale_denom == 8 && m_jpeg_mode != JPEG_MODE_LOSSLESS
                       && !(both2 && !m_dst_planar);
        // That 2x2 transform then runs as the blocks are decoded, when every
        // scan goes through the one-row buffer.
        m_reduce2x2[k] = m_scale_denom == 8 && both2 && !m_dst_planar && rowScansOnly;
        // The first buffer that fails to allocate ends Init, leaving m_init_done clear.
        int st = c.CreateBufferCC(m_num_threads);
        if (st == JPEG_ERR_NONE)
            st = c.CreateBufferSS(m_num_threads);
        if (st == JPEG_ERR_NONE)
            st = c.CreateBufferLNZ(m_num_threads);
        if (st != JPEG_ERR_NONE)
            return st;
        // Lossless prediction needs the current and previous rows of 16-bit samples, which are
        // swapped after every row. Any earlier pair is freed before the zero-filled pair is
        // allocated.
        if (m_jpeg_mode == JPEG_MODE_LOSSLESS) {
            std::free(c.m_curr_row);
            std::free(c.m_prev_row);
            c.m_curr_row = static_cast<int16_t *>(std::calloc(size_t(2) * size_t(ccStep), 1));
            c.m_prev_row = static_cast<int16_t *>(std::calloc(size_t(2) * size_t(ccStep), 1));
            if (!c.m_curr_row || !c.m_prev_row)
                return JPEG_ERR_MEMORY_ALLOCATION;
        }
    }

    // A progressive frame keeps every coefficient of the image until the
    // end. At 1/8 the DC coefficients go to a plane of their own, and a
    // DC-only component keeps nothing else (2 bytes a block instead of 128,
    // so the DC scans and the clearing touch far less memory).
    m_dc_apart = m_jpeg_mode == JPEG_MODE_PROGRESSIVE && m_scale_denom == 8;
    // A sequential row at 1/8 whose blocks are all DC-only or reduced while
    // decoded keeps 4 values a block (the DC, or the 2x2 samples): the row
    // stays in the first-level cache between decoding and reconstruction.
    bool smallBlocks = m_scale_denom == 8 && rowScansOnly;
    // Small blocks apply only if every component is DC-only or reduced while decoded, since one
    // block size is used for the whole row.
    for (int k = 0; k < m_jpeg_ncomp; k++)
        smallBlocks = smallBlocks && (m_dc_only[k] || m_reduce2x2[k]);
    m_mcu_words = 0;
    m_dc_mcu_words = 0;
    // Each component's coefficients start at m_comp_words[k] inside an MCU, with its blocks
    // m_blk_words[k] apart. For example, a 4:2:0 frame at full size puts Y's four blocks at 0, Cb
    // at 256 and Cr at 320, in an MCU of 384 words. DC-plane offsets grow in m_dc_words at one
    // word a block.
    for (int k = 0; k < m_jpeg_ncomp; k++) {
        m_dc_words[k] = m_dc_mcu_words;
        if (m_dc_apart)
            m_dc_mcu_words += m_ccomp[k].m_nblocks;
        // A compact component has no words in the main plane: its m_comp_words is 0 and the MCU
        // does not grow for it.
        const bool compact = m_dc_apart && m_dc_only[k];
        m_blk_words[k] = compact ? 1 : smallBlocks ? kSmallBlockWords : 64;
        m_comp_words[k] = compact ? 0 : m_mcu_words;
        if (!compact)
            m_mcu_words += m_ccomp[k].m_nblocks * m_blk_words[k];
    }
    int64_t bytes;
    if (m_jpeg_mode == JPEG_MODE_LOSSLESS) {
        // Lossless keeps one 16-bit difference per block slot, for one row or for the whole image.
        m_block_buffer_rows = firstScanAll ? 1 : m_numyMCU;
        bytes = numx * m_block_buffer_rows * m_nblock * 2;
    } else {
        // Only a sequential frame whose first scan has every component gets by with one MCU row.
        // Progressive frames, and sequential frames coded component by component, keep every row.
        // m_dc_plane is the word offset at which the DC plane follows the main plane (see
        // DcPlane).
        m_block_buffer_rows = m_jpeg_mode != JPEG_MODE_PROGRESSIVE && firstScanAll ? 1 : m_numyMCU;
        m_dc_plane = numx * m_block_buffer_rows * m_mcu_words * m_num_threads;
        bytes = (m_dc_plane + numx * m_block_buffer_rows * m_dc_mcu_words) * 2;
    }
    // Allocate takes an int byte count, so larger frames are refused.
    if (bytes > INT32_MAX)
        return JPEG_ERR_MEMORY_ALLOCATION;
    // The buffer is allocated and cleared only once. Clearing matters because progressive scans
    // add bits into coefficients that earlier scans may never have reached.
    if (!m_block_buffer.m_buffer) {
        if (m_block_buffer.Allocate(int(bytes)) != JPEG_ERR_NONE)
            return JPEG_ERR_MEMORY_ALLOCATION;
        // A 40-megapixel progressive frame keeps over 100 MB: cleared in
        // steps of 4 MB (about a millisecond each), asking the go-on scope.
        const size_t step = size_t(4) << 20;
        for (size_t at = 0; at < size_t(bytes); at += step) {
            if (StopAsked())
                return JPEG_ERR_INTERNAL;
            std::memset(m_block_buffer.m_buffer + at, 0, std::min(step, size_t(bytes) - at));
        }
    }
    // The bit-reader state is created and reset last, after every buffer exists.
    int st = m_state.Create();
    if (st == JPEG_ERR_NONE)
        st = m_state.Init();
    if (st != JPEG_ERR_NONE)
        return st;
    m_init_done = 1;
    return JPEG_ERR_NONE;
}

// Fills only DC and AC slots 0 and 1, and only while they are empty, so tables the stream defined
// are never replaced. Index 0 goes to DC table 0, 1 to DC table 1, 2 to AC table 0 and 3 to AC
// table 1.
int CJPEGDecoder::InstallDefaultHuffmanTables()
{
    using namespace jpegtables;
    const HuffmanTableDef *defs[4] = {&kDcLuma, &kDcChroma, &kAcLuma, &kAcChroma};
    for (int i = 0; i < 4; i++) {
        CJPEGDecoderHuffmanTable &t = i < 2 ? m_dctbl[i & 1] : m_actbl[i & 1];
        if (!t.IsEmpty())
            continue;
        // The count values are copied into a zero-filled array of 256, the length of a full value
        // list.
        uint8_t vals[256] = {};
        std::memcpy(vals, defs[i]->values, size_t(defs[i]->count));
        int st = t.Create();
        if (st == JPEG_ERR_NONE)
            st = t.Init(i & 1, i < 2 ? HTBL_DC : HTBL_AC, defs[i]->bits, vals);
        if (st != JPEG_ERR_NONE)
            return st;
    }
    return JPEG_ERR_NONE;
}

// Converts each defined quantization table to the form the frame's precision uses: high for more
// than 8 bits, low otherwise. It is called before each reconstruction pass, so tables defined
// between scans are converted too.
void CJPEGDecoder::AlignQuantTables()
{
    for (CJPEGDecoderQuantTable &q : m_qntbl) {
        if (!q.m_initialized)
            continue;
        if (m_jpeg_precision > 8 && q.m_precision == 0)
            q.ConvertToHighPrecision();
        else if (m_jpeg_precision <= 8 && q.m_precision == 1)
            q.ConvertToLowPrecision();
    }
}

// Progressive and lossless scans have no default tables; a sequential scan
// gets the Annex K ones for tables 0 and 1 only.
int CJPEGDecoder::CheckScanTables()
{
    for (int i = 0; i < m_scan_ncomps; i++) {
        const CJPEGColorComponent &c = m_ccomp[m_curr_scan_comps[i]];
        bool needDc, needAc;
        if (m_jpeg_mode == JPEG_MODE_PROGRESSIVE) {
            // A first DC scan needs a DC table. A DC refinement (Ah != 0) reads raw bits and needs
            // none. Any scan with Ss != 0 carries AC data and needs an AC table.
            needDc = m_ss == 0 && m_ah == 0;
            needAc = m_ss != 0;
        } else if (m_jpeg_mode == JPEG_MODE_LOSSLESS) {
            needDc = true;
            needAc = false;
        } else {
            needDc = needAc = true;
        }
        if (needDc && !m_dctbl[c.m_dc_selector].IsValid())
            return JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT;
        // DC differences of a DCT frame take at most precision + 3 bits (11
        // for 8-bit samples), of a lossless frame 16: a table naming more
        // cannot belong to this frame.
        if (needDc) {
            const CJPEGDecoderHuffmanTable &t = m_dctbl[c.m_dc_selector];
            // For example, 8-bit samples allow categories up to 11, and 12-bit samples up to 15.
            const int limit = m_jpeg_mode == JPEG_MODE_LOSSLESS ? 16 : m_jpeg_precision + 3;
            int count = 0;
            // The number of values a table holds is the sum of its 16 code-length counts.
            for (int l = 0; l < 16; l++)
                count += t.m_bits[l];
            for (int v = 0; v < count; v++) {
                if (t.m_vals[v] > limit) {
                    SetErrorStr("Can't build DC huffman table");
                    return JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT;
                }
            }
        }
        if (needAc && !m_actbl[c.m_ac_selector].IsValid())
            return JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT;
    }
    return JPEG_ERR_NONE;
}

// Handles every scan. It makes sure Init has run, installs default tables for sequential frames,
// validates the scan's tables, then dispatches on mode and on whether the scan holds every
// component. Progressive scans only add to the stored coefficients and mark output as pending.
// Sequential and lossless scans of all components write output row by row. A single-component scan
// fills the whole-image buffer.
int CJPEGDecoder::DecodeScan()
{
    // Also for scans that are only stepped over (AC scans at 1/8).
    if (StopAsked())
        return JPEG_ERR_INTERNAL;
    int st = Init();
    if (st != JPEG_ERR_NONE)
        return st;
    const bool all = m_scan_ncomps == m_jpeg_ncomp;
    if (m_jpeg_mode == JPEG_MODE_BASELINE || m_jpeg_mode == JPEG_MODE_EXTENDED) {
        st = InstallDefaultHuffmanTables();
        if (st != JPEG_ERR_NONE)
            return st;
    }
    st = CheckScanTables();
    if (st != JPEG_ERR_NONE)
        return st;

    switch (m_jpeg_mode) {
    case JPEG_MODE_PROGRESSIVE: {
        // A scan that fails to decode leaves what it decoded; one whose data
        // ran out fails the image.
        st = DecodeScanProgressive();
        if (isRunOut(st))
            return st;
        int done = 0;
        for (int k = 0; k < m_jpeg_ncomp; k++)
            done += m_ccomp[k].m_ac_scan_completed ? 1 : 0;
        // The count is recomputed from the components' flags, so repeating an AC scan does not
        // count a component twice.
        m_ac_scans_completed = done;
        m_pending_output = 1;
        m_output_done = 0;
        return JPEG_ERR_NONE;
    }
    case JPEG_MODE_LOSSLESS:
    case JPEG_MODE_BASELINE:
    case JPEG_MODE_EXTENDED: {
        const bool lossless = m_jpeg_mode == JPEG_MODE_LOSSLESS;
        if (all)
            return lossless ? DecodeScanLosslessIN()
                 : m_dst_planar ? DecodeScanBaselineIN_P() : DecodeScanBaselineIN();
        // A one-row buffer (sized by a first scan of all components) cannot
        // take a whole component.
        if (m_block_buffer_rows != m_numyMCU)
            return JPEG_ERR_BAD_SCAN_SEGMENT;
        st = lossless ? DecodeScanLosslessNI() : DecodeScanBaselineNI();
        if (st != JPEG_ERR_NONE)
            return st;
        m_pending_output = 1;
        // m_ac_scans_completed counts components scanned. For example, three single-component
        // scans of a three-component frame bring it to 1, 2 and 3, and the image is written after
        // the third.
        return m_ac_scans_completed >= m_jpeg_ncomp ? OutputWholeImage() : JPEG_ERR_NONE;
    }
    default:
        return JPEG_ERR_INTERNAL;
    }
}

// Picks the block reconstruction by precision and scale. The NxN variant is used only for rows
// decoded in interleaved order, when m_dct_type is set.
int CJPEGDecoder::ReconstructRow(int16_t *pMCUBuf, bool interleaved, int thread_id)
{
    if (m_jpeg_precision > 8)
        return ReconstructMCURowEX(pMCUBuf, thread_id);
    switch (m_jpeg_dct_scale) {
    case JPEG_SCALE_1_2: return ReconstructMCURowBL8x8To4x4(pMCUBuf, thread_id);
    case JPEG_SCALE_1_4: return ReconstructMCURowBL8x8To2x2(pMCUBuf, thread_id);
    case JPEG_SCALE_1_8: return ReconstructMCURowBL8x8To1x1(pMCUBuf, thread_id);
    default:
        return interleaved && m_dct_type ? ReconstructMCURowBL8x8_NxN(pMCUBuf, thread_id)
                                         : ReconstructMCURowBL8x8(pMCUBuf, thread_id);
    }
}

int CJPEGDecoder::DecodeScanBaselineIN()
{
    return DecodeInterleavedRows(false);
}

// A planar destination reports success unless the data ran out: its rows
// are copied out or converted as far as they go.
int CJPEGDecoder::DecodeScanBaselineIN_P()
{
    const int st = DecodeInterleavedRows(true);
    return isRunOut(st) ? st : JPEG_ERR_NONE;
}

// Reuses one MCU row of the block buffer for every row: decode it, clear what was not reached,
// reconstruct it, then copy it out planar or upsample and convert it.
int CJPEGDecoder::DecodeInterleavedRows(bool planar)
{
    if (BeginScan() != JPEG_ERR_NONE)
        return JPEG_ERR_INTERNAL;
    AlignQuantTables();
    // The 2x2 reduction tables are built from the component's current quantization table on every
    // scan.
    for (int k = 0; k < m_jpeg_ncomp; k++)
        if (m_reduce2x2[k])
            jpegdec::buildReduce2x2(m_reduce_table[k], m_qntbl[m_ccomp[k].m_q_selector].m_qnt);
    // The number of coefficient words in one MCU row, the span the clearing below must cover.
    const size_t rowCoefs = size_t(m_numxMCU) * size_t(m_mcu_words);
    int16_t *coefs = reinterpret_cast<int16_t *>(m_block_buffer.m_buffer);
    int st = JPEG_ERR_NONE;
    for (int r = 0; r < m_numyMCU; r++) {
        if (StopAsked())
            return JPEG_ERR_INTERNAL;
        // Damaged entropy data still yields a row: the blocks it did not
        // reach are cleared, so they come out flat.
        st = DecodeHuffmanMCURowBL(coefs, 0);
        // A decoding failure still asks whether the data ran out, since only running out ends the
        // whole scan.
        if (st == JPEG_ERR_NONE || st == JPEG_ERR_INTERNAL)
            st = CheckScanData();
        if (isRunOut(st)) {
            m_marker = m_state.m_state->marker;
            return st;
        }
        // m_row_decoded counts the words of finished blocks. For example, 30 blocks of 64 words
        // leave words 1920 onwards cleared.
        if (m_row_decoded < rowCoefs)
            std::memset(coefs + m_row_decoded, 0, (rowCoefs - m_row_decoded) * sizeof(int16_t));
        st = ReconstructRow(coefs, true, 0);
        if (st != JPEG_ERR_NONE)
            continue;
        // Planar output in the frame's own color skips upsampling and color conversion.
        if (planar && m_jpeg_color == m_dst_color) {
            st = ProcessBuffer(r, 0);
            continue;
        }
        st = UpSampling(r, 0);
        if (st == JPEG_ERR_NONE || planar)
            st = ColorConvert(r, 0);
    }
    // The marker that ended the scan is kept for the caller's segment parser.
    m_marker = m_state.m_state->marker;
    m_output_done = 1;
    m_pending_output = 0;
    return st;
}

// Builds a layout with one entry per block of an interleaved MCU, in component order. Each entry
// records the block's Huffman tables, DC predictor, DC-only flag, reduction table and LNZ slot.
// The row is then decoded in runs of MCUs that end at each restart boundary.
int CJPEGDecoder::DecodeHuffmanMCURowBL(int16_t *pMCUBuf, int thread_id)
{
    HuffBits &bits = *m_state.m_state;
    jpegdec::McuLayout layout;
    layout.maxCat = m_jpeg_precision > 8 ? 14 : 10;
    layout.finish2x2 = m_kernels->finish2x2;
    layout.blockWords = m_blk_words[0];  // the same for every component here
    for (int k = 0; k < m_jpeg_ncomp; k++) {
        CJPEGColorComponent &c = m_ccomp[k];
        HuffLookup &ac = *m_actbl[c.m_ac_selector].m_codeTable;
        // A DC-only component's AC table is prepared so its AC codes can be skipped instead of
        // stored.
        if (m_dc_only[k])
            jpegdec::prepareSkip(ac);
        // Blocks beyond kMaxBlocks are not entered.
        for (int b = 0; b < c.m_nblocks && layout.nblocks < jpegdec::McuLayout::kMaxBlocks; b++) {
            const int j = layout.nblocks++;
            layout.dc[j] = m_dctbl[c.m_dc_selector].m_codeTable;
            layout.ac[j] = &ac;
            layout.pred[j] = &c.m_lastDC;
            layout.dcOnly[j] = m_dc_only[k] != 0;
            layout.reduce[j] = m_reduce2x2[k] ? &m_reduce_table[k] : nullptr;
            // Block b's LNZ entry, with entries for the same block of consecutive MCUs m_nblocks
            // apart.
            layout.lnz[j] = c.GetLNZBufferPtr(thread_id) + b;
            layout.lnzStep[j] = c.m_nblocks;
        }
    }
    m_row_decoded = 0;
    // The MCUs between restarts in one call.
    for (int i = 0; i < m_numxMCU;) {
        int st = RestartIfDue();
        if (st != JPEG_ERR_NONE)
            return st;
        int n = m_numxMCU - i;
        // A run stops at the next restart. For example, with m_rst_go at 3 and 20 MCUs left, only
        // 3 are decoded before RestartIfDue deals with the marker. A count of 1 or less still
        // gives one MCU, so the loop always advances.
        if (m_jpeg_restart_interval && n > m_rst_go)
            n = m_rst_go > 1 ? m_rst_go : 1;
        int blocks = 0;
        st = jpegdec::decodeMcus(m_BitStreamIn, bits, layout, pMCUBuf + int64_t(i) * m_mcu_words, i, n, blocks);
        // Counted before the status is checked, so a failed run still reports the words it filled.
        m_row_decoded += size_t(layout.blockWords) * size_t(blocks);  // a failing block keeps what it decoded
        if (st != 0) {
            SetErrorStr("ippiDecodeHuffman8x8_JPEG_1u16s_C1() failed");
            return JPEG_ERR_INTERNAL;
        }
        i += n;
        m_rst_go -= n;
    }
    return JPEG_ERR_NONE;
}

namespace {
// Calls `fn(blk)` for every block of one component in the order of a
// non-interleaved scan (T.81 A.2.2): rows of blocks covering the component.
// `first` is the component's block (0, 0) in the whole-image buffer of
// `numx` MCUs of `mcuWords` coefficients a row, its blocks `blkWords`
// apart; the pointers are stepped along, no division per block. `stop()`
// is asked before each row of blocks.
template <typename Fn, typename Stop>
int forEachComponentBlock(int width, int height, int maxH, int maxV, const CJPEGColorComponent &c, int16_t *first,
                          int numx, int mcuWords, int blkWords, Fn fn, Stop stop)
{
    // Component size rounds up. For example, width 1001 with hsampling 1 of a maximum of 2 gives
    // 501 samples, which is 63 blocks across.
    int compW = int((int64_t(width) * c.m_hsampling + maxH - 1) / maxH);
    int compH = int((int64_t(height) * c.m_vsampling + maxV - 1) / maxV);
    int bw = (compW + 7) / 8;
    int bh = (compH + 7) / 8;
    const int hs = c.m_hsampling, vs = c.m_vsampling;
    const int64_t mcuStep = mcuWords;
    for (int by = 0; by < bh; by++) {
        if (stop())
            return JPEG_ERR_INTERNAL;
        // Block row by lies in MCU row by / vs, at row by % vs of blocks inside that MCU.
        int16_t *mcu = first + int64_t(by / vs) * numx * mcuWords + (by % vs) * hs * blkWords;
        for (int bx = 0, col = 0; bx < bw; bx++) {
            int st = fn(mcu + col * blkWords);
            if (st != JPEG_ERR_NONE)
                return st;
            // After hs blocks the next MCU begins. The last MCU of a row may be left after its
            // first blocks, since only blocks that cover the component are visited.
            if (++col == hs) {
                col = 0;
                mcu += mcuStep;
            }
        }
    }
    return JPEG_ERR_NONE;
}
} // namespace

// Clears the stored marker and resets the bit reader for a new scan.
int CJPEGDecoder::BeginScan()
{
    m_marker = JM_NONE;
    return m_state.Init();
}

// Finds the address of block (by, bx) in the whole-image buffer. For example, with 2x2 sampling,
// block (3, 5) lies in MCU row 1, column 2, at block (1 * 2 + 1) inside that MCU.
int16_t *CJPEGDecoder::WholeImageBlock(const CJPEGColorComponent &c, int by, int bx)
{
    const int k = c.m_comp_no;
    int64_t mcu = int64_t(by / c.m_vsampling) * m_numxMCU + bx / c.m_hsampling;
    return reinterpret_cast<int16_t *>(m_block_buffer.m_buffer) + mcu * m_mcu_words + m_comp_words[k]
           + ((by % c.m_vsampling) * c.m_hsampling + bx % c.m_hsampling) * m_blk_words[k];
}

int CJPEGDecoder::DecodeScanBaselineNI()
{
    // The scan is counted before decoding, so DecodeScan's output test sees it even if decoding
    // fails.
    m_ac_scans_completed += m_scan_ncomps;
    if (BeginScan() != JPEG_ERR_NONE)
        return JPEG_ERR_INTERNAL;
    HuffBits &bits = *m_state.m_state;
    CJPEGColorComponent &c = m_ccomp[m_curr_comp_no];
    const HuffLookup &dc = *m_dctbl[c.m_dc_selector].m_codeTable;
    const HuffLookup &ac = *m_actbl[c.m_ac_selector].m_codeTable;
    const int maxCat = m_jpeg_precision > 8 ? 14 : 10;
    const auto decode = m_dc_only[m_curr_comp_no] ? jpegdec::decodeBlockDcOnly : jpegdec::decodeBlock;
    if (m_dc_only[m_curr_comp_no])
        jpegdec::prepareSkip(*m_actbl[c.m_ac_selector].m_codeTable);
    // Blocks are 64 words apart here: small blocks are laid out only when every scan goes through
    // the one-row buffer, and compact blocks only in progressive frames.
    int st = forEachComponentBlock(m_jpeg_width, m_jpeg_height, m_max_hsampling, m_max_vsampling, c,
                                   WholeImageBlock(c, 0, 0), m_numxMCU, m_mcu_words, 64, [&](int16_t *blk) {
        int rs = RestartIfDue();
        if (rs != JPEG_ERR_NONE)
            return rs;
        const int ds = decode(m_BitStreamIn, bits, dc, ac, blk, c.m_lastDC, maxCat);
        // Padding means the reader has passed the end of the entropy data. CheckScanData tells
        // whether the scan ran out, and that result comes before a decode error.
        if (bits.pad) {
            const int rs = CheckScanData();
            if (rs != JPEG_ERR_NONE)
                return rs;
        }
        if (ds != 0) {
            SetErrorStr("ippiDecodeHuffman8x8_JPEG_1u16s_C1() failed");
            return int(JPEG_ERR_INTERNAL);
        }
        m_rst_go--;
        return int(JPEG_ERR_NONE);
    }, [this] { return StopAsked(); });
    m_marker = bits.marker;
    return st;
}

// The DC plane starts right after the main coefficient plane, m_dc_plane words into the buffer.
int16_t *CJPEGDecoder::DcPlane()
{
    return reinterpret_cast<int16_t *>(m_block_buffer.m_buffer) + m_dc_plane;
}

// Decodes one progressive scan into the whole-image buffer. There are four shapes: an interleaved
// DC scan, a DC scan of one component, an AC scan skipped for a DC-only component, and an AC scan
// of one component. Completion flags are set only when the scan ends cleanly.
int CJPEGDecoder::DecodeScanProgressive()
{
    if (BeginScan() != JPEG_ERR_NONE)
        return JPEG_ERR_INTERNAL;
    HuffBits &bits = *m_state.m_state;
    int16_t *base = reinterpret_cast<int16_t *>(m_block_buffer.m_buffer);
    // A refinement adds one bit at position Al to a block's DC. A first scan decodes a difference
    // from the component's predictor and scales it by Al.
    auto dcBlock = [&](CJPEGColorComponent &c, int16_t *blk) {
        if (m_ah) {
            if (jpegdec::decodeDCRefine(m_BitStreamIn, bits, blk, m_al) != 0) {
                SetErrorStr("ippiDecodeHuffman8x8_DCRefine_JPEG_1u16s_C1() failed");
                return int(JPEG_ERR_INTERNAL);
            }
        } else if (jpegdec::decodeDCFirst(m_BitStreamIn, bits, *m_dctbl[c.m_dc_selector].m_codeTable, blk,
                                          c.m_lastDC, m_al) != 0) {
            SetErrorStr("ippiDecodeHuffman8x8_DCFirst_JPEG_1u16s_C1() failed");
            return int(JPEG_ERR_INTERNAL);
        }
        return int(JPEG_ERR_NONE);
    };

    int st = JPEG_ERR_NONE;
    CJPEGColorComponent &cur = m_ccomp[m_curr_comp_no];
    if (m_ss == 0 && m_scan_ncomps > 1) {
        // Interleaved DC scan: MCU by MCU over the scan's components, the
        // MCUs between restarts in one call.
        jpegdec::DcScanLayout layout;
        // With the DC plane apart, each block's offset is its single DC word; otherwise it is the
        // block's first word in the main plane.
        layout.mcuWords = m_dc_apart ? m_dc_mcu_words : m_mcu_words;
        for (int i = 0; i < m_scan_ncomps; i++) {
            CJPEGColorComponent &c = m_ccomp[m_curr_scan_comps[i]];
            for (int b = 0; b < c.m_nblocks && layout.nblocks < jpegdec::DcScanLayout::kMaxBlocks; b++) {
                layout.offset[layout.nblocks] =
                    m_dc_apart ? m_dc_words[c.m_comp_no] + b : m_comp_words[c.m_comp_no] + b * 64;
                layout.table[layout.nblocks] = m_dctbl[c.m_dc_selector].m_codeTable;
                layout.pred[layout.nblocks] = &c.m_lastDC;
                layout.nblocks++;
            }
        }
        const int64_t total = int64_t(m_numxMCU) * m_numyMCU;
        for (int64_t m = 0; m < total && st == JPEG_ERR_NONE;) {
            if (StopAsked())
                return JPEG_ERR_INTERNAL;
            st = RestartIfDue();
            if (st == JPEG_ERR_NONE && bits.pad)
                st = CheckScanData();
            if (st != JPEG_ERR_NONE)
                break;
            // To the end of the MCU row at most, so the go-on scope is asked per
            // row (and data that runs out is found soon).
            int64_t n = m_numxMCU - m % m_numxMCU;
            if (m_jpeg_restart_interval && n > m_rst_go)
                n = m_rst_go > 1 ? m_rst_go : 1;
            // MCU m begins m MCUs into the plane, which is the DC plane when DC is kept apart.
            int16_t *first = m_dc_apart ? DcPlane() + m * m_dc_mcu_words : base + m * m_mcu_words;
            if (jpegdec::decodeDCScan(m_BitStreamIn, bits, layout, first, n, m_ah, m_al) != 0) {
                SetErrorStr(m_ah ? "ippiDecodeHuffman8x8_DCRefine_JPEG_1u16s_C1() failed"
                                 : "ippiDecodeHuffman8x8_DCFirst_JPEG_1u16s_C1() failed");
                st = JPEG_ERR_INTERNAL;
            }
            m += n;
            m_rst_go -= int(n);
        }
    } else if (m_ss == 0) {
        // In the DC plane a component's blocks are one word apart, and an MCU is m_dc_mcu_words
        // long.
        int16_t *first = m_dc_apart ? DcPlane() + m_dc_words[cur.m_comp_no] : WholeImageBlock(cur, 0, 0);
        st = forEachComponentBlock(m_jpeg_width, m_jpeg_height, m_max_hsampling, m_max_vsampling, cur, first,
                                   m_numxMCU, m_dc_apart ? m_dc_mcu_words : m_mcu_words, m_dc_apart ? 1 : 64,
                                   [&](int16_t *blk) {
            int rs = RestartIfDue();
            if (rs == JPEG_ERR_NONE)
                rs = dcBlock(cur, blk);
            // Running out of data replaces the block's own status. Any other checker error also
            // takes its place.
            if (bits.pad && (rs == JPEG_ERR_NONE || rs == JPEG_ERR_INTERNAL)) {
                const int ds = CheckScanData();
                rs = ds != JPEG_ERR_NONE ? ds : rs;
            }
            m_rst_go--;
            return rs;
        }, [this] { return StopAsked(); });
    } else if (m_dc_only[m_curr_comp_no]) {
        // None of these coefficients can reach a pixel: step over the scan
        // (to its end, which must come before the data's).
        bits.marker = jpegdec::skipToMarker(m_BitStreamIn);
        if (!bits.marker)
            st = ScanDataEnded(true);
    } else {
        // The AC bands (Ss to Se) of one component, first pass or refinement, go into the
        // whole-image blocks.
        const HuffLookup &ac = *m_actbl[cur.m_ac_selector].m_codeTable;
        st = forEachComponentBlock(m_jpeg_width, m_jpeg_height, m_max_hsampling, m_max_vsampling, cur,
                                   WholeImageBlock(cur, 0, 0), m_numxMCU, m_mcu_words, 64, [&](int16_t *blk) {
            int rs = RestartIfDue();
            if (rs != JPEG_ERR_NONE)
                return rs;
            // The block four along the row, asked for now: the buffer is far
            // larger than the caches and the stride (whole MCUs) too long
            // for the processor to look ahead by itself. Address arithmetic
            // only; a prefetch past the buffer's end does no harm.
            const uintptr_t ahead = uintptr_t(blk) + uintptr_t(4 * 2 * m_mcu_words / cur.m_hsampling);
            __builtin_prefetch(reinterpret_cast<const void *>(ahead));
            __builtin_prefetch(reinterpret_cast<const void *>(ahead + 64));
            const int ds = m_ah == 0 ? jpegdec::decodeACFirst(m_BitStreamIn, bits, ac, blk, m_ss, m_se, m_al)
                                     : jpegdec::decodeACRefine(m_BitStreamIn, bits, ac, blk, m_ss, m_se, m_al);
            if (bits.pad) {
                const int rs2 = CheckScanData();
                if (rs2 != JPEG_ERR_NONE)
                    return rs2;
            }
            if (ds != 0) {
                SetErrorStr(m_ah == 0 ? "ippiDecodeHuffman8x8_ACFirst_JPEG_1u16s_C1() failed"
                                      : "ippiDecodeHuffman8x8_ACRefine_JPEG_1u16s_C1() failed");
                return int(JPEG_ERR_INTERNAL);
            }
            m_rst_go--;
            return int(JPEG_ERR_NONE);
        }, [this] { return StopAsked(); });
    }
    // A last check after the scan's blocks, so data that ended exactly at the scan's end is still
    // caught.
    if (st == JPEG_ERR_NONE || st == JPEG_ERR_INTERNAL) {
        const int ds = CheckScanData();
        st = ds != JPEG_ERR_NONE ? ds : st;
    }
    if (st == JPEG_ERR_NONE) {
        // DC counts as complete only after a pass at final precision (Al 0).
        if (m_ss == 0 && m_al == 0)
            m_dc_scan_completed = 1;
        // A component's AC counts as complete after an AC pass at Al 0 whose band ends at
        // coefficient 63.
        if (m_ss != 0 && m_al == 0 && m_se == 63)
            cur.m_ac_scan_completed = 1;
    }
    m_marker = bits.marker;
    return st;
}

// Decodes, predicts and converts one row of differences at a time through a one-row buffer. Any
// error ends the scan at once, keeping the marker.
int CJPEGDecoder::DecodeScanLosslessIN()
{
    if (BeginScan() != JPEG_ERR_NONE)
        return JPEG_ERR_INTERNAL;
    m_ac_scans_completed += m_scan_ncomps;
    int16_t *diffs = reinterpret_cast<int16_t *>(m_block_buffer.m_buffer);
    for (int r = 0; r < m_numyMCU; r++) {
        if (StopAsked())
            return JPEG_ERR_INTERNAL;
        int st = DecodeHuffmanMCURowLS(diffs);
        if (st == JPEG_ERR_NONE || st == JPEG_ERR_INTERNAL) {
            const int ds = CheckScanData();
            st = ds != JPEG_ERR_NONE ? ds : st;
        }
        if (st == JPEG_ERR_NONE)
            st = ReconstructMCURowLS(diffs, r, 0);
        if (st == JPEG_ERR_NONE)
            st = ColorConvert(r, 0);
        if (st != JPEG_ERR_NONE) {
            m_marker = m_state.m_state->marker;
            return st;
        }
    }
    m_marker = m_state.m_state->marker;
    m_output_done = 1;
    m_pending_output = 0;
    return JPEG_ERR_NONE;
}

// Reads one difference per component for each sample of a row. They are stored component by
// component: component k's row starts at k times the MCUs across. Restarts are checked only at the
// start of the row.
int CJPEGDecoder::DecodeHuffmanMCURowLS(int16_t *pMCUBuf)
{
    int st = RestartIfDue();
    if (st != JPEG_ERR_NONE)
        return st;
    HuffBits &bits = *m_state.m_state;
    // Room for four components, the most a frame holds.
    const HuffLookup *dc[4];
    for (int k = 0; k < m_jpeg_ncomp; k++)
        dc[k] = m_dctbl[m_ccomp[k].m_dc_selector].m_codeTable;
    for (int i = 0; i < m_numxMCU; i++) {
        for (int k = 0; k < m_jpeg_ncomp; k++) {
            int d = 0;
            if (jpegdec::decodeDiff(m_BitStreamIn, bits, *dc[k], d) != 0) {
                SetErrorStr("ippiDecodeHuffmanRow_JPEG_1u16s_C1P4() failed");
                return JPEG_ERR_INTERNAL;
            }
            pMCUBuf[k * m_numxMCU + i] = int16_t(d);
        }
    }
    m_rst_go -= m_numxMCU;
    return JPEG_ERR_NONE;
}

// Stores one difference per sample in component k's plane, at k times the samples of the frame.
// Prediction waits for OutputWholeImage.
int CJPEGDecoder::DecodeScanLosslessNI()
{
    if (BeginScan() != JPEG_ERR_NONE)
        return JPEG_ERR_INTERNAL;
    m_ac_scans_completed += m_scan_ncomps;
    HuffBits &bits = *m_state.m_state;
    const int k = m_curr_comp_no;
    const HuffLookup &dc = *m_dctbl[m_ccomp[k].m_dc_selector].m_codeTable;
    int16_t *plane = reinterpret_cast<int16_t *>(m_block_buffer.m_buffer)
                     + int64_t(k) * m_numxMCU * m_numyMCU;
    const int64_t count = int64_t(m_numxMCU) * m_numyMCU;
    for (int64_t i = 0; i < count; i++) {
        if (i % m_numxMCU == 0 && StopAsked())
            return JPEG_ERR_INTERNAL;
        int st = RestartIfDue();
        if (st != JPEG_ERR_NONE) {
            m_marker = bits.marker;
            return st;
        }
        int d = 0;
        const int ds = jpegdec::decodeDiff(m_BitStreamIn, bits, dc, d);
        if (bits.pad) {
            st = CheckScanData();
            if (st != JPEG_ERR_NONE) {
                m_marker = bits.marker;
                return st;
            }
        }
        if (ds != 0) {
            SetErrorStr("ippiDecodeHuffmanOne_JPEG_1u16s_C1() failed");
            m_marker = bits.marker;
            return JPEG_ERR_INTERNAL;
        }
        plane[i] = int16_t(d);
        m_rst_go--;
    }
    m_marker = bits.marker;
    return JPEG_ERR_NONE;
}

// Undoes lossless prediction for one row of every component. The result is written into the cc
// buffer, shifted back by the point transform, and the row becomes the previous row for the next
// call.
int CJPEGDecoder::ReconstructMCURowLS(int16_t *pMCUBuf, int mcu_row, int thread_id)
{
    const int width = m_numxMCU;  // lossless MCUs are single samples
    const int pt = m_al;
    // On the first row and after a restart, the first sample predicts from 2^(P - Pt - 1), for
    // example 128 for 8-bit with Pt 0. The rest of the row predicts from the left.
    const bool first = mcu_row == 0 || m_restarted_interval;
    for (int k = 0; k < m_jpeg_ncomp; k++) {
        CJPEGColorComponent &c = m_ccomp[k];
        // A one-row buffer has each component's differences at k * width. A whole-image buffer
        // also offsets by the row.
        const int16_t *d = m_block_buffer_rows == 1
                               ? pMCUBuf + int64_t(k) * width
                               : pMCUBuf + (int64_t(k) * m_numyMCU + mcu_row) * width;
        uint16_t *cur = reinterpret_cast<uint16_t *>(c.m_curr_row);
        const uint16_t *prev = reinterpret_cast<const uint16_t *>(c.m_prev_row);
        if (first) {
            cur[0] = uint16_t((1 << (m_jpeg_precision - pt - 1)) + d[0]);
            for (int x = 1; x < width; x++)
                cur[x] = uint16_t(cur[x - 1] + d[x]);
        } else {
            // The first column of later rows always predicts from the sample above.
            cur[0] = uint16_t(prev[0] + d[0]);
            for (int x = 1; x < width; x++) {
                int ra = cur[x - 1], rb = prev[x], rc = prev[x - 1];
                int p;
                // Ss is the predictor selector here. For example, 4 gives left + above -
                // above-left: 100 + 90 - 80 = 110. Every value outside 1 to 6 takes the average of
                // left and above.
                switch (m_ss) {
                case 1: p = ra; break;
                case 2: p = rb; break;
                case 3: p = rc; break;
                case 4: p = ra + rb - rc; break;
                case 5: p = ra + ((rb - rc) >> 1); break;
                case 6: p = rb + ((ra - rc) >> 1); break;
                default: p = (ra + rb) >> 1; break;
                }
                // Sums wrap modulo 65536 in uint16_t.
                cur[x] = uint16_t(p + d[x]);
            }
        }
        uint8_t *cc = c.GetCCBufferPtr(thread_id);
        if (m_jpeg_precision > 8) {
            uint16_t *out = reinterpret_cast<uint16_t *>(cc);
            for (int x = 0; x < width; x++)
                out[x] = uint16_t(cur[x] << pt);
        } else {
            for (int x = 0; x < width; x++)
                cc[x] = uint8_t((cur[x] << pt) & 0xff);
        }
        // The row just built becomes the previous row for the next call.
        std::swap(c.m_curr_row, c.m_prev_row);
    }
    m_restarted_interval = 0;
    return JPEG_ERR_NONE;
}

// Writes out an image whose scans are all stored. Lossless frames replay prediction from the
// stored differences. DCT frames reconstruct each MCU row from the whole-image coefficients, then
// copy it out or upsample and convert it.
int CJPEGDecoder::OutputWholeImage()
{
    m_pending_output = 0;
    if (m_jpeg_mode == JPEG_MODE_LOSSLESS) {
        int16_t *diffs = reinterpret_cast<int16_t *>(m_block_buffer.m_buffer);
        for (int r = 0; r < m_numyMCU; r++) {
            if (StopAsked())
                return JPEG_ERR_INTERNAL;
            // A row starting at a restart boundary resets prediction. For example, 100 MCUs across
            // with an interval of 200 resets rows 0, 2, 4 and so on.
            if (m_jpeg_restart_interval && (int64_t(r) * m_numxMCU) % m_jpeg_restart_interval == 0)
                m_restarted_interval = 1;
            int st = ReconstructMCURowLS(diffs, r, 0);
            if (st == JPEG_ERR_NONE)
                st = ColorConvert(r, 0);
            if (st != JPEG_ERR_NONE)
                return st;
        }
        m_output_done = 1;
        return JPEG_ERR_NONE;
    }
    AlignQuantTables();
    const int64_t rowCoefs = int64_t(m_numxMCU) * m_mcu_words;
    int16_t *coefs = reinterpret_cast<int16_t *>(m_block_buffer.m_buffer);
    for (int r = 0; r < m_numyMCU; r++) {
        if (StopAsked())
            return JPEG_ERR_INTERNAL;
        // When DC is kept apart, reconstruction reads this row's DC values from their own plane.
        m_dc_row = m_dc_apart ? DcPlane() + int64_t(r) * m_numxMCU * m_dc_mcu_words : nullptr;
        // The row is passed as non-interleaved, so the NxN variant is never used for stored
        // images.
        int st = ReconstructRow(coefs + r * rowCoefs, false, 0);
        if (st == JPEG_ERR_NONE) {
            if (m_dst_planar && m_jpeg_color == m_dst_color) {
                st = ProcessBuffer(r, 0);
            } else {
                st = UpSampling(r, 0);
                if (st == JPEG_ERR_NONE)
                    st = ColorConvert(r, 0);
            }
        }
        if (st != JPEG_ERR_NONE)
            return st;
    }
    m_output_done = 1;
    return JPEG_ERR_NONE;
}
