// Shared by the JPEG decoder and encoder: enumerations, status texts, the
// aligned work buffer and the per-component record.
#ifndef JPEGBASE_H
#define JPEGBASE_H

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

enum _JPEG_ERROR {
    JPEG_ERR_NONE = 0,
    JPEG_ERR_NOT_IMPLEMENTED = -1,
    JPEG_ERR_INTERNAL = -2,
    JPEG_ERR_WRONG_PARAMETERS = -3,
    JPEG_ERR_BUFFER_TOO_SMALL = -4,
    JPEG_ERR_FILE_IO = -5,
    JPEG_ERR_MEMORY_ALLOCATION = -6,
    JPEG_ERR_BAD_SEGMENT_DATA = -7,
    JPEG_ERR_BAD_FRAME_SEGMENT = -8,
    JPEG_ERR_BAD_QUANT_TABLE_SEGMENT = -9,
    JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT = -10,
    JPEG_ERR_BAD_SCAN_SEGMENT = -11,
    JPEG_ERR_WRONG_RESTART_MARKER = -12
};

enum _JPEG_COLOR {
    JPEG_COLOR_UNKNOWN = 0,  // components passed through
    JPEG_COLOR_GRAY = 1,
    JPEG_COLOR_RGB = 2,      // bytes R,G,B
    JPEG_COLOR_BGR = 3,      // bytes B,G,R
    JPEG_COLOR_YCBCR = 4,
    JPEG_COLOR_CMYK = 5,
    JPEG_COLOR_YCCK = 6,
    JPEG_COLOR_RGBA = 7,     // bytes R,G,B,A
    JPEG_COLOR_BGRA = 8      // bytes B,G,R,A
};

enum _JPEG_SAMPLING {
    JPEG_SAMPLING_444 = 0,
    JPEG_SAMPLING_422 = 1,
    JPEG_SAMPLING_440 = 2,
    JPEG_SAMPLING_420 = 3,
    JPEG_SAMPLING_OTHER = 4
};

enum _JPEG_MODE {
    JPEG_MODE_UNKNOWN = 0,
    JPEG_MODE_BASELINE = 1,     // SOF0
    JPEG_MODE_EXTENDED = 2,     // SOF1
    JPEG_MODE_PROGRESSIVE = 3,  // SOF2
    JPEG_MODE_LOSSLESS = 4      // SOF3
};

enum _JPEG_DCT_SCALE {
    JPEG_SCALE_1_1 = 0,
    JPEG_SCALE_1_2 = 1,
    JPEG_SCALE_1_4 = 2,
    JPEG_SCALE_1_8 = 3
};

// The JFIF units byte as stored.
enum _JPEG_RES_UNITS {
    JPEG_RES_NONE = 0,
    JPEG_RES_DPI = 1,
    JPEG_RES_DPCM = 2
};

enum _JPEG_THREADING_MODE {
    JPEG_THREADING_NONE = 0,
    JPEG_THREADING_BY_RESTART = 1
};

enum _HTBL_CLASS {
    HTBL_DC = 0,
    HTBL_AC = 1
};

enum _JPEG_OPERATION {
    JPEG_OP_READ_HEADER = 0,
    JPEG_OP_READ_DATA = 1
};

// The code byte that follows 0xFF in a marker; 0 = no marker pending.
enum _JPEG_MARKER {
    JM_NONE = 0,
    JM_SOF0 = 0xc0, JM_SOF1 = 0xc1, JM_SOF2 = 0xc2, JM_SOF3 = 0xc3,
    JM_DHT = 0xc4,
    JM_SOF5 = 0xc5, JM_SOF6 = 0xc6, JM_SOF7 = 0xc7,
    JM_JPG = 0xc8,
    JM_SOF9 = 0xc9, JM_SOFA = 0xca, JM_SOFB = 0xcb,
    JM_DAC = 0xcc,
    JM_SOFD = 0xcd, JM_SOFE = 0xce, JM_SOFF = 0xcf,
    JM_RST0 = 0xd0, JM_RST1 = 0xd1, JM_RST2 = 0xd2, JM_RST3 = 0xd3,
    JM_RST4 = 0xd4, JM_RST5 = 0xd5, JM_RST6 = 0xd6, JM_RST7 = 0xd7,
    JM_SOI = 0xd8, JM_EOI = 0xd9, JM_SOS = 0xda, JM_DQT = 0xdb,
    JM_DNL = 0xdc, JM_DRI = 0xdd, JM_DHP = 0xde, JM_EXP = 0xdf,
    JM_APP0 = 0xe0, JM_APP1 = 0xe1, JM_APP2 = 0xe2, JM_APP3 = 0xe3,
    JM_APP4 = 0xe4, JM_APP5 = 0xe5, JM_APP6 = 0xe6, JM_APP7 = 0xe7,
    JM_APP8 = 0xe8, JM_APP9 = 0xe9, JM_APP10 = 0xea, JM_APP11 = 0xeb,
    JM_APP12 = 0xec, JM_APP13 = 0xed, JM_APP14 = 0xee, JM_APP15 = 0xef,
    JM_COM = 0xfe
};

// Width and height of an image or plane, in pixels.
struct IppiSize {
    int width = 0;
    int height = 0;
};

// Bit i set for each non-zero value of a 64-coefficient block, without a
// branch per coefficient: 16 lanes compared at a time (SSE2, part of every
// x86-64), else four 16-bit lanes a word (a lane's top bit is set when any of
// its bits is).
inline uint64_t nonzeroMask(const int16_t *blk)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    uint64_t zeros = 0;
    for (int i = 0; i < 64; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(blk + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(blk + i + 8));
        const __m128i eq = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
        zeros |= uint64_t(uint32_t(_mm_movemask_epi8(eq))) << i;
    }
    return ~zeros;
#else
    constexpr uint64_t kLow = 0x7fff7fff7fff7fffull, kTop = 0x8000800080008000ull;
    uint64_t nz = 0;
    for (int i = 0; i < 64; i += 4) {
        uint64_t w;
        std::memcpy(&w, blk + i, 8);
        uint64_t t = ((((w & kLow) + kLow) | w) & kTop) >> 15;  // flags at bits 0, 16, 32, 48
        nz |= ((t | t >> 15 | t >> 30 | t >> 45) & 15) << i;
    }
    return nz;
#endif
}

// Status text of a codec result; "unknown code" outside -12..0.
const char *GetErrorStr(int code);

// The codec runs single-threaded: always 1.
int get_num_threads();

// An owned, 64-byte aligned block of bytes.
class CMemoryBuffer
{
public:
    CMemoryBuffer() = default;
    virtual ~CMemoryBuffer();
    CMemoryBuffer(const CMemoryBuffer &) = delete;
    CMemoryBuffer &operator=(const CMemoryBuffer &) = delete;

    // Frees the old block and allocates n bytes; JPEG_ERR_MEMORY_ALLOCATION
    // (count 0) on failure.
    int Allocate(int n);
    void Delete();

    int m_buffer_size = 0;
    uint8_t *m_buffer = nullptr;
};

// One frame component, as both codec directions use it.
class CJPEGColorComponent
{
public:
    CJPEGColorComponent() = default;
    virtual ~CJPEGColorComponent();
    CJPEGColorComponent(const CJPEGColorComponent &) = delete;
    CJPEGColorComponent &operator=(const CJPEGColorComponent &) = delete;

    int m_id = 0;         // frame header's Ci
    int m_comp_no = 0;    // position 0..3 in the frame
    int m_hsampling = 0;  // h
    int m_vsampling = 0;  // v
    int m_h_factor = 0;   // largest h / h
    int m_v_factor = 0;   // largest v / v
    int m_nblocks = 0;    // h * v
    int m_q_selector = 0;
    int m_dc_selector = 0;
    int m_ac_selector = 0;
    int m_ac_scan_completed = 0;

    int m_cc_height = 0;      // CC rows
    int m_cc_step = 0;        // CC line step, bytes
    int m_cc_bufsize = 0;     // CC size per thread
    int m_ss_height = 0;      // SS rows
    int m_ss_step = 0;        // SS line step, bytes
    int m_ss_bufsize = 0;     // SS size per thread
    int m_need_upsampling = 0;

    int16_t m_lastDC = 0;     // DC predictor

    CMemoryBuffer m_cc_buffer;    // one MCU row at full MCU resolution
    CMemoryBuffer m_ss_buffer;    // one MCU row at the component's own resolution
    CMemoryBuffer m_row1;         // encoder only
    CMemoryBuffer m_row2;         // encoder only
    CMemoryBuffer m_lnz_buffer;   // per block: coefficients up to the last non-zero one

    int m_lnz_bufsize = 0;        // LNZ bytes per thread
    int m_lnz_ds = 0;             // blocks per MCU (again)

    int16_t *m_curr_row = nullptr;  // lossless prediction rows, freed by the codec
    int16_t *m_prev_row = nullptr;

    int CreateBufferCC(int num_threads);
    int CreateBufferSS(int num_threads);
    int CreateBufferLNZ(int num_threads);
    int DeleteBufferCC();
    int DeleteBufferSS();
    int DeleteBufferLNZ();
    uint8_t *GetCCBufferPtr(int thread_id);
    uint8_t *GetSSBufferPtr(int thread_id);
    uint8_t *GetLNZBufferPtr(int thread_id);
};

#endif // JPEGBASE_H
