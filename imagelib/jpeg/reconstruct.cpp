// One MCU row of coefficients into the components' CC and SS buffers, at
// full size or reduced inside the transform.
#include "jpegdec_p.h"

int CJPEGDecoder::ReconstructBlocks(int16_t *pMCUBuf, int thread_id, bool useLnz, const char *failText)
{
    const int side = m_idct_side;
    const int bps = m_jpeg_precision > 8 ? 2 : 1;  // bytes per sample
    for (int k = 0; k < m_jpeg_ncomp; k++) {
        // A component whose table never came has nothing to dequantise with.
        if (!m_qntbl[m_ccomp[k].m_q_selector].m_initialized) {
            SetErrorStr(failText);
            return JPEG_ERR_INTERNAL;
        }
    }
    // Component by component, so that what stays the same along the row is
    // looked up once.
    for (int k = 0; k < m_jpeg_ncomp; k++) {
        CJPEGColorComponent &c = m_ccomp[k];
        const int blkWords = m_blk_words[k];
        const uint16_t *qnt = m_qntbl[c.m_q_selector].m_qnt;
        const bool full = c.m_h_factor == 1 && c.m_v_factor == 1;
        const bool both2 = c.m_h_factor == 2 && c.m_v_factor == 2;
        // 2x2-subsampled chroma at a reduced scale: the next larger
        // transform gives it at output resolution, no up-sampling needed.
        const bool direct = both2 && side < 8 && !m_dst_planar;
        // That transform done while decoded (sequential rows at 1/8 only,
        // which the first loop below takes).
        const bool reduced = m_reduce2x2[k] != 0;
        const int hs = c.m_hsampling, vs = c.m_vsampling;
        const int ccStep = c.m_cc_step, ssStep = c.m_ss_step;
        uint8_t *const cc = c.GetCCBufferPtr(thread_id);
        uint8_t *const ss = c.GetSSBufferPtr(thread_id) + (both2 ? ssStep : 0);
        const uint8_t *lnz = c.GetLNZBufferPtr(thread_id);
        int16_t *blk = pMCUBuf + m_comp_words[k];
        // With the DC plane apart (whole-image output only), a DC-only
        // component's block is its DC there; any other takes its DC back.
        int16_t *dc = m_dc_apart ? m_dc_row + m_dc_words[k] : nullptr;
        const bool dcBlocks = dc && m_dc_only[k];
        if (side == 1 && !dc && (full || reduced)) {
            // 1/8 of a sequential row: a sample from each block's DC, or
            // 2x2 from each reduced one, in a loop of its own (per block the
            // general one below costs more than the block).
            const int q0 = qnt[0];
            for (int i = 0; i < m_numxMCU; i++, blk += m_mcu_words) {
                const int16_t *b = blk;
                for (int kk = 0; kk < vs; kk++) {
                    if (full) {
                        uint8_t *out = cc + kk * ccStep + i * hs;
                        for (int l = 0; l < hs; l++, b += blkWords)
                            out[l] = jpegdec::dcSample(b[0], q0);
                    } else {
                        uint8_t *out = cc + 2 * kk * ccStep + 2 * i * hs;
                        for (int l = 0; l < hs; l++, b += blkWords)
                            jpegdec::putReduced2x2(b, out + 2 * l, ccStep);
                    }
                }
            }
            continue;
        }
        for (int i = 0; i < m_numxMCU; i++, lnz += c.m_nblocks) {
            int16_t *b = dcBlocks ? dc + int64_t(i) * m_dc_mcu_words : blk + int64_t(i) * m_mcu_words;
            const int16_t *dci = dc ? dc + int64_t(i) * m_dc_mcu_words : nullptr;
            for (int kk = 0; kk < vs; kk++) {
                for (int l = 0; l < hs; l++, b += blkWords) {
                    if (dci && !m_dc_only[k])
                        b[0] = dci[kk * hs + l];
                    const int col = i * hs + l;
                    if (full) {
                        uint8_t *out = cc + kk * side * ccStep + col * side * bps;
                        if (useLnz && lnz[kk * hs + l] <= 1)
                            jpegdec::idct8x8DcOnly(b, qnt, out, ccStep);
                        else
                            m_idct(b, qnt, out, ccStep);
                    } else if (direct) {
                        const int s2 = 2 * side;
                        m_idct2s(b, qnt, cc + kk * s2 * ccStep + col * s2, ccStep);
                    } else {
                        m_idct(b, qnt, ss + kk * side * ssStep + col * side * bps, ssStep);
                        c.m_need_upsampling = 1;
                    }
                }
            }
        }
    }
    return JPEG_ERR_NONE;
}

int CJPEGDecoder::ReconstructMCURowBL8x8(int16_t *pMCUBuf, int thread_id)
{
    return ReconstructBlocks(pMCUBuf, thread_id, false, "ippiDCTQuantInv8x8LS_JPEG_16s8u_C1R() failed");
}

int CJPEGDecoder::ReconstructMCURowBL8x8_NxN(int16_t *pMCUBuf, int thread_id)
{
    return ReconstructBlocks(pMCUBuf, thread_id, true, "ippiDCTQuantInv8x8_NxNLS_JPEG_16s8u_C1R() failed");
}

int CJPEGDecoder::ReconstructMCURowBL8x8To4x4(int16_t *pMCUBuf, int thread_id)
{
    return ReconstructBlocks(pMCUBuf, thread_id, false, "ippiDCTQuantInv8x8To4x4LS_JPEG_16s8u_C1R() failed");
}

int CJPEGDecoder::ReconstructMCURowBL8x8To2x2(int16_t *pMCUBuf, int thread_id)
{
    return ReconstructBlocks(pMCUBuf, thread_id, false, "ippiDCTQuantInv8x8To2x2LS_JPEG_16s8u_C1R() failed");
}

int CJPEGDecoder::ReconstructMCURowBL8x8To1x1(int16_t *pMCUBuf, int thread_id)
{
    return ReconstructBlocks(pMCUBuf, thread_id, false, "ippiDCTQuantInv8x8LS_JPEG_16s8u_C1R() failed");
}

int CJPEGDecoder::ReconstructMCURowEX(int16_t *pMCUBuf, int thread_id)
{
    return ReconstructBlocks(pMCUBuf, thread_id, false, "ippiDCTQuantInv8x8LS_JPEG_16s16u_C1R() failed");
}
