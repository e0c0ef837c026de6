// The encoder's vector kernels against the plain ones: the same quantised
// coefficients for photo-like, extreme and random blocks and tables.
#include "imagelib/jpeg/enccolor.h"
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
    // Only the vector levels the CPU reports are tested. On a CPU with neither, the loop is empty
    // and only the final check runs.
    if (vgsimd::detectedSimdLevel() >= vgsimd::SimdSse2)
        levels.push_back({"sse2", vgsimd::SimdSse2});
    if (vgsimd::detectedSimdLevel() >= vgsimd::SimdAvx2)
        levels.push_back({"avx2", vgsimd::SimdAvx2});
    std::mt19937 rng(3);
    for (const auto &level : levels) {
        SCOPED_TRACE(level.first);
        const jpegenc::EncoderKernels &k = jpegenc::encoderKernelsFor(level.second);
        // Each vector level must supply its own kernel. Otherwise comparing it with the plain one
        // would prove nothing.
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
            // Two blocks side by side (the pair kernel), 3 columns of margin.
            constexpr int kStep = 19;
            // 19 columns hold two 8-wide blocks starting at column 2, with margin around them. The
            // right block starts at column 10.
            uint8_t block[8 * kStep];
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < kStep; x++) {
                    int v;
                    switch (kind) {
                    case 0: v = 16 * x + 9 * y + int(rng() % 9); break;
                    case 1: v = 0; break;
                    case 2: v = 255; break;
                    case 3: v = (x + y) & 1 ? 255 : 0; break;
                    default: v = int(rng()); break;
                    }
                    // Values are clamped to a byte. For example, kind 0 at x = 18, y = 7 reaches
                    // 288 + 63 + up to 8 = up to 359, which becomes 255. A negative int from rng
                    // becomes 0.
                    block[y * kStep + x] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
                }
            int16_t a[64], b[64], a2[64], b2[64];
            plain.fdctQuant8(block + 2, kStep, q, a);
            k.fdctQuant8(block + 2, kStep, q, b);
            ASSERT_TRUE(std::equal(a, a + 64, b)) << "trial " << trial;
            plain.fdctQuant8(block + 10, kStep, q, a2);
            // The pair kernel codes both blocks in one call. Its left output must equal the plain
            // result for block + 2, and its right output the plain result for block + 10.
            k.fdctQuant8x2(block + 2, kStep, q, b, b2);
            ASSERT_TRUE(std::equal(a, a + 64, b)) << "pair, left, trial " << trial;
            ASSERT_TRUE(std::equal(a2, a2 + 64, b2)) << "pair, right, trial " << trial;
        }
    }
    // For SimdNone, the plain kernel table itself must be returned, not a copy.
    EXPECT_EQ(&jpegenc::encoderKernelsFor(vgsimd::SimdNone), &plain);
}

TEST(JpegEncoderSimd, ColourRowsMatchPlainAndStayInsideTheRow)
{
    const jpegenc::EncoderKernels &plain = jpegenc::plainEncoderKernels();
    if (vgsimd::detectedSimdLevel() < vgsimd::SimdAvx2)
        GTEST_SKIP() << "no AVX2";
    const jpegenc::EncoderKernels &k = jpegenc::encoderKernelsFor(vgsimd::SimdAvx2);
    const jpegenc::PixelOrder orders[] = {jpegenc::kOrderRGB, jpegenc::kOrderBGR, jpegenc::kOrderRGBA,
                                          jpegenc::kOrderBGRA};
    std::mt19937 rng(8);
    for (const jpegenc::PixelOrder &o : orders) {
        // The widths lie around 16 and 32, so that partial vector tails and single pixels are both
        // converted.
        for (int w : {1, 15, 16, 17, 31, 32, 33, 100}) {
            SCOPED_TRACE(std::to_string(o.r) + "/" + std::to_string(o.stride) + " width " + std::to_string(w));
            std::vector<uint8_t> src(size_t(w) * o.stride);
            for (size_t i = 0; i < src.size(); i++)
                src[i] = i < 12 ? uint8_t(i % 2 ? 255 : 0) : uint8_t(rng());  // extremes first
            std::vector<uint8_t> a[3], b[3];
            for (int c = 0; c < 3; c++) {
                // Each plane has 16 extra bytes of 0xa5 that are compared too. A store past w by
                // the vector kernel that the plain one doesn't make shows up as a difference.
                a[c].assign(size_t(w) + 16, 0xa5);
                b[c] = a[c];
            }
            plain.rowToYCbCr(src.data(), w, o, a[0].data(), a[1].data(), a[2].data());
            k.rowToYCbCr(src.data(), w, o, b[0].data(), b[1].data(), b[2].data());
            for (int c = 0; c < 3; c++)
                EXPECT_EQ(a[c], b[c]) << "plane " << c;
        }
    }
}
