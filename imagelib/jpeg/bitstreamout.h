// Buffered byte output of the JPEG encoder. The Huffman coders write straight
// into the buffer at the current position; the marker writers go byte by byte.
#ifndef BITSTREAMOUT_H
#define BITSTREAMOUT_H

#include <cstdint>

class CVGBaseStreamOutput;

class CBitStreamOutput
{
public:
    CBitStreamOutput() = default;
    virtual ~CBitStreamOutput();
    CBitStreamOutput(const CBitStreamOutput &) = delete;
    CBitStreamOutput &operator=(const CBitStreamOutput &) = delete;

    // Frees the buffer, zeroes the counters and records the stream (not owned).
    int Attach(CVGBaseStreamOutput *out);
    int Detach();
    // (Re)allocates a buffer of `size` bytes; position and total back to 0.
    int Init(int size);

    // Writes the buffered bytes to the stream unless `minFree` (> 0) bytes are
    // still free; 0 flushes at once.
    int FlushBuffer(int minFree = 0);
    int WriteByte(int value);
    int WriteWord(int value);   // big-endian
    int WriteDword(int value);  // big-endian
    // Writes another bit stream's buffered bytes to this one's stream.
    int FlushBitStream(CBitStreamOutput &other);

    uint8_t *GetDataPtr() const { return m_pData; }
    int GetDataLen() const { return m_DataLen; }
    int GetCurrPos() const { return m_currPos; }
    void SetCurrPos(int pos) { m_currPos = pos; }
    // Bytes handed to the stream so far.
    int64_t NumOfBytes() const { return m_nTotal; }

private:
    int writeOut(const uint8_t *bytes, int count);

    CVGBaseStreamOutput *m_out = nullptr;
    uint8_t *m_pData = nullptr;
    int m_DataLen = 0;
    int m_currPos = 0;
    int64_t m_nTotal = 0;
};

#endif // BITSTREAMOUT_H
