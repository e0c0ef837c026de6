// JPEG encoder: file layout, tables, the stream function and its errors.
#include "imagelib/imagelib.h"
#include "imagelib/jpeg/stdtables.h"
#include "jpegenc_helpers.h"
#include "streamtest_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace jpegenctest;
using imagetest::Raster;

namespace {
// This text opens every COM segment the library writes. The layout test checks its 44 characters
// plus the terminating zero.
const char kComment[] = "VGImage(R) JPEG encoder [1.0.0] - 01.02.2011";

// encodeStreamJPEG into a memory output; the file, or empty on failure.
std::vector<uint8_t> streamEncode(const Raster &r, _VG_IM_COLOR layout, int quality, int dpi,
                                  _VG_IM_COLOR wanted = VG_IM_NONE, _VG_IM_COLOR *outLayout = nullptr)
{
    // holderOf wraps the raster's samples in the holder type that encodeStreamJPEG takes.
    const lvgptr_2 image = imagetest::holderOf(r.samples);
    CVGMemBuffOutput out;
    out.Open(256);
    _VG_IM_COLOR produced = VG_IM_NONE;
    // On failure the function returns before produced is copied out, so outLayout keeps whatever
    // the caller had there.
    if (!encodeStreamJPEG(image, r.width, r.height, layout, &out, produced, quality, dpi, wanted))
        return {};
    if (outLayout)
        *outLayout = produced;
    uint64_t size = 0;
    // The copy is bounded by Size rather than the 256 bytes opened. Success crops the output to
    // the file, as the failure test checks.
    out.Size(size);
    std::vector<uint8_t> file(out.Data(), out.Data() + size);
    out.Free();
    return file;
}

// toBGRA builds a four-channel copy with red and blue swapped into B, G, R order. Only the fourth
// byte of each pixel varies with alphaSeed.
Raster toBGRA(const Raster &rgb, uint8_t alphaSeed)
{
    Raster out = rgb;
    out.channels = 4;
    out.samples.resize(size_t(rgb.width) * rgb.height * 4);
    for (size_t i = 0; i < size_t(rgb.width) * rgb.height; ++i) {
        out.samples[4 * i + 0] = rgb.samples[3 * i + 2];
        out.samples[4 * i + 1] = rgb.samples[3 * i + 1];
        out.samples[4 * i + 2] = rgb.samples[3 * i + 0];
        // Alpha wraps modulo 256. For example, pixel 2 with seed 99 gets 2 * 37 + 99 = 173. The
        // two seeds make the BGRA sources differ only in alpha.
        out.samples[4 * i + 3] = uint8_t(i * 37 + alphaSeed);
    }
    return out;
}
} // namespace

TEST(JpegEncoderLayout, LibraryFilesCarryTheFixedSegments)
{
    struct Case {
        int channels;
        _VG_IM_COLOR layout;
        std::vector<int> markers;
    };
    // The grey file carries one DQT and two DHT segments, and the RGB file two DQT and four DHT.
    // Segment order is fixed from SOI through EOI.
    const Case cases[] = {
        {1, VG_IM_GRAY, {0xd8, 0xe0, 0xfe, 0xdb, 0xc0, 0xc4, 0xc4, 0xda, 0xd9}},
        {3, VG_IM_RGB, {0xd8, 0xe0, 0xfe, 0xdb, 0xdb, 0xc0, 0xc4, 0xc4, 0xc4, 0xc4, 0xda, 0xd9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channels);
        const Raster r = imagetest::makePhoto(40, 24, c.channels);
        const std::vector<Segment> seg = parseMarkers(streamEncode(r, c.layout, 85, 300));
        ASSERT_EQ(markerCodes(seg), c.markers);

        // The JFIF APP0 payload: identifier with zero byte, version 1.2, density unit 1 (dots per
        // inch), then 300 dpi horizontally and vertically in big-endian order, and a 0x0
        // thumbnail.
        const std::vector<uint8_t> app0 = {'J', 'F', 'I', 'F', 0, 1, 2, 1, 300 >> 8, 300 & 255, 300 >> 8, 300 & 255, 0, 0};
        EXPECT_EQ(seg[1].payload, app0);
        // COM: length 47 = 2 + 44 characters + the zero byte.
        std::vector<uint8_t> com(kComment, kComment + sizeof kComment);
        // sizeof counts the terminating zero, so 45 bytes is the whole payload.
        ASSERT_EQ(sizeof kComment, 45u);
        EXPECT_EQ(seg[2].payload, com);

        // SOF0 follows the DQT segments, so its index is 4 with one table and 5 with two.
        const Segment &sof = seg[c.channels == 1 ? 4 : 5];
        // Precision 8, then height 24 and width 40 as big-endian 16-bit values, then the component
        // count.
        std::vector<uint8_t> sofExpected = {8, 0, 24, 0, 40, uint8_t(c.channels)};
        const uint8_t tables[3] = {0, 1, 1};
        for (int i = 0; i < c.channels; ++i) {
            sofExpected.push_back(uint8_t(i));
            // 0x11 means one-by-one sampling, so every component is coded at full resolution
            // (4:4:4).
            sofExpected.push_back(0x11);
            sofExpected.push_back(tables[i]);
        }
        EXPECT_EQ(sof.payload, sofExpected);

        std::vector<uint8_t> sosExpected = {uint8_t(c.channels)};
        for (int i = 0; i < c.channels; ++i) {
            sosExpected.push_back(uint8_t(i));
            // Multiplying by 0x11 puts the same table index in both the DC and AC nibbles: 0x00
            // for luma and 0x11 for chroma.
            sosExpected.push_back(uint8_t(tables[i] * 0x11));
        }
        // Spectral start 0, end 63 and approximation 0, which together mean one full sequential
        // scan.
        for (uint8_t b : {0, 63, 0})
            sosExpected.push_back(b);
        // The SOS segment is second to last, directly before EOI.
        EXPECT_EQ(seg[seg.size() - 2].payload, sosExpected);
    }
}

TEST(JpegEncoderLayout, CommentTextIsAppendedAndCut)
{
    const Raster r = imagetest::makePhoto(8, 8, 1);
    std::string longText(200, 'x');
    CVGMemBuffOutput out;
    out.Open(64);
    CJPEGEncoder enc;
    ASSERT_EQ(enc.SetSource(const_cast<uint8_t *>(r.samples.data()), 8, IppiSize{8, 8}, 1, JPEG_COLOR_GRAY), 0);
    ASSERT_EQ(enc.SetDestination(&out), 0);
    ASSERT_EQ(enc.SetParams(JPEG_MODE_BASELINE, JPEG_COLOR_GRAY, JPEG_SAMPLING_444, 0, 0, 75), 0);
    // A length of 65534 must be refused up front with JPEG_ERR_WRONG_PARAMETERS, and the call must
    // not fail the setup that follows.
    EXPECT_EQ(enc.SetComment(65534, &longText[0]), JPEG_ERR_WRONG_PARAMETERS);
    ASSERT_EQ(enc.SetComment(int(longText.size()), &longText[0]), 0);
    ASSERT_EQ(enc.WriteHeader(), 0);
    ASSERT_EQ(enc.WriteData(), 0);
    uint64_t size = 0;
    // Position gives the number of bytes written, because this output was opened at 64 bytes and
    // grew beyond that.
    out.Position(size);
    const std::vector<Segment> seg = parseMarkers(std::vector<uint8_t>(out.Data(), out.Data() + size));
    out.Free();
    ASSERT_GE(seg.size(), 3u);
    // The user text is appended after "; " and cut to 127 characters. The payload is 44 + 2 + 127
    // = 173 characters plus the zero byte.
    const std::string expected = std::string(kComment) + "; " + std::string(127, 'x');
    ASSERT_EQ(seg[2].marker, 0xfe);
    EXPECT_EQ(std::string(seg[2].payload.begin(), seg[2].payload.end()), expected + '\0');
}

// Our DQT tables against those cjpeg writes for the same quality, and our
// default DHT segments against cjpeg's (the Annex K tables).
TEST(JpegEncoderTables, QuantAndHuffmanTablesMatchCjpeg)
{
    imagetest::TempDir dir;
    const Raster r = imagetest::makePhoto(32, 16, 3);
    ASSERT_TRUE(imagetest::writePnm(dir.file("in.ppm"), r));
    // These qualities span both scaling branches and both clamping ends of the quantiser tables.
    for (int q : {1, 25, 50, 75, 90, 100}) {
        SCOPED_TRACE(q);
        const std::string out = dir.file("q" + std::to_string(q) + ".jpg");
        ASSERT_EQ(imagetest::run("cjpeg -baseline -quality " + std::to_string(q) + " -outfile '" + out + "' '" +
                                 dir.file("in.ppm") + "'"),
                  0);
        const std::vector<Segment> theirs = parseMarkers(imagetest::readFile(out));
        const std::vector<Segment> ours = parseMarkers(streamEncode(r, VG_IM_RGB, q, 72));
        ASSERT_FALSE(theirs.empty());
        ASSERT_FALSE(ours.empty());
        const auto ourTables = dqtTables(ours);
        // Each encoder's DQT tables are compared by index, so luma and chroma are checked
        // separately.
        EXPECT_EQ(ourTables[0], dqtTables(theirs)[0]);
        EXPECT_EQ(ourTables[1], dqtTables(theirs)[1]);
        if (q == 100) {
            // At quality 100 every luma step is 1.
            EXPECT_EQ(ourTables[0], std::vector<int>(64, 1));
        }
        if (q == 1) {
            // At quality 1 every chroma step saturates at 255, the largest value an 8-bit baseline
            // table can hold.
            EXPECT_EQ(ourTables[1], std::vector<int>(64, 255));
        }

        std::vector<std::vector<uint8_t>> dhtOurs, dhtTheirs;
        for (const Segment &s : ours) {
            if (s.marker == 0xc4)
                dhtOurs.push_back(s.payload);
        }
        for (const Segment &s : theirs) {
            if (s.marker == 0xc4)
                dhtTheirs.push_back(s.payload);
        }
        // Sorting the payloads ignores the order in which the two encoders write their DHT
        // segments.
        std::sort(dhtOurs.begin(), dhtOurs.end());
        std::sort(dhtTheirs.begin(), dhtTheirs.end());
        EXPECT_EQ(dhtOurs, dhtTheirs);
    }
    // Quality 50 is the Annex K tables themselves.
    const auto k = dqtTables(parseMarkers(streamEncode(r, VG_IM_RGB, 50, 72)));
    for (int i = 0; i < 64; ++i) {
        // DQT stores values in zigzag order, so entry i is compared with the Annex K value at
        // natural position kZigzagToNatural[i].
        EXPECT_EQ(k[0][size_t(i)], jpegtables::kLumaQuant[jpegtables::kZigzagToNatural[i]]);
        EXPECT_EQ(k[1][size_t(i)], jpegtables::kChromaQuant[jpegtables::kZigzagToNatural[i]]);
    }
}

TEST(JpegEncoderStream, BGRASourceWritesTheSameFileAsRGB)
{
    const Raster rgb = imagetest::makePhoto(37, 21, 3);
    const std::vector<uint8_t> fromRGB = streamEncode(rgb, VG_IM_RGB, 90, 150);
    ASSERT_FALSE(fromRGB.empty());
    // Different alpha bytes (and the mask layout) change nothing.
    EXPECT_EQ(streamEncode(toBGRA(rgb, 0), VG_IM_BGRA, 90, 150), fromRGB);
    EXPECT_EQ(streamEncode(toBGRA(rgb, 99), VG_IM_BGRA_MASK, 90, 150), fromRGB);
}

TEST(JpegEncoderStream, WantedLayoutChoosesTheFileColour)
{
    const Raster rgb = imagetest::makePhoto(24, 16, 3);
    const Raster grey = imagetest::makePhoto(24, 16, 1);
    struct Case {
        const Raster *src;
        _VG_IM_COLOR layout, wanted, out;
        int components;
    };
    // A wanted layout of VG_IM_NONE keeps the source colour. GRAY forces a one-component file, and
    // BGRA_MASK on a grey source yields a three-component RGB file.
    const Case cases[] = {
        {&rgb, VG_IM_RGB, VG_IM_NONE, VG_IM_RGB, 3},   {&rgb, VG_IM_RGB, VG_IM_GRAY, VG_IM_GRAY, 1},
        {&grey, VG_IM_GRAY, VG_IM_NONE, VG_IM_GRAY, 1}, {&grey, VG_IM_GRAY, VG_IM_BGRA_MASK, VG_IM_RGB, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.wanted));
        _VG_IM_COLOR produced = VG_IM_NONE;
        const std::vector<uint8_t> file = streamEncode(*c.src, c.layout, 90, 72, c.wanted, &produced);
        ASSERT_FALSE(file.empty()) << getLibVgErrorStr();
        EXPECT_EQ(produced, c.out);
        Raster decoded;
        ASSERT_TRUE(djpegDecode(file, decoded));
        EXPECT_EQ(decoded.channels, c.components);
    }
    // A grey source coded as YCbCr keeps neutral chroma: the decode is grey.
    Raster decoded;
    // Asking for RGB from a grey source codes three components. Neutral chroma then means the
    // decoded R, G and B may differ by at most 1.
    ASSERT_TRUE(djpegDecode(streamEncode(grey, VG_IM_GRAY, 95, 72, VG_IM_RGB), decoded));
    for (size_t i = 0; i < decoded.samples.size(); i += 3) {
        EXPECT_NEAR(decoded.samples[i], decoded.samples[i + 1], 1);
        EXPECT_NEAR(decoded.samples[i], decoded.samples[i + 2], 1);
    }
}

TEST(JpegEncoderStream, FailuresReportTextAndDropTheMemoryOutput)
{
    const Raster r = imagetest::makePhoto(8, 8, 3);
    const lvgptr_2 image = imagetest::holderOf(r.samples);
    const lvgptr_2 empty;
    _VG_IM_COLOR produced;

    CVGMemBuffOutput closed;
    // An output that was never opened must fail with its own text, before any source check.
    EXPECT_FALSE(encodeStreamJPEG(image, 8, 8, VG_IM_RGB, &closed, produced, 90, 72, VG_IM_NONE));
    EXPECT_STREQ(getLibVgErrorStr(), "JPEG Encoder : Destination stream not inited");
    // A null output must also fail; the test does not check its text.
    EXPECT_FALSE(encodeStreamJPEG(image, 8, 8, VG_IM_RGB, nullptr, produced, 90, 72, VG_IM_NONE));

    struct Case {
        const char *name;
        bool nullData;
        int width;
        _VG_IM_COLOR layout, wanted;
        const char *text;
    };
    const Case cases[] = {
        {"empty", true, 8, VG_IM_RGB, VG_IM_NONE, "JPEG Encoder : Source buffer is empty"},
        {"source 2", false, 8, _VG_IM_COLOR(2), VG_IM_NONE, "JPEG Encoder : Unsupported source color"},
        {"source 6", false, 8, _VG_IM_COLOR(6), VG_IM_NONE, "JPEG Encoder : Unsupported source color"},
        {"wanted 2", false, 8, VG_IM_RGB, _VG_IM_COLOR(2), "JPEG Encoder : Unsupported destination color"},
        {"zero width", false, 0, VG_IM_RGB, VG_IM_NONE, "JPEG Encoder : Source setting error (wrong parameters)"},
        {"huge width", false, 1 << 30, VG_IM_RGB, VG_IM_NONE, "JPEG Encoder : Source setting error (wrong parameters)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CVGMemBuffOutput out;
        ASSERT_EQ(out.Open(64), 0);
        // Every case except nullData uses the valid 8x8 image, so each error is caused by its
        // single changed argument.
        EXPECT_FALSE(encodeStreamJPEG(c.nullData ? empty : image, c.width, 8, c.layout, &out, produced, 90, 72, c.wanted));
        EXPECT_STREQ(getLibVgErrorStr(), c.text);
        EXPECT_EQ(out.Data(), nullptr);  // Free dropped the buffer
        EXPECT_FALSE(out.IsInited());
    }

    // Success crops the memory output to the file.
    CVGMemBuffOutput out;
    ASSERT_EQ(out.Open(1 << 16), 0);
    ASSERT_TRUE(encodeStreamJPEG(image, 8, 8, VG_IM_RGB, &out, produced, 90, 72, VG_IM_NONE));
    uint64_t size = 0, pos = 0;
    out.Size(size);
    out.Position(pos);
    // Equal size and position mean the buffer was cut back from 1 << 16 bytes to exactly the
    // written file.
    EXPECT_EQ(size, pos);
    // The file ends with the EOI marker FF D9.
    EXPECT_EQ(out.Data()[pos - 2], 0xff);
    EXPECT_EQ(out.Data()[pos - 1], 0xd9);
    out.Free();
}
