// Quantisation and Huffman tables of the JPEG encoder, and its Huffman state.
#ifndef ENCTABLES_H
#define ENCTABLES_H

#include "fdct.h"
#include "huffmanencoder.h"

#include <cstdint>

class CJPEGEncoderQuantTable
{
public:
    CJPEGEncoderQuantTable();
    virtual ~CJPEGEncoderQuantTable();

    // 64 entries in zig-zag order, scaled by `quality` (0: as given; else
    // limited to 1..100). 8-bit entries are limited to 1..255.
    int Init(int id, const uint8_t raw[64], int quality);
    int Init(int id, const uint16_t raw[64], int quality);

    int m_id = 0;
    int m_precision = 0;  // 0: 8-bit entries, 1: 16-bit entries
    int m_initialized = 0;
    alignas(32) uint8_t m_raw8[64];    // zig-zag, as DQT carries them
    alignas(32) uint16_t m_raw16[64];  // zig-zag, as DQT carries them
    alignas(32) jpegenc::QuantDivisors m_fwd;  // natural order

private:
    void clear();
    template <typename Entry>
    int init(int id, const Entry raw[64], int quality, Entry *stored);
};

class CJPEGEncoderHuffmanTable
{
public:
    CJPEGEncoderHuffmanTable() = default;
    virtual ~CJPEGEncoderHuffmanTable();
    CJPEGEncoderHuffmanTable(const CJPEGEncoderHuffmanTable &) = delete;
    CJPEGEncoderHuffmanTable &operator=(const CJPEGEncoderHuffmanTable &) = delete;

    int Create();
    // Identifier, class, 16 counts and up to 256 values.
    int Init(int id, int hclass, const uint8_t *bits, const uint8_t *vals);
    int Destroy();
    bool IsCreated() const { return m_codeTable != nullptr; }
    int NumValues() const;

    int m_id = 0;      // 4 bits
    int m_hclass = 0;  // _HTBL_CLASS, 4 bits
    uint8_t m_bits[16] = {};
    uint8_t m_vals[256] = {};
    jpegenc::HuffEncTable *m_codeTable = nullptr;  // codes of every symbol, owned
};

class CJPEGEncoderHuffmanState
{
public:
    CJPEGEncoderHuffmanState() = default;
    virtual ~CJPEGEncoderHuffmanState();
    CJPEGEncoderHuffmanState(const CJPEGEncoderHuffmanState &) = delete;
    CJPEGEncoderHuffmanState &operator=(const CJPEGEncoderHuffmanState &) = delete;

    int Create();
    int Init();
    int Destroy();

    jpegenc::HuffEncState *m_state = nullptr;  // owned
};

#endif // ENCTABLES_H
