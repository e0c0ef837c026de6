// JPEG decoder: baseline, extended (8/12-bit), progressive and lossless
// Huffman-coded frames. One object decodes one image on the calling thread:
// SetSource, ReadHeader, SetDestination, ReadData.
#ifndef JPEGDECODER_H
#define JPEGDECODER_H

#include <cstdint>

#include "bitstreamin.h"
#include "jpegbase.h"

// Per-image kernel choices (see jpegdec_p.h).
namespace jpegdec {
using IdctFn = void (*)(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
using ColorRowFn = void (*)(const uint8_t *const *src, uint8_t *dst, int width, int maxval);
struct DecoderKernels;
} // namespace jpegdec

using JpegSize = IppiSize;

class CJPEGDecoderQuantTable
{
public:
    CJPEGDecoderQuantTable();
    virtual ~CJPEGDecoderQuantTable();

    // 64 entries in zig-zag order.
    int Init(int id, const uint8_t raw[64]);
    int Init(int id, const uint16_t raw[64]);
    int ConvertToLowPrecision();
    int ConvertToHighPrecision();

    int m_id = 0;
    int m_precision = 0;    // 0: 8-bit entries, 1: 16-bit entries
    int m_initialized = 0;
    uint8_t m_raw8[64];     // as read, zig-zag order
    uint16_t m_raw16[64];
    // Dequantisation values in natural order, whatever the entry precision.
    alignas(32) uint16_t m_qnt[64];
};

// Decoding form of a Huffman table: a 9-bit look-ahead table for short codes,
// the canonical max-code search for the rest, and a 10-bit table that gives
// code and value bits together when both fit (most symbols of a photo).
struct HuffLookup {
    static constexpr int kLookBits = 9;
    static constexpr int kFastBits = 10;
    uint16_t look[1 << kLookBits];  // (code length << 8) | symbol; 0 = longer code
    // (value << 16) | flags | bits consumed (code + value); 0 = use the slow
    // path. Flags: kFastEob (end of block, or of band), kFastZrl (16 zeros);
    // AC entries also carry the run in bits 8..11.
    int32_t fast[1 << kFastBits];
    static constexpr int32_t kFastEob = 1 << 12;
    static constexpr int32_t kFastZrl = 1 << 13;
    // AC tables: several whole symbols (code and value) of the next
    // kSkipBits bits at once, for blocks whose AC coefficients are only read
    // past. Bits 0..4: bits consumed; 8..14: coefficient positions advanced;
    // kSkipEob: the last of them is an end of block. 0 = not one whole
    // symbol; take the one-symbol paths. Built on first need (prepareSkip):
    // progressive files bring many tables and never use it.
    static constexpr int kSkipBits = 14;
    static constexpr uint32_t kSkipEob = 1u << 15;
    uint16_t skip[1 << kSkipBits];
    bool skipReady;
    int32_t maxcode[18];            // largest code of each length, -1 = none
    int32_t valoffset[18];          // symbol index minus first code of each length
    uint8_t values[256];
};

// 2x2-subsampled chroma of a sequential frame decoded at 1/8 is reduced to
// its 2x2 samples while it is decoded (jpegdec_p.h): per zig-zag position
// the dequantisation value, the weight in the first pass of the 2x2 form
// and which of its column sums the product goes to.
struct Reduce2x2Table {
    struct Entry {
        int16_t q;
        int16_t w;
        int32_t sum;
    };
    Entry at[64];
};

class CJPEGDecoderHuffmanTable
{
public:
    CJPEGDecoderHuffmanTable();
    virtual ~CJPEGDecoderHuffmanTable();

    int Create();
    int Init(int id, int tclass, const uint8_t bits[16], const uint8_t vals[256]);
    int Destroy();
    bool IsEmpty() const { return m_empty != 0; }
    bool IsValid() const { return m_valid != 0; }

    int m_empty = 1;
    int m_valid = 0;
    uint8_t m_bits[16];
    uint8_t m_vals[256];
    HuffLookup *m_codeTable = nullptr;  // owned
    int m_id = 0;
    int m_hclass = 0;
};

// Bit position of the entropy decoder between calls.
struct HuffBits {
    uint64_t acc = 0;    // left-aligned bit accumulator
    int nbits = 0;       // valid bits in acc
    int marker = 0;      // marker met in the entropy data, 0 = none
    int eobrun = 0;      // progressive end-of-band run still to apply
    int lnz = 0;         // coefficients up to the last non-zero one of the last block
    // Past a marker or the end of the data zero bits are fed in: `pad` of
    // them are still in acc, behind the real ones. Decoding that reaches
    // them has run out of data (`overrun`, or nbits below pad).
    int pad = 0;
    int overrun = 0;
    int eod = 0;         // the data ended with no marker
    bool ranOut() const { return overrun || nbits < pad; }
};

class CJPEGDecoderHuffmanState
{
public:
    CJPEGDecoderHuffmanState() = default;
    virtual ~CJPEGDecoderHuffmanState();

    int Create();
    int Init();
    int BeginScan();  // fresh entropy state, no marker pending
    // A block of a component in the whole-image coefficient buffer.
    int16_t *WholeImageBlock(const CJPEGColorComponent &c, int by, int bx);
    int Destroy();

    HuffBits *m_state = nullptr;  // owned
};

class CJPEGDecoder
{
public:
    CJPEGDecoder();
    virtual ~CJPEGDecoder();
    CJPEGDecoder(const CJPEGDecoder &) = delete;
    CJPEGDecoder &operator=(const CJPEGDecoder &) = delete;

    void Reset();
    void Clean();

    int SetSource(CVGBaseStreamInput *in);
    int ReadHeader(int *width, int *height, int *nchannels, _JPEG_COLOR *color,
                   _JPEG_SAMPLING *sampling, int *precision);

    int SetDestination(uint8_t *dst, int dstStep, JpegSize dstSize, int dstChannels,
                       _JPEG_COLOR dstColor, _JPEG_SAMPLING dstSampling = JPEG_SAMPLING_444,
                       int dstPrecision = 8, _JPEG_DCT_SCALE scale = JPEG_SCALE_1_1);
    int SetDestination(int16_t *dst, int dstStep, JpegSize dstSize, int dstChannels,
                       _JPEG_COLOR dstColor, _JPEG_SAMPLING dstSampling = JPEG_SAMPLING_444,
                       int dstPrecision = 16);
    int SetDestination(uint8_t *dst[4], const int dstStep[4], JpegSize dstSize, int dstChannels,
                       _JPEG_COLOR dstColor, _JPEG_SAMPLING dstSampling = JPEG_SAMPLING_444,
                       int dstPrecision = 8, _JPEG_DCT_SCALE scale = JPEG_SCALE_1_1);
    int SetDestination(int16_t *dst[4], const int dstStep[4], JpegSize dstSize, int dstChannels,
                       _JPEG_COLOR dstColor, _JPEG_SAMPLING dstSampling = JPEG_SAMPLING_444,
                       int dstPrecision = 16);

    int ReadData();

    _JPEG_MODE Mode() const { return m_jpeg_mode; }
    void SetInColor(_JPEG_COLOR color) { m_jpeg_color = color; }
    void SetDCTType(int type) { m_dct_type = m_jpeg_mode == JPEG_MODE_BASELINE ? type : 0; }
    int SetThreadingMode(_JPEG_THREADING_MODE) { return JPEG_ERR_NONE; }

    void Comment(uint8_t **buf, int *size);
    int IsJFIFApp0Detected() const { return m_jfif_app0_detected; }
    int IsJFXXApp0Detected() const { return m_jfxx_app0_detected; }
    int IsAVI1App0Detected() const { return m_avi1_app0_detected; }
    int IsExifAPP1Detected() const { return m_exif_app1_detected; }
    void GetJFIFApp0Resolution(_JPEG_RES_UNITS *units, int *xDensity, int *yDensity);
    uint8_t *GetExifAPP1Data() { return m_exif_app1_data; }
    int GetExifAPP1DataSize() const { return m_exif_app1_data_size; }

    int InitQuantTable(const uint8_t qnt[64], int id);
    int InitQuantTable(const uint16_t qnt[64], int id);
    int AttachQuantTable(int id, int compNo);
    int InitHuffmanTable(const uint8_t bits[16], const uint8_t vals[256], int id, _HTBL_CLASS hclass);
    int AttachHuffmanTable(int id, _HTBL_CLASS hclass, int compNo);

    void SetErrorStr(const char *text);
    const char *GetErrorStr() const { return m_err_str; }

private:
    friend struct DecoderAccess;

    // Marker loop and segments (jpegdecoder.cpp, markers.cpp).
    int ParseJPEGBitStream(_JPEG_OPERATION op);
    int NextMarker(int *marker);
    int SkipMarker();
    int ParseSOI();
    int ParseEOI();
    int ParseAPP0();
    int ParseAPP1();
    int ParseAPP14();
    int ParseCOM();
    int ParseDQT();
    int ParseDHT();
    int ParseSOF0();
    int ParseSOF1();
    int ParseSOF2();
    int ParseSOF3();
    int ParseSOFCommon(int mode);
    int ParseDRI();
    int ParseSOS(_JPEG_OPERATION op);
    int ParseRST();
    int ProcessRestart();
    int RestartIfDue();  // the restart step when the interval has run out
    // Entropy data must last to the scan's last MCU: data that runs out at
    // EOI is damage in a complete file and decodes on (the rest flat);
    // running out at the end of the data or at another marker fails.
    int CheckScanData();
    int ScanDataEnded(bool endOfData);
    void StoreDestination(uint8_t *const planes[4], const int steps[4], JpegSize size, int channels,
                          _JPEG_COLOR color, _JPEG_SAMPLING sampling, int precision, int planar);
    void DecideColor();
    void DetectSampling();
    int DecodeScan();
    int CheckScanTables();
    int FinishFrame();
    // Asks the thread's go-on scope (once per MCU row of every scan and of
    // the output pass); a false answer marks the decoder stopped for good.
    bool StopAsked();

    // Scan decoding (scandecoder.cpp).
    int Init();
    int BeginScan();  // fresh entropy state, no marker pending
    // A block of a component in the whole-image coefficient buffer.
    int16_t *WholeImageBlock(const CJPEGColorComponent &c, int by, int bx);
    int DecodeScanBaselineIN();
    int DecodeScanBaselineIN_P();
    int DecodeInterleavedRows(bool planar);
    int DecodeScanBaselineNI();
    int DecodeScanProgressive();
    int DecodeScanLosslessIN();
    int DecodeScanLosslessNI();
    int DecodeHuffmanMCURowBL(int16_t *pMCUBuf, int thread_id);
    int DecodeHuffmanMCURowLS(int16_t *pMCUBuf);
    int ReconstructMCURowLS(int16_t *pMCUBuf, int mcu_row, int thread_id);
    int OutputWholeImage();
    int ReconstructRow(int16_t *pMCUBuf, bool interleaved, int thread_id);
    int InstallDefaultHuffmanTables();
    void AlignQuantTables();

    // Reconstruction and output (reconstruct.cpp, upsample.cpp, colorconvert.cpp).
    int ReconstructMCURowBL8x8(int16_t *pMCUBuf, int thread_id);
    int ReconstructMCURowBL8x8_NxN(int16_t *pMCUBuf, int thread_id);
    int ReconstructMCURowBL8x8To4x4(int16_t *pMCUBuf, int thread_id);
    int ReconstructMCURowBL8x8To2x2(int16_t *pMCUBuf, int thread_id);
    int ReconstructMCURowBL8x8To1x1(int16_t *pMCUBuf, int thread_id);
    int ReconstructMCURowEX(int16_t *pMCUBuf, int thread_id);
    int ReconstructBlocks(int16_t *pMCUBuf, int thread_id, bool useLnz, const char *failText);
    int UpSampling(int mcu_row, int thread_id);
    int ColorConvert(int mcu_row, int thread_id);
    int ProcessBuffer(int mcu_row, int thread_id);

    int outputRows(int mcu_row, int divisor) const;

public:
    // Frame description, read by the stream functions and the tests.
    int Width() const { return m_jpeg_width; }
    int Height() const { return m_jpeg_height; }
    int Precision() const { return m_jpeg_precision; }
    int ComponentCount() const { return m_jpeg_ncomp; }

private:
    char m_err_str[1024];

    int m_jpeg_width;
    int m_jpeg_height;
    int m_jpeg_ncomp;
    int m_jpeg_precision;
    _JPEG_SAMPLING m_jpeg_sampling;
    _JPEG_COLOR m_jpeg_color;
    int m_jpeg_restart_interval;
    _JPEG_MODE m_jpeg_mode;
    _JPEG_DCT_SCALE m_jpeg_dct_scale;
    int m_scale_denom;
    int m_dct_type;

    int m_jpeg_comment_size;
    uint8_t *m_jpeg_comment;

    int m_jfif_app0_detected;
    int m_jfif_app0_xDensity;
    int m_jfif_app0_yDensity;
    _JPEG_RES_UNITS m_jfif_app0_units;
    int m_jfxx_app0_detected;
    int m_avi1_app0_detected;

    int m_exif_app1_detected;
    int m_exif_app1_data_size;
    uint8_t *m_exif_app1_data;

    int m_adobe_app14_detected;
    int m_adobe_app14_transform;

    int m_max_hsampling;
    int m_max_vsampling;
    int m_numxMCU;
    int m_numyMCU;
    int m_mcuWidth;
    int m_mcuHeight;
    int m_yPadding;

    int m_restarted_interval;
    int m_rst_go;
    int m_sos_len;
    int m_curr_comp_no;
    int m_scan_ncomps;
    int m_curr_scan_comps[4];  // frame positions of the scan's components, in scan order
    int m_ss;
    int m_se;
    int m_al;
    int m_ah;
    int m_dc_scan_completed;
    int m_ac_scans_completed;
    int m_init_done;
    int m_marker;

    CMemoryBuffer m_block_buffer;  // coefficients (or lossless differences)
    int m_block_buffer_rows;       // MCU rows it holds: 1 or all
    int m_num_threads;
    int m_nblock;
    int m_frame_open;
    int m_output_done;             // every destination row has been written
    int m_pending_output;          // whole-image data waits for output

    uint8_t *m_dst_plane[4];
    JpegSize m_dst_size;
    int m_dst_step[4];
    int m_dst_precision;
    int m_dst_nchannels;
    _JPEG_COLOR m_dst_color;
    _JPEG_SAMPLING m_dst_sampling;
    int m_dst_planar;
    int m_dst_set;

    jpegdec::IdctFn m_idct;        // one block at the output scale
    jpegdec::IdctFn m_idct2s;      // twice that side (2x2-subsampled chroma)
    int m_idct_side;               // 8, 4, 2 or 1 samples
    jpegdec::ColorRowFn m_color_row;
    const jpegdec::DecoderKernels *m_kernels;  // the process's vector level
    // Per component: only DC coefficients reach the output (1/8 scale), so
    // AC coefficients are read past, and progressive AC scans skipped.
    int m_dc_only[4];
    // Per component: reduced to 2x2 samples while decoded, with this table
    // (sequential frames at 1/8 all of whose scans go through the one-row
    // buffer: a first scan with every component, more than one MCU row).
    int m_reduce2x2[4];
    Reduce2x2Table m_reduce_table[4];
    // Layout of the whole-image coefficient buffer, in coefficients: how
    // many each block of a component keeps (64, or 1 for a DC-only
    // component, whose block is then its DC in the DC plane), where its
    // first block sits in an MCU, and how far apart MCUs are. Blocks of a
    // component follow one another.
    int m_blk_words[4];
    int m_comp_words[4];
    int m_mcu_words;
    // Progressive frames at 1/8 keep every DC coefficient in a plane of its
    // own after the blocks (a few hundred KB instead of one cache line per
    // block for the DC scans to walk); reconstruction puts it back into
    // blk[0]. Per component the first DC's place in an MCU, and DCs per MCU.
    int m_dc_apart;
    int m_dc_words[4];
    int m_dc_mcu_words;
    int64_t m_dc_plane;    // in coefficients from the buffer's start
    int16_t *m_dc_row;     // the DC plane's MCU row being reconstructed
    int16_t *DcPlane();
    size_t m_row_decoded;  // values of the current MCU row decoded so far (m_mcu_words a MCU)
    int m_stopped;         // the go-on scope said stop: ReadData fails

    CBitStreamInput m_BitStreamIn;
    CJPEGColorComponent m_ccomp[4];
    CJPEGDecoderQuantTable m_qntbl[4];
    CJPEGDecoderHuffmanTable m_dctbl[4];
    CJPEGDecoderHuffmanTable m_actbl[4];
    CJPEGDecoderHuffmanState m_state;
};

#endif // JPEGDECODER_H
