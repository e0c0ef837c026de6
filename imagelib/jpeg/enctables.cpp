/*
 * Builds and owns the encoder's per-table data. Quantisation tables are scaled by a quality
 * setting and kept twice: in zig-zag order as DQT carries them, and as natural-order divisors for
 * the forward DCT. Huffman tables copy their counts and values and turn them into an owned code
 * table. The Huffman classes need Create before Init, since Init refuses to run while nothing is
 * allocated; Destroy frees the object and leaves it ready for another Create.
 */
#include "enctables.h"

#include "jpegbase.h"
#include "stdtables.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// IJG quality scaling: percentage = 5000 / q below 50, 200 - 2q from 50 up.
int qualityScale(int quality)
{
    quality = std::clamp(quality, 1, 100);
    // Example: quality 25 gives 5000 / 25 = 200 percent, and quality 75 gives 200 - 150 = 50
    // percent.
    return quality < 50 ? 5000 / quality : 200 - 2 * quality;
}
} // namespace

CJPEGEncoderQuantTable::CJPEGEncoderQuantTable()
{
    clear();
}

CJPEGEncoderQuantTable::~CJPEGEncoderQuantTable()
{
    clear();
}

void CJPEGEncoderQuantTable::clear()
{
    std::memset(m_raw8, 0, sizeof m_raw8);
    std::memset(m_raw16, 0, sizeof m_raw16);
    std::memset(&m_fwd, 0, sizeof m_fwd);
    m_id = 0;
    m_precision = 0;
    m_initialized = 0;
}

template <typename Entry>
int CJPEGEncoderQuantTable::init(int id, const Entry raw[64], int quality, Entry *stored)
{
    if (!raw)
        return JPEG_ERR_WRONG_PARAMETERS;
    constexpr int64_t kMaxEntry = sizeof(Entry) == 1 ? 255 : 65535;
    m_id = id & 0x0f;
    m_precision = sizeof(Entry) == 1 ? 0 : 1;
    // Quality 0 keeps every entry exactly as given, with no clamping.
    const int scale = quality ? qualityScale(quality) : 0;
    uint16_t natural[64];
    for (int k = 0; k < 64; ++k) {
        int64_t e = raw[k];
        if (quality)
            e = std::clamp<int64_t>((e * scale + 50) / 100, 1, kMaxEntry);
        stored[k] = Entry(e);
        // The stored copy keeps zig-zag order, while the divisors are built from natural order.
        natural[jpegtables::kZigzagToNatural[k]] = uint16_t(e);
    }
    m_fwd.set(natural);
    m_initialized = 1;
    return JPEG_ERR_NONE;
}

int CJPEGEncoderQuantTable::Init(int id, const uint8_t raw[64], int quality)
{
    return init(id, raw, quality, m_raw8);
}

int CJPEGEncoderQuantTable::Init(int id, const uint16_t raw[64], int quality)
{
    return init(id, raw, quality, m_raw16);
}

CJPEGEncoderHuffmanTable::~CJPEGEncoderHuffmanTable()
{
    Destroy();
}

int CJPEGEncoderHuffmanTable::Create()
{
    // Create replaces any earlier table, so calling it again does not leak.
    delete m_codeTable;
    m_codeTable = new (std::nothrow) jpegenc::HuffEncTable();
    return m_codeTable ? JPEG_ERR_NONE : JPEG_ERR_MEMORY_ALLOCATION;
}

int CJPEGEncoderHuffmanTable::Init(int id, int hclass, const uint8_t *bits, const uint8_t *vals)
{
    if (!m_codeTable || !bits || !vals)
        return JPEG_ERR_INTERNAL;
    m_id = id & 0x0f;
    m_hclass = hclass & 0x0f;
    std::memcpy(m_bits, bits, 16);
    std::memset(m_vals, 0, sizeof m_vals);
    int n = 0;
    // The 16 counts give the number of values that follow, and that number bounds the copy into
    // m_vals.
    for (int i = 0; i < 16; ++i)
        n += bits[i];
    if (n > 256)
        return JPEG_ERR_INTERNAL;
    std::memcpy(m_vals, vals, size_t(n));
    return jpegenc::buildEncTable(m_bits, m_vals, *m_codeTable) ? JPEG_ERR_NONE : JPEG_ERR_INTERNAL;
}

int CJPEGEncoderHuffmanTable::Destroy()
{
    std::memset(m_bits, 0, sizeof m_bits);
    std::memset(m_vals, 0, sizeof m_vals);
    delete m_codeTable;
    m_codeTable = nullptr;
    return JPEG_ERR_NONE;
}

int CJPEGEncoderHuffmanTable::NumValues() const
{
    int n = 0;
    for (int i = 0; i < 16; ++i)
        n += m_bits[i];
    return n;
}

CJPEGEncoderHuffmanState::~CJPEGEncoderHuffmanState()
{
    Destroy();
}

int CJPEGEncoderHuffmanState::Create()
{
    delete m_state;
    m_state = new (std::nothrow) jpegenc::HuffEncState();
    if (!m_state)
        return JPEG_ERR_MEMORY_ALLOCATION;
    m_state->reset();
    return JPEG_ERR_NONE;
}

int CJPEGEncoderHuffmanState::Init()
{
    if (!m_state)
        return JPEG_ERR_INTERNAL;
    m_state->reset();
    return JPEG_ERR_NONE;
}

int CJPEGEncoderHuffmanState::Destroy()
{
    delete m_state;
    m_state = nullptr;
    return JPEG_ERR_NONE;
}
