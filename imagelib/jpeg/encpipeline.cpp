// CJPEGEncoder: buffer set-up and the per-MCU-row stages: colour conversion,
// edge fill, down-sampling, forward DCT or lossless prediction, Huffman
// coding of a row, and restart intervals.
#include "jpegencoder.h"

#include "downsample.h"
#include "enccolor.h"
#include "fdct.h"
#include "huffmanencoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace jpegenc;

namespace {
// Output buffer size for the block-coded modes; the static_assert ensures at compile time that it
// is larger than twice the worst-case room one block needs.
constexpr int kBitStreamBufferSize = 4096;
static_assert(kBitStreamBufferSize > 2 * kBlockRoom, "a block must fit the output buffer");

// Colour conversions, chosen once per image in Init.
enum ConversionKind {
    CC_UNSUPPORTED = 0,
    CC_SPLIT,         // interleaved channels to planes, 8 or 16 bits
    CC_SPLIT_BGR,     // B,G,R samples to R, G, B planes
    CC_TO_YCBCR,      // packed RGB/BGR/RGBA/BGRA to YCbCr
    CC_TO_Y,          // packed RGB/BGR/RGBA/BGRA to grey
    CC_GREY_TO_YCBCR,
    CC_PLANAR_COPY,   // planar source already in the coded colour
    CC_PLANAR_TO_YCBCR,
    CC_PLANAR_GREY_TO_YCBCR,
    CC_YCBCR422,      // packed Y0 Cb Y1 Cr
    CC_CMYK_TO_YCCK,
};

// Gives the channel order the packed-RGB kernels expect; any colour other than BGR, RGBA or BGRA
// falls back to RGB order.
PixelOrder orderOf(_JPEG_COLOR color)
{
    switch (color) {
    case JPEG_COLOR_BGR: return kOrderBGR;
    case JPEG_COLOR_RGBA: return kOrderRGBA;
    case JPEG_COLOR_BGRA: return kOrderBGRA;
    default: return kOrderRGB;
    }
}

// Channel count of a packed RGB-family pixel. It is 0 for every other colour, which makes the
// packed test in chooseConversion fail because that test also requires ch > 0.
int packedChannels(_JPEG_COLOR color)
{
    switch (color) {
    case JPEG_COLOR_RGB:
    case JPEG_COLOR_BGR: return 3;
    case JPEG_COLOR_RGBA:
    case JPEG_COLOR_BGRA: return 4;
    default: return 0;
    }
}
} // namespace

// The sample width depends only on whether the first source plane is 16-bit; line steps, edge
// filling and the choice of transform all follow it.
int CJPEGEncoder::lineSampleBytes() const
{
    return m_src16[0] ? 2 : 1;
}

// Chooses the row conversion from the source and coded colours, the channel count, planar or
// packed layout and the sample width. 16-bit data is accepted only for splits and planar copies.
// E.g. packed BGR with 3 channels coded as RGB gives CC_SPLIT_BGR; the same source coded as YCbCr
// from 16-bit samples gives CC_UNSUPPORTED.
int CJPEGEncoder::chooseConversion() const
{
    const _JPEG_COLOR src = m_src_color, dst = m_jpeg_color;
    const int ch = m_src_channels;
    const bool wide = m_src16[0] != nullptr;
    if (m_src_planar) {
        if (src == dst && ch == m_jpeg_ncomp)
            return CC_PLANAR_COPY;
        if (wide || dst != JPEG_COLOR_YCBCR)
            return CC_UNSUPPORTED;
        if (src == JPEG_COLOR_GRAY && ch == 1)
            return CC_PLANAR_GREY_TO_YCBCR;
        if (src == JPEG_COLOR_RGB && ch == 3)
            return CC_PLANAR_TO_YCBCR;
        return CC_UNSUPPORTED;
    }
    // When both colours are unknown, 1, 3 or 4 interleaved channels are passed through as planes
    // unchanged.
    if (src == JPEG_COLOR_UNKNOWN && dst == JPEG_COLOR_UNKNOWN)
        return (ch == 1 || ch == 3 || ch == 4) ? CC_SPLIT : CC_UNSUPPORTED;
    if (src == JPEG_COLOR_GRAY && ch == 1) {
        if (dst == JPEG_COLOR_GRAY)
            return CC_SPLIT;
        return dst == JPEG_COLOR_YCBCR && !wide ? CC_GREY_TO_YCBCR : CC_UNSUPPORTED;
    }
    if (packedChannels(src) == ch && ch > 0) {
        if (dst == JPEG_COLOR_RGB && ch == 3)
            return src == JPEG_COLOR_RGB ? CC_SPLIT : CC_SPLIT_BGR;
        if (wide)
            return CC_UNSUPPORTED;
        if (dst == JPEG_COLOR_GRAY)
            return CC_TO_Y;
        if (dst == JPEG_COLOR_YCBCR)
            return CC_TO_YCBCR;
        return CC_UNSUPPORTED;
    }
    // Packed 4:2:2 input is accepted only when the coded sampling is also 4:2:2, because its
    // chroma arrives already halved and is copied rather than down-sampled.
    if (src == JPEG_COLOR_YCBCR && ch == 2 && m_src_sampling == JPEG_SAMPLING_422 && dst == JPEG_COLOR_YCBCR &&
        m_jpeg_sampling == JPEG_SAMPLING_422 && !wide)
        return CC_YCBCR422;
    if (src == JPEG_COLOR_CMYK && ch == 4) {
        if (dst == JPEG_COLOR_CMYK)
            return CC_SPLIT;
        return dst == JPEG_COLOR_YCCK && !wide ? CC_CMYK_TO_YCCK : CC_UNSUPPORTED;
    }
    return CC_UNSUPPORTED;
}

// Validates the parameters, then for each component sets sampling factors and buffers and checks
// its tables. It then builds the progressive script, sizes the coefficient and output buffers, and
// picks the colour conversion. The scan coders depend on all of this state.
int CJPEGEncoder::Init()
{
    if (m_jpeg_ncomp < 1 || m_jpeg_ncomp > 4 || (!m_src8[0] && !m_src16[0]) || m_numxMCU <= 0)
        return JPEG_ERR_WRONG_PARAMETERS;
    if (m_jpeg_mode < JPEG_MODE_BASELINE || m_jpeg_mode > JPEG_MODE_LOSSLESS)
        return JPEG_ERR_WRONG_PARAMETERS;
    const bool lossless = m_jpeg_mode == JPEG_MODE_LOSSLESS;
    const int sb = lineSampleBytes();
    // Only 8-bit samples are down-sampled.
    if (sb == 2 && m_jpeg_sampling != JPEG_SAMPLING_444)
        return JPEG_ERR_NOT_IMPLEMENTED;

    m_num_threads = get_num_threads();
    m_nblock = 0;
    for (int i = 0; i < m_jpeg_ncomp; ++i) {
        CJPEGColorComponent &c = m_ccomp[i];
        c.m_id = i;
        c.m_comp_no = i;
        // Components 0 and 3 (Y, and K in YCCK) stay at full resolution. They get 2x2 blocks per
        // MCU in 4:2:0 and 2x1 blocks for any other non-4:4:4 sampling; the other components get
        // 1x1.
        const bool luma = i == 0 || i == 3;
        int h = 1, v = 1;
        if (!lossless && m_jpeg_sampling == JPEG_SAMPLING_420 && luma) {
            h = 2;
            v = 2;
        } else if (!lossless && m_jpeg_sampling != JPEG_SAMPLING_444 && luma) {
            h = 2;
        }
        // Reduction is the largest factor divided by the component's own factor. In 4:2:0 luma
        // gets 2/2 = 1 and chroma 2/1 = 2 in both directions; in 4:2:2 chroma is reduced by 2
        // horizontally and by 1 vertically.
        const int hmax = lossless || m_jpeg_sampling == JPEG_SAMPLING_444 ? 1 : 2;
        const int vmax = !lossless && m_jpeg_sampling == JPEG_SAMPLING_420 ? 2 : 1;
        c.m_hsampling = h;
        c.m_vsampling = v;
        m_h_reduction[i] = hmax / h;
        m_v_reduction[i] = vmax / v;
        c.m_h_factor = m_h_reduction[i];
        c.m_v_factor = m_v_reduction[i];
        // m_nblock sums the blocks per MCU over all components, e.g. 4 + 1 + 1 = 6 for 4:2:0
        // YCbCr.
        c.m_nblocks = h * v;
        m_nblock += c.m_nblocks;

        // Lossless line buffers hold 2-byte samples whatever the source width. A step above
        // INT_MAX/16 is reported as an allocation failure.
        const int64_t step = int64_t(m_ccWidth) * (lossless ? 2 : sb);
        if (step > INT_MAX / 16)
            return JPEG_ERR_MEMORY_ALLOCATION;
        c.m_cc_height = m_mcuHeight;
        c.m_cc_step = int(step);
        // The down-sampled buffer is the line buffer divided by the reductions, e.g. an MCU height
        // of 16 with vertical reduction 2 gives 8 lines.
        c.m_ss_height = m_mcuHeight / m_v_reduction[i];
        c.m_ss_step = c.m_cc_step / m_h_reduction[i];
        int status = c.CreateBufferCC(m_num_threads);
        if (status == JPEG_ERR_NONE)
            status = c.CreateBufferSS(m_num_threads);
        if (status != JPEG_ERR_NONE)
            return status;
        // Two row buffers alternate as the current and previous row for lossless prediction;
        // TransformMCURowLS swaps them after each row.
        if (lossless) {
            if (c.m_row1.Allocate(m_src_size.width * 2) != JPEG_ERR_NONE ||
                c.m_row2.Allocate(m_src_size.width * 2) != JPEG_ERR_NONE)
                return JPEG_ERR_MEMORY_ALLOCATION;
            c.m_curr_row = reinterpret_cast<int16_t *>(c.m_row1.m_buffer);
            c.m_prev_row = reinterpret_cast<int16_t *>(c.m_row2.m_buffer);
        }
        c.m_lastDC = 0;

        // Every table a component selects must exist by now (progressive and
        // optimised tables are built later).
        if (!lossless && !m_qntbl[c.m_q_selector].m_initialized)
            return JPEG_ERR_WRONG_PARAMETERS;
        // Only tables fixed in advance must exist now: always for baseline, and for extended and
        // lossless unless optimal tables will be generated by a statistics pass.
        const bool fixedTables = m_jpeg_mode == JPEG_MODE_BASELINE ||
                                 ((m_jpeg_mode == JPEG_MODE_EXTENDED || lossless) && !m_optimal_htbl);
        if (fixedTables) {
            if (m_dctbl[c.m_dc_selector].NumValues() == 0 ||
                (!lossless && m_actbl[c.m_ac_selector].NumValues() == 0))
                return JPEG_ERR_WRONG_PARAMETERS;
        }
    }

    if (m_jpeg_mode == JPEG_MODE_PROGRESSIVE) {
        int status = SelectScanScripts();
        if (status != JPEG_ERR_NONE)
            return status;
    }

    // One 8x8 block of 16-bit values takes 128 bytes. Baseline keeps one MCU row. Optimised
    // extended and progressive keep the whole image for the later pass or scans. Lossless keeps 2
    // bytes per sample for one row, or for every row when tables are optimised. E.g. 100 MCUs x 6
    // blocks x 128 = 76800 bytes per row.
    const int64_t rowBlocks = int64_t(m_numxMCU) * m_nblock;
    int64_t coefBytes = 0;
    switch (m_jpeg_mode) {
    case JPEG_MODE_BASELINE: coefBytes = rowBlocks * 128; break;
    case JPEG_MODE_EXTENDED: coefBytes = rowBlocks * 128 * (m_optimal_htbl ? m_numyMCU : 1); break;
    case JPEG_MODE_PROGRESSIVE: coefBytes = rowBlocks * 128 * m_numyMCU; break;
    default:
        coefBytes = int64_t(m_src_size.width) * m_jpeg_ncomp * 2 * (m_optimal_htbl ? m_src_size.height : 1);
        break;
    }
    if (coefBytes > INT_MAX)
        return JPEG_ERR_MEMORY_ALLOCATION;
    // Kept from an earlier Init only while it is large enough for this frame.
    if (!m_coefbuf.m_buffer || m_coefbuf.m_buffer_size < coefBytes) {
        if (m_coefbuf.Allocate(int(coefBytes)) != JPEG_ERR_NONE)
            return JPEG_ERR_MEMORY_ALLOCATION;
        std::memset(m_coefbuf.m_buffer, 0, size_t(coefBytes));
    }

    // A lossless row is encoded whole after a single flush, so the buffer must hold a full row's
    // worst case plus one block's room.
    int bufSize = kBitStreamBufferSize;
    if (lossless)
        bufSize = std::max<int64_t>(bufSize, int64_t(m_src_size.width) * m_jpeg_ncomp * kRowRoomPerSample + kBlockRoom);
    int status = m_BitStreamOut.Init(bufSize);
    if (status != JPEG_ERR_NONE)
        return status;
    status = m_state.Create();
    if (status != JPEG_ERR_NONE)
        return status;
    // Chosen last, after the source description is final; ColorConvert refuses to run while the
    // result is CC_UNSUPPORTED.
    m_cc_kind = chooseConversion();
    return JPEG_ERR_NONE;
}

// Converts the source rows of one MCU row into this thread's per-component line buffers. The last
// MCU row may cover fewer than m_mcuHeight source rows; DownSampling pads the rest.
int CJPEGEncoder::ColorConvert(int nMCURow, int thread_id)
{
    if (m_cc_kind == CC_UNSUPPORTED)
        return JPEG_ERR_NOT_IMPLEMENTED;
    const int first = nMCURow * m_mcuHeight;
    const int rows = std::min(m_mcuHeight, m_src_size.height - first);
    const int width = m_src_size.width;
    // Largest sample value at the frame precision, passed to rowSplit16; e.g. 4095 at 12 bits.
    const int maxval = (1 << m_jpeg_precision) - 1;
    for (int y = 0; y < rows; ++y) {
        uint8_t *line[4] = {};
        for (int c = 0; c < m_jpeg_ncomp; ++c)
            line[c] = m_ccomp[c].GetCCBufferPtr(thread_id) + int64_t(y) * m_ccomp[c].m_cc_step;
        const int64_t srcRow = int64_t(first + y);
        const uint8_t *src8 = m_src8[0] ? m_src8[0] + srcRow * m_src_step[0] : nullptr;
        const auto *src16 = m_src16[0]
                                ? reinterpret_cast<const int16_t *>(reinterpret_cast<const uint8_t *>(m_src16[0]) +
                                                                    srcRow * m_src_step[0])
                                : nullptr;
        switch (m_cc_kind) {
        case CC_SPLIT:
        case CC_SPLIT_BGR:
            // Swapping the first and third destinations makes the plain split write B, G, R
            // samples into the R, G, B planes.
            if (m_cc_kind == CC_SPLIT_BGR)
                std::swap(line[0], line[2]);
            if (src16)
                rowSplit16(src16, width, m_src_channels, reinterpret_cast<uint16_t *const *>(line), maxval);
            else
                rowSplit8(src8, width, m_src_channels, line);
            break;
        case CC_TO_YCBCR:
            encoderKernels().rowToYCbCr(src8, width, orderOf(m_src_color), line[0], line[1], line[2]);
            break;
        case CC_TO_Y:
            rowToY(src8, width, orderOf(m_src_color), line[0]);
            break;
        case CC_GREY_TO_YCBCR:
            rowGreyToYCbCr(src8, width, line[0], line[1], line[2]);
            break;
        // Each component is read from its own plane with its own step; 8-bit planes are copied
        // width bytes per line.
        case CC_PLANAR_COPY:
            for (int c = 0; c < m_jpeg_ncomp; ++c) {
                if (m_src16[c]) {
                    const auto *s = reinterpret_cast<const int16_t *>(
                        reinterpret_cast<const uint8_t *>(m_src16[c]) + srcRow * m_src_step[c]);
                    rowSplit16(s, width, 1, reinterpret_cast<uint16_t *const *>(&line[c]), maxval);
                } else {
                    std::memcpy(line[c], m_src8[c] + srcRow * m_src_step[c], size_t(width));
                }
            }
            break;
        case CC_PLANAR_TO_YCBCR:
            rowPlanarToYCbCr(m_src8[0] + srcRow * m_src_step[0], m_src8[1] + srcRow * m_src_step[1],
                             m_src8[2] + srcRow * m_src_step[2], width, line[0], line[1], line[2]);
            break;
        case CC_PLANAR_GREY_TO_YCBCR:
            // A single grey plane is laid out like one packed grey channel, so it uses the same
            // kernel as the packed grey case.
            rowGreyToYCbCr(src8, width, line[0], line[1], line[2]);
            break;
        case CC_YCBCR422:
            rowUnpackYCbCr422(src8, width, line[0], line[1], line[2]);
            break;
        case CC_CMYK_TO_YCCK:
            rowCMYKToYCCK(src8, width, line[0], line[1], line[2], line[3]);
            break;
        default:
            return JPEG_ERR_NOT_IMPLEMENTED;
        }
    }
    return JPEG_ERR_NONE;
}

// Repeats the last column and, on the last MCU row, the last line of one
// component's lines (valid x rows samples hold image data).
static void fillEdges(uint8_t *buf, int step, int lines, int validCols, int totalCols, int validRows, int sb)
{
    // Pads every valid row to the full MCU-aligned width with the fill helper for the sample size.
    for (int y = 0; y < validRows; ++y) {
        uint8_t *line = buf + int64_t(y) * step;
        if (sb == 2)
            fillRight16(reinterpret_cast<uint16_t *>(line), validCols, totalCols);
        else
            fillRight8(line, validCols, totalCols);
    }
    // Rows past the image copy the last valid row in full; this needs validRows to be at least 1.
    for (int y = validRows; y < lines; ++y)
        std::memcpy(buf + int64_t(y) * step, buf + int64_t(validRows - 1) * step, size_t(step));
}

uint8_t *CJPEGEncoder::blockBuffer(int comp, int thread_id)
{
    // Components at full resolution skip the down-sampled copy; their line
    // step equals the down-sampled step then.
    CJPEGColorComponent &c = m_ccomp[comp];
    const bool fullSize = m_h_reduction[comp] == 1 && m_v_reduction[comp] == 1;
    return fullSize ? c.GetCCBufferPtr(thread_id) : c.GetSSBufferPtr(thread_id);
}

// Pads each component's line buffer to the MCU-aligned width and height. Reduced components are
// then written to their down-sampled buffers: 2x1 with downH2V1 line by line, 2x2 with downH2V2 on
// pairs of lines, and packed 4:2:2 chroma by a plain copy.
int CJPEGEncoder::DownSampling(int nMCURow, int thread_id)
{
    const int validRows = std::min(m_mcuHeight, m_src_size.height - nMCURow * m_mcuHeight);
    const int sb = lineSampleBytes();
    for (int i = 0; i < m_jpeg_ncomp; ++i) {
        CJPEGColorComponent &c = m_ccomp[i];
        uint8_t *cc = c.GetCCBufferPtr(thread_id);
        uint8_t *ss = c.GetSSBufferPtr(thread_id);
        // A packed 4:2:2 source delivers its chroma at half width already.
        const bool halfChroma = m_cc_kind == CC_YCBCR422 && (i == 1 || i == 2);
        // Half-width chroma rounds up, e.g. width 101 gives 51 valid columns, so the odd last
        // pixel keeps its chroma.
        const int validCols = halfChroma ? (m_src_size.width + 1) / 2 : m_src_size.width;
        const int totalCols = halfChroma ? m_ccWidth / 2 : m_ccWidth;
        fillEdges(cc, c.m_cc_step, c.m_cc_height, validCols, totalCols, validRows, sb);

        const int hr = m_h_reduction[i], vr = m_v_reduction[i];
        if (hr == 1 && vr == 1)
            continue; // transformed straight from the line buffer
        if (halfChroma) {
            for (int y = 0; y < c.m_ss_height; ++y)
                std::memcpy(ss + int64_t(y) * c.m_ss_step, cc + int64_t(y) * c.m_cc_step, size_t(c.m_ss_step));
        } else if (sb != 1) {
            return JPEG_ERR_NOT_IMPLEMENTED;
        } else if (vr == 1) {
            for (int y = 0; y < c.m_ss_height; ++y)
                downH2V1(cc + int64_t(y) * c.m_cc_step, c.m_ss_step, ss + int64_t(y) * c.m_ss_step);
        } else {
            for (int y = 0; y < c.m_ss_height; ++y)
                downH2V2(cc + int64_t(2 * y) * c.m_cc_step, cc + int64_t(2 * y + 1) * c.m_cc_step, c.m_ss_step,
                         ss + int64_t(y) * c.m_ss_step);
        }
    }
    return JPEG_ERR_NONE;
}

// Used for planar sources that are already in the coded colour and possibly already reduced.
// Copies each plane's rows for this MCU row straight into the buffer the transform reads, then
// pads the edges. Plane sizes round up, e.g. width 101 with reduction 2 gives 51 columns.
int CJPEGEncoder::ProcessBuffer(int nMCURow, int thread_id)
{
    const int sb = lineSampleBytes();
    const int maxval = (1 << m_jpeg_precision) - 1;
    for (int i = 0; i < m_jpeg_ncomp; ++i) {
        CJPEGColorComponent &c = m_ccomp[i];
        if (!m_src8[i] && !m_src16[i])
            return JPEG_ERR_WRONG_PARAMETERS;
        const int hr = m_h_reduction[i], vr = m_v_reduction[i];
        const int planeWidth = (m_src_size.width + hr - 1) / hr;
        const int planeHeight = (m_src_size.height + vr - 1) / vr;
        const int first = nMCURow * c.m_ss_height;
        const int validRows = std::min(c.m_ss_height, planeHeight - first);
        uint8_t *ss = blockBuffer(i, thread_id);
        for (int y = 0; y < validRows; ++y) {
            uint8_t *line = ss + int64_t(y) * c.m_ss_step;
            const int64_t row = int64_t(first + y) * m_src_step[i];
            if (m_src16[i]) {
                const auto *s = reinterpret_cast<const int16_t *>(reinterpret_cast<const uint8_t *>(m_src16[i]) + row);
                auto *d = reinterpret_cast<uint16_t *>(line);
                rowSplit16(s, planeWidth, 1, &d, maxval);
            } else {
                std::memcpy(line, m_src8[i] + row, size_t(planeWidth));
            }
        }
        // The total column count is the step divided by the sample bytes, so padding reaches the
        // end of every line.
        fillEdges(ss, c.m_ss_step, c.m_ss_height, planeWidth, c.m_ss_step / sb, validRows, sb);
    }
    return JPEG_ERR_NONE;
}

// Runs the forward DCT with quantisation over one MCU row and writes the coefficient blocks in
// MCU-interleaved order, which is the order EncodeHuffmanMCURowBL and blockAt expect.
template <typename Sample>
void CJPEGEncoder::transformRowOf(short *pMCUBuf, int thread_id)
{
    // Component by component, block row by block row, so that neighbouring
    // blocks of a line can go through the kernel in pairs; each block still
    // lands at its place in MCU order.
    const EncoderKernels &kernels = encoderKernels();
    int compOffset = 0;
    for (int i = 0; i < m_jpeg_ncomp; ++i) {
        CJPEGColorComponent &c = m_ccomp[i];
        const QuantDivisors &q = m_qntbl[c.m_q_selector].m_fwd;
        const uint8_t *buf = blockBuffer(i, thread_id);
        const int h = c.m_hsampling;
        const int cols = m_numxMCU * h;
        auto place = [&](int by, int col) {
            // Index = MCU number times blocks per MCU, plus earlier components' blocks, plus the
            // position in this component's grid. E.g. 4:2:0 luma (h = 2), by = 1, col = 5: MCU 2,
            // so 2*6 + 0 + 2 + 1 = 15, at value offset 960.
            return pMCUBuf + (int64_t(col / h) * m_nblock + compOffset + by * h + col % h) * 64;
        };
        for (int by = 0; by < c.m_vsampling; ++by) {
            const auto *row = reinterpret_cast<const Sample *>(buf + int64_t(8 * by) * c.m_ss_step);
            int col = 0;
            if constexpr (sizeof(Sample) == 1) {
                // Paired blocks are used for 8-bit samples only; an odd last column falls through
                // to the single-block loop.
                for (; col + 1 < cols; col += 2)
                    kernels.fdctQuant8x2(row + 8 * col, c.m_ss_step, q, place(by, col), place(by, col + 1));
            }
            for (; col < cols; ++col) {
                if constexpr (sizeof(Sample) == 1)
                    kernels.fdctQuant8(row + 8 * col, c.m_ss_step, q, place(by, col));
                else
                    fdctQuant8x8_16u(row + 8 * col, c.m_ss_step, q, place(by, col));
            }
        }
        compOffset += c.m_nblocks;
    }
}

int CJPEGEncoder::TransformMCURowBL(short *pMCUBuf, int thread_id)
{
    transformRowOf<uint8_t>(pMCUBuf, thread_id);
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::TransformMCURowEX(short *pMCUBuf, int thread_id)
{
    transformRowOf<uint16_t>(pMCUBuf, thread_id);
    return JPEG_ERR_NONE;
}

namespace {
// Lossless differences of one row (T.81 H.1.2.1); values modulo 2^16.
template <int Predictor>
void predictRow(const uint16_t *cur, const uint16_t *prev, int width, int16_t *d)
{
    // The first sample of a row is predicted from the sample directly above it.
    d[0] = int16_t(cur[0] - prev[0]);
    for (int x = 1; x < width; ++x) {
        const int ra = cur[x - 1], rb = prev[x], rc = prev[x - 1];
        int px;
        switch (Predictor) {
        case 1: px = ra; break;
        case 2: px = rb; break;
        case 3: px = rc; break;
        case 4: px = ra + rb - rc; break;
        case 5: px = ra + ((rb - rc) >> 1); break;
        case 6: px = rb + ((ra - rc) >> 1); break;
        default: px = (ra + rb) >> 1; break;
        }
        d[x] = int16_t(cur[x] - px);
    }
}

using PredictFn = void (*)(const uint16_t *, const uint16_t *, int, int16_t *);
// Indexed by the predictor selection 1..7; entry 0 holds no function.
constexpr PredictFn kPredictors[8] = {nullptr, predictRow<1>, predictRow<2>, predictRow<3>,
                                      predictRow<4>, predictRow<5>, predictRow<6>, predictRow<7>};
} // namespace

// In lossless mode each call handles one image row. Samples are shifted right by the point
// transform m_pt, turned into differences row-major per component, and the row buffers are then
// swapped.
int CJPEGEncoder::TransformMCURowLS(short *pMCUBuf, int nMCURow, int thread_id)
{
    const int width = m_src_size.width;
    // The first image row, and the first row after a restart, use only the left neighbour. Their
    // first sample is measured against 2^(P - Pt - 1), e.g. 128 for 8-bit samples with Pt 0.
    const bool firstRow = nMCURow == 0 || m_restart_pending;
    const PredictFn predict = kPredictors[m_predictor];
    for (int i = 0; i < m_jpeg_ncomp; ++i) {
        CJPEGColorComponent &c = m_ccomp[i];
        const uint8_t *line = c.GetCCBufferPtr(thread_id);
        auto *cur = reinterpret_cast<uint16_t *>(c.m_curr_row);
        const auto *prev = reinterpret_cast<const uint16_t *>(c.m_prev_row);
        if (lineSampleBytes() == 2) {
            const auto *s = reinterpret_cast<const uint16_t *>(line);
            for (int x = 0; x < width; ++x)
                cur[x] = uint16_t(s[x] >> m_pt);
        } else {
            for (int x = 0; x < width; ++x)
                cur[x] = uint16_t(line[x] >> m_pt);
        }
        int16_t *d = pMCUBuf + int64_t(i) * width;
        if (firstRow) {
            d[0] = int16_t(cur[0] - (1 << (m_jpeg_precision - m_pt - 1)));
            for (int x = 1; x < width; ++x)
                d[x] = int16_t(cur[x] - cur[x - 1]);
        } else {
            predict(cur, prev, width, d);
        }
        // The swap makes this row the previous row for the next call; it is done on the first row
        // too.
        std::swap(c.m_curr_row, c.m_prev_row);
    }
    m_restart_pending = 0;
    return JPEG_ERR_NONE;
}

// Huffman-codes one MCU row of blocks in MCU order. A restart is written before an MCU whenever
// the counter has reached zero, and the counter drops by one per MCU.
int CJPEGEncoder::EncodeHuffmanMCURowBL(short *pMCUBuf)
{
    const int16_t *block = pMCUBuf;
    int ids[4] = {0, 1, 2, 3};
    HuffEncState &st = *m_state.m_state;
    for (int x = 0; x < m_numxMCU; ++x) {
        if (m_jpeg_restart_interval && m_restarts_to_go == 0) {
            int status = ProcessRestart(ids, 0, 63, 0, 0);
            if (status != JPEG_ERR_NONE)
                return status;
        }
        for (int i = 0; i < m_jpeg_ncomp; ++i) {
            CJPEGColorComponent &c = m_ccomp[i];
            const HuffEncTable &dc = *m_dctbl[c.m_dc_selector].m_codeTable;
            const HuffEncTable &ac = *m_actbl[c.m_ac_selector].m_codeTable;
            for (int b = 0; b < c.m_nblocks; ++b, block += 64) {
                // The room test inline; the call only when the buffer is full.
                if (m_BitStreamOut.GetDataLen() - m_BitStreamOut.GetCurrPos() <= kBlockRoom) {
                    int status = m_BitStreamOut.FlushBuffer(kBlockRoom);
                    if (status != JPEG_ERR_NONE)
                        return status;
                }
                int pos = m_BitStreamOut.GetCurrPos();
                const int status = encodeBlock(block, c.m_lastDC, dc, ac, st,
                                               OutBuffer{m_BitStreamOut.GetDataPtr(), m_BitStreamOut.GetDataLen(), pos});
                // The advanced position is stored back before the status is checked, so bytes
                // already written are kept in the count.
                m_BitStreamOut.SetCurrPos(pos);
                if (status != JPEG_ERR_NONE)
                    return JPEG_ERR_INTERNAL;
            }
        }
        if (m_jpeg_restart_interval)
            --m_restarts_to_go;
    }
    return JPEG_ERR_NONE;
}

// Codes one lossless row. The restart counter drops by the row width per call. A restart is
// written at the next call once the counter is zero or below, but the predictor reset
// (m_restart_pending) is only set when it lands exactly on zero.
int CJPEGEncoder::EncodeHuffmanMCURowLS(short *pMCUBuf)
{
    const int width = m_src_size.width;
    if (m_jpeg_restart_interval && m_restarts_to_go <= 0) {
        int ids[4] = {0, 1, 2, 3};
        int status = ProcessRestart(ids, m_predictor, 0, 0, m_pt);
        if (status != JPEG_ERR_NONE)
            return status;
    }
    // A full flush before each row leaves the whole buffer, sized in Init for one row, free for
    // encodeDiffRow.
    int status = m_BitStreamOut.FlushBuffer();
    if (status != JPEG_ERR_NONE)
        return status;
    const int16_t *diffs[4] = {};
    const HuffEncTable *tables[4] = {};
    for (int i = 0; i < m_jpeg_ncomp; ++i) {
        diffs[i] = pMCUBuf + int64_t(i) * width;
        tables[i] = m_dctbl[m_ccomp[i].m_dc_selector].m_codeTable;
    }
    int pos = m_BitStreamOut.GetCurrPos();
    status = encodeDiffRow(diffs, m_jpeg_ncomp, width, tables, *m_state.m_state,
                           OutBuffer{m_BitStreamOut.GetDataPtr(), m_BitStreamOut.GetDataLen(), pos});
    m_BitStreamOut.SetCurrPos(pos);
    if (status != JPEG_ERR_NONE)
        return JPEG_ERR_INTERNAL;
    if (m_jpeg_restart_interval) {
        m_restarts_to_go -= width;
        if (m_restarts_to_go == 0)
            m_restart_pending = 1;
    }
    return JPEG_ERR_NONE;
}

// Closes a restart interval: empties any pending EOB run (progressive AC scans only) and the bit
// buffer, resets the coder state, writes the next RSTn, then zeroes the DC predictions and reloads
// the counter.
int CJPEGEncoder::ProcessRestart(int *id, int Ss, int, int, int)
{
    int status = m_BitStreamOut.FlushBuffer();
    if (status != JPEG_ERR_NONE)
        return status;
    HuffEncState &st = *m_state.m_state;
    int pos = m_BitStreamOut.GetCurrPos();
    OutBuffer out{m_BitStreamOut.GetDataPtr(), m_BitStreamOut.GetDataLen(), pos};
    if (m_jpeg_mode == JPEG_MODE_PROGRESSIVE && Ss != 0)
        status = flushEOBRun(m_actbl[m_ccomp[id[0]].m_ac_selector].m_codeTable, st, out);
    if (status == JPEG_ERR_NONE)
        status = flushBits(st, out);
    m_BitStreamOut.SetCurrPos(pos);
    if (status != JPEG_ERR_NONE)
        return JPEG_ERR_INTERNAL;
    m_state.Init();
    status = WriteRST(m_next_restart_num);
    if (status != JPEG_ERR_NONE)
        return status;
    for (int i = 0; i < m_jpeg_ncomp; ++i)
        m_ccomp[i].m_lastDC = 0;
    m_restarts_to_go = m_jpeg_restart_interval;
    return JPEG_ERR_NONE;
}

// Statistics counterpart with no output: a pending EOB run is counted into the AC frequencies of
// the scan's first component so the built table includes that symbol.
int CJPEGEncoder::ProcessRestart(int stat[][256], int *id, int Ss, int, int, int)
{
    if (m_jpeg_mode == JPEG_MODE_PROGRESSIVE && Ss != 0)
        countEOBRun(*m_state.m_state, stat[m_ccomp[id[0]].m_ac_selector]);
    m_state.Init();
    for (int i = 0; i < m_jpeg_ncomp; ++i)
        m_ccomp[i].m_lastDC = 0;
    m_restarts_to_go = m_jpeg_restart_interval;
    return JPEG_ERR_NONE;
}
