/*
 * Reads the input stream through a buffer of m_capacity bytes plus eight spare bytes, keeping
 * unread data between m_pos and m_len. FillBuffer moves that unread tail to the front and tops the
 * buffer up from m_in. m_eod is set once a read comes back short, and it stops further stream
 * reads until Seek clears it. Attach frees the buffer, so Init has to follow Attach before
 * anything is read. GetStreamPos and FillBitStream work out logical positions from the stream's
 * position minus the bytes still buffered.
 */
#include "bitstreamin.h"

#include <cstdlib>
#include <cstring>

#include "jpegbase.h"

CBitStreamInput::~CBitStreamInput()
{
    std::free(m_buffer);
}

int CBitStreamInput::Attach(CVGBaseStreamInput *in)
{
    std::free(m_buffer);
    m_buffer = nullptr;
    m_len = m_pos = m_eod = m_capacity = 0;
    m_in = in;
    return JPEG_ERR_NONE;
}

int CBitStreamInput::Attach(CBitStreamInput *other)
{
    return Attach(other ? other->m_in : nullptr);
}

int CBitStreamInput::Detach()
{
    Attach(static_cast<CVGBaseStreamInput *>(nullptr));
    return JPEG_ERR_NONE;
}

int CBitStreamInput::Init(int capacity)
{
    std::free(m_buffer);
    m_buffer = nullptr;
    m_len = m_pos = m_capacity = 0;
    if (capacity <= 0)
        return JPEG_ERR_WRONG_PARAMETERS;
    // Eight spare bytes let the entropy decoder load whole words near the end.
    m_buffer = static_cast<uint8_t *>(std::calloc(size_t(capacity) + 8, 1));
    if (!m_buffer)
        return JPEG_ERR_MEMORY_ALLOCATION;
    m_capacity = capacity;
    // Setting m_len and m_pos to capacity makes the buffer look fully consumed, so the first
    // ReadByte triggers a real fill.
    m_len = m_pos = capacity;
    return JPEG_ERR_NONE;
}

int CBitStreamInput::FillBuffer(int minimum)
{
    if (!m_buffer || !m_in)
        return JPEG_ERR_BUFFER_TOO_SMALL;
    int remaining = m_len - m_pos;
    // A non-zero minimum that is already met needs no I/O, while a minimum of 0 forces a refill.
    if (minimum != 0 && remaining >= minimum)
        return JPEG_ERR_NONE;
    // After a short read, nothing more is fetched, and success now depends only on whether unread
    // bytes are left.
    if (m_eod)
        return m_pos < m_len ? JPEG_ERR_NONE : JPEG_ERR_BUFFER_TOO_SMALL;
    if (remaining > 0)
        std::memmove(m_buffer, m_buffer + m_pos, size_t(remaining));
    // Always ask for the whole free capacity: m_len shrinks only at the end
    // of the data and a seek may have moved us away from there.
    uint64_t want = uint64_t(m_capacity - remaining);
    uint64_t got = 0;
    m_in->Read(m_buffer + remaining, want, got);
    if (got > want)
        got = want;
    m_pos = 0;
    m_len = remaining + int(got);
    if (got < want)
        m_eod = 1;
    return m_len > 0 ? JPEG_ERR_NONE : JPEG_ERR_BUFFER_TOO_SMALL;
}

int CBitStreamInput::ReadByte(int &value)
{
    if (m_pos >= m_len) {
        int st = FillBuffer(0);
        if (st != JPEG_ERR_NONE)
            return st;
        if (m_pos >= m_len)
            return JPEG_ERR_BUFFER_TOO_SMALL;
    }
    value = m_buffer[m_pos++];
    return JPEG_ERR_NONE;
}

int CBitStreamInput::ReadWord(int &value)
{
    int hi = 0, lo = 0;
    int st = ReadByte(hi);
    if (st == JPEG_ERR_NONE)
        st = ReadByte(lo);
    // Bytes combine big-endian, the order JPEG uses, so 0xFF then 0xD8 gives 0xFFD8.
    if (st == JPEG_ERR_NONE)
        value = (hi << 8) | lo;
    return st;
}

int CBitStreamInput::ReadDword(int &value)
{
    int hi = 0, lo = 0;
    int st = ReadWord(hi);
    if (st == JPEG_ERR_NONE)
        st = ReadWord(lo);
    if (st == JPEG_ERR_NONE)
        value = int((uint32_t(hi) << 16) | uint32_t(lo));
    return st;
}

int CBitStreamInput::CheckByte(int offset, int &value)
{
    // The buffer never holds more than m_capacity unread bytes, so a look-ahead at or beyond that
    // distance cannot be satisfied.
    if (offset < 0 || offset >= m_capacity)
        return JPEG_ERR_WRONG_PARAMETERS;
    int st = FillBuffer(offset + 1);
    if (st != JPEG_ERR_NONE)
        return st;
    if (m_len - m_pos < offset + 1)
        return JPEG_ERR_BUFFER_TOO_SMALL;
    value = m_buffer[m_pos + offset];
    return JPEG_ERR_NONE;
}

int CBitStreamInput::Seek(int64_t offset, CVGBaseStream::SeekOrigin origin)
{
    if (!m_in)
        return JPEG_ERR_FILE_IO;
    if (origin == CVGBaseStream::SeekCurrent) {
        int64_t target = int64_t(m_pos) + offset;
        // A move that stays inside the buffered data only adjusts m_pos. Otherwise the stream
        // already sits at the buffer's end, which is logical index m_len, so it moves by target -
        // m_len. For example, m_pos 10, m_len 100 and offset 200 give a target of 210 and a stream
        // move of +110.
        if (target > 0 && target < m_len) {
            m_pos = int(target);
            return JPEG_ERR_NONE;
        }
        m_pos = m_len;
        if (m_in->Seek(target - m_len, CVGBaseStream::SeekCurrent) != 0)
            return JPEG_ERR_FILE_IO;
    } else if (origin == CVGBaseStream::SeekBegin) {
        // Marking the buffer as consumed discards its contents, because they no longer follow the
        // new position.
        m_pos = m_len;
        if (m_in->Seek(offset, CVGBaseStream::SeekBegin) != 0)
            return JPEG_ERR_FILE_IO;
    } else {
        return JPEG_ERR_NOT_IMPLEMENTED;
    }
    // The stream moved: whatever end was seen before may lie ahead again.
    m_eod = 0;
    return FillBuffer(0);
}

// Subtracts the unread buffered bytes from the stream position, which gives the offset of the next
// byte the decoder will take. For example, a stream at 4096 with m_len 4096 and m_pos 96 gives 96.
int CBitStreamInput::GetStreamPos()
{
    uint64_t pos = 0;
    if (m_in)
        m_in->Position(pos);
    return int(int64_t(pos) - (m_len - m_pos));
}

// Seeks back by d to the absolute streamPos, reads length bytes into other's buffer, then seeks by
// d - length to return the stream to where it was. This object's buffer and other's m_len and
// m_pos are left unchanged.
int CBitStreamInput::FillBitStream(CBitStreamInput *other, int streamPos, int length)
{
    if (!m_in || !other || !other->m_buffer || length < 0 || length > other->m_capacity)
        return JPEG_ERR_FILE_IO;
    uint64_t pos = 0;
    m_in->Position(pos);
    int64_t d = int64_t(pos) - streamPos;
    if (m_in->Seek(-d, CVGBaseStream::SeekCurrent) != 0)
        return JPEG_ERR_FILE_IO;
    uint64_t got = 0;
    if (m_in->Read(other->m_buffer, uint64_t(length), got) != 0)
        return JPEG_ERR_FILE_IO;
    if (m_in->Seek(d - length, CVGBaseStream::SeekCurrent) != 0)
        return JPEG_ERR_FILE_IO;
    return JPEG_ERR_NONE;
}
