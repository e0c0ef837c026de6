// Shared by the fuzz targets: limits and the reading of every output byte.
#ifndef FUZZ_COMMON_H
#define FUZZ_COMMON_H

#include "imagelib/vgimage.h"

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

// What a decoding target asks for, from its first input byte: the metrics
// the pool (128), the page loader (1024) and odd callers use, every layout,
// fast or quality resampling, and whether the go-on scope stops the decode
// (after how many checks; -1 never).
struct DecodeMode {
    int metric;
    _VG_IM_COLOR wanted;
    bool fast;
    int stopAfter;
};

// A go-on check that says stop after `left` answers (never when negative):
// the stop paths must free everything too.
struct StopAfter {
    int left;
    static bool goOn(void *self)
    {
        auto *s = static_cast<StopAfter *>(self);
        return s->left < 0 || s->left-- > 0;
    }
};

inline DecodeMode decodeMode(uint8_t selector)
{
    static const int metrics[8] = {0, 16, 64, 128, 256, 1024, 3, 1};
    static const _VG_IM_COLOR wanted[4] = {VG_IM_NONE, VG_IM_GRAY, VG_IM_RGB, VG_IM_BGRA};
    static const int stops[4] = {-1, 0, 2, 16};
    return {metrics[selector & 7], wanted[(selector >> 3) & 3], ((selector >> 5) & 1) != 0, stops[selector >> 6]};
}

inline void keep(unsigned v)
{
    __asm__ volatile("" : : "r"(v));
}

} // namespace pbfuzz

#endif // FUZZ_COMMON_H
