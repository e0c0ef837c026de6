// Stream fixtures of the image library tests: byte vectors in and out of
// memory streams, and an output that fails on purpose.
#ifndef STREAMTEST_HELPERS_H
#define STREAMTEST_HELPERS_H

#include "imagelib/imagelib.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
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

// What a writer gave: its result, the output's bytes and the error text.
struct Written {
    bool ok = false;
    Bytes bytes;
    _VG_IM_COLOR layout = VG_IM_NONE;
    std::string error;
};

// What decodeStream gave, with the planes copied out (the holder is freed).
struct Decoded {
    bool ok = false;
    _VG_IM_FMT format = VG_FMT_UNKNOWN;
    int srcWidth = 0, srcHeight = 0;
    _VG_IM_COLOR srcLayout = VG_IM_NONE;
    int width = 0, height = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    Bytes data, ext;
    bool holderCleared = false;  // after a failure: planes null, sizes 0
    std::string error;
};

inline void takePlanes(lvgptr_2 &image, Decoded &d)
{
    if (image.data)
        d.data.assign(image.data, image.data + image.dataSize);
    if (image.ext)
        d.ext.assign(image.ext, image.ext + image.extSize);
    d.holderCleared = !image.data && !image.ext && image.dataSize == 0 && image.extSize == 0;
    image.reset();
}

// decodeStream over `bytes` from `offset`.
inline Decoded decodeBytes(const Bytes &bytes, int metric = 0, _VG_IM_COLOR wanted = VG_IM_NONE,
                           CCDCTData *texts = nullptr, uint64_t offset = 0, bool fast = false)
{
    Decoded d;
    CVGMemBuffInput input;
    openInput(input, bytes);
    if (offset)
        input.Seek(int64_t(offset), CVGBaseStream::SeekBegin);
    lvgptr_2 image;
    d.ok = decodeStream(&input, d.format, d.srcWidth, d.srcHeight, d.srcLayout, image, d.width, d.height, d.layout,
                        texts, metric, wanted, fast);
    if (!d.ok)
        d.error = getLibVgErrorStr();
    takePlanes(image, d);
    return d;
}

// A malloc'ed copy of a plane (null for an empty one).
inline unsigned char *mallocCopy(const Bytes &bytes)
{
    if (bytes.empty())
        return nullptr;
    auto *p = static_cast<unsigned char *>(std::malloc(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// A holder owning copies of the planes.
inline lvgptr_2 holderOf(const Bytes &data, const Bytes *ext = nullptr)
{
    lvgptr_2 h;
    h.data = mallocCopy(data);
    h.dataSize = int32_t(data.size());
    if (ext) {
        h.ext = mallocCopy(*ext);
        h.extSize = int32_t(ext->size());
    }
    return h;
}

// Little-endian 32-bit field of a container header.
inline uint32_t u32At(const Bytes &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

inline void putU32At(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A quick smooth colour image (B,G,R,A when channels is 4) for large sizes.
inline Bytes gradientImage(int width, int height, int channels)
{
    Bytes out(size_t(width) * height * channels);
    size_t i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t v[4] = {uint8_t(x * 255 / width), uint8_t(y * 255 / height),
                                  uint8_t((x + y) * 255 / (width + height)), uint8_t(255 - (x * 255 / width))};
            for (int c = 0; c < channels; ++c)
                out[i++] = channels == 1 ? uint8_t((v[0] + v[1]) / 2) : v[c];
        }
    }
    return out;
}

} // namespace imagetest

#endif // STREAMTEST_HELPERS_H
