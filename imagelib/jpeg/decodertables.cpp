// Quantisation and Huffman table objects of the decoder.
#include "jpegdec_p.h"
#include "stdtables.h"

#include <cstring>
#include <new>

using jpegtables::kZigzagToNatural;

CJPEGDecoderQuantTable::CJPEGDecoderQuantTable()
{
    std::memset(m_raw8, 0, sizeof m_raw8);
    std::memset(m_raw16, 0, sizeof m_raw16);
    std::memset(m_qnt, 0, sizeof m_qnt);
}

CJPEGDecoderQuantTable::~CJPEGDecoderQuantTable() = default;

// Keeps the low four bits of id. raw arrives in zigzag order: m_raw8 keeps it as given, and m_qnt
// receives the same values in natural order through kZigzagToNatural. m_precision 0 marks 8-bit
// entries.
int CJPEGDecoderQuantTable::Init(int id, const uint8_t raw[64])
{
    m_id = id & 0x0f;
    m_precision = 0;
    std::memcpy(m_raw8, raw, 64);
    for (int k = 0; k < 64; k++)
        m_qnt[kZigzagToNatural[k]] = raw[k];
    m_initialized = 1;
    return JPEG_ERR_NONE;
}

// Works like the 8-bit Init, but with 16-bit entries, marked by m_precision 1.
int CJPEGDecoderQuantTable::Init(int id, const uint16_t raw[64])
{
    m_id = id & 0x0f;
    m_precision = 1;
    std::memcpy(m_raw16, raw, sizeof m_raw16);
    for (int k = 0; k < 64; k++)
        m_qnt[kZigzagToNatural[k]] = raw[k];
    m_initialized = 1;
    return JPEG_ERR_NONE;
}

// Our transforms read the natural-order 16-bit values whatever the entry
// precision, so the conversions only keep the raw views in step.
int CJPEGDecoderQuantTable::ConvertToLowPrecision()
{
    m_precision = 0;
    m_initialized = 1;
    return JPEG_ERR_NONE;
}

// Widens the 8-bit raw entries into m_raw16 so that both raw views hold the same values.
int CJPEGDecoderQuantTable::ConvertToHighPrecision()
{
    for (int k = 0; k < 64; k++)
        m_raw16[k] = m_raw8[k];
    m_precision = 1;
    m_initialized = 1;
    return JPEG_ERR_NONE;
}

CJPEGDecoderHuffmanTable::CJPEGDecoderHuffmanTable()
{
    std::memset(m_bits, 0, sizeof m_bits);
    std::memset(m_vals, 0, sizeof m_vals);
}

CJPEGDecoderHuffmanTable::~CJPEGDecoderHuffmanTable()
{
    Destroy();
}

// Replaces any earlier lookup. If allocation fails, the pointer stays null and a later Init
// returns JPEG_ERR_INTERNAL. The table counts as non-empty but not valid until Init succeeds.
int CJPEGDecoderHuffmanTable::Create()
{
    delete m_codeTable;
    m_codeTable = new (std::nothrow) HuffLookup();
    if (!m_codeTable)
        return JPEG_ERR_MEMORY_ALLOCATION;
    m_empty = 0;
    m_valid = 0;
    return JPEG_ERR_NONE;
}

// m_valid is cleared before the build, so a table whose codes fail to build stays invalid while
// keeping the new bits and vals. vals must hold 256 bytes.
int CJPEGDecoderHuffmanTable::Init(int id, int tclass, const uint8_t bits[16], const uint8_t vals[256])
{
    if (!m_codeTable)
        return JPEG_ERR_INTERNAL;
    m_id = id & 0x0f;
    m_hclass = tclass & 0x0f;
    std::memcpy(m_bits, bits, 16);
    std::memcpy(m_vals, vals, 256);
    m_valid = 0;
    if (jpegdec::buildLookup(*m_codeTable, m_bits, m_vals, m_hclass) != 0)
        return JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT;
    m_valid = 1;
    return JPEG_ERR_NONE;
}

// Deleting a null pointer does nothing, so a second call only clears the arrays and flags again.
int CJPEGDecoderHuffmanTable::Destroy()
{
    std::memset(m_bits, 0, sizeof m_bits);
    std::memset(m_vals, 0, sizeof m_vals);
    delete m_codeTable;
    m_codeTable = nullptr;
    m_empty = 1;
    m_valid = 0;
    return JPEG_ERR_NONE;
}

CJPEGDecoderHuffmanState::~CJPEGDecoderHuffmanState()
{
    Destroy();
}

int CJPEGDecoderHuffmanState::Create()
{
    delete m_state;
    m_state = new (std::nothrow) HuffBits();
    return m_state ? JPEG_ERR_NONE : JPEG_ERR_MEMORY_ALLOCATION;
}

// Resets the bit state to a value-initialised HuffBits. Create must have run first.
int CJPEGDecoderHuffmanState::Init()
{
    if (!m_state)
        return JPEG_ERR_INTERNAL;
    *m_state = HuffBits();
    return JPEG_ERR_NONE;
}

int CJPEGDecoderHuffmanState::Destroy()
{
    delete m_state;
    m_state = nullptr;
    return JPEG_ERR_NONE;
}
