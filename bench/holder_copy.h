// A holder owning a malloc'ed copy of benchmark pixels (holders free what
// they hold, so they never point into a vector). Made once, outside the
// timed loops.
#ifndef BENCH_HOLDER_COPY_H
#define BENCH_HOLDER_COPY_H

#include "imagelib/vgimage.h"

#include <cstdlib>
#include <cstring>

inline lvgptr_2 holderCopy(const void *pixels, size_t bytes)
{
    lvgptr_2 h;
    h.data = static_cast<unsigned char *>(std::malloc(bytes));
    if (h.data) {
        std::memcpy(h.data, pixels, bytes);
        h.dataSize = int32_t(bytes);
    }
    return h;
}

#endif // BENCH_HOLDER_COPY_H
