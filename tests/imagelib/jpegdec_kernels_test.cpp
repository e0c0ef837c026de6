// The decoder's kernels and byte reader in isolation: transform accuracy,
// Huffman bounds, and the reader's refills and seeks.
#include "jpegdec_helpers.h"

#include "imagelib/jpeg/jpegdec_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Float reference: the 8x8 block's cosine series at position (x, y) of the
// 8-sample grid.
double seriesAt(const int16_t *coef, const uint16_t *q, double x, double y)
{
    const double pi = 3.14159265358979323846;
    double sum = 0;
    for (int v = 0; v < 8; v++)
        for (int u = 0; u < 8; u++) {
            // The standard JPEG inverse DCT weight: the zero frequency is scaled by the square
            // root of one half and the whole term by 1/4, applied to the dequantised coefficient
            // coef times q.
            double cu = u ? 1 : std::sqrt(0.5), cv = v ? 1 : std::sqrt(0.5);
            sum += cu * cv / 4 * coef[v * 8 + u] * q[v * 8 + u] * std::cos((2 * x + 1) * u * pi / 16)
                   * std::cos((2 * y + 1) * v * pi / 16);
        }
    return sum;
}

// Output sample (x, y) of a `side` x `side` reduction: the mean of the
// series over the pixel group it stands for.
double referenceSample(const int16_t *coef, const uint16_t *q, int side, int x, int y)
{
    // Side 8 gives a group of 1, so the sample is the series itself; side 4 averages 2x2
    // positions, side 2 averages 4x4, and side 1 would average all 64.
    const int group = 8 / side;
    double sum = 0;
    for (int j = 0; j < group; j++)
        for (int i = 0; i < group; i++)
            sum += seriesAt(coef, q, group * x + i, group * y + j);
    return sum / (group * group);
}

} // namespace

TEST(JpegDecoderKernels, InverseTransformsMatchFloatReference)
{
    // The fixed seed keeps the 300 random blocks of each case the same on every run.
    std::mt19937 rng(7);
    struct Case { jpegdec::IdctFn fn; int side; int bits; };
    const Case cases[] = {
        {jpegdec::idct8x8, 8, 8}, {jpegdec::idct8x8To4x4, 4, 8}, {jpegdec::idct8x8To2x2, 2, 8},
        {jpegdec::idct8x8x12, 8, 12},
    };
    for (const Case &c : cases) {
        // The trace number packs side and precision, for example 408 for the 4x4 reduction and 812
        // for the 12-bit full transform.
        SCOPED_TRACE(c.side * 100 + c.bits);
        // The level shift and the clamp: 128 and 255 for 8 bits, 2048 and 4095 for 12 bits.
        const int maxval = (1 << c.bits) - 1, center = 1 << (c.bits - 1);
        int worst = 0;
        for (int trial = 0; trial < 300; trial++) {
            int16_t coef[64] = {};
            uint16_t q[64];
            for (int i = 0; i < 64; i++)
                q[i] = uint16_t(1 + rng() % (c.bits == 8 ? 40 : 200));
            int nonzero = 1 + int(rng() % 12);
            for (int n = 0; n < nonzero; n++) {
                // rng() % 1 is always 0, so the first pick sets the DC; later picks land anywhere
                // and may overwrite an earlier one.
                int at = int(rng() % (n == 0 ? 1 : 64));
                coef[at] = int16_t(int(rng() % 41) - 20);
            }
            // 128 bytes hold 64 16-bit samples for the 12-bit kernel.
            uint8_t out[8 * 8 * 2];
            // The last argument is the row stride in bytes: 8 for 8-bit output, 16 when each
            // sample takes two bytes.
            c.fn(coef, q, out, 8 * (c.bits > 8 ? 2 : 1));
            for (int y = 0; y < c.side; y++)
                for (int x = 0; x < c.side; x++) {
                    double ref = referenceSample(coef, q, c.side, x, y) + center;
                    // Clamping before rounding mirrors the kernel's saturation, so out-of-range
                    // reference values still compare within 1.
                    long expect = std::lround(std::min<double>(std::max<double>(ref, 0), maxval));
                    // Reduced kernels also write with a stride of 8, so only the top-left side x
                    // side corner is read.
                    int got = c.bits > 8 ? reinterpret_cast<uint16_t *>(out)[y * 8 + x] : out[y * 8 + x];
                    worst = std::max(worst, int(std::abs(got - expect)));
                }
        }
        EXPECT_LE(worst, 1);
    }
    // The DC-only forms.
    int16_t dc[64] = {-37};
    uint16_t q[64];
    std::fill(q, q + 64, 3);
    uint8_t one = 0, block[64];
    jpegdec::idct8x8To1x1(dc, q, &one, 1);
    // -37 times 3 is -111, and -111 >> 3 floors to -14, so the single sample must be 114.
    EXPECT_EQ(one, 128 + ((-37 * 3) >> 3));
    jpegdec::idct8x8DcOnly(dc, q, block, 8);
    uint8_t full[64];
    jpegdec::idct8x8(dc, q, full, 8);
    // The DC-only shortcut must give exactly the bytes the full transform gives for a block whose
    // only coefficient is the DC.
    EXPECT_TRUE(std::equal(block, block + 64, full));
}

TEST(JpegDecoderKernels, HuffmanDecoderStaysInsideTheBlock)
{
    // DC: '0' -> category 0, '10' -> category 12. AC: '0' -> ZRL with a
    // coefficient (0xF1), '10' -> category 11 (0x0B).
    HuffLookup dc, ac;
    // One 1-bit code ('0') and one 2-bit code ('10'), assigned in the order of the value arrays.
    uint8_t bits[16] = {1, 1};
    uint8_t dcVals[256] = {0, 12};
    uint8_t acVals[256] = {0xf1, 0x0b};
    ASSERT_EQ(jpegdec::buildLookup(dc, bits, dcVals, HTBL_DC), 0);
    ASSERT_EQ(jpegdec::buildLookup(ac, bits, acVals, HTBL_AC), 0);

    struct Case { const char *what; std::vector<uint8_t> data; };
    // In the first case each AC '0' followed by extra bit '1' skips 15 zeros and writes one
    // coefficient, at 16, 32 and 48; the fourth would land at 64.
    const Case cases[] = {
        {"run past coefficient 63", {0x2a, 0xbf, 0x00, 0x00}},  // 0 | 01 01 01 01 01 ...
        {"AC category beyond 8 bits", {0x40, 0x00, 0x00}},      // 0 | 10
        {"DC category beyond 8 bits", {0x80, 0x00, 0x00}},      // 10
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CVGMemBuffInput mem;
        mem.Open(reinterpret_cast<const char *>(c.data.data()), c.data.size());
        CBitStreamInput in;
        in.Attach(&mem);
        in.Init(64);
        HuffBits st;
        int16_t blk[64 + 16];
        // The 16 entries past the block are filled with 0x7777 as guards, so any write beyond
        // coefficient 63 shows up below.
        std::fill(blk, blk + 80, int16_t(0x7777));
        std::fill(blk, blk + 64, int16_t(0));
        int16_t pred = 0;
        EXPECT_EQ(jpegdec::decodeBlock(in, st, dc, ac, blk, pred, 10), -1);
        for (int i = 64; i < 80; i++)
            EXPECT_EQ(blk[i], 0x7777);
    }

    // A table whose codes reach the reserved all-ones code is refused.
    uint8_t full[16] = {2};
    // Two 1-bit codes use '0' and '1', and '1' is the all-ones code.
    EXPECT_EQ(jpegdec::buildLookup(dc, full, dcVals, HTBL_DC), -1);
}

TEST(JpegDecoderKernels, ByteReaderRefillsAndSeeks)
{
    // Each byte is its position plus one, so a read value tells where the reader stands.
    std::vector<uint8_t> data(40);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = uint8_t(i + 1);
    CVGMemBuffInput mem;
    mem.Open(reinterpret_cast<const char *>(data.data()), data.size());
    CBitStreamInput in;
    in.Attach(&mem);
    ASSERT_EQ(in.Init(16), JPEG_ERR_NONE);

    int v = 0;
    for (int i = 0; i < 15; i++)
        ASSERT_EQ(in.ReadByte(v), JPEG_ERR_NONE);
    // After 15 reads the position is 15; the word takes positions 15 and 16, which straddle the
    // 16-byte window.
    ASSERT_EQ(in.ReadWord(v), JPEG_ERR_NONE);  // across the window end
    EXPECT_EQ(v, (16 << 8) | 17);
    // Stepping back one lands on position 16, whose byte is 17, and leaves the position at 17
    // after the read.
    ASSERT_EQ(in.Seek(-1, CVGBaseStream::SeekCurrent), JPEG_ERR_NONE);
    ASSERT_EQ(in.ReadByte(v), JPEG_ERR_NONE);
    EXPECT_EQ(v, 17);
    EXPECT_EQ(in.GetStreamPos(), 17);

    // CheckByte looks ahead without consuming, refilling as needed.
    for (int i = 0; i < 13; i++)
        in.ReadByte(v);
    // Thirteen more reads reach position 30 with two bytes, 31 and 32, left in the window that
    // began at 16.
    EXPECT_EQ(in.m_len - in.m_pos, 2);
    ASSERT_EQ(in.CheckByte(4, v), JPEG_ERR_NONE);
    // The byte four past position 30 is at 34, outside the current window, yet ReadByte below
    // still returns position 30's byte.
    EXPECT_EQ(v, 35);
    ASSERT_EQ(in.ReadByte(v), JPEG_ERR_NONE);
    EXPECT_EQ(v, 31);

    // The last window was short, so the end is known; a seek back before the
    // window must still reload (the header pass steps back onto SOS this way).
    while (in.ReadByte(v) == JPEG_ERR_NONE) {
    }
    // After the end is reached, further reads keep failing rather than refilling.
    EXPECT_EQ(in.ReadByte(v), JPEG_ERR_BUFFER_TOO_SMALL);
    ASSERT_EQ(in.Seek(-20, CVGBaseStream::SeekCurrent), JPEG_ERR_NONE);
    ASSERT_EQ(in.ReadByte(v), JPEG_ERR_NONE);
    // The seek goes from position 40 back to 20, before the last window that began at 32, and must
    // reload to read 21.
    EXPECT_EQ(v, 21);
    ASSERT_EQ(in.Seek(2, CVGBaseStream::SeekBegin), JPEG_ERR_NONE);
    ASSERT_EQ(in.ReadByte(v), JPEG_ERR_NONE);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(in.Seek(0, CVGBaseStream::SeekEnd), JPEG_ERR_NOT_IMPLEMENTED);
}

namespace {
int forwardGamma(int v)
{
    double x = v / 255.0;
    // The ITU-R BT.709 transfer curve: linear with slope 4.5 below 0.018, power 0.45 above.
    double y = x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099;
    return int(std::lround(y * 255));
}
} // namespace

// One pixel through each conversion family.
TEST(JpegDecoderKernels, ColourConversions)
{
    struct Case {
        const char *what;
        _JPEG_COLOR from;
        int ncomp;
        _JPEG_COLOR to;
        std::vector<int> in;        // one sample per component
        std::vector<int> expected;  // output bytes
    };
    // (25400 + 127) / 255 truncates to 100; with Y, Cb and Cr at 128, YCCK gives C, M and Y of 127
    // before K is applied.
    const int c127 = (127 * 200 + 127) / 255;  // C times K / 255
    // Worked example for red: Y 76 with Cr 255 gives R = 76 + 1.402 * 127 ≈ 254, and G ≈ 76 -
    // 0.714 * 127 is negative, so it clamps to 0.
    const Case cases[] = {
        {"YCbCr grey to BGRA", JPEG_COLOR_YCBCR, 3, JPEG_COLOR_BGRA, {100, 128, 128}, {100, 100, 100, 255}},
        {"YCbCr red to RGB", JPEG_COLOR_YCBCR, 3, JPEG_COLOR_RGB, {76, 85, 255}, {254, 0, 0}},
        {"YCbCr to grey keeps Y", JPEG_COLOR_YCBCR, 3, JPEG_COLOR_GRAY, {77, 10, 250}, {77}},
        {"RGB to BGRA", JPEG_COLOR_RGB, 3, JPEG_COLOR_BGRA, {1, 2, 3}, {3, 2, 1, 255}},
        {"RGB to grey", JPEG_COLOR_RGB, 3, JPEG_COLOR_GRAY, {255, 0, 0}, {76}},
        {"grey to RGB", JPEG_COLOR_GRAY, 1, JPEG_COLOR_RGB, {9}, {9, 9, 9}},
        {"CMYK to RGB", JPEG_COLOR_CMYK, 4, JPEG_COLOR_RGB, {255, 0, 127, 255},
         {forwardGamma(255), forwardGamma(0), forwardGamma(127)}},
        {"YCCK to BGRA", JPEG_COLOR_YCCK, 4, JPEG_COLOR_BGRA, {128, 128, 128, 200},
         {forwardGamma(c127), forwardGamma(c127), forwardGamma(c127), 255}},
        {"YCCK to CMYK", JPEG_COLOR_YCCK, 4, JPEG_COLOR_CMYK, {128, 128, 128, 7}, {127, 127, 127, 7}},
        {"unmarked four components as CMYK", JPEG_COLOR_UNKNOWN, 4, JPEG_COLOR_GRAY, {255, 255, 255, 255}, {255}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        jpegdec::ColorRowFn fn = jpegdec::selectColorRow(c.from, c.ncomp, c.to, false, JPEG_SAMPLING_444,
                                                         JPEG_SAMPLING_444);
        ASSERT_NE(fn, nullptr);
        uint8_t planes[4][1] = {};
        const uint8_t *src[4];
        for (int k = 0; k < c.ncomp; k++) {
            planes[k][0] = uint8_t(c.in[size_t(k)]);
            src[k] = planes[k];
        }
        uint8_t out[4] = {};
        fn(src, out, 1, 255);
        for (size_t i = 0; i < c.expected.size(); i++)
            EXPECT_NEAR(out[i], c.expected[i], 1) << i;
    }
    // Pairs without a conversion, and frames short of components, have none.
    EXPECT_EQ(jpegdec::selectColorRow(JPEG_COLOR_YCCK, 3, JPEG_COLOR_RGB, false, JPEG_SAMPLING_444, JPEG_SAMPLING_444), nullptr);
    EXPECT_EQ(jpegdec::selectColorRow(JPEG_COLOR_UNKNOWN, 2, JPEG_COLOR_RGB, false, JPEG_SAMPLING_444, JPEG_SAMPLING_444), nullptr);
    EXPECT_EQ(jpegdec::selectColorRow(JPEG_COLOR_YCBCR, 3, JPEG_COLOR_YCBCR, false, JPEG_SAMPLING_420, JPEG_SAMPLING_420), nullptr);
    // The same CMYK-to-RGB pair that converts with the flag false has no function with it true.
    EXPECT_EQ(jpegdec::selectColorRow(JPEG_COLOR_CMYK, 4, JPEG_COLOR_RGB, true, JPEG_SAMPLING_444, JPEG_SAMPLING_444), nullptr);
}
