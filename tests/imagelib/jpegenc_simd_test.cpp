// The encoder's vector kernels against the plain ones: the same quantised
// coefficients for photo-like, extreme and random blocks and tables.
#include "imagelib/jpeg/fdct.h"
#include "imagelib/simd/cpufeatures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

TEST(JpegEncoderSimd, ForwardDctMatchesPlainBitForBit)
{
    const jpegenc::EncoderKernels &plain = jpegenc::plainEncoderKernels();
    std::vector<std::pair<std::string, int>> levels;
    if (vgsimd::detectedSimdLevel() >= vgsimd::SimdSse2)
        levels.push_back({"sse2", vgsimd::SimdSse2});
    if (vgsimd::detectedSimdLevel() >= vgsimd::SimdAvx2)
        levels.push_back({"avx2", vgsimd::SimdAvx2});
    std::mt19937 rng(3);
    for (const auto &level : levels) {
        SCOPED_TRACE(level.first);
        const jpegenc::EncoderKernels &k = jpegenc::encoderKernelsFor(level.second);
        ASSERT_NE(k.fdctQuant8, plain.fdctQuant8);
        for (int trial = 0; trial < 3000; trial++) {
            // Tables: quality-scaled 8-bit ones, all ones (quality 100), and
            // 16-bit entries of an extended frame.
            uint16_t table[64];
            for (uint16_t &t : table)
                t = trial % 3 == 0 ? uint16_t(1 + rng() % 255) : trial % 3 == 1 ? uint16_t(1) : uint16_t(1 + rng());
            jpegenc::QuantDivisors q;
            q.set(table);
            // Blocks: a gradient with noise, flat extremes, a checkerboard, noise.
            const int kind = trial % 5;
            uint8_t block[8 * 11];
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 11; x++) {
                    int v;
                    switch (kind) {
                    case 0: v = 16 * x + 9 * y + int(rng() % 9); break;
                    case 1: v = 0; break;
                    case 2: v = 255; break;
                    case 3: v = (x + y) & 1 ? 255 : 0; break;
                    default: v = int(rng()); break;
                    }
                    block[y * 11 + x] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
                }
            int16_t a[64], b[64];
            plain.fdctQuant8(block + 2, 11, q, a);
            k.fdctQuant8(block + 2, 11, q, b);
            ASSERT_TRUE(std::equal(a, a + 64, b)) << "trial " << trial;
        }
    }
    EXPECT_EQ(&jpegenc::encoderKernelsFor(vgsimd::SimdNone), &plain);
}
