/*
 * Encoder helpers that pad a component line by repeating its last valid sample, and that halve
 * lines horizontally or in both directions by box averages whose rounding alternates by column.
 */
#include "downsample.h"

#include <cstring>

namespace jpegenc {

void fillRight8(uint8_t *line, int valid, int total)
{
    if (valid > 0 && total > valid)
        std::memset(line + valid, line[valid - 1], size_t(total - valid));
}

void fillRight16(uint16_t *line, int valid, int total)
{
    if (valid <= 0)
        return;
    const uint16_t v = line[valid - 1];
    for (int i = valid; i < total; ++i)
        line[i] = v;
}

void downH2V1(const uint8_t *in, int outWidth, uint8_t *out)
{
    for (int i = 0; i < outWidth; ++i)
        out[i] = uint8_t((in[2 * i] + in[2 * i + 1] + (i & 1)) >> 1);
}

void downH2V2(const uint8_t *in0, const uint8_t *in1, int outWidth, uint8_t *out)
{
    // The bias alternates between 1 and 2 by column, so a 2 x 2 sum of 14 gives 3 at an even i and
    // 4 at an odd i.
    for (int i = 0; i < outWidth; ++i)
        out[i] = uint8_t((in0[2 * i] + in0[2 * i + 1] + in1[2 * i] + in1[2 * i + 1] + 1 + (i & 1)) >> 2);
}

} // namespace jpegenc
