// JPEG encoder (ITU-T T.81): baseline, extended, progressive and lossless
// Huffman coding of an image in memory to an image-library output stream.
// One encoder writes one image; it runs on the calling thread only.
#ifndef JPEGENCODER_H
#define JPEGENCODER_H

#include "bitstreamout.h"
#include "enctables.h"
#include "jpegbase.h"

#include <cstdint>

class CVGBaseStreamOutput;

// One scan of the progressive script.
struct CJPEGScanRecord {
    // Number of components in the scan; only the first ncomps entries of component_ids are
    // meaningful.
    int ncomps;
    int component_ids[4];
    // Ss and Se bound the spectral band coded, as zig-zag indices 0 to 63; a DC scan has both at
    // 0.
    int Ss;
    int Se;
    // Ah and Al are the successive-approximation bit positions of T.81: Ah is 0 on the first pass
    // over a band and equals the previous pass's Al on a refinement.
    int Ah;
    int Al;
};

// Holds everything for one image: the caller's source planes, the frame and scan parameters, four
// slots each of quantisation, DC and AC tables, and the bit writer that the marker and scan
// methods share.
class CJPEGEncoder
{
public:
    CJPEGEncoder();
    virtual ~CJPEGEncoder();
    // Copies are disabled, since the object keeps raw pointers to the caller's pixel planes and
    // output stream alongside its own buffers.
    CJPEGEncoder(const CJPEGEncoder &) = delete;
    CJPEGEncoder &operator=(const CJPEGEncoder &) = delete;

    // Sources: the pixels are not copied and must stay valid until WriteData
    // returns. Steps are in bytes.
    int SetSource(unsigned char *src, int step, IppiSize size, int channels, _JPEG_COLOR color,
                  _JPEG_SAMPLING sampling = JPEG_SAMPLING_444, int precision = 8);
    // Same as above for short samples, with a default precision of 16.
    int SetSource(short *src, int step, IppiSize size, int channels, _JPEG_COLOR color,
                  _JPEG_SAMPLING sampling = JPEG_SAMPLING_444, int precision = 16);
    // Planar forms: one pointer and one byte step per channel, up to four.
    int SetSource(unsigned char *src[4], int step[4], IppiSize size, int channels, _JPEG_COLOR color,
                  _JPEG_SAMPLING sampling = JPEG_SAMPLING_444, int precision = 8);
    int SetSource(short *src[4], int step[4], IppiSize size, int channels, _JPEG_COLOR color,
                  _JPEG_SAMPLING sampling = JPEG_SAMPLING_444, int precision = 16);
    // Output stream for the coded image.
    int SetDestination(CVGBaseStreamOutput *out);

    // Sequential and progressive coding (mode 1, 2 or 3); restart interval in MCUs.
    int SetParams(_JPEG_MODE mode, _JPEG_COLOR color, _JPEG_SAMPLING sampling, int restart_interval,
                  int huff_opt, int quality, _JPEG_THREADING_MODE threading_mode = JPEG_THREADING_BY_RESTART);
    // Lossless coding (mode 4, sampling 444): point transform and predictor 1..7.
    int SetParams(_JPEG_MODE mode, _JPEG_COLOR color, _JPEG_SAMPLING sampling, int restart_interval,
                  int huff_opt, int point_transform, int predictor);

    // Two forms, for 8-bit and 16-bit table entries; tbl_id picks one of the four slots of
    // m_qntbl, the same range as a T.81 table destination.
    int InitQuantTable(unsigned char qnt[64], int tbl_id, int quality);
    int InitQuantTable(unsigned short qnt[64], int tbl_id, int quality);
    // bits and vals follow the DHT layout of T.81: the number of codes of each length 1 to 16,
    // then the symbols in code order, at most 256 of them.
    int InitHuffmanTable(unsigned char bits[16], unsigned char vals[256], int tbl_id, _HTBL_CLASS tbl_class);
    // Binds a table slot to a component index, 0 to 3 as in m_ccomp.
    int AttachQuantTable(int tbl_id, int comp_no);
    int AttachHuffmanTable(int tbl_id, _HTBL_CLASS tbl_class, int comp_no);

    int SetComment(int comment_size, char *comment = nullptr);
    // Density and units go into the JFIF APP0 segment.
    int SetJFIFApp0Resolution(_JPEG_RES_UNITS units, int xdensity, int ydensity);

    int WriteHeader();
    int WriteData();

    int WriteSOI();
    int WriteEOI();
    int WriteAPP0();
    int WriteAPP14();
    int WriteCOM(char *comment = nullptr);
    int WriteDQT(CJPEGEncoderQuantTable *qtbl);
    int WriteSOF0();
    int WriteSOF1();
    int WriteSOF2();
    int WriteSOF3();
    int WriteDHT(CJPEGEncoderHuffmanTable *htbl);
    int WriteSOS();
    // Form with explicit scan parameters, the same fields a CJPEGScanRecord holds.
    int WriteSOS(int ncomp, int *id, int Ss, int Se, int Ah, int Al);
    int WriteDRI(int restart_interval);
    // T.81 has eight RST codes, RST0 to RST7, used in turn.
    int WriteRST(int next_restart_num);

    int Clean();
    void SetErrorStr(const char *text);
    const char *GetErrorStr() const { return m_errorStr; }

    // The pipeline (one MCU row at a time; thread is always 0).
    int Init();
    int SelectScanScripts();
    int ColorConvert(int nMCURow, int thread_id = 0);
    int DownSampling(int nMCURow, int thread_id = 0);
    int ProcessBuffer(int nMCURow, int thread_id = 0);
    int TransformMCURowBL(short *pMCUBuf, int thread_id = 0);
    int TransformMCURowEX(short *pMCUBuf, int thread_id = 0);
    int TransformMCURowLS(short *pMCUBuf, int nMCURow, int thread_id = 0);
    int EncodeHuffmanMCURowBL(short *pMCUBuf);
    int EncodeHuffmanMCURowLS(short *pMCUBuf);
    int EncodeScanBaseline();
    int EncodeScanBaseline_P();
    int EncodeScanExtended();
    int EncodeScanExtended_P();
    int EncodeScanProgressive();
    int EncodeScanProgressive_P();
    int EncodeScanLossless();
    int EncodeScan(int ncomp, int *id, int Ss, int Se, int Ah, int Al);
    int GenerateHuffmanTables(int ncomp, int *id, int Ss, int Se, int Ah, int Al);
    int GenerateHuffmanTables();
    int GenerateHuffmanTablesEX();
    int ProcessRestart(int *id, int Ss, int Se, int Ah, int Al);
    // This form also takes per-table symbol counts, 256 entries each, one per possible Huffman
    // symbol byte.
    int ProcessRestart(int stat[][256], int *id, int Ss, int Se, int Ah, int Al);

private:
    void resetSource();
    void resetParams();
    // wide selects 16-bit samples and planar selects one plane per channel; planes and steps hold
    // up to four entries.
    int setSourceCommon(void *const *planes, const int *steps, bool wide, IppiSize size, int channels,
                        _JPEG_COLOR color, _JPEG_SAMPLING sampling, int precision, int planar);
    int componentsOf(_JPEG_COLOR color) const;
    void setMCUGeometry(int mcuWidth, int mcuHeight);
    int installStandardHuffmanTables(bool twoTables);
    int buildAndWriteTable(const int freq[256], int tbl_id, _HTBL_CLASS tbl_class);
    int writeComponentTables(int dcStat[][256], int acStat[][256]);
    int writeSOF(int marker, int precision);
    bool chromaTables() const;
    int lineSampleBytes() const;
    int chooseConversion() const;
    uint8_t *blockBuffer(int comp, int thread_id);
    template <typename Sample>
    void transformRowOf(short *pMCUBuf, int thread_id);
    void resetScanState();
    int prepareRow(int nMCURow, bool planar, const char **failedStep);
    int transformRow(short *pMCUBuf);
    int encodeSequential(bool planar);
    int encodeProgressive(bool planar);
    int flushScanEnd();
    int16_t *blockAt(int mcuRow, int mcuCol, int comp, int blockRow, int blockCol);
    template <class Visit, class Restart>
    int walkScan(int ncomp, int *id, int Ss, Visit visit, Restart restart);

    // Fixed 256-byte buffer behind GetErrorStr.
    char m_errorStr[256];

    // Source.
    uint8_t *m_src8[4];
    // Sample planes of the other width, one slot per channel up to four.
    int16_t *m_src16[4];
    IppiSize m_src_size;
    // Bytes from one row to the next, per plane.
    int m_src_step[4];
    int m_src_precision;
    int m_src_channels;
    _JPEG_COLOR m_src_color;
    _JPEG_SAMPLING m_src_sampling;
    int m_src_planar;

    CBitStreamOutput m_BitStreamOut;

    // Coded frame.
    int m_jpeg_ncomp;
    int m_jpeg_precision;
    _JPEG_SAMPLING m_jpeg_sampling;
    _JPEG_COLOR m_jpeg_color;
    int m_jpeg_quality;
    int m_jpeg_restart_interval;
    _JPEG_MODE m_jpeg_mode;

    // MCU geometry.
    int m_numxMCU;
    int m_numyMCU;
    int m_mcuWidth;
    int m_mcuHeight;
    int m_ccWidth;    // MCUs across x MCU width
    int m_xPadding;   // added columns
    int m_yPadding;   // added rows

    // Restart state.
    int m_restarts_to_go;
    // Number of the next RST marker to write.
    int m_next_restart_num;
    int m_restart_pending; // lossless: the next row follows a restart

    // Scan state.
    int m_scan_count;
    // Spectral selection and successive approximation of the scan being coded, as in
    // CJPEGScanRecord.
    int m_ss;
    int m_se;
    int m_al;
    int m_ah;
    // Lossless predictor 1 to 7 and point transform, from the lossless SetParams.
    int m_predictor;
    int m_pt;
    int m_optimal_htbl;

    // Scan records of the progressive script.
    CJPEGScanRecord *m_scan_script;
    CMemoryBuffer m_coefbuf;
    int m_num_threads;
    int m_nblock;

    // JFIF APP0.
    int m_jfif_app0_xDensity;
    int m_jfif_app0_yDensity;
    _JPEG_RES_UNITS m_jfif_app0_units;

    char *m_comment;
    int m_cc_kind;  // colour conversion chosen by Init
    int m_h_reduction[4];
    int m_v_reduction[4];

    // Four entries each, the most components and table slots T.81 allows per frame.
    CJPEGColorComponent m_ccomp[4];
    CJPEGEncoderQuantTable m_qntbl[4];
    CJPEGEncoderHuffmanTable m_dctbl[4];
    CJPEGEncoderHuffmanTable m_actbl[4];
    CJPEGEncoderHuffmanState m_state;
};

#endif // JPEGENCODER_H
