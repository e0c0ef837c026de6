// The JPEG decoder against the peer decoder (djpeg) on a generated corpus,
// the peer codec's 12-bit and lossless files, and the stream functions.
#include "testpaths.h"
#include "jpegdec_helpers.h"

#include "imagelib/jpeg/jpegdecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace jpegdectest;

namespace {

struct CorpusCase {
    const char *name;
    int width, height, channels;
    const char *args;
    double minPsnr;  // dB against djpeg: ours and the peer's filters differ slightly
};

// 45 dB where no chroma is up-sampled, 38 dB where our up-sampling (which
// repeats the edge at MCU-row bottoms) differs from the peer's.
const CorpusCase kCorpus[] = {
    {"s444", 96, 64, 3, "-quality 90 -sample 1x1", 45},
    {"s422", 96, 64, 3, "-quality 90 -sample 2x1", 38},
    {"s420", 96, 64, 3, "-quality 90 -sample 2x2", 38},
    {"s440", 96, 64, 3, "-quality 90 -sample 1x2", 38},
    {"grey", 96, 64, 1, "-quality 90 -grayscale", 45},
    {"optimize", 96, 64, 3, "-quality 90 -optimize", 38},
    {"restart1", 96, 64, 3, "-quality 90 -restart 1", 38},
    {"restart16b", 96, 64, 3, "-quality 90 -restart 16B", 38},
    {"progressive", 96, 64, 3, "-quality 90 -progressive", 38},
    {"progressive444", 96, 64, 3, "-quality 90 -progressive -sample 1x1", 45},
    {"progressive_grey", 96, 64, 1, "-quality 90 -progressive", 45},
    {"one", 1, 1, 3, "-quality 90", 38},
    {"odd17x9", 17, 9, 3, "-quality 90", 38},
    {"odd17x9_422", 17, 9, 3, "-quality 90 -sample 2x1", 38},
    {"odd17x9_prog", 17, 9, 3, "-quality 90 -progressive", 38},
    {"big1001x601", 1001, 601, 3, "-quality 85", 38},
    {"restart16b_420_prog", 200, 120, 3, "-quality 80 -progressive -restart 2", 38},
};

} // namespace

TEST(JpegDecoderCorpus, MatchesPeerDecodeAtFullSize)
{
    for (const CorpusCase &c : kCorpus) {
        SCOPED_TRACE(c.name);
        std::string path = corpusJpeg(c.name, c.width, c.height, c.channels, c.args);
        ASSERT_FALSE(path.empty());
        Raster peer = peerDecode(path);
        StreamResult ours = decodeStream(fileBytes(path));
        ASSERT_TRUE(ours.ok) << ours.error;
        EXPECT_EQ(ours.srcWidth, c.width);
        EXPECT_EQ(ours.srcHeight, c.height);
        EXPECT_EQ(ours.outLayout, c.channels == 1 ? VG_IM_GRAY : VG_IM_RGB);
        ASSERT_EQ(ours.outWidth, peer.width);
        ASSERT_EQ(ours.outHeight, peer.height);
        EXPECT_GE(imagetest::psnr(ours.raster(), peer), c.minPsnr);
    }
}

TEST(JpegDecoderCorpus, ReducedDecodesMatchPeerScaling)
{
    const CorpusCase cases[] = {
        {"s444", 96, 64, 3, "-quality 90 -sample 1x1", 35},
        {"s420", 96, 64, 3, "-quality 90 -sample 2x2", 35},
        {"s422", 96, 64, 3, "-quality 90 -sample 2x1", 35},
        {"s440", 96, 64, 3, "-quality 90 -sample 1x2", 35},
        {"grey", 96, 64, 1, "-quality 90 -grayscale", 35},
        {"progressive", 96, 64, 3, "-quality 90 -progressive", 35},
        {"big1001x601", 1001, 601, 3, "-quality 85", 35},
        {"odd17x9", 17, 9, 3, "-quality 90", 35},
    };
    const struct { _JPEG_DCT_SCALE scale; const char *arg; } scales[] = {
        {JPEG_SCALE_1_2, "-scale 1/2"}, {JPEG_SCALE_1_4, "-scale 1/4"}, {JPEG_SCALE_1_8, "-scale 1/8"}};
    for (const CorpusCase &c : cases) {
        std::string path = corpusJpeg(c.name, c.width, c.height, c.channels, c.args);
        Bytes jpeg = fileBytes(path);
        for (const auto &s : scales) {
            SCOPED_TRACE(std::string(c.name) + " " + s.arg);
            Raster peer = peerDecode(path, s.arg);
            CodecResult ours = decodeCodec(jpeg, c.channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_RGB,
                                           c.channels, s.scale);
            ASSERT_EQ(ours.dataStatus, JPEG_ERR_NONE) << ours.errorText;
            ASSERT_EQ(ours.image.width, peer.width);
            ASSERT_EQ(ours.image.height, peer.height);
            EXPECT_GE(imagetest::psnr(ours.image, peer), c.minPsnr);
        }
    }
}

// A large APP segment first, then a comment sized so that the SOS segment
// straddles the end of the reader's 16 KiB window with less than a window
// left behind it: the header pass must step back across that refill.
TEST(JpegDecoderCorpus, ScanHeaderAcrossBufferEndAfterLargeMetadata)
{
    std::string path = corpusJpeg("s420", 96, 64, 3, "-quality 90 -sample 2x2");
    Bytes jpeg = fileBytes(path);
    Bytes app(60000, 0x5a);
    Bytes withApp = insertSegment(jpeg, 2, 0xe2, app);
    const size_t reload = 2 + 4 + app.size();  // the reader reloads right after the APP2 skip
    size_t sos = findSegment(withApp, 0xda);
    // A COM segment right after the APP2 moves SOS to 4 bytes before the window end.
    const size_t target = reload + 16384 - 4;
    ASSERT_GT(target, sos + 4);
    Bytes fixture = insertSegment(withApp, reload, 0xfe, Bytes(target - sos - 4, 'c'));
    ASSERT_EQ(findSegment(fixture, 0xda), target);
    ASSERT_LT(fixture.size() - (reload + 16384), 16384u);

    imagetest::TempDir dir;
    imagetest::writeFile(dir.file("meta.jpg"), fixture);
    Raster peer = peerDecode(dir.file("meta.jpg"));
    StreamResult ours = decodeStream(fixture);
    ASSERT_TRUE(ours.ok) << ours.error;
    ASSERT_EQ(ours.outWidth, peer.width);
    ASSERT_EQ(ours.outHeight, peer.height);
    EXPECT_GE(imagetest::psnr(ours.raster(), peer), 38);

    int w = 0, h = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    CVGMemBuffInput in;
    in.Open(reinterpret_cast<const char *>(fixture.data()), fixture.size());
    EXPECT_TRUE(getStreamJPEGParams(&in, w, h, layout));
    EXPECT_EQ(w, 96);
    EXPECT_EQ(layout, VG_IM_RGB);
}

// Sequential frames coded one scan per component, and progressive ones whose
// DC scans carry one component each (non-interleaved order).
TEST(JpegDecoderCorpus, FramesCodedInSeveralScans)
{
    imagetest::TempDir dir;
    struct Script { const char *name; const char *text; const char *args; };
    const Script scripts[] = {
        {"seq_per_component", "0;\n1;\n2;\n", "-quality 90 -sample 2x2"},
        {"prog_dc_per_component",
         "0: 0 0 0 0;\n1: 0 0 0 0;\n2: 0 0 0 0;\n0: 1 63 0 0;\n1: 1 63 0 0;\n2: 1 63 0 0;\n",
         "-quality 90 -sample 2x2 -progressive"},
        {"prog_refine", "0,1,2: 0 0 0 1;\n0: 1 9 0 2;\n0: 10 63 0 2;\n1: 1 63 0 0;\n2: 1 63 0 0;\n"
                        "0: 1 63 2 1;\n0: 1 63 1 0;\n0,1,2: 0 0 1 0;\n",
         "-quality 90 -sample 2x2 -progressive"},
    };
    for (const Script &s : scripts) {
        SCOPED_TRACE(s.name);
        std::string script = dir.file(std::string(s.name) + ".txt");
        imagetest::writeFile(script, Bytes(s.text, s.text + std::strlen(s.text)));
        std::string path = corpusJpeg(s.name, 80, 56, 3, std::string(s.args) + " -scans '" + script + "'");
        ASSERT_FALSE(path.empty());
        Raster peer = peerDecode(path);
        StreamResult ours = decodeStream(fileBytes(path));
        ASSERT_TRUE(ours.ok) << ours.error;
        EXPECT_GE(imagetest::psnr(ours.raster(), peer), 38);
        // The whole-image output honours the scale too.
        Raster peerHalf = peerDecode(path, "-scale 1/2");
        CodecResult half = decodeCodec(fileBytes(path), JPEG_COLOR_RGB, 3, JPEG_SCALE_1_2);
        ASSERT_EQ(half.dataStatus, JPEG_ERR_NONE);
        EXPECT_GE(imagetest::psnr(half.image, peerHalf), 35);
    }
}

// Streams without DHT (motion-JPEG frames) get the standard tables.
TEST(JpegDecoderCorpus, StreamWithoutHuffmanTablesUsesStandardOnes)
{
    std::string path = corpusJpeg("s420", 96, 64, 3, "-quality 90 -sample 2x2");
    Bytes jpeg = fileBytes(path);  // cjpeg writes the standard tables unless optimising
    Bytes bare = removeSegments(jpeg, 0xc4);
    ASSERT_EQ(findSegment(bare, 0xc4), std::string::npos);
    StreamResult a = decodeStream(jpeg), b = decodeStream(bare);
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(a.pixels, b.pixels);
}

// Restart markers are taken whatever their number.
TEST(JpegDecoderCorpus, RestartNumbersAreNotChecked)
{
    std::string path = corpusJpeg("restart1", 96, 64, 3, "-quality 90 -restart 1");
    Bytes jpeg = fileBytes(path);
    Bytes renumbered = jpeg;
    size_t sos = findSegment(jpeg, 0xda);
    int count = 0;
    for (size_t i = sos + 2; i + 1 < renumbered.size(); i++)
        if (renumbered[i] == 0xff && renumbered[i + 1] >= 0xd0 && renumbered[i + 1] <= 0xd7) {
            renumbered[i + 1] = 0xd5;
            count++;
        }
    ASSERT_GT(count, 1);
    StreamResult a = decodeStream(jpeg), b = decodeStream(renumbered);
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(JpegDecoderColor, OutputLayoutsAndConversions)
{
    std::string colour = corpusJpeg("s420", 96, 64, 3, "-quality 90 -sample 2x2");
    std::string grey = corpusJpeg("grey", 96, 64, 1, "-quality 90 -grayscale");
    StreamResult rgb = decodeStream(fileBytes(colour), 0, VG_IM_RGB);
    ASSERT_TRUE(rgb.ok);

    // BGRA (also for wanted 5): the same colours, alpha 255, layout BGRA.
    for (_VG_IM_COLOR wanted : {VG_IM_BGRA, VG_IM_BGRA_MASK}) {
        StreamResult bgra = decodeStream(fileBytes(colour), 0, wanted);
        ASSERT_TRUE(bgra.ok);
        EXPECT_EQ(bgra.outLayout, VG_IM_BGRA);
        ASSERT_EQ(bgra.pixels.size(), size_t(96 * 64 * 4));
        bool same = true;
        for (size_t i = 0; i < size_t(96 * 64); i++) {
            same = same && bgra.pixels[4 * i] == rgb.pixels[3 * i + 2] && bgra.pixels[4 * i + 1] == rgb.pixels[3 * i + 1]
                   && bgra.pixels[4 * i + 2] == rgb.pixels[3 * i] && bgra.pixels[4 * i + 3] == 255;
        }
        EXPECT_TRUE(same);
    }

    // Colour to grey is the Y plane (as the peer's -grayscale).
    StreamResult y = decodeStream(fileBytes(colour), 0, VG_IM_GRAY);
    ASSERT_TRUE(y.ok);
    EXPECT_EQ(y.outLayout, VG_IM_GRAY);
    EXPECT_GE(imagetest::psnr(y.raster(), peerDecode(colour, "-grayscale")), 45);

    // Grey to RGB and BGRA repeats the grey byte.
    StreamResult g = decodeStream(fileBytes(grey));
    StreamResult g3 = decodeStream(fileBytes(grey), 0, VG_IM_RGB);
    StreamResult g4 = decodeStream(fileBytes(grey), 0, VG_IM_BGRA);
    ASSERT_TRUE(g.ok && g3.ok && g4.ok);
    EXPECT_EQ(g.outLayout, VG_IM_GRAY);
    bool dup = true;
    for (size_t i = 0; i < g.pixels.size(); i++) {
        dup = dup && g3.pixels[3 * i] == g.pixels[i] && g3.pixels[3 * i + 2] == g.pixels[i]
              && g4.pixels[4 * i + 1] == g.pixels[i] && g4.pixels[4 * i + 3] == 255;
    }
    EXPECT_TRUE(dup);

    for (int bad : {2, 6, -1}) {
        StreamResult r = decodeStream(fileBytes(colour), 0, _VG_IM_COLOR(bad));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "JPEG Decoder : Unsupported destination color");
        EXPECT_EQ(r.outWidth, 0);
    }
}

// Adobe files: transform 0 on three components is RGB (no YCbCr step);
// four-component CMYK is converted into colour layouts rather than refused.
TEST(JpegDecoderColor, AdobeRgbAndCmykFrames)
{
    imagetest::TempDir dir;
    const std::string py = std::string(imagetest::python3()) + " -c \"from PIL import Image; "
        "im = Image.new('CMYK', (32, 16), (0, 0, 0, 0)); "
        "im.paste((255, 0, 0, 0), (0, 0, 16, 16)); "
        "im.save('" + dir.file("cmyk.jpg") + "', quality=95)\"";
    ASSERT_EQ(imagetest::run(py), 0);
    Bytes cmyk = fileBytes(dir.file("cmyk.jpg"));
    CodecResult header = readHeader(cmyk);
    ASSERT_EQ(header.headerStatus, JPEG_ERR_NONE);
    EXPECT_EQ(header.channels, 4);
    StreamResult rgb = decodeStream(cmyk, 0, VG_IM_RGB);
    ASSERT_TRUE(rgb.ok) << rgb.error;
    EXPECT_EQ(rgb.srcLayout, VG_IM_RGB);
    // Left half full cyan: red channel low, green and blue high; right half white.
    const uint8_t *left = &rgb.pixels[(8 * 32 + 4) * 3];
    const uint8_t *right = &rgb.pixels[(8 * 32 + 28) * 3];
    EXPECT_LT(left[0], 40);
    EXPECT_GT(left[1], 215);
    EXPECT_GT(left[2], 215);
    EXPECT_GT(right[0], 215);

    // An RGB file marked Adobe transform 0 decodes without colour conversion.
    std::string path = corpusJpeg("s444", 96, 64, 3, "-quality 90 -sample 1x1");
    Bytes ycc = fileBytes(path);
    Bytes adobe = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0};
    Bytes marked = insertSegment(ycc, 2, 0xee, adobe);
    EXPECT_EQ(readHeader(marked).color, JPEG_COLOR_RGB);
    EXPECT_EQ(readHeader(ycc).color, JPEG_COLOR_YCBCR);
    // So its red channel is the first component: the luma of the unmarked file.
    CodecResult luma = decodeCodec(ycc, JPEG_COLOR_GRAY, 1);
    CodecResult asRgb = decodeCodec(marked, JPEG_COLOR_RGB, 3);
    ASSERT_EQ(asRgb.dataStatus, JPEG_ERR_NONE);
    ASSERT_EQ(luma.dataStatus, JPEG_ERR_NONE);
    bool same = true;
    for (size_t i = 0; i < luma.image.samples.size(); i++)
        same = same && asRgb.image.samples[3 * i] == luma.image.samples[i];
    EXPECT_TRUE(same);
}

// Lossless and 12/16-bit files written by the peer codec, with its decodes.
// The codec delivers samples above 8 bits as 16-bit values through its
// 16-bit destination; the stream functions ask for 8-bit samples, which such
// frames refuse (the destination precision must equal the frame's).
TEST(JpegDecoderPeerFiles, LosslessAndTwelveBitSamples)
{
    struct Case { const char *name; int channels; _JPEG_COLOR color; double minPsnr; };
    const Case cases[] = {
        {"lossless8_p1", 3, JPEG_COLOR_RGB, 99},
        {"lossless8_p3_rst", 3, JPEG_COLOR_RGB, 99},
        {"lossless8_p7_pt2", 3, JPEG_COLOR_RGB, 99},
        {"lossless8_grey_p4", 3, JPEG_COLOR_RGB, 99},
        {"lossless12_p5", 3, JPEG_COLOR_RGB, 99},
        {"lossless16_p1", 1, JPEG_COLOR_GRAY, 99},
        {"lossless16_p6", 1, JPEG_COLOR_GRAY, 99},
        {"ext12_q90", 3, JPEG_COLOR_RGB, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Raster ref;
        ASSERT_TRUE(imagetest::readPnm(std::string(PB_TEST_DATA_DIR) + "/jpeg/ref_" + c.name + ".pnm", ref));
        Bytes jpeg = testData(std::string(c.name) + ".jpg");
        const bool wide = ref.maxval > 255;
        CodecResult ours = decodeCodec(jpeg, c.color, c.channels, JPEG_SCALE_1_1, wide);
        ASSERT_EQ(ours.dataStatus, JPEG_ERR_NONE) << ours.errorText;
        ASSERT_EQ(ours.image.width, ref.width);
        ASSERT_EQ(ours.image.height, ref.height);
        if (!wide) {
            EXPECT_GE(imagetest::psnr(ours.image, ref), c.minPsnr);
            StreamResult viaStream = decodeStream(jpeg);
            ASSERT_TRUE(viaStream.ok) << viaStream.error;
            EXPECT_EQ(viaStream.pixels, ref.samples);
            continue;
        }
        // Wide samples: exact for lossless, PSNR on the 12-bit scale otherwise.
        ASSERT_EQ(ours.image.samples16.size(), ref.samples16.size());
        double se = 0;
        for (size_t i = 0; i < ref.samples16.size(); i++) {
            double d = double(ours.image.samples16[i]) - ref.samples16[i];
            se += d * d;
        }
        double p = se == 0 ? 99 : 10 * std::log10(double(ref.maxval) * ref.maxval * ref.samples16.size() / se);
        EXPECT_GE(p, c.minPsnr);
        StreamResult viaStream = decodeStream(jpeg);
        EXPECT_FALSE(viaStream.ok);
        EXPECT_EQ(viaStream.error.rfind("JPEG Decoder : Destination setting error", 0), 0u) << viaStream.error;
    }
}

TEST(JpegDecoderPeerFiles, RefusedCodingProcesses)
{
    // Arithmetic coding and 12-bit progressive frames: "not implemented".
    for (const char *name : {"testimgari.jpg", "prog12.jpg"}) {
        SCOPED_TRACE(name);
        CodecResult r = readHeader(testData(name));
        EXPECT_EQ(r.headerStatus, JPEG_ERR_NOT_IMPLEMENTED);
        EXPECT_EQ(r.errorText, "ParseJPEGBitStream() failed");
        StreamResult s = decodeStream(testData(name));
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.error, "JPEG Decoder : Header read error (ParseJPEGBitStream() failed)");
    }
    StreamResult ok = decodeStream(testData("testorig.jpg"));
    ASSERT_TRUE(ok.ok);
    Raster ref;
    ASSERT_TRUE(imagetest::readPnm(std::string(PB_TEST_DATA_DIR) + "/jpeg/ref_testorig.pnm", ref));
    EXPECT_GE(imagetest::psnr(ok.raster(), ref), 38);
}

// Reduction choice of the stream function: by the metric, baseline and
// progressive only, rounding the size up.
TEST(JpegStreamDecode, ReductionFollowsMetric)
{
    // Built from a flat image: the size matters here, not the content.
    imagetest::TempDir dir;
    imagetest::Raster big;
    big.width = 4000;
    big.height = 3000;
    big.channels = 3;
    big.samples.resize(size_t(4000) * 3000 * 3);
    for (size_t i = 0; i < big.samples.size(); i++)
        big.samples[i] = uint8_t((i / 3 % 4000) * 255 / 4000);
    imagetest::writePnm(dir.file("big.ppm"), big);
    ASSERT_EQ(imagetest::run("cjpeg -quality 50 -outfile '" + dir.file("big.jpg") + "' '" + dir.file("big.ppm") + "'"), 0);
    Bytes bigJpeg = fileBytes(dir.file("big.jpg"));
    Bytes odd = fileBytes(corpusJpeg("big1001x601", 1001, 601, 3, "-quality 85"));
    Bytes prog = fileBytes(corpusJpeg("progressive", 96, 64, 3, "-quality 90 -progressive"));

    struct Case { const Bytes *jpeg; int metric; int w, h; };
    const Case cases[] = {
        {&bigJpeg, 128, 500, 375},     // r = 31: 1/8
        {&bigJpeg, 1024, 2000, 1500},  // r = 3: 1/2
        {&bigJpeg, 0, 4000, 3000},
        {&odd, 300, 501, 301},         // 1/2, rounded up
        {&odd, 250, 251, 151},         // r = 4: 1/4
        {&odd, 501, 1001, 601},        // m / 2 = 500 < metric: none
        {&prog, 12, 12, 8},            // progressive: 1/8
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.metric);
        StreamResult r = decodeStream(*c.jpeg, c.metric, VG_IM_NONE);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outWidth, c.w);
        EXPECT_EQ(r.outHeight, c.h);
        EXPECT_EQ(r.pixels.size(), size_t(c.w) * c.h * 3);
    }
    StreamResult bgra = decodeStream(bigJpeg, 128, VG_IM_BGRA_MASK);
    ASSERT_TRUE(bgra.ok);
    EXPECT_EQ(bgra.outLayout, VG_IM_BGRA);
    bool opaque = true;
    for (size_t i = 3; i < bgra.pixels.size(); i += 4)
        opaque = opaque && bgra.pixels[i] == 255;
    EXPECT_TRUE(opaque);

    // Lossless and extended frames are never reduced by the codec.
    StreamResult lossless = decodeStream(testData("lossless8_p1.jpg"), 20);
    ASSERT_TRUE(lossless.ok);
    EXPECT_EQ(lossless.outWidth, 227);
}

TEST(JpegStreamDecode, ParamsAndFailuresKeepTheContract)
{
    Bytes jpeg = fileBytes(corpusJpeg("grey", 96, 64, 1, "-quality 90 -grayscale"));
    CVGMemBuffInput in;
    in.Open(reinterpret_cast<const char *>(jpeg.data()), jpeg.size());
    ASSERT_EQ(in.Seek(0, CVGBaseStream::SeekBegin), 0);
    int w = 0, h = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    ASSERT_TRUE(getStreamJPEGParams(&in, w, h, layout));
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(layout, VG_IM_GRAY);
    uint64_t pos = 99;
    in.Position(pos);
    EXPECT_EQ(pos, 0u);

    Bytes junk(200, 0x11);
    CVGMemBuffInput bad;
    bad.Open(reinterpret_cast<const char *>(junk.data()), junk.size());
    EXPECT_FALSE(getStreamJPEGParams(&bad, w, h, layout));
    EXPECT_STREQ(getLibVgErrorStr(), "JPEG Params : Header read error (ParseJPEGBitStream() failed)");
    bad.Position(pos);
    EXPECT_EQ(pos, 0u);

    CVGMemBuffInput closed;
    EXPECT_FALSE(getStreamJPEGParams(&closed, w, h, layout));
    EXPECT_STREQ(getLibVgErrorStr(), "JPEG Params : Source stream not inited");

    lvgptr_2 image;
    image.data = static_cast<unsigned char *>(std::malloc(16));  // freed by the call
    image.dataSize = 16;
    int sw = 1, sh = 1, ow = 1, oh = 1;
    _VG_IM_COLOR sl = VG_IM_RGB, ol = VG_IM_RGB;
    EXPECT_FALSE(decodeStreamJPEG(&closed, sw, sh, sl, image, ow, oh, ol, 0, VG_IM_NONE));
    EXPECT_STREQ(getLibVgErrorStr(), "JPEG Decoder : Source stream not inited");
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.dataSize, 0);
    EXPECT_EQ(sw + sh + ow + oh, 0);
    EXPECT_EQ(sl, VG_IM_NONE);
}
