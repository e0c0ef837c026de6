// Shared by the fuzz targets: limits and the reading of every output byte.
#ifndef FUZZ_COMMON_H
#define FUZZ_COMMON_H

#include <cstddef>
#include <cstdint>

namespace pbfuzz {

// Frames above this many pixels are refused before any buffer is made, so a
// few header bytes cannot ask for gigabytes.
constexpr int64_t kMaxPixels = int64_t(1) << 22;

// Folds every byte into a value the optimiser must keep, so uninitialised
// output shows up under MemorySanitizer and valgrind and overruns under ASan.
inline unsigned touch(const unsigned char *p, size_t n)
{
    unsigned acc = 0;
    for (size_t i = 0; i < n; i++)
        acc = acc * 31u + p[i];
    return acc;
}

inline void keep(unsigned v)
{
    __asm__ volatile("" : : "r"(v));
}

} // namespace pbfuzz

#endif // FUZZ_COMMON_H
