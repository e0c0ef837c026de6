// Memory streams.
#include "vgstream.h"
#include "vgerror_p.h"

#include <cstdlib>
#include <cstring>

CVGMemBuffInput::~CVGMemBuffInput()
{
    Close();
}

// A null block is refused. The size is taken as given, and the block is not copied.
int CVGMemBuffInput::Open(const char *block, uint64_t blockSize)
{
    if (!block)
        return 1;
    data = block;
    size = blockSize;
    position = 0;
    inited = true;
    return 0;
}

int CVGMemBuffInput::Close()
{
    data = nullptr;
    size = 0;
    position = 0;
    inited = false;
    return 0;
}

int CVGMemBuffInput::Size(uint64_t &out)
{
    out = size;
    return 0;
}

int CVGMemBuffInput::Position(uint64_t &out)
{
    out = position;
    return 0;
}

// A short read returns 1, with `got` holding the bytes copied. Example: size 10, position 8,
// length 5 gives got 2, position 10 and a return of 1.
int CVGMemBuffInput::Read(void *buffer, uint64_t length, uint64_t &got)
{
    got = 0;
    // At the end, only a zero-length read succeeds.
    if (!data || position >= size)
        return length == 0 ? 0 : 1;
    uint64_t n = size - position;
    if (length < n)
        n = length;
    if (n)
        std::memcpy(buffer, data + position, size_t(n));
    position += n;
    got = n;
    return got == length ? 0 : 1;
}

int CVGMemBuffInput::Seek(int64_t offset, SeekOrigin origin)
{
    // The end is reachable only by reading to it or by a seek of 0 from the end.
    // Offsets are compared, never added, so no value can overflow.
    const uint64_t n = size;
    uint64_t target;
    switch (origin) {
    case SeekCurrent:
        if (offset < 0) {
            // Negating offset+1 keeps INT64_MIN representable. Example: position 5 with offset -5
            // gives target 0, while offset -6 fails.
            if (uint64_t(-(offset + 1)) >= position)
                return 1;
            target = position - uint64_t(-(offset + 1)) - 1;
        } else {
            // Example: size 10, position 3. Offset 6 gives 9, while offset 7 fails because it
            // would reach the end.
            if (uint64_t(offset) >= n - position)
                return 1;
            target = position + uint64_t(offset);
        }
        break;
    case SeekBegin:
        if (offset < 0 || uint64_t(offset) >= n)
            return 1;
        target = uint64_t(offset);
        break;
    case SeekEnd:
        if (offset < 0 || uint64_t(offset) >= n)
            return 1;
        target = n - uint64_t(offset);
        break;
    default:
        return 1;
    }
    position = target;
    return 0;
}

// Releases the block with std::free, so this suits only a block from the malloc family.
int CVGMemBuffInput::Free()
{
    std::free(const_cast<char *>(data));
    return Close();
}

CVGMemBuffOutput::~CVGMemBuffOutput()
{
    Close();
}

// Fails if vgimage::reserve refuses the capacity. A zero capacity still allocates one byte, so
// `data` is non-null and Write can grow it.
int CVGMemBuffOutput::Open(uint64_t capacity)
{
    if (!vgimage::reserve(capacity))
        return 1;
    auto *p = static_cast<unsigned char *>(std::malloc(capacity ? size_t(capacity) : 1));
    if (!p)
        return 1;
    vgimage::preferHugePages(p, capacity);
    data = p;
    size = capacity;
    position = 0;
    reallocCount = 0;
    inited = true;
    return 0;
}

int CVGMemBuffOutput::Close()
{
    data = nullptr;
    size = 0;
    position = 0;
    reallocCount = 0;
    inited = false;
    return 0;
}

int CVGMemBuffOutput::Size(uint64_t &out)
{
    out = size;
    return 0;
}

int CVGMemBuffOutput::Position(uint64_t &out)
{
    out = position;
    return 0;
}

int CVGMemBuffOutput::Write(const void *buffer, uint64_t length, uint64_t &put)
{
    put = 0;
    if (!data)
        return length == 0 ? 0 : 1;
    uint64_t end, grown;
    if (__builtin_add_overflow(position, length, &end) || __builtin_add_overflow(end, size, &grown))
        return 1;  // no buffer that large
    // Example: size 100, position 90, length 30 gives end 120 and a new capacity of 220.
    if (end > size) {
        // Grows by everything up to the end of this write, on top of the old capacity.
        if (!vgimage::reserve(grown - size))
            return 1;
        auto *p = static_cast<unsigned char *>(std::realloc(data, size_t(grown)));
        if (!p)
            return 1;
        vgimage::preferHugePages(p, grown);
        data = p;
        size = grown;
        ++reallocCount;
    }
    // After growth this copies all of `length`.
    uint64_t n = size - position;
    if (length < n)
        n = length;
    if (n)
        std::memcpy(data + position, buffer, size_t(n));
    position += n;
    put = n;
    return put == length ? 0 : 1;
}

// Unlike the input stream, the position may equal `size`, and SeekEnd accepts only 0.
int CVGMemBuffOutput::Seek(int64_t offset, SeekOrigin origin)
{
    switch (origin) {
    case SeekCurrent: {
        if (offset > int64_t(size))
            return 1;
        int64_t target = int64_t(position) + offset;
        if (target < 0)
            return 1;
        position = uint64_t(target);
        return 0;
    }
    case SeekBegin:
        if (offset < 0 || offset > int64_t(size))
            return 1;
        position = uint64_t(offset);
        return 0;
    case SeekEnd:
        if (offset != 0 || size == 0)
            return 1;
        position = size;
        return 0;
    default:
        return 1;
    }
}

int CVGMemBuffOutput::Free()
{
    std::free(data);
    return Close();
}

// Reallocates to length+1 bytes so realloc never gets zero. The position is clamped to the new
// size. Without cropable it returns 0 and changes nothing.
int CVGMemBuffOutput::Crop(uint64_t length)
{
    if (!cropable)
        return 0;
    if (length == UINT64_MAX)
        return 1;  // length + 1 would wrap to a zero-byte realloc, which frees
    auto *p = static_cast<unsigned char *>(std::realloc(data, size_t(length + 1)));
    if (!p)
        return 1;
    data = p;
    size = length;
    if (position > size)
        position = size;
    return 0;
}

int CVGMemBuffOutput::Cropable(bool value)
{
    cropable = value;
    return 0;
}

bool CVGMemBuffOutput::Cropable()
{
    return cropable;
}

int CVGMemBuffOutput::ReallocCount()
{
    return reallocCount;
}

unsigned char *CVGMemBuffOutput::Data()
{
    return data;
}

// Stores the value unchecked, unlike Seek. A later Write grows the buffer to reach it.
int CVGMemBuffOutput::SetPosition(uint64_t value)
{
    position = value;
    return 0;
}
