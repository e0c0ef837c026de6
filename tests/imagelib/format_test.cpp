// Format detection and the generic decode/encode entry points.
#include "testpaths.h"
#include "imagelib/imagelib.h"
#include "imagetest_helpers.h"
#include "streamtest_helpers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using imagetest::Bytes;

namespace {

// Copies each char into a byte vector, so a literal built with an explicit length (as with the
// embedded zero byte below) keeps every byte; an empty string gives an empty vector.
Bytes bytesOf(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// Encodes through encodeStream into memory; empty on failure.
Bytes encodeBytes(Bytes &pixels, int width, int height, _VG_IM_COLOR layout, _VG_IM_FMT format, int quality,
                  Bytes *ext = nullptr)
{
    lvgptr_2 image = imagetest::holderOf(pixels, ext);
    CVGMemBuffOutput output;
    output.Open(256);
    _VG_IM_COLOR written = VG_IM_NONE;
    // The two trailing arguments are the quality and 96; written receives the layout the encoder
    // reports, which this helper drops, and any failure is reported only as an empty result.
    if (!encodeStream(image, width, height, layout, &output, format, written, nullptr, quality, 96))
        return {};
    Bytes out = imagetest::outputBytes(output);
    // The buffer is freed only after outputBytes has copied it, so the returned vector stays
    // usable.
    output.Free();
    return out;
}

std::string pngSuite(const char *name)
{
    // For example "basn2c08" gives PB_TEST_DATA_DIR followed by /pngsuite/basn2c08.png.
    return std::string(PB_TEST_DATA_DIR) + "/pngsuite/" + name + ".png";
}

} // namespace

TEST(StreamFormat, RecognisesFormatsByTheirFirstBytes)
{
    struct Case { std::string bytes; _VG_IM_FMT format; };
    // The cases show the matching rules: JPEG accepts FF fill bytes before D8, but a zero byte
    // between them breaks the match; PNG needs at least the six bytes given; the CDCT tag is
    // matched on 11 bytes, while the CDCTMIP tag also needs the brace after HDR.
    const Case cases[] = {
        {"\xFF\xD8\xFF\xE0", VG_FMT_JPEG},
        {"\xFF\xFF\xFF\xD8", VG_FMT_JPEG},   // fill bytes before SOI
        {std::string("\xFF\x00\xD8", 3), VG_FMT_UNKNOWN},
        {"\xFF\xFF", VG_FMT_UNKNOWN},
        {"\x89PNG\r\n", VG_FMT_PNG},
        {"\x89PN", VG_FMT_UNKNOWN},
        {"VGI CDCTHDR{....", VG_FMT_CDCT},
        {"VGI CDCTHDRx", VG_FMT_CDCT},        // only 11 bytes are compared
        {"VGI CDCTHD", VG_FMT_UNKNOWN},
        {"VGI CDCTMIPHDR{", VG_FMT_CDCTMIP},
        {"VGI CDCTMIPHDRx", VG_FMT_UNKNOWN},
        {"GIF89a", VG_FMT_UNKNOWN},
        {"", VG_FMT_UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        // Behind three other bytes: detection starts at the position and keeps it.
        const Bytes bytes = bytesOf("abc" + c.bytes);
        CVGMemBuffInput input;
        imagetest::openInput(input, bytes);
        // Seek returns 0 on success; for the empty case offset 3 equals the buffer size and Seek
        // returns 1, so that case reaches the end through SeekEnd instead.
        ASSERT_EQ(input.Seek(3, CVGBaseStream::SeekBegin), c.bytes.empty() ? 1 : 0);
        if (c.bytes.empty())
            input.Seek(0, CVGBaseStream::SeekEnd);
        EXPECT_EQ(getStreamFormat(&input), c.format);
        uint64_t position = 0;
        input.Position(position);
        // The position is back at 3 whether the format was found or not.
        EXPECT_EQ(position, 3u);
    }
    // An input that was never opened and a null pointer both give unknown rather than an error.
    CVGMemBuffInput closed;
    EXPECT_EQ(getStreamFormat(&closed), VG_FMT_UNKNOWN);
    EXPECT_EQ(getStreamFormat(nullptr), VG_FMT_UNKNOWN);
}

TEST(StreamFormat, ParamsRestoreThePositionAndNestTheReadersText)
{
    // Five leading bytes, so the PNG header is read from position 5 and that position must be
    // restored afterwards.
    Bytes bytes = bytesOf("12345");
    const Bytes png = imagetest::readFile(pngSuite("basn3p08"));
    bytes.insert(bytes.end(), png.begin(), png.end());
    CVGMemBuffInput input;
    imagetest::openInput(input, bytes);
    input.Seek(5, CVGBaseStream::SeekBegin);
    _VG_IM_FMT format = VG_FMT_UNKNOWN;
    int w = 0, h = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    // The last argument, a CCDCTData pointer elsewhere, is null because a PNG carries no container
    // texts.
    ASSERT_TRUE(getStreamParams(&input, format, w, h, layout, nullptr)) << getLibVgErrorStr();
    EXPECT_EQ(format, VG_FMT_PNG);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    // The shown code expects VG_IM_RGB for this file's header.
    EXPECT_EQ(layout, VG_IM_RGB);
    uint64_t position = 0;
    input.Position(position);
    EXPECT_EQ(position, 5u);

    // Twenty bytes hold the 8-byte signature, the IHDR length and name (8 bytes) and only 4 of its
    // 13 data bytes, so the header read fails partway.
    const Bytes truncated(png.begin(), png.begin() + 20);
    CVGMemBuffInput cut;
    imagetest::openInput(cut, truncated);
    EXPECT_FALSE(getStreamParams(&cut, format, w, h, layout, nullptr));
    // Each reader's message is wrapped in parentheses behind its caller's prefix, here PNG Params
    // inside Stream Params.
    EXPECT_STREQ(getLibVgErrorStr(), "Stream Params : (PNG Params : Header read error (Error reading png file))");

    const Bytes gif = bytesOf("GIF89a......");
    CVGMemBuffInput other;
    imagetest::openInput(other, gif);
    EXPECT_FALSE(getStreamParams(&other, format, w, h, layout, nullptr));
    // The format output is overwritten with unknown even though the call fails; it held PNG from
    // the first call.
    EXPECT_EQ(format, VG_FMT_UNKNOWN);
    EXPECT_STREQ(getLibVgErrorStr(), "Stream Params : Unsupported image format");
}

TEST(StreamDecoder, RefusesClosedAndUnknownStreams)
{
    CVGMemBuffInput closed;
    lvgptr_2 image;
    image.data = static_cast<unsigned char *>(std::malloc(16));  // freed by the decoder
    image.dataSize = 16;
    _VG_IM_FMT format;
    // The sizes start at 1 so the check below proves the decoder writes zero to each of them on
    // failure.
    int sw = 1, sh = 1, ow = 1, oh = 1;
    _VG_IM_COLOR sl, ol;
    EXPECT_FALSE(decodeStream(&closed, format, sw, sh, sl, image, ow, oh, ol, nullptr, 0, VG_IM_NONE, false));
    EXPECT_STREQ(getLibVgErrorStr(), "Stream Decoder : Source stream not inited");
    // The decoder has released the malloc'd block and left the holder's pointer null.
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(sw + sh + ow + oh, 0);

    const imagetest::Decoded d = imagetest::decodeBytes(bytesOf("GIF89a......"));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "Stream Decoder : Unsupported image format");
}

TEST(StreamDecoder, PngKeepsOrMapsLayoutsAndHitsTheMetric)
{
    // wanted is a raw value cast to _VG_IM_COLOR; metric 0 keeps the source size, otherwise the
    // larger side becomes the metric, so these square 32 x 32 files become 128 x 128, 16 x 16 or 8
    // x 8.
    struct Case { const char *file; int wanted; int metric; _VG_IM_COLOR layout; int width; int height; };
    const Case cases[] = {
        {"basn0g08", 0, 0, VG_IM_GRAY, 32, 32},
        {"basn4a08", 0, 0, VG_IM_BGRA, 32, 32},       // grey + alpha leaves as BGRA
        {"basn4a08", 1, 0, VG_IM_GRAY, 32, 32},
        {"basn2c08", 5, 0, VG_IM_BGRA, 32, 32},       // no mask stream: BGRA
        {"tbbn3p08", 0, 0, VG_IM_BGRA, 32, 32},
        {"basn2c08", 0, 32, VG_IM_RGB, 32, 32},       // metric = larger side: unchanged
        {"basn2c08", 3, 128, VG_IM_RGB, 128, 128},    // enlarged
        {"basn4a08", 0, 16, VG_IM_BGRA, 16, 16},
        {"basn0g08", 0, 8, VG_IM_GRAY, 8, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " wanted " + std::to_string(c.wanted) + " metric " +
                     std::to_string(c.metric));
        const imagetest::Decoded d =
            imagetest::decodeBytes(imagetest::readFile(pngSuite(c.file)), c.metric, _VG_IM_COLOR(c.wanted));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.format, VG_FMT_PNG);
        EXPECT_EQ(d.srcWidth, 32);
        EXPECT_EQ(d.layout, c.layout);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        // For example the 128 x 128 RGB case needs 128 * 128 * 3 = 49152 bytes.
        EXPECT_EQ(d.data.size(), size_t(c.width) * c.height * getChanFromColor(c.layout));
        // No mask stream is given, so no mask plane comes back.
        EXPECT_TRUE(d.ext.empty());
    }
    // Metric equal to the larger side gives the codec's output unchanged.
    const Bytes file = imagetest::readFile(pngSuite("basn2c08"));
    // Equal pixel data proves that a metric matching the larger side skips resampling entirely.
    EXPECT_EQ(imagetest::decodeBytes(file, 32).data, imagetest::decodeBytes(file, 0).data);
}

TEST(StreamDecoder, BigPhotoReachesTheMetricFromEveryFormat)
{
    const int W = 4000, H = 3000;
    // A 4000 x 3000 RGB gradient; at metric 128 the larger side 4000 becomes 128 and the height
    // follows as 3000 * 128 / 4000 = 96.
    Bytes rgb = imagetest::gradientImage(W, H, 3);
    struct Case { const char *name; Bytes bytes; };
    std::vector<Case> cases;
    cases.push_back({"png", encodeBytes(rgb, W, H, VG_IM_RGB, VG_FMT_PNG, 1)});
    cases.push_back({"jpeg", encodeBytes(rgb, W, H, VG_IM_RGB, VG_FMT_JPEG, 90)});
    cases.push_back({"cdct", encodeBytes(rgb, W, H, VG_IM_RGB, VG_FMT_CDCT, 90)});
    {
        // The editor's import: a JPEG wrapped with one level of 1024.
        CVGMemBuffInput jpeg;
        imagetest::openInput(jpeg, cases[1].bytes);
        CVGMemBuffOutput output;
        output.Open(1024);
        int w, h;
        _VG_IM_COLOR l;
        // This container is built from the JPEG's bytes directly, not from the pixel buffer.
        ASSERT_TRUE(convertStreamJpegToStreamCDCTMIP(&jpeg, w, h, l, &output, nullptr, 90, 1024, 1024, 1, 1, true))
            << getLibVgErrorStr();
        cases.push_back({"cdctmip", imagetest::outputBytes(output)});
        output.Free();
    }
    // formats runs in the same order as cases, so index i gives the expected format of cases[i].
    const _VG_IM_FMT formats[] = {VG_FMT_PNG, VG_FMT_JPEG, VG_FMT_CDCT, VG_FMT_CDCTMIP};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // An empty entry means its encode failed, and the library's last error text says why.
        ASSERT_FALSE(cases[i].bytes.empty()) << getLibVgErrorStr();
        for (_VG_IM_COLOR wanted : {VG_IM_NONE, VG_IM_GRAY, VG_IM_BGRA}) {
            const imagetest::Decoded d = imagetest::decodeBytes(cases[i].bytes, 128, wanted, nullptr, 0, true);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.format, formats[i]);
            EXPECT_EQ(d.srcWidth, W);
            EXPECT_EQ(d.srcHeight, H);
            // The source layout stays RGB for every wanted layout; only the output layout follows
            // the request, with VG_IM_NONE keeping RGB.
            EXPECT_EQ(d.srcLayout, VG_IM_RGB);
            EXPECT_EQ(d.width, 128);
            EXPECT_EQ(d.height, 96);
            EXPECT_EQ(d.layout, wanted == VG_IM_NONE ? VG_IM_RGB : wanted);
            EXPECT_EQ(d.data.size(), size_t(128 * 96 * getChanFromColor(d.layout)));
        }
    }
}

TEST(StreamDecoder, AttachesAMaskOnlyToBgraWhenAsked)
{
    const Bytes photo = imagetest::readFile(pngSuite("basn6a08"));  // 32 x 32 BGRA
    const Bytes rgb = imagetest::readFile(pngSuite("basn2c08"));
    Bytes grey = imagetest::gradientImage(16, 16, 1);
    const Bytes maskPng = encodeBytes(grey, 16, 16, VG_IM_GRAY, VG_FMT_PNG, 1);
    ASSERT_FALSE(maskPng.empty());

    // The cases cover an open mask with a BGRA result (mask attached), a wanted layout that yields
    // plain BGRA despite the mask, an unopened mask stream, and an RGB image that ignores the
    // mask.
    struct Case { const Bytes *image; int wanted; bool openMask; _VG_IM_COLOR layout; };
    const Case cases[] = {
        {&photo, 0, true, VG_IM_BGRA_MASK}, {&photo, 5, true, VG_IM_BGRA_MASK}, {&photo, 4, true, VG_IM_BGRA},
        {&photo, 0, false, VG_IM_BGRA},     {&rgb, 0, true, VG_IM_RGB},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.wanted) + (c.openMask ? " mask" : " closed"));
        // mask is passed to decodeStream even when never opened; the shown expectations treat an
        // unopened stream as no mask.
        CVGMemBuffInput input, mask;
        imagetest::openInput(input, *c.image);
        if (c.openMask)
            imagetest::openInput(mask, maskPng);
        lvgptr_2 image;
        _VG_IM_FMT format;
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        ASSERT_TRUE(decodeStream(&input, &mask, format, sw, sh, sl, image, ow, oh, ol, nullptr, 0,
                                 _VG_IM_COLOR(c.wanted), false)) << getLibVgErrorStr();
        imagetest::Decoded d;
        // takePlanes moves the holder's pixel and mask planes into d.
        imagetest::takePlanes(image, d);
        EXPECT_EQ(ol, c.layout);
        // The 16 x 16 mask is resampled to the image's 32 x 32.
        EXPECT_EQ(d.ext.size(), c.layout == VG_IM_BGRA_MASK ? 32u * 32u : 0u);
    }

    // A CDCTMIP mask is refused.
    Bytes tiny = imagetest::gradientImage(8, 8, 1);
    CVGMemBuffOutput output;
    output.Open(64);
    _VG_IM_COLOR written;
    lvgptr_2 tinyImage = imagetest::holderOf(tiny);
    ASSERT_TRUE(encodeStreamCDCTMIP(tinyImage, 8, 8, VG_IM_GRAY, &output, written, nullptr, 90, 8, 8, 1, 1, false,
                                    CDCT_COMPRESS_PNG)) << getLibVgErrorStr();
    const Bytes mip = imagetest::outputBytes(output);
    output.Free();
    CVGMemBuffInput input, mask;
    imagetest::openInput(input, photo);
    imagetest::openInput(mask, mip);
    lvgptr_2 image;
    _VG_IM_FMT format;
    int sw, sh, ow, oh;
    _VG_IM_COLOR sl, ol;
    // The photo itself is valid, so the refusal comes from the mask's format alone, and the holder
    // is left null.
    EXPECT_FALSE(decodeStream(&input, &mask, format, sw, sh, sl, image, ow, oh, ol, nullptr, 0, VG_IM_NONE, false));
    EXPECT_STREQ(getLibVgErrorStr(), "Stream Decoder : Unsupported image format");
    EXPECT_EQ(image.data, nullptr);
}

TEST(StreamEncoder, DispatchesByFormatAndRefusesTheRest)
{
    Bytes rgb = imagetest::gradientImage(40, 30, 3);
    // PNG quality is the compression level, capped at 3 (zlib level 9).
    const Bytes png = encodeBytes(rgb, 40, 30, VG_IM_RGB, VG_FMT_PNG, 90);
    // The index checked below is idat + 1 = 42, so the encoded file must be longer than that.
    ASSERT_GT(png.size(), 45u);
    // The IHDR chunk takes 4 length + 4 name + 13 data + 4 CRC = 25 bytes, so idat points at the
    // first zlib byte.
    const size_t idat = 8 + 25 + 8;  // signature, IHDR, IDAT length and name
    EXPECT_EQ(std::string(png.begin() + idat - 4, png.begin() + idat), "IDAT");
    // That byte is the zlib FLG byte, whose top two bits hold the compression level; 3 is the
    // highest.
    EXPECT_EQ(png[idat + 1] >> 6, 3);
    const imagetest::Decoded back = imagetest::decodeBytes(png);
    ASSERT_TRUE(back.ok);
    // PNG is lossless, so the decoded pixels equal the gradient exactly.
    EXPECT_EQ(back.data, rgb);

    lvgptr_2 image = imagetest::holderOf(rgb);
    CVGMemBuffOutput output;
    output.Open(64);
    // written starts as RGB so the check below shows a refused format sets it to VG_IM_NONE.
    _VG_IM_COLOR written = VG_IM_RGB;
    EXPECT_FALSE(encodeStream(image, 40, 30, VG_IM_RGB, &output, VG_FMT_CDCTMIP, written, nullptr, 90, 96));
    EXPECT_STREQ(getLibVgErrorStr(), "Stream Encoder : Unsupported image format");
    EXPECT_EQ(written, VG_IM_NONE);
    EXPECT_FALSE(encodeStream(image, 40, 30, VG_IM_RGB, &output, VG_FMT_UNKNOWN, written, nullptr, 90, 96));
    EXPECT_STREQ(getLibVgErrorStr(), "Stream Encoder : Unsupported image format");
    lvgptr_2 empty;
    // A default holder has no pixels, which is refused before any encoding.
    EXPECT_FALSE(encodeStream(empty, 40, 30, VG_IM_RGB, &output, VG_FMT_PNG, written, nullptr, 1, 96));
    EXPECT_STREQ(getLibVgErrorStr(), "Stream Encoder : Source buffer is empty");
    CVGMemBuffOutput closed;
    EXPECT_FALSE(encodeStream(image, 40, 30, VG_IM_RGB, &closed, VG_FMT_PNG, written, nullptr, 1, 96));
    EXPECT_STREQ(getLibVgErrorStr(), "Stream Encoder : Destination stream not inited");
    // A layout value the PNG encoder rejects; its message comes back nested inside the stream
    // encoder's text.
    EXPECT_FALSE(encodeStream(image, 40, 30, _VG_IM_COLOR(7), &output, VG_FMT_PNG, written, nullptr, 1, 96));
    EXPECT_STREQ(getLibVgErrorStr(), "Stream Encoder : (PNG Encoder : Header read error (Source color error))");
    output.Free();
}

TEST(StreamDecoder, HostileBytesAfterAValidStartFailWithAText)
{
    // Valid starts of every format, then noise; and every prefix of valid files.
    Bytes grey = imagetest::gradientImage(24, 16, 1);
    Bytes bgra = imagetest::gradientImage(24, 16, 4);
    std::vector<Bytes> valid = {
        imagetest::readFile(pngSuite("basi6a16")),
        encodeBytes(bgra, 24, 16, VG_IM_BGRA, VG_FMT_PNG, 1),
    };
    {
        CVGMemBuffOutput output;
        output.Open(64);
        _VG_IM_COLOR written;
        // Both texts are stored so that cut and noisy containers also exercise the text reading.
        CCDCTData texts;
        texts.str_1("first");
        texts.str_2("second");
        lvgptr_2 image = imagetest::holderOf(bgra, &grey);
        ASSERT_TRUE(encodeStreamCDCT(image, 24, 16, VG_IM_BGRA_MASK, &output, written, &texts, 90, CDCT_COMPRESS_PNG));
        valid.push_back(imagetest::outputBytes(output));
        output.Free();
        output.Open(64);
        ASSERT_TRUE(encodeStreamCDCTMIP(image, 24, 16, VG_IM_BGRA_MASK, &output, written, &texts, 90, 16, 8, 2, 2,
                                        true, CDCT_COMPRESS_PNG)) << getLibVgErrorStr();
        valid.push_back(imagetest::outputBytes(output));
        output.Free();
    }
    // A fixed seed keeps the noise, and so any failure, reproducible.
    std::mt19937 rng(12345);
    for (const Bytes &file : valid) {
        // Each whole file must decode before its prefixes are tested, so a prefix failure reflects
        // the cut rather than a bad file.
        ASSERT_TRUE(imagetest::decodeBytes(file).ok);
        // The step grows as 1 + cut / 8: steps of 1 up to cut 8, then 2 up to 16, then 3, so short
        // prefixes are tried densely and long files stay affordable.
        for (size_t cut = 1; cut < file.size(); cut += 1 + cut / 8) {
            SCOPED_TRACE(cut);
            const Bytes prefix(file.begin(), file.begin() + cut);
            CCDCTData texts;
            // Metric 8 reads the container's last level, so every cut is felt.
            const imagetest::Decoded d = imagetest::decodeBytes(prefix, 8, VG_IM_NONE, &texts);
            EXPECT_FALSE(d.ok);
            EXPECT_FALSE(d.error.empty());
            // A failed decode must leave the holder cleared, with nothing allocated left behind.
            EXPECT_TRUE(d.holderCleared);
            Bytes noisy = prefix;
            for (int i = 0; i < 200; ++i)
                noisy.push_back(uint8_t(rng()));
            const imagetest::Decoded n = imagetest::decodeBytes(noisy, 64, VG_IM_NONE, &texts);
            // Random bytes after a cut may still form a stream the decoder accepts, so only
            // failures are checked.
            if (!n.ok) {
                EXPECT_FALSE(n.error.empty());
                EXPECT_TRUE(n.holderCleared);
            }
            _VG_IM_FMT format;
            int w, h;
            _VG_IM_COLOR l;
            CVGMemBuffInput input;
            imagetest::openInput(input, noisy);
            // The result is not checked; the call must only run through noisy input without
            // crashing.
            getStreamParams(&input, format, w, h, l, &texts);
        }
    }
}
