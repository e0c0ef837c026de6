/*
 * Collects encoder output in the m_pData buffer of m_DataLen bytes and passes it to m_out when the
 * buffer is full or on an explicit flush. m_nTotal counts the bytes that m_out has fully accepted.
 * Attach frees the buffer, so Init must come after Attach before any write, and multi-byte values
 * are written high byte first.
 */
#include "bitstreamout.h"

#include "jpegbase.h"
#include "vgstream.h"
#include "../vgerror_p.h"

#include <cstdlib>

CBitStreamOutput::~CBitStreamOutput()
{
    std::free(m_pData);
}

int CBitStreamOutput::Attach(CVGBaseStreamOutput *out)
{
    std::free(m_pData);
    m_pData = nullptr;
    m_DataLen = 0;
    m_currPos = 0;
    m_nTotal = 0;
    m_out = out;
    return JPEG_ERR_NONE;
}

int CBitStreamOutput::Detach()
{
    Attach(nullptr);
    return JPEG_ERR_NONE;
}

int CBitStreamOutput::Init(int size)
{
    std::free(m_pData);
    m_pData = nullptr;
    m_DataLen = 0;
    m_currPos = 0;
    m_nTotal = 0;
    // A non-positive size or a failed reserve is reported as an allocation error before malloc is
    // tried.
    if (size <= 0 || !vgimage::reserve(uint64_t(size)))
        return JPEG_ERR_MEMORY_ALLOCATION;
    m_pData = static_cast<uint8_t *>(std::malloc(size_t(size)));
    if (!m_pData)
        return JPEG_ERR_MEMORY_ALLOCATION;
    vgimage::preferHugePages(m_pData, uint64_t(size));
    m_DataLen = size;
    return JPEG_ERR_NONE;
}

int CBitStreamOutput::writeOut(const uint8_t *bytes, int count)
{
    if (count <= 0)
        return JPEG_ERR_NONE;
    if (!m_out)
        return JPEG_ERR_FILE_IO;
    uint64_t put = 0;
    // A partial write counts as failure, and m_nTotal grows only when every byte was accepted.
    if (m_out->Write(bytes, uint64_t(count), put) != 0 || put != uint64_t(count))
        return JPEG_ERR_FILE_IO;
    m_nTotal += count;
    return JPEG_ERR_NONE;
}

int CBitStreamOutput::FlushBuffer(int minFree)
{
    if (m_currPos > m_DataLen)
        return JPEG_ERR_BUFFER_TOO_SMALL;
    // Returns without writing while more than minFree bytes are still free, and a minFree of 0
    // always writes. For example, with m_DataLen 4096, m_currPos 4000 and minFree 64, 96 bytes are
    // free, so nothing is flushed.
    if (minFree != 0 && minFree < m_DataLen - m_currPos)
        return JPEG_ERR_NONE;
    int status = writeOut(m_pData, m_currPos);
    if (status != JPEG_ERR_NONE)
        return status;
    m_currPos = 0;
    return JPEG_ERR_NONE;
}

int CBitStreamOutput::WriteByte(int value)
{
    if (!m_pData)
        return JPEG_ERR_BUFFER_TOO_SMALL;
    if (m_currPos >= m_DataLen) {
        int status = FlushBuffer();
        if (status != JPEG_ERR_NONE)
            return status;
    }
    m_pData[m_currPos++] = uint8_t(value & 0xff);
    return JPEG_ERR_NONE;
}

int CBitStreamOutput::WriteWord(int value)
{
    int status = WriteByte(value >> 8);
    return status != JPEG_ERR_NONE ? status : WriteByte(value);
}

int CBitStreamOutput::WriteDword(int value)
{
    // The unsigned shift keeps a negative value from filling the high word with sign bits.
    int status = WriteWord(int(unsigned(value) >> 16));
    return status != JPEG_ERR_NONE ? status : WriteWord(value & 0xffff);
}

// Sends other's pending bytes to this object's m_out and then resets both positions, so any bytes
// this object still held unwritten are not sent.
int CBitStreamOutput::FlushBitStream(CBitStreamOutput &other)
{
    if (other.m_currPos > other.m_DataLen || m_currPos > m_DataLen)
        return JPEG_ERR_BUFFER_TOO_SMALL;
    int status = writeOut(other.m_pData, other.m_currPos);
    if (status != JPEG_ERR_NONE)
        return status;
    other.m_currPos = 0;
    m_currPos = 0;
    return JPEG_ERR_NONE;
}
