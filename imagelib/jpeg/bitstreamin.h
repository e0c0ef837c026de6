// Buffered byte reader of the JPEG decoder: the only place where it touches
// the input stream. Segment fields are read byte by byte, payloads skipped by
// seeking; the entropy decoders read the buffer directly through m_buffer,
// m_len and m_pos.
#ifndef BITSTREAMIN_H
#define BITSTREAMIN_H

#include <cstdint>

#include "../vgstream.h"

class CBitStreamInput
{
public:
    CBitStreamInput() = default;
    virtual ~CBitStreamInput();
    CBitStreamInput(const CBitStreamInput &) = delete;
    CBitStreamInput &operator=(const CBitStreamInput &) = delete;

    int Attach(CVGBaseStreamInput *in);
    int Attach(CBitStreamInput *other);
    int Detach();
    // Allocates `capacity` bytes; the first read fills the buffer.
    int Init(int capacity);

    // At least `minimum` unread bytes (fewer only at the stream's end); with
    // 0 the buffer is refilled unconditionally.
    int FillBuffer(int minimum = 0);

    int ReadByte(int &value);
    int ReadWord(int &value);
    int ReadDword(int &value);
    // The byte `offset` places ahead, without consuming it.
    int CheckByte(int offset, int &value);
    int Seek(int64_t offset, CVGBaseStream::SeekOrigin origin);
    int GetStreamPos();
    int FillBitStream(CBitStreamInput *other, int streamPos, int length);

    CVGBaseStreamInput *m_in = nullptr;  // not owned
    uint8_t *m_buffer = nullptr;
    int m_len = 0;        // valid bytes in the buffer
    int m_pos = 0;        // next unread byte
    int m_eod = 0;        // a read from the stream came back short
    int m_capacity = 0;
};

#endif // BITSTREAMIN_H
