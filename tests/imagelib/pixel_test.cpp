// Pixel helpers: fills, channel moves, texture canvases and their error texts.
#include "imagelib/vgpixel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A malloc'ed plane whose byte i is (i * 7 + seed) & 255, so misplaced copies show.
unsigned char *patternPlane(size_t bytes, int seed = 1)
{
    // The plane comes from malloc because the functions under test and the tests' own std::free
    // calls release it. Byte i is (i * 7 + seed) & 255.
    auto *p = static_cast<unsigned char *>(std::malloc(bytes));
    for (size_t i = 0; i < bytes; ++i)
        p[i] = uint8_t(i * 7 + seed);
    return p;
}

// Checks a canvas: the source's rows at the start of its first rows, zero elsewhere.
void expectCanvas(const unsigned char *canvas, int64_t stride, int64_t canvasRows, const unsigned char *src,
                  int64_t rowBytes, int rows)
{
    // Every byte of every canvas row is checked, padding included. Only the first mismatch is
    // reported, so a shifted copy yields one failure, not thousands.
    for (int64_t y = 0; y < canvasRows; ++y) {
        for (int64_t x = 0; x < stride; ++x) {
            // A byte inside the first `rows` rows and the first rowBytes columns must equal the
            // source. Any other byte must be zero.
            const int want = y < rows && x < rowBytes ? src[y * rowBytes + x] : 0;
            if (canvas[y * stride + x] != want) {
                ADD_FAILURE() << "byte (" << x << ", " << y << ") is " << int(canvas[y * stride + x]) << ", not "
                              << want;
                return;
            }
        }
    }
}

} // namespace

TEST(PixelFill, ValueBytesGoMostSignificantFirst)
{
    struct Case { _VG_IM_COLOR color; int chans; std::vector<uint8_t> pixel; };
    const Case cases[] = {
        {VG_IM_GRAY, 1, {0x11}},
        {VG_IM_RGB, 3, {0x11, 0x22, 0x33}},
        {VG_IM_BGRA, 4, {0x11, 0x22, 0x33, 0x44}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chans);
        const int w = 7, h = 5;  // odd sizes: no row or pattern alignment to lean on
        std::vector<uint8_t> plane(size_t(w * h * c.chans) + 4, 0xEE);
        // The value 0x11223344 is read from its most significant byte. Grey uses 0x11, RGB uses
        // 0x11 0x22 0x33, and BGRA uses all four bytes.
        ASSERT_TRUE(setConstToImage(plane.data(), w, h, c.color, 0x11223344u));
        for (int i = 0; i < w * h * c.chans; ++i)
            ASSERT_EQ(plane[size_t(i)], c.pixel[size_t(i % c.chans)]) << i;
        // Four extra bytes of 0xEE act as a sentinel. The first of them must survive, proving the
        // fill stops at w * h * chans.
        EXPECT_EQ(plane[size_t(w * h * c.chans)], 0xEE);  // nothing past the plane
    }
    std::vector<uint8_t> plane(64);
    for (_VG_IM_COLOR unsupported : {VG_IM_BGRA_MASK, VG_IM_NONE}) {
        EXPECT_FALSE(setConstToImage(plane.data(), 2, 2, unsupported, 0));
        // Both unsupported layouts report the text under the setConstChanToImage prefix, even
        // though setConstToImage was called.
        EXPECT_STREQ(getLibVgErrorStr(), "setConstChanToImage : Unsupported source color");
    }
}

TEST(PixelFill, OneChannelOfEveryPixel)
{
    std::vector<uint8_t> plane(3 * 4 * 4, 9);
    // Only channel 3 (byte 3 of each four-byte pixel) becomes 200; every other byte keeps 9.
    ASSERT_TRUE(setConstChanToImage(plane.data(), 3, 4, VG_IM_BGRA, VG_IM_CHAN_3, 200));
    for (size_t i = 0; i < plane.size(); ++i)
        EXPECT_EQ(plane[i], i % 4 == 3 ? 200 : 9) << i;

    std::vector<uint8_t> rgb(2 * 2 * 3, 9);
    ASSERT_TRUE(setConstChanToImage(rgb.data(), 2, 2, VG_IM_RGB, VG_IM_CHAN_1, 5));
    // Channel 1 of each RGB pixel sits at bytes 1, 4, 7 and 10 of the 12-byte plane.
    EXPECT_EQ(rgb, (std::vector<uint8_t>{9, 5, 9, 9, 5, 9, 9, 5, 9, 9, 5, 9}));
    // A grey plane, or a channel outside an RGB pixel, is refused.
    EXPECT_FALSE(setConstChanToImage(rgb.data(), 2, 2, VG_IM_GRAY, VG_IM_CHAN_0, 1));
    // Channel 3 would be the first byte of the next RGB pixel, so it is refused.
    EXPECT_FALSE(setConstChanToImage(rgb.data(), 2, 2, VG_IM_RGB, VG_IM_CHAN_3, 1));
}

TEST(PixelChannels, TakeOutPutBackAndDropAlpha)
{
    const int w = 5, h = 3;
    unsigned char *bgra = patternPlane(w * h * 4);
    // The call returns a newly allocated plane of w * h bytes, released with std::free at the end
    // of the test.
    unsigned char *alpha = getChanFromImage(bgra, w, h, VG_IM_BGRA, VG_IM_CHAN_3);
    ASSERT_NE(alpha, nullptr);
    for (int i = 0; i < w * h; ++i)
        EXPECT_EQ(alpha[i], bgra[i * 4 + 3]);

    // Dropping alpha keeps the first three bytes of each pixel in their order, so the result's
    // channels mirror B, G and R.
    unsigned char *rgb = getRGBFromRGBAImage(bgra, w, h);
    ASSERT_NE(rgb, nullptr);
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(rgb[i * 3 + c], bgra[i * 4 + c]);

    // Green of the RGB plane into alpha of the BGRA plane; other bytes untouched.
    unsigned char *green = getChanFromImage(rgb, w, h, VG_IM_RGB, VG_IM_CHAN_1);
    ASSERT_NE(green, nullptr);
    std::vector<uint8_t> before(bgra, bgra + w * h * 4);
    // The green plane goes into byte 3 of every BGRA pixel. The loop below compares against the
    // saved copy to prove no other byte moved.
    ASSERT_TRUE(setChanToImgage(bgra, green, w, h, VG_IM_BGRA, VG_IM_CHAN_3));
    for (int i = 0; i < w * h * 4; ++i)
        EXPECT_EQ(bgra[i], i % 4 == 3 ? rgb[(i / 4) * 3 + 1] : before[size_t(i)]) << i;

    // Channel 3 of an RGB pixel lies in the next pixel: refused.
    EXPECT_EQ(getChanFromImage(rgb, w, h, VG_IM_RGB, VG_IM_CHAN_3), nullptr);
    EXPECT_STREQ(getLibVgErrorStr(), "getChanFromImage : Unsupported source color");
    EXPECT_FALSE(setChanToImgage(rgb, green, w, h, VG_IM_GRAY, VG_IM_CHAN_0));
    // A failed setChanToImgage reports its text under the getChanFromImage prefix.
    EXPECT_STREQ(getLibVgErrorStr(), "getChanFromImage : Unsupported source color");
    std::free(green);
    std::free(rgb);
    std::free(alpha);
    std::free(bgra);
}

TEST(PixelCanvas, PowerOfTwoCanvas)
{
    lvgptr_2 src;
    src.data = patternPlane(300 * 200 * 3);
    lvgptr_2 dst;
    // The holder already owns a buffer, which getP2Image releases before setting the new canvas.
    dst.data = static_cast<unsigned char *>(std::malloc(16));  // freed by the call
    int cw = 0, ch = 0;
    // 300 x 200 rounds up to 512 x 256, the next powers of two on each side.
    ASSERT_TRUE(getP2Image(src, 300, 200, VG_IM_RGB, dst, cw, ch));
    EXPECT_EQ(cw, 512);
    EXPECT_EQ(ch, 256);
    // 512 * 256 * 3 = 393216 bytes. An RGB source creates no mask canvas, so ext stays null.
    EXPECT_EQ(dst.dataSize, 393216);
    EXPECT_EQ(dst.ext, nullptr);
    expectCanvas(dst.data, 512 * 3, 256, src.data, 900, 200);

    // A masked image: BGRA main canvas and a grey mask canvas.
    lvgptr_2 masked;
    masked.data = patternPlane(5 * 3 * 4, 3);
    masked.ext = patternPlane(5 * 3, 11);
    lvgptr_2 out;
    // 5 x 3 rounds up to 8 x 4. Both the four-channel main canvas and the one-byte mask canvas
    // take that size, and the source rows are copied into the top-left corner.
    ASSERT_TRUE(getP2Image(masked, 5, 3, VG_IM_BGRA_MASK, out, cw, ch));
    EXPECT_EQ(cw, 8);
    EXPECT_EQ(ch, 4);
    EXPECT_EQ(out.dataSize, 8 * 4 * 4);
    EXPECT_EQ(out.extSize, 8 * 4);
    expectCanvas(out.data, 32, 4, masked.data, 20, 3);
    expectCanvas(out.ext, 8, 4, masked.ext, 5, 3);
}

TEST(PixelCanvas, RowsAlignedToFourBytes)
{
    struct Case { int w, h; _VG_IM_COLOR color; int stride, maskStride; };
    const Case cases[] = {
        {3, 2, VG_IM_RGB, 12, 0},
        {5, 2, VG_IM_BGRA_MASK, 20, 8},
        {1, 3, VG_IM_GRAY, 4, 0},
        {4, 1, VG_IM_GRAY, 4, 0},
    };
    for (const Case &c : cases) {
        // The trace id combines width and layout so each case prints a distinct number.
        SCOPED_TRACE(c.w * 10 + int(c.color));
        // The masked layout is handled as four channels here, with its mask as a separate plane.
        const int chans = c.color == VG_IM_BGRA_MASK ? 4 : getChanFromColor(c.color);
        lvgptr_2 src;
        src.data = patternPlane(size_t(c.w * c.h * chans));
        if (c.maskStride)
            src.ext = patternPlane(size_t(c.w * c.h), 5);

        lvgptr_2 dst;
        // Rows round up to a multiple of four bytes. RGB width 3 gives 9 -> 12, a 5-wide mask
        // gives 5 -> 8, grey width 1 gives 1 -> 4, and grey width 4 stays 4.
        ASSERT_TRUE(getAlignPageImage(src, c.w, c.h, c.color, dst));
        EXPECT_EQ(dst.dataSize, c.stride * c.h);
        expectCanvas(dst.data, c.stride, c.h, src.data, c.w * chans, c.h);
        if (c.maskStride) {
            EXPECT_EQ(dst.extSize, c.maskStride * c.h);
            expectCanvas(dst.ext, c.maskStride, c.h, src.ext, c.w, c.h);
        }

        // Into a caller's buffer (a mapped pixel buffer): rows written, padding
        // zeroed, nothing touched past height * stride.
        std::vector<uint8_t> mapped(size_t(c.stride * c.h) + 8, 0xCC);
        lvgptr_2 pbo;
        pbo.data = mapped.data();
        // convertAlignPageImage writes into the caller's buffer rather than allocating. pbo.data
        // must still point at the vector afterwards.
        ASSERT_TRUE(convertAlignPageImage(src, c.w, c.h, c.color, pbo));
        EXPECT_EQ(pbo.data, mapped.data());
        expectCanvas(mapped.data(), c.stride, c.h, src.data, c.w * chans, c.h);
        // The first byte past height * stride must still be 0xCC, so nothing is written beyond the
        // last padded row.
        EXPECT_EQ(mapped[size_t(c.stride * c.h)], 0xCC);
        if (c.maskStride) {
            EXPECT_EQ(pbo.extSize, c.maskStride * c.h);
            expectCanvas(pbo.ext, c.maskStride, c.h, src.ext, c.w, c.h);
        }
        // The holder is cleared because the bytes belong to the vector, not to anything the holder
        // may release.
        pbo.data = nullptr;  // the vector's
    }
}

TEST(PixelErrors, EveryFunctionRaisesItsText)
{
    unsigned char byte[64] = {};
    lvgptr_2 empty;
    lvgptr_2 rgb;
    rgb.data = patternPlane(4 * 4 * 4);
    lvgptr_2 noMask;
    noMask.data = patternPlane(4 * 4 * 4);
    lvgptr_2 pbo;
    pbo.data = byte;
    int cw, ch;
    // Sides past what a 32-bit plane size allows; nothing of them is ever read.
    const int huge = 50000;

    struct Case { const char *name; std::function<bool()> call; const char *text; };
    // Calls that return a pointer are compared with nullptr so that every failure reads as false.
    // Every case must then leave its exact text in the library's error string.
    const std::vector<Case> cases = {
        {"fill null", [&] { return setConstToImage(nullptr, 4, 4, VG_IM_RGB, 0); },
         "setConstChanToImage : Source buffer is empty"},
        {"fill zero width", [&] { return setConstToImage(byte, 0, 4, VG_IM_RGB, 0); },
         "setConstChanToImage : Source buffer is empty"},
        {"channel fill null", [&] { return setConstChanToImage(nullptr, 4, 4, VG_IM_RGB, VG_IM_CHAN_0, 0); },
         "setConstChanToImage : Source buffer is empty"},
        {"take channel null", [&] { return getChanFromImage(nullptr, 4, 4, VG_IM_RGB, VG_IM_CHAN_0) != nullptr; },
         "getChanFromImage : Source buffer is empty"},
        {"take channel grey", [&] { return getChanFromImage(byte, 4, 4, VG_IM_GRAY, VG_IM_CHAN_0) != nullptr; },
         "getChanFromImage : Unsupported source color"},
        {"take channel huge", [&] { return getChanFromImage(byte, huge, huge, VG_IM_BGRA, VG_IM_CHAN_0) != nullptr; },
         "getChanFromImage : Temp buffer allocated error"},
        {"put channel null plane", [&] { return setChanToImgage(nullptr, byte, 4, 4, VG_IM_RGB, VG_IM_CHAN_0); },
         "getChanFromImage : Source buffer is empty"},
        {"put channel null channel", [&] { return setChanToImgage(byte, nullptr, 4, 4, VG_IM_RGB, VG_IM_CHAN_0); },
         "getChanFromImage : Source buffer is empty"},
        {"drop alpha null", [&] { return getRGBFromRGBAImage(nullptr, 4, 4) != nullptr; },
         "RGBFromRGBA : Source buffer is empty"},
        {"drop alpha huge", [&] { return getRGBFromRGBAImage(byte, huge, huge) != nullptr; },
         "RGBFromRGBA : Temp buffer allocated error"},
        {"p2 null", [&] { lvgptr_2 d; return getP2Image(empty, 4, 4, VG_IM_RGB, d, cw, ch); },
         "getP2Image : Source buffer is empty"},
        {"p2 zero height", [&] { lvgptr_2 d; return getP2Image(rgb, 4, 0, VG_IM_RGB, d, cw, ch); },
         "getP2Image : Source buffer is empty"},
        {"p2 layout 2", [&] { lvgptr_2 d; return getP2Image(rgb, 4, 4, _VG_IM_COLOR(2), d, cw, ch); },
         "getP2Image : Unsupported source color"},
        {"p2 no mask", [&] { lvgptr_2 d; return getP2Image(noMask, 4, 4, VG_IM_BGRA_MASK, d, cw, ch); },
         "getP2Image : Ext source buffer is empty"},
        {"p2 huge", [&] { lvgptr_2 d; return getP2Image(rgb, huge, huge, VG_IM_RGB, d, cw, ch); },
         "getP2Image : Destination buffer allocated error"},
        {"align null", [&] { lvgptr_2 d; return getAlignPageImage(empty, 4, 4, VG_IM_RGB, d); },
         "getAlignPageImage : Source buffer is empty"},
        {"align layout 0", [&] { lvgptr_2 d; return getAlignPageImage(rgb, 4, 4, VG_IM_NONE, d); },
         "getAlignPageImage : Unsupported source color"},
        {"align no mask", [&] { lvgptr_2 d; return getAlignPageImage(noMask, 4, 4, VG_IM_BGRA_MASK, d); },
         "getAlignPageImage : Ext source buffer is empty"},
        {"align huge", [&] { lvgptr_2 d; return getAlignPageImage(rgb, huge, huge, VG_IM_BGRA, d); },
         "getAlignPageImage : Destination buffer allocated error"},
        {"convert no destination", [&] { lvgptr_2 d; return convertAlignPageImage(rgb, 4, 4, VG_IM_RGB, d); },
         "convertAlignPageImage : Destination buffer is empty"},
        {"convert null", [&] { return convertAlignPageImage(empty, 4, 4, VG_IM_RGB, pbo); },
         "convertAlignPageImage : Source buffer is empty"},
        {"convert layout 6", [&] { pbo.data = byte; return convertAlignPageImage(rgb, 4, 4, _VG_IM_COLOR(6), pbo); },
         "convertAlignPageImage : Unsupported source color"},
        {"convert no mask", [&] { pbo.data = byte; return convertAlignPageImage(noMask, 4, 4, VG_IM_BGRA_MASK, pbo); },
         "convertAlignPageImage : Ext source buffer is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        EXPECT_STREQ(getLibVgErrorStr(), c.text);
    }
    // pbo is cleared because its bytes belong to the local array.
    pbo.data = nullptr;  // the array's
}

TEST(PixelErrors, FailedCanvasLeavesTheHolderCleared)
{
    lvgptr_2 noMask;
    noMask.data = patternPlane(4 * 4 * 4);
    lvgptr_2 dst;
    // The destination holds its own allocation with a matching size. A failed call must release it
    // and zero both sizes.
    dst.data = patternPlane(8);  // emptied (freed) first
    dst.dataSize = 8;
    int cw, ch;
    EXPECT_FALSE(getP2Image(noMask, 4, 4, VG_IM_BGRA_MASK, dst, cw, ch));
    EXPECT_EQ(dst.data, nullptr);
    EXPECT_EQ(dst.ext, nullptr);
    EXPECT_EQ(dst.dataSize, 0);
    EXPECT_EQ(dst.extSize, 0);

    // The caller's mapped plane is forgotten by the holder but never freed.
    std::vector<uint8_t> mapped(64);
    lvgptr_2 pbo;
    pbo.data = mapped.data();
    // On failure convertAlignPageImage drops the caller's plane pointer from the holder without
    // freeing it, so the vector still owns its storage.
    EXPECT_FALSE(convertAlignPageImage(noMask, 4, 4, VG_IM_BGRA_MASK, pbo));
    EXPECT_EQ(pbo.data, nullptr);
    EXPECT_EQ(pbo.ext, nullptr);
}
