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
    for (int i = 0; i < m_numxMCU; i++) {
        for (int k = 0; k < m_jpeg_ncomp; k++) {
            CJPEGColorComponent &c = m_ccomp[k];
            // With the DC plane apart (whole-image output only), a DC-only
            // component's block is its DC there; any other takes its DC back.
            int16_t *dc = m_dc_apart ? m_dc_row + int64_t(i) * m_dc_mcu_words + m_dc_words[k] : nullptr;
            int16_t *blk = dc && m_dc_only[k] ? dc : pMCUBuf + int64_t(i) * m_mcu_words + m_comp_words[k];
            const int blkWords = m_blk_words[k];
            const uint16_t *qnt = m_qntbl[c.m_q_selector].m_qnt;
            const bool full = c.m_h_factor == 1 && c.m_v_factor == 1;
            const bool both2 = c.m_h_factor == 2 && c.m_v_factor == 2;
            // 2x2-subsampled chroma at a reduced scale: the next larger
            // transform gives it at output resolution, no up-sampling needed.
            const bool direct = both2 && side < 8 && !m_dst_planar;
            uint8_t *cc = c.GetCCBufferPtr(thread_id);
            uint8_t *ss = c.GetSSBufferPtr(thread_id) + (both2 ? c.m_ss_step : 0);
            const uint8_t *lnz = c.GetLNZBufferPtr(thread_id) + i * c.m_nblocks;
            for (int kk = 0; kk < c.m_vsampling; kk++) {
                for (int l = 0; l < c.m_hsampling; l++, blk += blkWords) {
                    if (dc && !m_dc_only[k])
                        blk[0] = dc[kk * c.m_hsampling + l];
                    const int col = i * c.m_hsampling + l;
                    if (full) {
                        uint8_t *out = cc + kk * side * c.m_cc_step + col * side * bps;
                        if (useLnz && lnz[kk * c.m_hsampling + l] <= 1)
                            jpegdec::idct8x8DcOnly(blk, qnt, out, c.m_cc_step);
                        else
                            m_idct(blk, qnt, out, c.m_cc_step);
                    } else if (direct) {
                        const int s2 = 2 * side;
                        m_idct2s(blk, qnt, cc + kk * s2 * c.m_cc_step + col * s2, c.m_cc_step);
                    } else {
                        m_idct(blk, qnt, ss + kk * side * c.m_ss_step + col * side * bps, c.m_ss_step);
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
