/*
 * Tests the image library's helpers: color-layout queries, rounding and power-of-two sizing,
 * per-thread error texts with push and pop, 64-bit plane sizes, the JPEG zigzag table and status
 * texts, and the PNM and cjpeg/djpeg test helpers. The error tests rely on riseError throwing and
 * on each thread keeping its own current and previous text, and they check that one thread's
 * failures do not show in another's reads.
 */
#include "imagelib/imagelib.h"

// The public headers stand without libpng: its types stay inside the library.
#ifdef PNG_LIBPNG_VER_STRING
#error "an image library public header pulls in png.h"
#endif

#include "imagelib/vgerror_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

TEST(Layout, ChannelCountsAndMaskHelpers)
{
    struct Case { int color; int chans; bool alpha; bool mask; int strip; int add; };
    // Only 5 reports a mask: stripping it gives 4, and adding a mask to 4 gives 5, while every
    // other value, -1 included, maps to itself; 2, 6 and -1 report zero channels.
    const Case cases[] = {
        {0, 0, false, false, 0, 0}, {1, 1, false, false, 1, 1}, {2, 0, false, false, 2, 2},
        {3, 3, false, false, 3, 3}, {4, 4, true, false, 4, 5},  {5, 5, true, true, 4, 5},
        {6, 0, false, false, 6, 6}, {-1, 0, false, false, -1, -1},
    };
    for (const Case &c : cases) {
        auto color = _VG_IM_COLOR(c.color);
        SCOPED_TRACE(c.color);
        EXPECT_EQ(getChanFromColor(color), c.chans);
        EXPECT_EQ(getAlphaPresentFromColor(color), c.alpha);
        EXPECT_EQ(getMaskPresentFromColor(color), c.mask);
        EXPECT_EQ(int(getMaskStripColor(color)), c.strip);
        EXPECT_EQ(int(getMaskAddColor(color)), c.add);
    }
}

TEST(Numeric, RoundingAndPowersOfTwo)
{
    // roundi sends halves toward positive infinity: 2.5 gives 3 but -2.5 gives -2 and -0.5 gives
    // 0.
    EXPECT_EQ(roundi(0.5), 1);
    EXPECT_EQ(roundi(-0.5), 0);
    EXPECT_EQ(roundi(1.49), 1);
    EXPECT_EQ(roundi(2.5), 3);
    EXPECT_EQ(roundi(-2.5), -2);
    EXPECT_EQ(vgRound(2.5), 3.0);
    EXPECT_EQ(vgRoundf(-2.5f), -2.0f);
    EXPECT_FLOAT_EQ(vgLog(8.f, 2.f), 3.f);

    // Each pair is an input and the smallest power of two at or above it: 5 gives 8, 1025 gives
    // 2048, 8 stays 8, and 0 gives 0.
    const int p2[][2] = {{0, 0}, {1, 1}, {5, 8}, {8, 8}, {1025, 2048}, {3, 4}};
    for (auto &c : p2)
        EXPECT_EQ(getNextP2Size(c[0]), c[1]) << c[0];
}

TEST(Numeric, CLibraryRoundingIsLeftAlone)
{
    // The library's halves-up rounding must not replace the C library's
    // round/roundf (halves away from zero) in programs that link it.
    volatile double half = -2.5;
    volatile float halfF = -2.5f;
    EXPECT_EQ(round(half), -3.0);
    EXPECT_EQ(roundf(halfF), -3.0f);
    EXPECT_EQ(vgRound(half), -2.0);
}

namespace {
// Returns false when riseError throws, which every caller expects.
bool failWith(const char *text)
{
    try {
        riseError("%s", text);
    } catch (...) {
        return false;
    }
    return true;
}
bool failNested(const char *outer)
{
    try {
        // The inner failure's text is fetched with pushedText and wrapped in the outer message.
        if (!failWith("Inner : boom"))
            riseError("%s : (%s)", outer, vgimage::pushedText());
    } catch (...) {
        return false;
    }
    return true;
}
} // namespace

TEST(ErrorText, NestsPushesAndCuts)
{
    EXPECT_FALSE(failWith("First : one"));
    EXPECT_FALSE(failNested("Outer"));
    // The current text is the composed one, and popErrorStr yields the one set before it.
    EXPECT_STREQ(getLibVgErrorStr(), "Outer : (Inner : boom)");
    EXPECT_STREQ(popErrorStr(), "Inner : boom");

    // A 3000-character message must come back cut to exactly 1023 characters.
    std::string longText(3000, 'x');
    EXPECT_FALSE(failWith(longText.c_str()));
    EXPECT_EQ(std::string(getLibVgErrorStr()), std::string(1023, 'x'));
}

TEST(ErrorText, IsPerThread)
{
    EXPECT_FALSE(failWith("Main : error"));
    std::string seen;
    // A new thread starts with an empty text, and its own failure must leave the main thread's
    // text in place.
    std::thread worker([&] {
        seen = getLibVgErrorStr();
        failWith("Worker : error");
    });
    worker.join();
    EXPECT_EQ(seen, "");
    EXPECT_STREQ(getLibVgErrorStr(), "Main : error");
}

TEST(ErrorText, LibraryCallsKeepTheirTextsOnTheirThread)
{
    // Four threads fail different calls at once; each must read its own texts.
    auto worker = [](int id, bool *ok) {
        lvgptr_2 empty, dst;
        int w, h;
        for (int i = 0; i < 2000 && *ok; ++i) {
            // Starting calls differ by id parity, so neighbouring threads fail different functions
            // at each step; from the second iteration, popErrorStr must return the previous call's
            // text, and the loop stops at the first mismatch.
            const bool first = (i + id) % 2 == 0;
            const bool failed = first ? !resizeImage(empty, 4, 4, VG_IM_RGB, dst, w, h, 2, false)
                                      : !getP2Image(empty, 4, 4, VG_IM_RGB, dst, w, h);
            const char *want = first ? "Resize : Source buffer is empty" : "getP2Image : Source buffer is empty";
            const char *before = first ? "getP2Image : Source buffer is empty" : "Resize : Source buffer is empty";
            *ok = failed && std::string(getLibVgErrorStr()) == want && (i == 0 || std::string(popErrorStr()) == before);
        }
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int id = 0; id < 4; ++id)
        threads.emplace_back(worker, id, &ok[id]);
    for (auto &t : threads)
        t.join();
    for (int id = 0; id < 4; ++id)
        EXPECT_TRUE(ok[id]) << "thread " << id;
}

TEST(Planes, SizesAreCheckedIn64Bits)
{
    // 100*80*3 is 24000; a zero or negative side gives 0, and so does 65536*65536*4, which is 2^34
    // and needs more than 32 bits.
    EXPECT_EQ(vgimage::planeBytes(100, 80, 3), 24000);
    EXPECT_EQ(vgimage::planeBytes(0, 80, 3), 0);
    EXPECT_EQ(vgimage::planeBytes(100, -1, 3), 0);
    EXPECT_EQ(vgimage::planeBytes(65536, 65536, 4), 0);
}

#include "imagelib/jpeg/stdtables.h"
#include "imagelib/jpeg/jpegbase.h"

TEST(JpegTables, ZigzagIsAPermutationAndStatusTextsAreBounded)
{
    // Marking all 64 targets and requiring each one marked shows the table is a permutation.
    bool seen[64] = {};
    for (int k = 0; k < 64; ++k)
        seen[jpegtables::kZigzagToNatural[k]] = true;
    for (bool s : seen)
        EXPECT_TRUE(s);
    EXPECT_STREQ(GetErrorStr(0), "no error");
    EXPECT_STREQ(GetErrorStr(-12), "wrong restart marker");
    // -13 and 1 lie outside the known codes and share the fallback text.
    EXPECT_STREQ(GetErrorStr(-13), "unknown code");
    EXPECT_STREQ(GetErrorStr(1), "unknown code");
}

#include "imagetest_helpers.h"

TEST(TestHelpers, PnmRoundTripAndPeerToolsRun)
{
    imagetest::TempDir dir;
    imagetest::Raster photo = imagetest::makePhoto(33, 17, 3);
    ASSERT_TRUE(imagetest::writePnm(dir.file("a.ppm"), photo));
    imagetest::Raster back;
    ASSERT_TRUE(imagetest::readPnm(dir.file("a.ppm"), back));
    // psnr gives 99.0 for identical rasters, so equality shows a lossless PNM round trip.
    EXPECT_EQ(imagetest::psnr(photo, back), 99.0);
    ASSERT_EQ(imagetest::run("cjpeg -quality 95 '" + dir.file("a.ppm") + "' > '" + dir.file("a.jpg") +
                             "' && djpeg -pnm '" + dir.file("a.jpg") + "' > '" + dir.file("b.ppm") + "'"), 0);
    ASSERT_TRUE(imagetest::readPnm(dir.file("b.ppm"), back));
    EXPECT_GT(imagetest::psnr(photo, back), 35.0);
}
