// JPEG encoder, lossless coding. jpeginfo and Debian's djpeg refuse SOF3
// ("Unsupported JPEG process"), so files are checked with an independent
// decoder script, itself checked first on a file written by a peer codec,
// and with our own decoder.
#include "testpaths.h"
#include "imagelib/imagelib.h"
#include "jpegdec_helpers.h"
#include "jpegenc_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace jpegenctest;
using imagetest::Raster;

namespace {
// Writes the bytes to a temporary file, because losslessCheckDecode reads only from a path. If the
// write or the decode fails, it returns an empty Raster, so the caller's sample comparison fails
// instead of reading a missing image.
Raster decodeLossless(const std::vector<uint8_t> &file)
{
    imagetest::TempDir dir;
    Raster out;
    const std::string path = dir.file("ls.jpg");
    if (!imagetest::writeFile(path, file) || !losslessCheckDecode(path, out))
        return Raster();
    return out;
}

} // namespace

TEST(JpegEncoderLossless, CheckerDecodesAPeerFile)
{
    const std::string dir = PB_TEST_DATA_DIR;
    Raster ours, ref;
    // The checker's output is compared with a stored PNM reference. Equal sample vectors plus
    // equal width also imply equal height, since the sample count is width × height × channels.
    ASSERT_TRUE(losslessCheckDecode(dir + "/jpeg/lossless8_p3_rst.jpg", ours));
    ASSERT_TRUE(imagetest::readPnm(dir + "/jpeg/ref_lossless8_p3_rst.pnm", ref));
    EXPECT_EQ(ours.width, ref.width);
    EXPECT_EQ(ours.samples, ref.samples);
}

TEST(JpegEncoderLossless, EightBitFilesDecodeBitExactly)
{
    const Raster rgb = imagetest::makePhoto(61, 23, 3, 2);
    const Raster grey = imagetest::makePhoto(61, 23, 1, 2);
    struct Case {
        const Raster *img;
        int predictor, pt, restart, optimise;
    };
    // Predictors 1 to 7 are each used at least once. Point transforms are 2 and 3. Every restart
    // interval (61, 122, 183) is a whole number of 61-pixel rows, and some cases use optimised
    // tables.
    const Case cases[] = {
        {&rgb, 1, 0, 0, 0},  {&rgb, 2, 0, 0, 1},  {&rgb, 3, 0, 61, 0},  {&rgb, 4, 0, 0, 0},
        {&rgb, 5, 0, 122, 1}, {&rgb, 6, 0, 0, 0}, {&rgb, 7, 2, 0, 0},   {&grey, 1, 0, 61, 0},
        {&grey, 4, 3, 183, 1}, {&grey, 7, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("channels " + std::to_string(c.img->channels) + " predictor " + std::to_string(c.predictor) +
                     " pt " + std::to_string(c.pt) + " restart " + std::to_string(c.restart));
        EncodeParams p;
        p.mode = JPEG_MODE_LOSSLESS;
        p.color = c.img->channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_RGB;
        p.predictor = c.predictor;
        p.pointTransform = c.pt;
        p.restart = c.restart;
        p.optimise = c.optimise;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode(*c.img, p, file), 0);
        const std::vector<Segment> seg = parseMarkers(file);
        ASSERT_FALSE(seg.empty());
        // No JFIF or Adobe segment in lossless files.
        EXPECT_EQ(markerCodes(seg)[1], 0xfe);
        // The point transform drops the low pt bits, and the decoder shifts them back. For
        // example, with pt 2 the sample 203 becomes 203 >> 2 = 50, then 50 << 2 = 200.
        std::vector<uint8_t> expected(c.img->samples.size());
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = uint8_t((c.img->samples[i] >> c.pt) << c.pt);
        EXPECT_EQ(decodeLossless(file).samples, expected);
        // Our own decoder must give the same bit-exact samples as the independent checker.
        const auto ours = jpegdectest::decodeCodec(file, p.color, c.img->channels);
        ASSERT_EQ(ours.dataStatus, 0) << ours.errorText;
        EXPECT_EQ(ours.image.samples, expected);
    }
}

TEST(JpegEncoderLossless, DeepSamplesDecodeBitExactly)
{
    struct Case {
        int channels, precision, predictor, restart;
    };
    // The cases cover precisions 16, 12 and 10. The restart intervals 40 and 20 are two rows and
    // one row of the 20-pixel width.
    const Case cases[] = {{1, 16, 1, 0}, {1, 16, 6, 40}, {3, 12, 5, 0}, {1, 10, 4, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE("precision " + std::to_string(c.precision) + " predictor " + std::to_string(c.predictor));
        const Raster src = makeDeep(20, 13, c.channels, c.precision);
        EncodeParams p;
        p.mode = JPEG_MODE_LOSSLESS;
        p.color = c.channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_RGB;
        p.predictor = c.predictor;
        p.restart = c.restart;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode16(src.samples16.data(), src.width, src.height, c.channels, p.color, c.precision, p, file), 0);
        // At 16 bits with predictor 1, makeDeep's jump of 32768 along a row is a difference that
        // needs category 16. So some DHT must list the symbol 16.
        if (c.precision == 16 && c.predictor == 1) {
            bool category16 = false;
            for (const Segment &s : parseMarkers(file)) {
                if (s.marker == 0xc4)
                    category16 |= std::find(s.payload.begin() + 17, s.payload.end(), 16) != s.payload.end();
            }
            EXPECT_TRUE(category16);
        }
        const Raster out = decodeLossless(file);
        EXPECT_EQ(out.maxval, src.maxval);
        EXPECT_EQ(out.samples16, src.samples16);
        // Only single-channel files are also read back by our own decoder here, checking its
        // reported precision too.
        if (c.channels == 1) {
            const auto ours = jpegdectest::decodeCodec(file, JPEG_COLOR_GRAY, 1, JPEG_SCALE_1_1, true);
            ASSERT_EQ(ours.dataStatus, 0) << ours.errorText;
            EXPECT_EQ(ours.precision, c.precision);
            EXPECT_EQ(ours.image.samples16, src.samples16);
        }
    }
}

TEST(JpegEncoderLossless, OutOfRangeSamplesAreClampedToThePrecision)
{
    Raster src = makeDeep(9, 5, 1, 12);
    // 60000 is beyond the 12-bit maximum of 4095. The test expects exactly 4095 back at that
    // index.
    src.samples16[3] = 60000;  // above 4095
    EncodeParams p;
    p.mode = JPEG_MODE_LOSSLESS;
    p.color = JPEG_COLOR_GRAY;
    std::vector<uint8_t> file;
    ASSERT_EQ(encode16(src.samples16.data(), 9, 5, 1, JPEG_COLOR_GRAY, 12, p, file), 0);
    const Raster out = decodeLossless(file);
    ASSERT_EQ(out.samples16.size(), src.samples16.size());
    EXPECT_EQ(out.samples16[3], 4095);
}
