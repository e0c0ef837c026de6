// CDCTMIP container: level pyramid, byte layout, level choice, JPEG conversion.
#include "testpaths.h"
#include "imagelib/imagelib.h"
#include "imagetest_helpers.h"
#include "streamtest_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using imagetest::Bytes;
using imagetest::u32At;
using imagetest::Written;

namespace {

// Pyramid parameters in the order encodeStreamCDCTMIP takes them: the largest level side, the
// smallest level side, the most levels to keep, and the divisor between neighbouring levels. For
// example, {1024, 128, 4, 2} gives levels of 1024, 512, 256 and 128.
struct Pyramid { int top, min, maxLevels, div; };

// Encodes `pixels` as a CDCTMIP into a memory output and returns the success flag, the library's
// error text on failure, and the bytes. With `lead` non-zero, that many 0xA5 filler bytes go
// first, so the container starts part way into the stream.
Written writeMip(Bytes &pixels, int width, int height, _VG_IM_COLOR layout, Pyramid p, CCDCTData *texts = nullptr,
                 size_t lead = 0, _CDCT_COMPRESS compress = CDCT_COMPRESS_PNG)
{
    Written w;
    lvgptr_2 image = imagetest::holderOf(pixels);
    CVGMemBuffOutput output;
    output.Open(16);
    // The filler lets tests check that the container's offsets count from its own start and not
    // from the stream's start.
    const Bytes filler(lead, 0xA5);
    uint64_t put = 0;
    if (lead)
        output.Write(filler.data(), lead, put);
    // Starts at VG_IM_NONE, so a success that never reports a layout fails the equality check
    // below.
    _VG_IM_COLOR written = VG_IM_NONE;
    w.ok = encodeStreamCDCTMIP(image, width, height, layout, &output, written, texts, 90, p.top, p.min, p.maxLevels,
                               p.div, true, compress);
    if (!w.ok)
        w.error = getLibVgErrorStr();
    else
        EXPECT_EQ(written, layout);
    // The bytes are taken out before Free releases the output's buffer.
    w.bytes = imagetest::outputBytes(output);
    output.Free();
    return w;
}

// One 12-byte entry of the level table: its index, its larger side in pixels, and its offset from
// the container's start.
struct Level { uint32_t index, size, offset; };

// Reads the level count at byte 32 of the container at `at`, then one 12-byte entry per level from
// byte 40. With 4 levels the entries start at 40, 52, 64 and 76. The table size at byte 36 is not
// consulted.
std::vector<Level> levelsOf(const Bytes &b, size_t at = 0)
{
    std::vector<Level> levels;
    const uint32_t count = u32At(b, at + 32);
    for (uint32_t i = 0; i < count; ++i)
        levels.push_back({u32At(b, at + 40 + 12 * i), u32At(b, at + 44 + 12 * i), u32At(b, at + 48 + 12 * i)});
    return levels;
}

// The larger side of the CDCT at `offset` of the container at `at`.
int cdctSideAt(const Bytes &b, size_t at, uint32_t offset)
{
    // A fresh input over the whole buffer is used, so the seek target is `at + offset`, because
    // level offsets are relative to the container.
    CVGMemBuffInput input;
    imagetest::openInput(input, b);
    input.Seek(int64_t(at + offset), CVGBaseStream::SeekBegin);
    int w = 0, h = 0;
    _VG_IM_COLOR l;
    // Only the CDCT header is read, not its pixels; a position that holds no CDCT header gives -1.
    if (!getStreamCDCTParams(&input, w, h, l, nullptr))
        return -1;
    return std::max(w, h);
}

} // namespace

// Checks level counts, the level chosen for a requested side, and the header built for a pyramid.
TEST(CdctmipPyramid, LevelCountsAndTops)
{
    struct Case { int top, min, maxLevels, div, count; };
    // {1000, 128, 9, 2} expects 3 levels: 1000, 500, 250, with 125 falling below the minimum of
    // 128. A top below the minimum expects none. A divisor of 1 or 0, or a minimum of 0, expects a
    // single level.
    const Case counts[] = {
        {1024, 128, 4, 2, 4}, {512, 128, 4, 2, 3}, {1024, 1024, 1, 1, 1}, {100, 128, 4, 2, 0},
        {1024, 128, 2, 2, 2}, {1000, 128, 9, 2, 3}, {1024, 128, 4, 1, 1}, {1024, 128, 4, 0, 1},
        {1024, 0, 4, 2, 1},
    };
    for (const Case &c : counts)
        EXPECT_EQ(getCDCTMIPLevelCount(c.top, c.min, c.maxLevels, c.div), c.count)
            << c.top << " " << c.min << " " << c.maxLevels << " " << c.div;

    struct Metric { int side, top, min, maxLevels, div, result; };
    // Each expected result is the largest level not above `side`, raised to the smallest level
    // when `side` is below it. For example, 700 against 1024/512/256/128 gives 512, 129 gives 128,
    // and 100 gives 128. With a top of 100 below a minimum of 128, the result is 128.
    const Metric metrics[] = {
        {3000, 1024, 128, 4, 2, 1024}, {700, 1024, 128, 4, 2, 512}, {100, 1024, 128, 4, 2, 128},
        {800, 1024, 1024, 1, 1, 1024}, {50, 100, 128, 4, 2, 128}, {129, 1024, 128, 4, 2, 128},
    };
    for (const Metric &m : metrics)
        EXPECT_EQ(getMinMetric(m.side, m.top, m.min, m.maxLevels, m.div), m.result) << m.side << " " << m.top;

    _CDCTMIP_HEADER header;
    ASSERT_TRUE(createCDCTMIPHeader(header, 1024, 128, 4, 2));
    ASSERT_EQ(header.block.levelCount, 4u);
    // The table size is 12 bytes per level: 4 x 12 = 48.
    EXPECT_EQ(header.block.tableSize, 48u);
    // Entry 3 is the top halved three times: 1024 / 8 = 128.
    EXPECT_EQ(header.table[3].size, 128u);
    EXPECT_EQ(header.table[3].index, 3u);
    clearCDCTMIPHeader(header);
    // Clearing is expected to release the table and leave the pointer null.
    EXPECT_EQ(header.table, nullptr);
}

// Writes grey images and checks the container's byte layout. The magic takes 15 bytes, followed by
// width at 15, height at 19, layout byte at 23, text offset at 24, full-image offset at 28, level
// count at 32, table size at 36, the table from 40, and then "}HDR".
TEST(CdctmipWriter, LevelTablesOfThePyramidExamples)
{
    struct Case { int width, height; Pyramid p; std::vector<uint32_t> sizes; };
    // Levels above the image's larger side are left out (700 x 500 gets no 1024 level), but the
    // single required level is kept even when it enlarges the image (100 x 80 to 128, 700 x 500 to
    // 1024).
    const Case cases[] = {
        {3000, 2000, {1024, 128, 4, 2}, {1024, 512, 256, 128}},
        {700, 500, {1024, 128, 4, 2}, {512, 256, 128}},
        {100, 80, {1024, 128, 4, 2}, {128}},      // enlarged to min
        {700, 500, {1024, 1024, 1, 1}, {1024}},   // the editor's single level
        {1500, 900, {1024, 1024, 1, 1}, {1024}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Bytes grey = imagetest::gradientImage(c.width, c.height, 1);
        CCDCTData texts;
        texts.str_1("src");
        // The text "src" takes 4 bytes with its terminator, which the full-image offset check
        // below depends on.
        const Written w = writeMip(grey, c.width, c.height, VG_IM_GRAY, c.p, &texts);
        ASSERT_TRUE(w.ok) << w.error;
        const Bytes &b = w.bytes;
        const size_t n = c.sizes.size();
        EXPECT_EQ(std::string(b.begin(), b.begin() + 15), "VGI CDCTMIPHDR{");
        EXPECT_EQ(u32At(b, 15), uint32_t(c.width));
        EXPECT_EQ(u32At(b, 19), uint32_t(c.height));
        EXPECT_EQ(b[23], VG_IM_GRAY);
        EXPECT_EQ(u32At(b, 32), n);
        EXPECT_EQ(u32At(b, 36), 12 * n);
        EXPECT_EQ(std::string(b.begin() + 40 + 12 * n, b.begin() + 44 + 12 * n), "}HDR");
        // With 4 levels, the table ends at 40 + 48 = 88, so "}HDR" fills 88..92 and the text block
        // starts at 92.
        EXPECT_EQ(u32At(b, 24), 44 + 12 * n);               // text block right after the end tag
        // The text block is 12 bytes plus the 4 bytes of "src", so for 4 levels the full image
        // starts at 92 + 16 = 108.
        EXPECT_EQ(u32At(b, 28), 44 + 12 * n + 12 + 4);      // then the full image
        // The full image is stored at the source's own size, not scaled to any level.
        EXPECT_EQ(cdctSideAt(b, 0, u32At(b, 28)), std::max(c.width, c.height));
        const std::vector<Level> levels = levelsOf(b);
        ASSERT_EQ(levels.size(), n);
        // The full image comes first, and every level must follow it with strictly increasing
        // offsets in table order.
        uint32_t previous = u32At(b, 28);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(levels[i].index, i);
            EXPECT_EQ(levels[i].size, c.sizes[i]);
            EXPECT_GT(levels[i].offset, previous);  // in table order after the full image
            previous = levels[i].offset;
            // Each level's stored CDCT must actually have the side its table entry declares.
            EXPECT_EQ(cdctSideAt(b, 0, levels[i].offset), int(c.sizes[i]));
        }
    }
}

// Writes a 3000 x 2000 RGB container with JPEG payloads 500 bytes into the stream. It then checks
// which level each requested side decodes from, and that the container's texts survive.
TEST(CdctmipReader, PicksTheSmallestSufficientLevel)
{
    Bytes rgb = imagetest::gradientImage(3000, 2000, 3);
    CCDCTData texts;
    texts.str_1("abc");
    texts.str_2("def");
    const Written w = writeMip(rgb, 3000, 2000, VG_IM_RGB, {1024, 128, 4, 2}, &texts, 500, CDCT_COMPRESS_JPEG);
    ASSERT_TRUE(w.ok) << w.error;
    // Offsets count from the container's start, here 500 bytes into the stream.
    EXPECT_EQ(u32At(w.bytes, 500 + 24), 92u);

    struct Case { int metric; int side; };
    // A metric picks the smallest level at least that large: 300 gives 512, 1000 gives 1024. A
    // metric above every level (2000), zero, or a negative metric gives the full 3000-wide image.
    const Case cases[] = {{300, 512}, {1000, 1024}, {1024, 1024}, {128, 128}, {2000, 3000}, {0, 3000}, {-5, 3000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.metric);
        CVGMemBuffInput input;
        imagetest::openInput(input, w.bytes);
        // The decoder reads from the current position, so each pass seeks to the container's start
        // at 500.
        input.Seek(500, CVGBaseStream::SeekBegin);
        CCDCTData back;
        lvgptr_2 image;
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        // The first three outputs describe the stored source; ow, oh and ol describe the decoded
        // level.
        ASSERT_TRUE(decodeStreamCDCTMIP(&input, sw, sh, sl, image, ow, oh, ol, &back, c.metric, VG_IM_NONE))
            << getLibVgErrorStr();
        imagetest::Decoded d;
        imagetest::takePlanes(image, d);
        EXPECT_EQ(sw, 3000);
        EXPECT_EQ(sh, 2000);
        EXPECT_EQ(sl, VG_IM_RGB);
        EXPECT_EQ(std::max(ow, oh), c.side);
        EXPECT_EQ(ol, VG_IM_RGB);
        // The level's own (empty) text block leaves the container's texts alone.
        EXPECT_STREQ(back.text1, "abc");
        EXPECT_STREQ(back.text2, "def");
        // Sizes count the terminator: "abc" is 3 + 1 = 4 bytes.
        EXPECT_EQ(back.size1, 4u);
        EXPECT_EQ(back.size2, 4u);
    }
    // Through the generic decoder the result is resampled to the metric exactly.
    const imagetest::Decoded d = imagetest::decodeBytes(w.bytes, 300, VG_IM_BGRA, nullptr, 500);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.format, VG_FMT_CDCTMIP);
    EXPECT_EQ(d.width, 300);
    EXPECT_EQ(d.height, 200);
    EXPECT_EQ(d.layout, VG_IM_BGRA);

    CCDCTData params;
    CVGMemBuffInput input;
    imagetest::openInput(input, w.bytes);
    input.Seek(500, CVGBaseStream::SeekBegin);
    _VG_IM_FMT format;
    int width, height;
    _VG_IM_COLOR layout;
    ASSERT_TRUE(getStreamParams(&input, format, width, height, layout, &params));
    EXPECT_EQ(format, VG_FMT_CDCTMIP);
    EXPECT_EQ(width, 3000);
    EXPECT_STREQ(params.text2, "def");
    // Position is read back to show that reading the parameters leaves the input at the
    // container's start, 500.
    uint64_t position = 0;
    input.Position(position);
    EXPECT_EQ(position, 500u);
}

TEST(CdctmipReader, NeverPrefersAnEnlargedLevelToTheOriginal)
{
    // The editor stores every photo with one 1024 level; for a smaller photo that
    // level is an enlarged, re-encoded copy, and reading must take the original.
    Bytes rgb = imagetest::gradientImage(900, 600, 3);
    // A single level of 1024 is forced, so this 900 x 600 image gets one enlarged level.
    const Written w = writeMip(rgb, 900, 600, VG_IM_RGB, {1024, 1024, 1, 1}, nullptr, 0, CDCT_COMPRESS_PNG);
    ASSERT_TRUE(w.ok) << w.error;
    ASSERT_EQ(levelsOf(w.bytes).size(), 1u);
    EXPECT_EQ(levelsOf(w.bytes)[0].size, 1024u);

    // Each metric, even 1024 (which the level matches exactly), must return the 900 x 600 original
    // rather than the enlarged level.
    for (int metric : {128, 900, 1024}) {
        SCOPED_TRACE(metric);
        CVGMemBuffInput input;
        imagetest::openInput(input, w.bytes);
        lvgptr_2 image;
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        ASSERT_TRUE(decodeStreamCDCTMIP(&input, sw, sh, sl, image, ow, oh, ol, nullptr, metric, VG_IM_NONE))
            << getLibVgErrorStr();
        imagetest::Decoded d;
        imagetest::takePlanes(image, d);
        EXPECT_EQ(ow, 900);
        EXPECT_EQ(oh, 600);
        // Lossless payload: the original pixels come back unchanged.
        EXPECT_TRUE(d.data == rgb);
    }
}

// Builds a JPEG with the external cjpeg tool and converts it to a CDCTMIP. The full image must
// carry the JPEG's exact bytes, and a level must be re-encoded at 1024.
TEST(CdctmipConversion, KeepsTheJpegBytesUnchanged)
{
    imagetest::TempDir dir;
    const imagetest::Raster photo = imagetest::makePhoto(1500, 1000, 3, 5);
    ASSERT_TRUE(imagetest::writePnm(dir.file("photo.ppm"), photo));
    // The command's exit status must be 0; the JPEG is written through shell redirection, so file
    // paths are quoted.
    ASSERT_EQ(imagetest::run("cjpeg -quality 90 -optimize '" + dir.file("photo.ppm") + "' > '" +
                             dir.file("photo.jpg") + "'"), 0);
    const Bytes jpeg = imagetest::readFile(dir.file("photo.jpg"));
    ASSERT_FALSE(jpeg.empty());

    CVGMemBuffInput input;
    imagetest::openInput(input, jpeg);
    CVGMemBuffOutput output;
    output.Open(64);
    CCDCTData texts;
    texts.str_1("<attr src=\"a.jpg\" hashUse=\"X\"/>");
    int width = 0, height = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    // Quality 98 for the level, with top and minimum both 1024, one level and divisor 1, which
    // gives a single 1024 level.
    ASSERT_TRUE(convertStreamJpegToStreamCDCTMIP(&input, width, height, layout, &output, &texts, 98, 1024, 1024, 1, 1,
                                                 true)) << getLibVgErrorStr();
    const Bytes b = imagetest::outputBytes(output);
    output.Free();
    EXPECT_EQ(width, 1500);
    EXPECT_EQ(height, 1000);
    EXPECT_EQ(layout, VG_IM_RGB);
    // The position is preset to 1, so reading 0 shows that Position really wrote the input back at
    // its start.
    uint64_t position = 1;
    input.Position(position);
    EXPECT_EQ(position, 0u);

    // Header, one level of 1024, the caller's texts, then the full image as a CDCT
    // whose empty text block puts the JPEG at 41 + 12.
    EXPECT_EQ(u32At(b, 32), 1u);
    // One level: the table ends at 40 + 12 = 52, "}HDR" ends at 56, and the texts start there.
    EXPECT_EQ(u32At(b, 24), 56u);
    const uint32_t full = u32At(b, 28);
    // The caller's text block is 12 bytes plus size1, which already counts the terminator.
    EXPECT_EQ(full, 56 + 12 + texts.size1);
    EXPECT_EQ(std::string(b.begin() + full, b.begin() + full + 12), "VGI CDCTHDR{");
    // Inside the inner CDCT, the text offset is at +21 and the payload offset at +25.
    EXPECT_EQ(u32At(b, full + 21), 41u);
    EXPECT_EQ(u32At(b, full + 25), 53u);
    const Bytes emptyBlock = {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(b.begin() + full + 41, b.begin() + full + 53), emptyBlock);
    const uint32_t level = levelsOf(b)[0].offset;
    // The level follows directly after the copied JPEG, so nothing is inserted between them.
    ASSERT_EQ(level, full + 53 + jpeg.size());
    EXPECT_EQ(Bytes(b.begin() + full + 53, b.begin() + level), jpeg);
    // The 1500-wide image is stored as a 1024-side level.
    EXPECT_EQ(cdctSideAt(b, 0, level), 1024);

    CCDCTData back;
    const imagetest::Decoded d = imagetest::decodeBytes(b, 1024, VG_IM_NONE, &back);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, 1024);
    // 1000 x 1024 / 1500 = 682.67, and the expected height is 683.
    EXPECT_EQ(d.height, 683);
    EXPECT_STREQ(back.text1, texts.text1);

    // Not a JPEG: refused with the generic decoder's text.
    const Bytes png = imagetest::readFile(std::string(PB_TEST_DATA_DIR) + "/pngsuite/basn2c08.png");
    CVGMemBuffInput pngInput;
    imagetest::openInput(pngInput, png);
    output.Open(64);
    EXPECT_FALSE(convertStreamJpegToStreamCDCTMIP(&pngInput, width, height, layout, &output, nullptr, 98, 1024,
                                                  1024, 1, 1, true));
    // The message is the generic stream decoder's, not a converter-specific one.
    EXPECT_STREQ(getLibVgErrorStr(), "Stream Decoder : Unsupported image format");
    output.Free();
}

// Wraps a raw greyscale JPEG buffer into a CDCT. It then checks the layout, the copied bytes, and
// the two refusal messages.
TEST(CdctmipConversion, WrapsJpegBytesInACdct)
{
    imagetest::TempDir dir;
    ASSERT_TRUE(imagetest::writePnm(dir.file("g.pgm"), imagetest::makePhoto(64, 48, 1)));
    ASSERT_EQ(imagetest::run("cjpeg -grayscale '" + dir.file("g.pgm") + "' > '" + dir.file("g.jpg") + "'"), 0);
    Bytes jpeg = imagetest::readFile(dir.file("g.jpg"));
    lvgptr_2 raw = imagetest::holderOf(jpeg);
    CVGMemBuffOutput output;
    output.Open(8);
    int w = 0, h = 0;
    _VG_IM_COLOR l = VG_IM_NONE;
    ASSERT_TRUE(convertJpegToCDCT(raw, w, h, l, &output, nullptr)) << getLibVgErrorStr();
    const Bytes b = imagetest::outputBytes(output);
    output.Free();
    EXPECT_EQ(w, 64);
    EXPECT_EQ(l, VG_IM_GRAY);
    // With no texts the payload offset is 41, right after the CDCT header, with no text block in
    // between.
    EXPECT_EQ(u32At(b, 25), 41u);
    // Everything after the header is exactly the source JPEG.
    EXPECT_EQ(Bytes(b.begin() + 41, b.end()), jpeg);
    const imagetest::Decoded d = imagetest::decodeBytes(b);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.layout, VG_IM_GRAY);

    // A default lvgptr_2 is the empty source the converter refuses.
    lvgptr_2 empty;
    output.Open(8);
    EXPECT_FALSE(convertJpegToCDCT(empty, w, h, l, &output, nullptr));
    EXPECT_STREQ(getLibVgErrorStr(), "convertJpegToCDCT : Source buffer is empty");
    output.Open(8);  // a failure released the buffer
    Bytes notJpeg(100, 7);
    lvgptr_2 junk = imagetest::holderOf(notJpeg);
    EXPECT_FALSE(convertJpegToCDCT(junk, w, h, l, &output, nullptr));
    // The message must begin with "convertJpegToCDCT : (", which wraps the JPEG decoder's reason.
    EXPECT_EQ(std::string(getLibVgErrorStr()).rfind("convertJpegToCDCT : (", 0), 0u) << getLibVgErrorStr();
    output.Free();
}

// Patches the level count and table size of a valid container and expects both the decoder and the
// parameter reader to fail with a read error rather than trying to read the claimed table.
TEST(CdctmipReader, LyingLevelTablesFailBeforeAllocating)
{
    Bytes grey = imagetest::gradientImage(300, 200, 1);
    // {256, 64, 3, 2} on a 300-wide image gives levels of 256, 128 and 64.
    const Written w = writeMip(grey, 300, 200, VG_IM_GRAY, {256, 64, 3, 2});
    ASSERT_TRUE(w.ok) << w.error;
    ASSERT_EQ(u32At(w.bytes, 32), 3u);
    struct Case { uint32_t count, tableSize; };
    // 0x15555555 x 12 is exactly 0xFFFFFFFC, so count and size agree with each other, yet the
    // table is larger than the stream.
    const Case cases[] = {
        {3, 35},                  // not whole levels
        {4, 36},                  // count beyond the table
        {0xFFFFFFFFu, 36},
        {3, 0xFFFFFFF4u},         // table beyond the stream
        {0x15555555u, 0xFFFFFFFCu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.tableSize));
        Bytes lie = w.bytes;
        imagetest::putU32At(lie, 32, c.count);
        imagetest::putU32At(lie, 36, c.tableSize);
        EXPECT_EQ(imagetest::decodeBytes(lie, 64).error,
                  "Stream Decoder : (CDCTMIP Decoder : Source stream read error)");
        CVGMemBuffInput input;
        imagetest::openInput(input, lie);
        int width, height;
        _VG_IM_COLOR layout;
        EXPECT_FALSE(getStreamCDCTMIPParams(&input, width, height, layout, nullptr));
        EXPECT_STREQ(getLibVgErrorStr(), "CDCTMIP Params : Source stream read error");
    }
    // A level offset that points nowhere fails as the inner CDCT read.
    Bytes astray = w.bytes;
    // Entry 2 is the 64 level, the one metric 64 picks; its offset (byte 48 + 24) is moved past
    // the stream's end.
    imagetest::putU32At(astray, 48 + 12 * 2, uint32_t(astray.size() + 100));
    EXPECT_EQ(imagetest::decodeBytes(astray, 64).error, "Stream Decoder : (CDCT Decoder : Source stream seek error)");
    // Offset 40 points into the level table itself, where no CDCT header is found, so the inner
    // decoder reports the nested "Not CDCT stream".
    imagetest::putU32At(astray, 48 + 12 * 2, 40);
    EXPECT_EQ(imagetest::decodeBytes(astray, 64).error,
              "Stream Decoder : (CDCT Decoder : (CDCT Decoder : Not CDCT stream))");
}

// Checks refusals for an unopened output and an empty source, then fails the output after growing
// byte counts.
TEST(CdctmipWriter, FailuresReleaseTheOutput)
{
    Bytes grey = imagetest::gradientImage(40, 30, 1);
    lvgptr_2 image = imagetest::holderOf(grey);
    _VG_IM_COLOR written;
    CVGMemBuffOutput closed;
    // `closed` was never opened, which the encoder must report.
    EXPECT_FALSE(encodeStreamCDCTMIP(image, 40, 30, VG_IM_GRAY, &closed, written, nullptr, 90, 32, 8, 3, 2, true,
                                     CDCT_COMPRESS_PNG));
    EXPECT_STREQ(getLibVgErrorStr(), "CDCTMIP Encoder : Destination stream not inited");
    lvgptr_2 empty;
    CVGMemBuffOutput output;
    output.Open(8);
    EXPECT_FALSE(encodeStreamCDCTMIP(empty, 40, 30, VG_IM_GRAY, &output, written, nullptr, 90, 32, 8, 3, 2, true,
                                     CDCT_COMPRESS_PNG));
    EXPECT_STREQ(getLibVgErrorStr(), "CDCTMIP Encoder : Source buffer is empty");
    output.Free();

    const Written whole = writeMip(grey, 40, 30, VG_IM_GRAY, {32, 8, 3, 2});
    ASSERT_TRUE(whole.ok) << whole.error;
    // The limits 0, 37, 74 and so on stay below the full size, so every write sequence breaks
    // somewhere inside the container.
    for (uint64_t limit = 0; limit < whole.bytes.size(); limit += 37) {
        SCOPED_TRACE(limit);
        imagetest::FailingOutput failing(limit);
        EXPECT_FALSE(encodeStreamCDCTMIP(image, 40, 30, VG_IM_GRAY, &failing, written, nullptr, 90, 32, 8, 3, 2,
                                         true, CDCT_COMPRESS_PNG));
        // Each failure must free the output and reset the reported layout to VG_IM_NONE.
        EXPECT_TRUE(failing.freed);
        EXPECT_EQ(written, VG_IM_NONE);
        // The text is only required to contain "Encoder : ", because the failing stage varies with
        // the limit.
        EXPECT_NE(std::string(getLibVgErrorStr()).find("Encoder : "), std::string::npos) << getLibVgErrorStr();
    }
}

TEST(CdctmipWriter, EditorImportOfAPngWithMaskThroughQtFiles)
{
    // The page view's import: a BGRA photo with its grey mask, one level of
    // 1024, PNG payloads, written and read through Qt file streams.
    imagetest::TempDir dir;
    // The file is written and read through Qt file streams, not memory buffers.
    const QString path = QString::fromStdString(dir.file("PHOTO"));
    Bytes bgra = imagetest::gradientImage(1200, 800, 4);
    Bytes mask = imagetest::gradientImage(1200, 800, 1);
    {
        QtStdFileOutput output;
        ASSERT_EQ(output.Open(path), 0);
        CCDCTData texts;
        texts.str_1("<a src=\"photo.png\" hashUse=\"AB\"/>");
        // The mask goes in as a second plane beside the 4-channel pixels.
        lvgptr_2 image = imagetest::holderOf(bgra, &mask);
        _VG_IM_COLOR written = VG_IM_NONE;
        ASSERT_TRUE(encodeStreamCDCTMIP(image, 1200, 800, VG_IM_BGRA_MASK, &output, written, &texts, 98, 1024, 1024,
                                        1, 1, false, CDCT_COMPRESS_PNG)) << getLibVgErrorStr();
        EXPECT_EQ(written, VG_IM_BGRA_MASK);
    }
    // The output's block has ended before the file is read back.
    const Bytes file = imagetest::readFile(dir.file("PHOTO"));
    ASSERT_EQ(levelsOf(file).size(), 1u);
    EXPECT_EQ(levelsOf(file)[0].size, 1024u);

    QtStdFileInput input;
    ASSERT_EQ(input.Open(path), 0);
    _VG_IM_FMT format;
    int width, height;
    _VG_IM_COLOR layout;
    CCDCTData texts;
    // The generic reader must recognise the container and return the stored width, layout and
    // first text.
    ASSERT_TRUE(getStreamParams(&input, format, width, height, layout, &texts)) << getLibVgErrorStr();
    EXPECT_EQ(format, VG_FMT_CDCTMIP);
    EXPECT_EQ(width, 1200);
    EXPECT_EQ(layout, VG_IM_BGRA_MASK);
    EXPECT_STREQ(texts.text1, "<a src=\"photo.png\" hashUse=\"AB\"/>");

    struct Case { int metric; int width; int height; };
    // 512 is resampled from the 1024 x 683 level: 683 / 2 rounds up.
    for (const Case &c : {Case{0, 1200, 800}, Case{1024, 1024, 683}, Case{512, 512, 342}}) {
        SCOPED_TRACE(c.metric);
        // Each decode starts again from the file's start.
        input.Seek(0, CVGBaseStream::SeekBegin);
        lvgptr_2 image;
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        ASSERT_TRUE(decodeStream(&input, format, sw, sh, sl, image, ow, oh, ol, nullptr, c.metric, VG_IM_NONE, false))
            << getLibVgErrorStr();
        imagetest::Decoded d;
        imagetest::takePlanes(image, d);
        EXPECT_EQ(ow, c.width);
        EXPECT_EQ(oh, c.height);
        EXPECT_EQ(ol, VG_IM_BGRA_MASK);
        // The mask plane has one byte per pixel at the output size.
        EXPECT_EQ(d.ext.size(), size_t(c.width) * c.height);
        // Only the full-size decode is compared byte for byte with the source pixels and mask.
        if (c.metric == 0) {
            EXPECT_EQ(d.data, bgra);
            EXPECT_EQ(d.ext, mask);
        }
    }
}
