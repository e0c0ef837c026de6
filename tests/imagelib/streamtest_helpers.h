// Stream fixtures of the image library tests: byte vectors in and out of
// memory streams, and an output that fails on purpose.
#ifndef STREAMTEST_HELPERS_H
#define STREAMTEST_HELPERS_H

#include "imagelib/vgstream.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace imagetest {

using Bytes = std::vector<uint8_t>;

// A memory input over `bytes` (which must outlive it).
inline void openInput(CVGMemBuffInput &input, const Bytes &bytes)
{
    input.Open(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// What a memory output holds (its capacity, which the writers crop to their end).
inline Bytes outputBytes(CVGMemBuffOutput &output)
{
    uint64_t size = 0;
    output.Size(size);
    const unsigned char *data = output.Data();
    return data ? Bytes(data, data + size) : Bytes();
}

// A seekable memory output whose writes fail once `limit` bytes would be
// exceeded in total; records whether Free was called.
class FailingOutput : public CVGBaseStreamOutput
{
public:
    explicit FailingOutput(uint64_t limit) : m_limit(limit) { inited = true; }

    int Size(uint64_t &size) override { size = m_bytes.size(); return 0; }
    int Position(uint64_t &position) override { position = m_position; return 0; }
    int Write(const void *buffer, uint64_t length, uint64_t &put) override
    {
        put = 0;
        if (m_written + length > m_limit)
            return 1;
        if (m_position + length > m_bytes.size())
            m_bytes.resize(m_position + length);
        std::memcpy(m_bytes.data() + m_position, buffer, length);
        m_position += length;
        m_written += length;
        put = length;
        return 0;
    }
    int Seek(int64_t offset, SeekOrigin origin) override
    {
        int64_t target = origin == SeekBegin ? offset : origin == SeekEnd ? int64_t(m_bytes.size()) - offset
                                                                          : int64_t(m_position) + offset;
        if (target < 0 || uint64_t(target) > m_bytes.size())
            return 1;
        m_position = uint64_t(target);
        return 0;
    }
    int Free() override { freed = true; return 0; }

    bool freed = false;
    Bytes m_bytes;

private:
    uint64_t m_limit;
    uint64_t m_written = 0;
    uint64_t m_position = 0;
};

} // namespace imagetest

#endif // STREAMTEST_HELPERS_H
