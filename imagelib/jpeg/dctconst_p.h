// Private to the JPEG codec: the fixed-point constants of the accurate integer
// DCT (forward and inverse), 13 fraction bits.
#ifndef DCTCONST_P_H
#define DCTCONST_P_H

#include <cstdint>

namespace jpegdct {

constexpr int kConstBits = 13;

constexpr int32_t fix(double x)
{
    return int32_t(x * (1 << kConstBits) + 0.5);
}

constexpr int32_t F_0_298631336 = fix(0.298631336);
constexpr int32_t F_0_390180644 = fix(0.390180644);
constexpr int32_t F_0_541196100 = fix(0.541196100);
constexpr int32_t F_0_765366865 = fix(0.765366865);
constexpr int32_t F_0_899976223 = fix(0.899976223);
constexpr int32_t F_1_175875602 = fix(1.175875602);
constexpr int32_t F_1_501321110 = fix(1.501321110);
constexpr int32_t F_1_847759065 = fix(1.847759065);
constexpr int32_t F_1_961570560 = fix(1.961570560);
constexpr int32_t F_2_053119869 = fix(2.053119869);
constexpr int32_t F_2_562915447 = fix(2.562915447);
constexpr int32_t F_3_072711026 = fix(3.072711026);

} // namespace jpegdct

#endif // DCTCONST_P_H
