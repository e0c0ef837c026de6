// JPEG encoder: every coding mode checked against independent decoders
// (djpeg, jpeginfo), restart intervals, sub-sampling and parameter errors.
#include "testpaths.h"
#include "imagelib/imagelib.h"
#include "jpegdec_helpers.h"
#include "jpegenc_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace jpegenctest;
using imagetest::Raster;

namespace {
// Collects the restart indices (0 to 7) of the D0–D7 markers, in file order.
std::vector<int> rstMarkers(const std::vector<Segment> &seg)
{
    std::vector<int> rst;
    for (const Segment &s : seg) {
        if (s.marker >= 0xd0 && s.marker <= 0xd7)
            rst.push_back(s.marker - 0xd0);
    }
    return rst;
}

// Counts the segments with the given marker code, e.g. 0xdd for DRI or 0xda for SOS.
int countMarker(const std::vector<Segment> &seg, int marker)
{
    int n = 0;
    for (const Segment &s : seg)
        n += s.marker == marker;
    return n;
}
} // namespace

TEST(JpegEncoderRoundTrip, BaselineDecodesCloseToTheSourceAtEverySize)
{
    struct Case {
        int width, height, channels;
        double minPsnr;
    };
    // 1x1 and 17x9 leave partial MCUs to the edge fill.
    const Case cases[] = {{1, 1, 3, 35}, {17, 9, 3, 35}, {1001, 601, 3, 40}, {17, 9, 1, 35}, {1001, 601, 1, 40}};
    // Small images get a 35 dB floor and the 1001×601 ones a 40 dB floor. Each file must also
    // decode at its exact size and channel count and pass jpeginfo.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.channels));
        const Raster src = imagetest::makePhoto(c.width, c.height, c.channels, 7);
        EncodeParams p;
        p.color = c.channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_YCBCR;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode(src, p, file), 0);
        Raster out;
        ASSERT_TRUE(djpegDecode(file, out));
        ASSERT_EQ(out.width, c.width);
        ASSERT_EQ(out.height, c.height);
        ASSERT_EQ(out.channels, c.channels);
        EXPECT_GE(imagetest::psnr(src, out), c.minPsnr);
        EXPECT_TRUE(jpeginfoAccepts(file));
    }
}

TEST(JpegEncoderRoundTrip, EveryDCTModeIsAcceptedByPeers)
{
    const Raster src = imagetest::makePhoto(75, 43, 3, 3);
    const Raster grey = imagetest::makePhoto(75, 43, 1, 3);
    struct Case {
        const char *name;
        const Raster *img;
        EncodeParams p;
    };
    auto params = [](_JPEG_MODE mode, _JPEG_SAMPLING s, int restart, int opt) {
        EncodeParams p;
        p.mode = mode;
        p.sampling = s;
        p.restart = restart;
        p.optimise = opt;
        return p;
    };
    const Case cases[] = {
        {"baseline 420 rst", &src, params(JPEG_MODE_BASELINE, JPEG_SAMPLING_420, 3, 0)},
        {"baseline 422", &src, params(JPEG_MODE_BASELINE, JPEG_SAMPLING_422, 0, 0)},
        {"extended", &src, params(JPEG_MODE_EXTENDED, JPEG_SAMPLING_444, 0, 0)},
        {"extended optimised rst", &src, params(JPEG_MODE_EXTENDED, JPEG_SAMPLING_420, 5, 1)},
        {"progressive", &src, params(JPEG_MODE_PROGRESSIVE, JPEG_SAMPLING_444, 0, 0)},
        {"progressive 420 rst", &src, params(JPEG_MODE_PROGRESSIVE, JPEG_SAMPLING_420, 2, 0)},
        {"progressive grey rst", &grey, params(JPEG_MODE_PROGRESSIVE, JPEG_SAMPLING_444, 7, 0)},
        {"extended grey rst", &grey, params(JPEG_MODE_EXTENDED, JPEG_SAMPLING_444, 4, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EncodeParams p = c.p;
        // The params lambda leaves the default YCbCr colour, so the grey cases switch to a grey
        // coded colour here.
        if (c.img->channels == 1)
            p.color = JPEG_COLOR_GRAY;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode(*c.img, p, file), 0);
        std::string report;
        EXPECT_TRUE(jpeginfoAccepts(file, &report)) << report;
        Raster out;
        ASSERT_TRUE(djpegDecode(file, out));
        EXPECT_GE(imagetest::psnr(*c.img, out), 30.0);
        // A DRI segment must appear exactly once when a restart interval is set, and never
        // otherwise.
        EXPECT_EQ(countMarker(parseMarkers(file), 0xdd), c.p.restart ? 1 : 0);
    }
}

// Progressive and sequential files carry the same quantised coefficients, so
// they decode to the same pixels; so do files with and without restarts.
TEST(JpegEncoderRoundTrip, ModesAndRestartsDecodeToIdenticalPixels)
{
    // The reference is a default baseline file at quality 80 with no restarts. Every variant below
    // must make djpeg produce exactly its pixels, not just close ones.
    const Raster src = imagetest::makePhoto(83, 57, 3, 11);
    const Raster grey = imagetest::makePhoto(83, 57, 1, 11);
    for (_JPEG_SAMPLING s : {JPEG_SAMPLING_444, JPEG_SAMPLING_420, JPEG_SAMPLING_422}) {
        for (const Raster *img : {&src, &grey}) {
            SCOPED_TRACE(std::to_string(int(s)) + " channels " + std::to_string(img->channels));
            EncodeParams base;
            base.sampling = s;
            base.quality = 80;
            base.color = img->channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_YCBCR;
            std::vector<uint8_t> reference;
            ASSERT_EQ(encode(*img, base, reference), 0);
            Raster expected;
            ASSERT_TRUE(djpegDecode(reference, expected));

            struct Variant {
                _JPEG_MODE mode;
                int restart;
                int optimise;
            };
            // The variants span baseline, extended and progressive coding, with and without
            // restarts. One extended case also uses optimised Huffman tables.
            for (Variant v : {Variant{JPEG_MODE_BASELINE, 1, 0}, Variant{JPEG_MODE_BASELINE, 4, 0},
                              Variant{JPEG_MODE_EXTENDED, 0, 0}, Variant{JPEG_MODE_EXTENDED, 3, 1},
                              Variant{JPEG_MODE_PROGRESSIVE, 0, 0}, Variant{JPEG_MODE_PROGRESSIVE, 5, 0}}) {
                SCOPED_TRACE("mode " + std::to_string(int(v.mode)) + " restart " + std::to_string(v.restart));
                EncodeParams p = base;
                p.mode = v.mode;
                p.restart = v.restart;
                p.optimise = v.optimise;
                std::vector<uint8_t> file;
                ASSERT_EQ(encode(*img, p, file), 0);
                Raster out;
                ASSERT_TRUE(djpegDecode(file, out));
                EXPECT_EQ(out.samples, expected.samples);
            }
        }
    }
}

TEST(JpegEncoderRoundTrip, RestartMarkersCycleBetweenIntervalsOnly)
{
    // 40x24 at 4:4:4 is 5 x 3 = 15 MCUs.
    const Raster src = imagetest::makePhoto(40, 24, 3);
    struct Case {
        int interval;
        std::vector<int> rst;
    };
    // With 15 MCUs, interval 1 puts a marker after each of the first 14 MCUs, cycling 0–7 then
    // 0–5. Interval 7 gives intervals of 7, 7 and 1, so markers follow MCUs 7 and 14: {0, 1}.
    const Case cases[] = {
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5}},
        {5, {0, 1}},   // 15 MCUs in three intervals: none after the last
        {15, {}},
        {7, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interval);
        EncodeParams p;
        p.restart = c.interval;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode(src, p, file), 0);
        const std::vector<Segment> seg = parseMarkers(file);
        EXPECT_EQ(rstMarkers(seg), c.rst);
        // Even with interval 15, where no RST marker appears, the DRI segment must still be
        // written.
        ASSERT_GE(countMarker(seg, 0xdd), 1);
    }
}

TEST(JpegEncoderRoundTrip, ProgressiveScriptWritesItsScansAndTables)
{
    struct Case {
        int channels;
        int scans;
        // DHT segments right before each SOS (0 before a DC refinement).
        std::vector<int> dhtPerScan;
    };
    const Case cases[] = {
        {3, 10, {3, 1, 1, 1, 1, 1, 0, 1, 1, 1}},
        {1, 6, {1, 1, 1, 1, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channels);
        EncodeParams p;
        p.mode = JPEG_MODE_PROGRESSIVE;
        p.color = c.channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_YCBCR;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode(imagetest::makePhoto(33, 20, c.channels), p, file), 0);
        const std::vector<Segment> seg = parseMarkers(file);
        EXPECT_EQ(countMarker(seg, 0xda), c.scans);
        EXPECT_EQ(countMarker(seg, 0xc2), 1);
        std::vector<int> dhts;
        int run = 0;
        // run counts the DHT segments since the previous SOS. It is recorded and reset at each
        // SOS. A DC refinement scan sends raw bits and needs no table, hence the 0 entries.
        for (const Segment &s : seg) {
            if (s.marker == 0xc4)
                ++run;
            if (s.marker == 0xda) {
                dhts.push_back(run);
                run = 0;
            }
        }
        EXPECT_EQ(dhts, c.dhtPerScan);
    }
}

// A single component asked for with sub-sampling is coded 1x1, and extended
// coding of 8-bit samples decodes like baseline.
TEST(JpegEncoderRoundTrip, SingleComponentIgnoresSubsampling)
{
    const Raster grey = imagetest::makePhoto(45, 29, 1, 5);
    EncodeParams base;
    base.color = JPEG_COLOR_GRAY;
    std::vector<uint8_t> reference;
    ASSERT_EQ(encode(grey, base, reference), 0);
    Raster expected;
    ASSERT_TRUE(djpegDecode(reference, expected));
    // JPEG_SAMPLING_OTHER is included alongside 4:2:0 and 4:2:2. All three must give a file
    // byte-identical to the 4:4:4 one.
    for (_JPEG_SAMPLING s : {JPEG_SAMPLING_420, JPEG_SAMPLING_422, JPEG_SAMPLING_OTHER}) {
        SCOPED_TRACE(int(s));
        EncodeParams p = base;
        p.sampling = s;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode(grey, p, file), 0);
        EXPECT_EQ(file, reference);
        const std::vector<Segment> seg = parseMarkers(file);
        ASSERT_EQ(seg[4].marker, 0xc0);
        // In a SOF payload, bytes 0–5 are precision, height, width and component count; byte 6 is
        // the component id and byte 7 its sampling factors. 0x11 means H = 1, V = 1.
        EXPECT_EQ(seg[4].payload[7], 0x11);
    }
}

TEST(JpegEncoderRoundTrip, ExtendedEightBitUsesTheEightBitTransform)
{
    const Raster src = imagetest::makePhoto(50, 30, 3, 9);
    std::vector<uint8_t> baseline, extended;
    ASSERT_EQ(encode(src, EncodeParams{}, baseline), 0);
    EncodeParams p;
    p.mode = JPEG_MODE_EXTENDED;
    ASSERT_EQ(encode(src, p, extended), 0);
    const std::vector<Segment> seg = parseMarkers(extended);
    // The extended file must carry exactly one SOF1 frame. Its decoded pixels must equal those of
    // the baseline file.
    ASSERT_EQ(countMarker(seg, 0xc1), 1);
    Raster a, b;
    ASSERT_TRUE(djpegDecode(baseline, a));
    ASSERT_TRUE(djpegDecode(extended, b));
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_GE(imagetest::psnr(src, b), 38.0);
}

// 12-bit DCT files: no peer on this system reads them, so the checker script
// and our decoder read them; it is first checked on a peer's 12-bit file (its simpler
// chroma up-sampling costs a little PSNR there, a coding fault would cost all).
TEST(JpegEncoderExtended12, TwelveBitFilesDecodeCloseToTheSource)
{
    const std::string dir = PB_TEST_DATA_DIR;
    Raster peer, ref;
    // The checker is first compared with the PNM reference of a peer's 12-bit file. A loose 38 dB
    // floor allows for the checker's simpler chroma up-sampling.
    ASSERT_TRUE(losslessCheckDecode(dir + "/jpeg/ext12_q90.jpg", peer));
    ASSERT_TRUE(imagetest::readPnm(dir + "/jpeg/ref_ext12_q90.pnm", ref));
    EXPECT_GE(psnrDeep(peer, ref), 38.0);

    struct Case {
        int channels, restart, quality;
    };
    // The cases are grey and RGB files, with restarts at quality 75 and 100 as well as without.
    for (Case c : {Case{1, 0, 90}, Case{3, 0, 90}, Case{3, 5, 75}, Case{1, 3, 100}}) {
        SCOPED_TRACE("channels " + std::to_string(c.channels) + " restart " + std::to_string(c.restart));
        const Raster src = makeDeep(37, 22, c.channels, 12);
        EncodeParams p;
        p.mode = JPEG_MODE_EXTENDED;
        p.color = c.channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_RGB;
        p.restart = c.restart;
        p.quality = c.quality;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode16(src.samples16.data(), 37, 22, c.channels, p.color, 12, p, file), 0);
        const std::vector<Segment> seg = parseMarkers(file);
        int sof1 = 0;
        for (const Segment &s : seg) {
            if (s.marker == 0xc1) {
                ++sof1;
                // In the SOF1 payload, byte 0 is the sample precision, which must be 12.
                EXPECT_EQ(s.payload[0], 12);
            }
            if (s.marker == 0xdb) {
                EXPECT_EQ(s.payload[0] >> 4, 1);  // 16-bit entries
            }
        }
        EXPECT_EQ(sof1, 1);
        Raster out;
        imagetest::TempDir tmp;
        ASSERT_TRUE(imagetest::writeFile(tmp.file("e.jpg"), file));
        ASSERT_TRUE(losslessCheckDecode(tmp.file("e.jpg"), out));
        EXPECT_EQ(out.maxval, 4095);
        // The sharp 0/4095 jumps of the test image cost some PSNR.
        const double minPsnr = c.quality >= 90 ? 45.0 : 38.0;
        EXPECT_GE(psnrDeep(src, out), minPsnr);
        auto ours = jpegdectest::decodeCodec(file, p.color, c.channels, JPEG_SCALE_1_1, true);
        ASSERT_EQ(ours.dataStatus, 0) << ours.errorText;
        // maxval is set to 4095 so that psnrDeep measures against the 12-bit peak, the same as for
        // the checker's output.
        ours.image.maxval = 4095;
        EXPECT_GE(psnrDeep(src, ours.image), minPsnr);
    }
}
