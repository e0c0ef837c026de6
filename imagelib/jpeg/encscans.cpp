// CJPEGEncoder: the scan coders of each mode, the progressive scan script and
// the statistics passes that build optimal Huffman tables.
#include "jpegencoder.h"

#include "huffmanencoder.h"

#include <cstring>
#include <new>

using namespace jpegenc;

namespace {
// Progressive scripts: {components, ids, Ss, Se, Ah, Al}. DC first with one
// bit held back, low AC bands early, then the refinements.
const CJPEGScanRecord kScript1[] = {
    {1, {0}, 0, 0, 0, 1},  {1, {0}, 1, 5, 0, 2}, {1, {0}, 6, 63, 0, 2},
    {1, {0}, 1, 63, 2, 1}, {1, {0}, 0, 0, 1, 0}, {1, {0}, 1, 63, 1, 0},
};
// DC of all three components with Al 1 comes first, then luma low AC, full AC of component 2
// before component 1, and the rest of luma. Luma AC is refined from Ah 2 to Al 1, then DC and all
// AC are refined to full precision.
const CJPEGScanRecord kScript3[] = {
    {3, {0, 1, 2}, 0, 0, 0, 1}, {1, {0}, 1, 5, 0, 2},  {1, {2}, 1, 63, 0, 1}, {1, {1}, 1, 63, 0, 1},
    {1, {0}, 6, 63, 0, 2},      {1, {0}, 1, 63, 2, 1}, {3, {0, 1, 2}, 0, 0, 1, 0}, {1, {2}, 1, 63, 1, 0},
    {1, {1}, 1, 63, 1, 0},      {1, {0}, 1, 63, 1, 0},
};

// Returns 1 for selectors 0..3 and 0 otherwise; buildAndWriteTable uses it to reject ids outside
// the four table slots.
int tableSlots(int selector)
{
    return selector >= 0 && selector < 4;
}
} // namespace

// Replaces any earlier script. One and three components copy a fixed table, four components get a
// built list, and any other count returns JPEG_ERR_NOT_IMPLEMENTED.
int CJPEGEncoder::SelectScanScripts()
{
    delete[] m_scan_script;
    m_scan_script = nullptr;
    m_scan_count = 0;
    const CJPEGScanRecord *fixed = nullptr;
    int count = 0;
    switch (m_jpeg_ncomp) {
    case 1: fixed = kScript1; count = int(sizeof kScript1 / sizeof kScript1[0]); break;
    case 3: fixed = kScript3; count = int(sizeof kScript3 / sizeof kScript3[0]); break;
    // 18 = 1 DC scan + 3 x 4 first-pass AC scans + 1 DC refinement + 4 AC refinements, matching
    // the add calls below.
    case 4: count = 18; break;
    default: return JPEG_ERR_NOT_IMPLEMENTED;
    }
    m_scan_script = new (std::nothrow) CJPEGScanRecord[count];
    if (!m_scan_script)
        return JPEG_ERR_MEMORY_ALLOCATION;
    if (fixed) {
        std::memcpy(m_scan_script, fixed, sizeof(CJPEGScanRecord) * size_t(count));
    } else {
        int n = 0;
        auto add = [&](int ncomp, int first, int Ss, int Se, int Ah, int Al) {
            CJPEGScanRecord &s = m_scan_script[n++];
            // Ids run first..first+3, giving 0,1,2,3 for the four-component DC scans;
            // single-component scans zero the unused slots.
            s = CJPEGScanRecord{ncomp, {first, first + 1, first + 2, first + 3}, Ss, Se, Ah, Al};
            if (ncomp == 1)
                s.component_ids[1] = s.component_ids[2] = s.component_ids[3] = 0;
        };
        add(4, 0, 0, 0, 0, 1);
        for (int c = 0; c < 4; ++c)
            add(1, c, 1, 5, 0, 2);
        for (int c = 0; c < 4; ++c)
            add(1, c, 6, 63, 0, 2);
        for (int c = 0; c < 4; ++c)
            add(1, c, 1, 63, 2, 1);
        add(4, 0, 0, 0, 1, 0);
        for (int c = 0; c < 4; ++c)
            add(1, c, 1, 63, 1, 0);
    }
    m_scan_count = count;
    return JPEG_ERR_NONE;
}

// Every scan and statistics pass starts with zero DC predictions, a full restart interval, RST0 as
// the next marker, no pending predictor reset and a fresh Huffman state.
void CJPEGEncoder::resetScanState()
{
    for (int i = 0; i < m_jpeg_ncomp; ++i)
        m_ccomp[i].m_lastDC = 0;
    m_restarts_to_go = m_jpeg_restart_interval;
    m_next_restart_num = 0;
    m_restart_pending = 0;
    m_state.Init();
}

// Planar sources already in the coded colour skip conversion and down-sampling. failedStep names
// the last step attempted and is set even on success, so callers read it only after a failing
// status.
int CJPEGEncoder::prepareRow(int nMCURow, bool planar, const char **failedStep)
{
    int status;
    if (planar && m_src_color == m_jpeg_color) {
        status = ProcessBuffer(nMCURow);
        *failedStep = "ProcessBuffer() failed";
        return status;
    }
    status = ColorConvert(nMCURow);
    *failedStep = "ColorConvert() failed";
    if (status != JPEG_ERR_NONE)
        return status;
    *failedStep = "DownSampling() failed";
    return DownSampling(nMCURow);
}

int CJPEGEncoder::transformRow(short *pMCUBuf)
{
    // 12-bit frames keep 16-bit samples; 8-bit frames, extended ones
    // included, take the 8-bit path.
    return lineSampleBytes() == 2 ? TransformMCURowEX(pMCUBuf) : TransformMCURowBL(pMCUBuf);
}

// Ends a scan: makes kBlockRoom bytes of room, then writes out the remaining bits; any failure
// there becomes JPEG_ERR_INTERNAL.
int CJPEGEncoder::flushScanEnd()
{
    int status = m_BitStreamOut.FlushBuffer(kBlockRoom);
    if (status != JPEG_ERR_NONE)
        return status;
    int pos = m_BitStreamOut.GetCurrPos();
    status = flushBits(*m_state.m_state, OutBuffer{m_BitStreamOut.GetDataPtr(), m_BitStreamOut.GetDataLen(), pos});
    m_BitStreamOut.SetCurrPos(pos);
    return status == JPEG_ERR_NONE ? JPEG_ERR_NONE : JPEG_ERR_INTERNAL;
}

// Shared by baseline and extended, planar or packed. Rows are converted, transformed and coded one
// at a time unless coefficients were stored by a statistics pass.
int CJPEGEncoder::encodeSequential(bool planar)
{
    resetScanState();
    m_ss = 0;
    m_se = 63;
    m_ah = 0;
    m_al = 0;
    int status = WriteSOS();
    if (status != JPEG_ERR_NONE) {
        SetErrorStr("WriteSOS() failed");
        return status;
    }
    // Optimised extended coding has every coefficient from its statistics pass.
    const bool stored = m_jpeg_mode == JPEG_MODE_EXTENDED && m_optimal_htbl;
    // Stored coefficients sit at r * rowValues; otherwise one row at the buffer start is reused.
    // E.g. 100 MCUs x 6 blocks x 64 = 38400 values per row.
    const int64_t rowValues = int64_t(m_numxMCU) * m_nblock * 64;
    auto *coef = reinterpret_cast<int16_t *>(m_coefbuf.m_buffer);
    for (int r = 0; r < m_numyMCU; ++r) {
        int16_t *row = stored ? coef + r * rowValues : coef;
        if (!stored) {
            const char *step;
            status = prepareRow(r, planar, &step);
            if (status == JPEG_ERR_NONE)
                status = transformRow(row);
            if (status != JPEG_ERR_NONE)
                return status;
        }
        status = EncodeHuffmanMCURowBL(row);
        if (status != JPEG_ERR_NONE)
            return status;
    }
    return flushScanEnd();
}

int CJPEGEncoder::EncodeScanBaseline()
{
    return encodeSequential(false);
}

int CJPEGEncoder::EncodeScanBaseline_P()
{
    return encodeSequential(true);
}

int CJPEGEncoder::EncodeScanExtended()
{
    return encodeSequential(false);
}

int CJPEGEncoder::EncodeScanExtended_P()
{
    return encodeSequential(true);
}

// Transforms every MCU row into the whole-image coefficient buffer first. Then each scan of the
// script gets its optimal tables generated and written as DHT before its SOS and data.
int CJPEGEncoder::encodeProgressive(bool planar)
{
    const int64_t rowValues = int64_t(m_numxMCU) * m_nblock * 64;
    auto *coef = reinterpret_cast<int16_t *>(m_coefbuf.m_buffer);
    for (int r = 0; r < m_numyMCU; ++r) {
        const char *step;
        int status = prepareRow(r, planar, &step);
        if (status != JPEG_ERR_NONE) {
            SetErrorStr(step);
            return status;
        }
        status = TransformMCURowBL(coef + r * rowValues);
        if (status != JPEG_ERR_NONE) {
            SetErrorStr("PerformDCT() failed");
            return status;
        }
    }
    for (int s = 0; s < m_scan_count; ++s) {
        CJPEGScanRecord &scan = m_scan_script[s];
        int status = GenerateHuffmanTables(scan.ncomps, scan.component_ids, scan.Ss, scan.Se, scan.Ah, scan.Al);
        if (status != JPEG_ERR_NONE) {
            SetErrorStr("GenerateHuffmanTables() failed");
            return status;
        }
        status = EncodeScan(scan.ncomps, scan.component_ids, scan.Ss, scan.Se, scan.Ah, scan.Al);
        if (status != JPEG_ERR_NONE) {
            SetErrorStr("EncodeScan() failed");
            return status;
        }
    }
    return JPEG_ERR_NONE;
}

int CJPEGEncoder::EncodeScanProgressive()
{
    return encodeProgressive(false);
}

int CJPEGEncoder::EncodeScanProgressive_P()
{
    return encodeProgressive(true);
}

// Finds a block in the whole-image buffer. E.g. with 100 MCUs per row and 4:2:0 YCbCr, Cb (comp 1,
// offset 4) of MCU row 1, column 2 is block (100 + 2) * 6 + 4 = 616.
int16_t *CJPEGEncoder::blockAt(int mcuRow, int mcuCol, int comp, int blockRow, int blockCol)
{
    int offset = 0;
    for (int i = 0; i < comp; ++i)
        offset += m_ccomp[i].m_nblocks;
    const int64_t block = (int64_t(mcuRow) * m_numxMCU + mcuCol) * m_nblock + offset +
                          blockRow * m_ccomp[comp].m_hsampling + blockCol;
    return reinterpret_cast<int16_t *>(m_coefbuf.m_buffer) + block * 64;
}

// Walks blocks in scan order for both the statistics and the encoding pass, so both see the same
// block sequence and the same restart points; it stops at the first non-zero status.
template <class Visit, class Restart>
int CJPEGEncoder::walkScan(int ncomp, int *id, int Ss, Visit visit, Restart restart)
{
    // A restart interval counts blocks in AC scans and MCUs in DC scans.
    auto restartIfDue = [&]() {
        return m_jpeg_restart_interval && m_restarts_to_go == 0 ? restart() : int(JPEG_ERR_NONE);
    };
    auto countUnit = [&]() {
        if (m_jpeg_restart_interval)
            --m_restarts_to_go;
    };
    if (Ss != 0) {
        // AC band of one component: its blocks in raster order (T.81 A.2.2).
        const int ci = id[0];
        const CJPEGColorComponent &c = m_ccomp[ci];
        for (int my = 0; my < m_numyMCU; ++my) {
            for (int by = 0; by < c.m_vsampling; ++by) {
                // AC scans skip block rows and columns lying wholly outside the image. E.g. height
                // 20 with v = 2 and my = 1: by = 0 starts at row 16 and is kept; by = 1 starts at
                // row 24 and is skipped.
                if (8 * (by + c.m_vsampling * my) >= m_src_size.height)
                    continue;
                for (int mx = 0; mx < m_numxMCU; ++mx) {
                    for (int bx = 0; bx < c.m_hsampling; ++bx) {
                        if (8 * (bx + c.m_hsampling * mx) >= m_src_size.width)
                            continue;
                        int status = restartIfDue();
                        if (status == JPEG_ERR_NONE)
                            status = visit(blockAt(my, mx, ci, by, bx), ci);
                        if (status != JPEG_ERR_NONE)
                            return status;
                        countUnit();
                    }
                }
            }
        }
        return JPEG_ERR_NONE;
    }
    // DC scan: every MCU with every block of the scan's components.
    for (int my = 0; my < m_numyMCU; ++my) {
        for (int mx = 0; mx < m_numxMCU; ++mx) {
            int status = restartIfDue();
            if (status != JPEG_ERR_NONE)
                return status;
            for (int k = 0; k < ncomp; ++k) {
                const int ci = id[k];
                const CJPEGColorComponent &c = m_ccomp[ci];
                for (int by = 0; by < c.m_vsampling; ++by) {
                    for (int bx = 0; bx < c.m_hsampling; ++bx) {
                        status = visit(blockAt(my, mx, ci, by, bx), ci);
                        if (status != JPEG_ERR_NONE)
                            return status;
                    }
                }
            }
            countUnit();
        }
    }
    return JPEG_ERR_NONE;
}

// Encodes one scan from stored coefficients: SOS, then each block in walk order, then the pending
// EOB run (AC scans) and the remaining bits.
int CJPEGEncoder::EncodeScan(int ncomp, int *id, int Ss, int Se, int Ah, int Al)
{
    if (ncomp < 1 || ncomp > m_jpeg_ncomp || !id)
        return JPEG_ERR_WRONG_PARAMETERS;
    resetScanState();
    int status = WriteSOS(ncomp, id, Ss, Se, Ah, Al);
    if (status != JPEG_ERR_NONE) {
        SetErrorStr("WriteSOS() failed");
        return status;
    }
    HuffEncState &st = *m_state.m_state;
    // Error message picked by scan kind: AC or DC, first pass or refinement.
    const char *failText = Ss != 0 ? (Ah ? "ippiEncodeHuffman8x8_ACRefine_JPEG_16s1u_C1() failed"
                                         : "ippiEncodeHuffman8x8_ACFirst_JPEG_16s1u_C1() failed")
                                   : (Ah ? "ippiEncodeHuffman8x8_DCRefine_JPEG_16s1u_C1() failed"
                                         : "ippiEncodeHuffman8x8_DCFirst_JPEG_16s1u_C1() failed");
    auto visit = [&](const int16_t *block, int ci) {
        // Room is made before each block because the coders write straight into the output buffer.
        int s = m_BitStreamOut.FlushBuffer(kBlockRoom);
        if (s != JPEG_ERR_NONE)
            return s;
        CJPEGColorComponent &c = m_ccomp[ci];
        int pos = m_BitStreamOut.GetCurrPos();
        OutBuffer out{m_BitStreamOut.GetDataPtr(), m_BitStreamOut.GetDataLen(), pos};
        if (Ss != 0) {
            const HuffEncTable &ac = *m_actbl[c.m_ac_selector].m_codeTable;
            s = Ah ? encodeACRefine(block, Ss, Se, Al, ac, st, out) : encodeACFirst(block, Ss, Se, Al, ac, st, out);
        } else {
            s = Ah ? encodeDCRefine(block, Al, st, out)
                   : encodeDCFirst(block, c.m_lastDC, Al, *m_dctbl[c.m_dc_selector].m_codeTable, st, out);
        }
        m_BitStreamOut.SetCurrPos(pos);
        if (s != JPEG_ERR_NONE) {
            SetErrorStr(failText);
            return int(JPEG_ERR_INTERNAL);
        }
        return int(JPEG_ERR_NONE);
    };
    auto restart = [&]() {
        int s = ProcessRestart(id, Ss, Se, Ah, Al);
        if (s != JPEG_ERR_NONE)
            SetErrorStr("ProcessRestart() failed");
        return s;
    };
    status = walkScan(ncomp, id, Ss, visit, restart);
    if (status != JPEG_ERR_NONE)
        return status;

    status = m_BitStreamOut.FlushBuffer(kBlockRoom);
    if (status != JPEG_ERR_NONE)
        return status;
    int pos = m_BitStreamOut.GetCurrPos();
    OutBuffer out{m_BitStreamOut.GetDataPtr(), m_BitStreamOut.GetDataLen(), pos};
    if (Ss != 0)
        status = flushEOBRun(m_actbl[m_ccomp[id[0]].m_ac_selector].m_codeTable, st, out);
    if (status == JPEG_ERR_NONE)
        status = flushBits(st, out);
    m_BitStreamOut.SetCurrPos(pos);
    if (status != JPEG_ERR_NONE) {
        SetErrorStr(failText);
        return JPEG_ERR_INTERNAL;
    }
    return JPEG_ERR_NONE;
}

// Builds an optimal code from 256 symbol frequencies, creates the table slot on first use, stores
// the code in that slot, and writes its DHT segment at once.
int CJPEGEncoder::buildAndWriteTable(const int freq[256], int tbl_id, _HTBL_CLASS tbl_class)
{
    if (!tableSlots(tbl_id))
        return JPEG_ERR_WRONG_PARAMETERS;
    uint8_t bits[16];
    uint8_t vals[256] = {};
    buildOptimalTable(freq, bits, vals);
    CJPEGEncoderHuffmanTable &t = tbl_class == HTBL_DC ? m_dctbl[tbl_id] : m_actbl[tbl_id];
    int status = t.IsCreated() ? JPEG_ERR_NONE : t.Create();
    if (status == JPEG_ERR_NONE)
        status = t.Init(tbl_id, tbl_class, bits, vals);
    if (status != JPEG_ERR_NONE) {
        SetErrorStr("can't init huffman table");
        return status;
    }
    status = WriteDHT(&t);
    if (status != JPEG_ERR_NONE)
        SetErrorStr("WriteDHT() failed");
    return status;
}

int CJPEGEncoder::writeComponentTables(int dcStat[][256], int acStat[][256])
{
    // Optimised sequential and lossless coding: component i uses tables i.
    for (int i = 0; i < m_jpeg_ncomp; ++i) {
        m_ccomp[i].m_dc_selector = i;
        int status = buildAndWriteTable(dcStat[i], i, HTBL_DC);
        // Lossless passes no AC statistics, so only DC tables are built there.
        if (status == JPEG_ERR_NONE && acStat) {
            m_ccomp[i].m_ac_selector = i;
            status = buildAndWriteTable(acStat[i], i, HTBL_AC);
        }
        if (status != JPEG_ERR_NONE)
            return status;
    }
    return JPEG_ERR_NONE;
}

// Statistics pass for one progressive scan. It walks the same blocks and restarts as EncodeScan
// but only counts symbols, then builds and writes the tables that scan's SOS will select.
int CJPEGEncoder::GenerateHuffmanTables(int ncomp, int *id, int Ss, int Se, int Ah, int Al)
{
    if (ncomp < 1 || ncomp > m_jpeg_ncomp || !id)
        return JPEG_ERR_WRONG_PARAMETERS;
    if (Ss == 0 && Ah != 0)
        return JPEG_ERR_NONE; // DC refinement bits are not Huffman-coded
    int dcStat[4][256] = {};
    int acStat[4][256] = {};
    resetScanState();
    HuffEncState &st = *m_state.m_state;
    auto visit = [&](const int16_t *block, int ci) {
        CJPEGColorComponent &c = m_ccomp[ci];
        if (Ss != 0) {
            int *freq = acStat[c.m_ac_selector];
            if (Ah)
                countACRefine(block, Ss, Se, Al, st, freq);
            else
                countACFirst(block, Ss, Se, Al, st, freq);
        } else {
            countDCFirst(block, c.m_lastDC, Al, dcStat[c.m_dc_selector]);
        }
        return int(JPEG_ERR_NONE);
    };
    // Restarts in the statistics pass count the pending EOB run and reset the state without
    // writing anything.
    auto restart = [&]() { return ProcessRestart(acStat, id, Ss, Se, Ah, Al); };
    int status = walkScan(ncomp, id, Ss, visit, restart);
    if (status != JPEG_ERR_NONE)
        return status;

    if (Ss != 0) {
        const int sel = m_ccomp[id[0]].m_ac_selector;
        // The final EOB run is counted before building, as EncodeScan flushes it at the scan end.
        countEOBRun(st, acStat[sel]);
        return buildAndWriteTable(acStat[sel], sel, HTBL_AC);
    }
    // A table shared by two components is built and written once for each.
    for (int k = 0; k < ncomp; ++k) {
        const int sel = m_ccomp[id[k]].m_dc_selector;
        status = buildAndWriteTable(dcStat[sel], sel, HTBL_DC);
        if (status != JPEG_ERR_NONE)
            return status;
    }
    return JPEG_ERR_NONE;
}

// First pass of optimised extended coding. It converts and transforms every row into the buffer at
// r * rowValues, where encodeSequential later reads them back, and counts each component's symbols
// into table i with the same restart timing as EncodeHuffmanMCURowBL.
int CJPEGEncoder::GenerateHuffmanTablesEX()
{
    resetScanState();
    int dcStat[4][256] = {};
    int acStat[4][256] = {};
    const int64_t rowValues = int64_t(m_numxMCU) * m_nblock * 64;
    auto *coef = reinterpret_cast<int16_t *>(m_coefbuf.m_buffer);
    for (int r = 0; r < m_numyMCU; ++r) {
        const char *step;
        int16_t *row = coef + r * rowValues;
        int status = prepareRow(r, m_src_planar != 0, &step);
        if (status == JPEG_ERR_NONE)
            status = transformRow(row);
        if (status != JPEG_ERR_NONE)
            return status;
        const int16_t *block = row;
        for (int x = 0; x < m_numxMCU; ++x) {
            if (m_jpeg_restart_interval && m_restarts_to_go == 0) {
                int ids[4] = {0, 1, 2, 3};
                // The statistics restart always returns JPEG_ERR_NONE, so its status is not
                // checked.
                ProcessRestart(acStat, ids, 0, 63, 0, 0);
            }
            for (int i = 0; i < m_jpeg_ncomp; ++i) {
                for (int b = 0; b < m_ccomp[i].m_nblocks; ++b, block += 64)
                    countBlock(block, m_ccomp[i].m_lastDC, dcStat[i], acStat[i]);
            }
            if (m_jpeg_restart_interval)
                --m_restarts_to_go;
        }
    }
    return writeComponentTables(dcStat, acStat);
}

// Lossless statistics pass. Each image row is converted, predicted and stored at row r, where
// EncodeScanLossless reads it back. Restarts mirror EncodeHuffmanMCURowLS: the state is reset when
// the counter is zero or below, and a predictor reset is pending only when it is exactly zero.
int CJPEGEncoder::GenerateHuffmanTables()
{
    resetScanState();
    int freq[4][256] = {};
    const int width = m_src_size.width;
    auto *diffs = reinterpret_cast<int16_t *>(m_coefbuf.m_buffer);
    for (int r = 0; r < m_src_size.height; ++r) {
        int16_t *row = diffs + int64_t(r) * width * m_jpeg_ncomp;
        int status = ColorConvert(r);
        if (status != JPEG_ERR_NONE)
            return status;
        if (m_jpeg_restart_interval && m_restarts_to_go <= 0) {
            m_state.Init();
            m_restarts_to_go = m_jpeg_restart_interval;
        }
        status = TransformMCURowLS(row, r);
        if (status != JPEG_ERR_NONE)
            return status;
        for (int i = 0; i < m_jpeg_ncomp; ++i)
            countDiffs(row + int64_t(i) * width, width, freq[i]);
        if (m_jpeg_restart_interval) {
            m_restarts_to_go -= width;
            if (m_restarts_to_go == 0)
                m_restart_pending = 1;
        }
    }
    return writeComponentTables(freq, nullptr);
}

// The lossless SOS carries the predictor as Ss, 0 as Se and the point transform as Al.
int CJPEGEncoder::EncodeScanLossless()
{
    resetScanState();
    m_ss = m_predictor;
    m_se = 0;
    m_ah = 0;
    m_al = m_pt;
    int status = WriteSOS();
    if (status != JPEG_ERR_NONE) {
        SetErrorStr("WriteSOS() failed");
        return status;
    }
    const int64_t rowValues = int64_t(m_src_size.width) * m_jpeg_ncomp;
    auto *diffs = reinterpret_cast<int16_t *>(m_coefbuf.m_buffer);
    for (int r = 0; r < m_src_size.height; ++r) {
        int16_t *row = diffs;
        if (m_optimal_htbl) {
            row = diffs + r * rowValues;
        } else {
            status = ColorConvert(r);
            if (status == JPEG_ERR_NONE)
                status = TransformMCURowLS(row, r);
            if (status != JPEG_ERR_NONE)
                return status;
        }
        status = EncodeHuffmanMCURowLS(row);
        if (status != JPEG_ERR_NONE)
            return status;
    }
    // A full flush comes first, then flushScanEnd pads out the final bits.
    status = m_BitStreamOut.FlushBuffer();
    if (status != JPEG_ERR_NONE)
        return status;
    return flushScanEnd();
}
