// JPEG encoder files read back through our own decoder: lossless coding must
// come back bit-exactly, 12-bit DCT coding close to the source.
#include "jpegdec_helpers.h"
#include "jpegenc_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace jpegenctest;
using imagetest::Raster;

// Each lossless case is encoded by our encoder and decoded by our decoder. A point transform pt
// drops the low pt bits of every sample, so the expected value is the source with those bits
// cleared. For example, with pt 2 a sample of 203 must come back as 200.
TEST(JpegEncoderThroughDecoder, LosslessFilesComeBackBitExactly)
{
    const Raster rgb = imagetest::makePhoto(53, 31, 3, 21);
    const Raster grey = imagetest::makePhoto(53, 31, 1, 21);
    struct Case {
        const Raster *img;
        int predictor, pt, restart, optimise;
    };
    // The restart intervals 53 and 106 are multiples of the image width. The cases also mix
    // predictors 1 to 7, point transforms 0 to 2, and Huffman tables with and without
    // optimisation.
    const Case cases[] = {
        {&rgb, 1, 0, 0, 0}, {&rgb, 4, 0, 53, 1}, {&rgb, 7, 1, 0, 0},
        {&grey, 5, 0, 106, 0}, {&grey, 6, 2, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("channels " + std::to_string(c.img->channels) + " predictor " + std::to_string(c.predictor));
        EncodeParams p;
        p.mode = JPEG_MODE_LOSSLESS;
        p.color = c.img->channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_RGB;
        p.predictor = c.predictor;
        p.pointTransform = c.pt;
        p.restart = c.restart;
        p.optimise = c.optimise;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode(*c.img, p, file), 0);
        const auto result = jpegdectest::decodeCodec(file, p.color, c.img->channels);
        ASSERT_EQ(result.headerStatus, 0) << result.errorText;
        ASSERT_EQ(result.dataStatus, 0) << result.errorText;
        ASSERT_EQ(result.image.samples.size(), c.img->samples.size());
        for (size_t i = 0; i < c.img->samples.size(); ++i)
            ASSERT_EQ(result.image.samples[i], (c.img->samples[i] >> c.pt) << c.pt) << "sample " << i;
    }

    // Precisions above 8 bits go in through the 16-bit source path and come out through the
    // decoder's wide destination (the final true argument). The decoder must report the frame's
    // precision and return every sample unchanged. The restart value 33 * 4 is four times the
    // 33-sample width.
    for (int precision : {12, 16}) {
        SCOPED_TRACE(precision);
        const Raster deep = makeDeep(33, 17, 1, precision);
        EncodeParams p;
        p.mode = JPEG_MODE_LOSSLESS;
        p.color = JPEG_COLOR_GRAY;
        p.predictor = 6;
        p.restart = 33 * 4;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode16(deep.samples16.data(), 33, 17, 1, JPEG_COLOR_GRAY, precision, p, file), 0);
        const auto result = jpegdectest::decodeCodec(file, JPEG_COLOR_GRAY, 1, JPEG_SCALE_1_1, true);
        ASSERT_EQ(result.dataStatus, 0) << result.errorText;
        EXPECT_EQ(result.precision, precision);
        EXPECT_EQ(result.image.samples16, deep.samples16);
    }
}

// 12-bit DCT coding is lossy, so only closeness is checked. psnrDeep takes its peak from deep's
// maxval, which makeDeep sets to 4095 for precision 12.
TEST(JpegEncoderThroughDecoder, TwelveBitExtendedFilesDecodeCloseToTheSource)
{
    const Raster deep = makeDeep(41, 26, 1, 12);
    EncodeParams p;
    p.mode = JPEG_MODE_EXTENDED;
    p.color = JPEG_COLOR_GRAY;
    p.restart = 3;
    std::vector<uint8_t> file;
    ASSERT_EQ(encode16(deep.samples16.data(), 41, 26, 1, JPEG_COLOR_GRAY, 12, p, file), 0);
    auto result = jpegdectest::decodeCodec(file, JPEG_COLOR_GRAY, 1, JPEG_SCALE_1_1, true);
    ASSERT_EQ(result.dataStatus, 0) << result.errorText;
    result.image.maxval = 4095;
    EXPECT_GE(psnrDeep(deep, result.image), 45.0);
}
