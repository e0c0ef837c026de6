// Encoder only: edge fill and box down-sampling of component lines.
#ifndef DOWNSAMPLE_H
#define DOWNSAMPLE_H

#include <cstdint>

namespace jpegenc {

// Repeats sample valid - 1 up to sample total - 1 (8- or 16-bit samples).
void fillRight8(uint8_t *line, int valid, int total);
void fillRight16(uint16_t *line, int valid, int total);

// out[i] = mean of in[2i] and in[2i + 1]; the rounding alternates so that
// flat areas keep their level on average.
void downH2V1(const uint8_t *in, int outWidth, uint8_t *out);
// out[i] = mean of the 2 x 2 square at column 2i of rows in0 and in1.
void downH2V2(const uint8_t *in0, const uint8_t *in1, int outWidth, uint8_t *out);

} // namespace jpegenc

#endif // DOWNSAMPLE_H
