// JPEG encoder: parameter checks, unsupported combinations and write failures.
#include "imagelib/imagelib.h"
#include "jpegenc_helpers.h"
#include "streamtest_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace jpegenctest;
using imagetest::Raster;

namespace {
// Accepts nothing: every write fails.
class FailingOutput : public CVGBaseStreamOutput
{
public:
    // Marking the stream as initialised lets it be attached as a destination. Every Write then
    // reports zero bytes and a nonzero status, and Seek fails too.
    FailingOutput() { inited = true; }
    int Size(uint64_t &size) override { size = 0; return 0; }
    int Position(uint64_t &position) override { position = 0; return 0; }
    int Write(const void *, uint64_t, uint64_t &put) override { put = 0; return 1; }
    int Seek(int64_t, SeekOrigin) override { return 1; }
};
} // namespace

TEST(JpegEncoderParams, OutOfRangeArgumentsAreRefused)
{
    uint8_t pixels[8 * 8 * 3] = {};
    CJPEGEncoder enc;
    ASSERT_EQ(enc.SetSource(pixels, 24, IppiSize{8, 8}, 3, JPEG_COLOR_RGB), 0);
    // Lossless coding into YCbCr is refused. So is an unknown mode.
    EXPECT_EQ(enc.SetParams(JPEG_MODE_LOSSLESS, JPEG_COLOR_YCBCR, JPEG_SAMPLING_444, 0, 0, 90), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.SetParams(JPEG_MODE_UNKNOWN, JPEG_COLOR_YCBCR, JPEG_SAMPLING_444, 0, 0, 90), JPEG_ERR_WRONG_PARAMETERS);
    // 0x10000 does not fit the 16-bit restart interval field of DRI.
    EXPECT_EQ(enc.SetParams(JPEG_MODE_BASELINE, JPEG_COLOR_YCBCR, JPEG_SAMPLING_444, 0x10000, 0, 90),
              JPEG_ERR_WRONG_PARAMETERS);
    // Lossless with 4:2:2 sampling is reported as not implemented rather than as a wrong
    // parameter.
    EXPECT_EQ(enc.SetParams(JPEG_MODE_LOSSLESS, JPEG_COLOR_RGB, JPEG_SAMPLING_422, 0, 0, 0, 1), JPEG_ERR_NOT_IMPLEMENTED);
    // A seventh argument of 1 is refused in baseline mode. In lossless mode, 8 is outside the
    // standard predictors 1 to 7.
    EXPECT_EQ(enc.SetParams(JPEG_MODE_BASELINE, JPEG_COLOR_RGB, JPEG_SAMPLING_444, 0, 0, 0, 1), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.SetParams(JPEG_MODE_LOSSLESS, JPEG_COLOR_RGB, JPEG_SAMPLING_444, 0, 0, 0, 8), JPEG_ERR_WRONG_PARAMETERS);
    // Lossless restarts must fall between rows (8 pixels wide: multiples of 8).
    EXPECT_EQ(enc.SetParams(JPEG_MODE_LOSSLESS, JPEG_COLOR_RGB, JPEG_SAMPLING_444, 12, 0, 0, 1), JPEG_ERR_WRONG_PARAMETERS);
    // 16 is two 8-pixel rows, so it is accepted where 12 was not.
    EXPECT_EQ(enc.SetParams(JPEG_MODE_LOSSLESS, JPEG_COLOR_RGB, JPEG_SAMPLING_444, 16, 0, 0, 1), 0);

    ASSERT_EQ(enc.SetParams(JPEG_MODE_BASELINE, JPEG_COLOR_YCBCR, JPEG_SAMPLING_444, 0, 0, 90), 0);
    // JFIF density units go from 0 to 2, and each density must fit 16 bits, so 3 and 70000 are
    // both refused.
    EXPECT_EQ(enc.SetJFIFApp0Resolution(_JPEG_RES_UNITS(3), 72, 72), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.SetJFIFApp0Resolution(JPEG_RES_DPI, 70000, 72), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.SetJFIFApp0Resolution(JPEG_RES_DPCM, 300, 300), 0);

    uint8_t q8[64] = {};
    uint16_t q16[64] = {};
    uint8_t bits[16] = {}, vals[256] = {};
    // Table identifiers must lie in 0–3. The class must be DC or AC, so a class value of 2 is
    // refused.
    EXPECT_EQ(enc.InitQuantTable(q8, 4, 50), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.InitQuantTable(q16, -1, 50), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.InitHuffmanTable(bits, vals, 4, HTBL_DC), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.InitHuffmanTable(bits, vals, 0, _HTBL_CLASS(2)), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.AttachQuantTable(4, 0), JPEG_ERR_WRONG_PARAMETERS);
    // With three components, the valid indices are 0–2. Attaching AC table 2 to component 1
    // succeeds.
    EXPECT_EQ(enc.AttachQuantTable(0, 3), JPEG_ERR_WRONG_PARAMETERS);  // three components
    EXPECT_EQ(enc.AttachHuffmanTable(0, HTBL_AC, 4), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.AttachHuffmanTable(0, _HTBL_CLASS(2), 0), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.AttachHuffmanTable(1, HTBL_AC, 2), 0);
}

// Sample precision must suit the mode: DCT modes take 8-bit samples, and 12-bit
// ones in extended mode only; anything else would write a file no reader takes.
TEST(JpegEncoderParams, PrecisionMustSuitTheMode)
{
    uint8_t p8[16 * 16] = {};
    uint16_t p16[16 * 16] = {};
    struct Case {
        bool wide;
        int precision;
        _JPEG_MODE mode;
        int expected;
    };
    const Case cases[] = {
        {true, 12, JPEG_MODE_BASELINE, JPEG_ERR_WRONG_PARAMETERS},
        {true, 12, JPEG_MODE_PROGRESSIVE, JPEG_ERR_WRONG_PARAMETERS},
        {true, 10, JPEG_MODE_EXTENDED, JPEG_ERR_WRONG_PARAMETERS},
        {true, 8, JPEG_MODE_EXTENDED, JPEG_ERR_WRONG_PARAMETERS},
        {true, 12, JPEG_MODE_EXTENDED, 0},
        {false, 8, JPEG_MODE_EXTENDED, 0},
        {false, 7, JPEG_MODE_BASELINE, JPEG_ERR_WRONG_PARAMETERS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.precision) + " mode " + std::to_string(int(c.mode)));
        CJPEGEncoder enc;
        // The step of 32 bytes is 16 samples of 2 bytes each. The 16-bit buffer is passed as
        // short.
        if (c.wide)
            ASSERT_EQ(enc.SetSource(reinterpret_cast<short *>(p16), 32, IppiSize{16, 16}, 1, JPEG_COLOR_GRAY,
                                    JPEG_SAMPLING_444, c.precision),
                      0);
        else
            ASSERT_EQ(enc.SetSource(p8, 16, IppiSize{16, 16}, 1, JPEG_COLOR_GRAY, JPEG_SAMPLING_444, c.precision), 0);
        EXPECT_EQ(enc.SetParams(c.mode, JPEG_COLOR_GRAY, JPEG_SAMPLING_444, 0, 0, 90), c.expected);
    }
    CJPEGEncoder enc;
    // A 12-bit precision is refused for an 8-bit buffer. A step of 8 bytes is shorter than the
    // 16-pixel row. Width 0x10000 is beyond 16 bits, and the pixel pointer may not be null.
    EXPECT_EQ(enc.SetSource(p8, 16, IppiSize{16, 16}, 1, JPEG_COLOR_GRAY, JPEG_SAMPLING_444, 12),
              JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.SetSource(p8, 8, IppiSize{16, 16}, 1, JPEG_COLOR_GRAY), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.SetSource(p8, 16, IppiSize{0x10000, 1}, 1, JPEG_COLOR_GRAY), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.SetSource(static_cast<uint8_t *>(nullptr), 16, IppiSize{16, 16}, 1, JPEG_COLOR_GRAY),
              JPEG_ERR_WRONG_PARAMETERS);
}

TEST(JpegEncoderParams, UnsupportedSetupsFailWithTheirStep)
{
    const Raster rgb = imagetest::makePhoto(16, 16, 3);
    std::vector<uint8_t> twoChannels(16 * 16 * 2, 100);
    struct Case {
        const char *name;
        const uint8_t *pixels;
        int channels;
        _JPEG_COLOR src, coded;
        _JPEG_MODE mode;
        int expected;
        const char *text;
    };
    const Case cases[] = {
        {"progressive with two components", twoChannels.data(), 2, JPEG_COLOR_UNKNOWN, JPEG_COLOR_UNKNOWN,
         JPEG_MODE_PROGRESSIVE, JPEG_ERR_NOT_IMPLEMENTED, "can't init encoder"},
        {"YCbCr 4:4:4 source coded as YCbCr", rgb.samples.data(), 3, JPEG_COLOR_YCBCR, JPEG_COLOR_YCBCR,
         JPEG_MODE_BASELINE, JPEG_ERR_NOT_IMPLEMENTED, "EncodeScanX() failed"},
        {"split of two channels", twoChannels.data(), 2, JPEG_COLOR_UNKNOWN, JPEG_COLOR_UNKNOWN, JPEG_MODE_BASELINE,
         JPEG_ERR_NOT_IMPLEMENTED, "EncodeScanX() failed"},
        {"grey channel count for RGB", rgb.samples.data(), 1, JPEG_COLOR_RGB, JPEG_COLOR_YCBCR, JPEG_MODE_BASELINE,
         JPEG_ERR_NOT_IMPLEMENTED, "EncodeScanX() failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CVGMemBuffOutput out;
        // SetSource and SetParams accept each case. The failure must come from WriteHeader, or
        // from WriteData when the header succeeds. The error string names the step that failed.
        out.Open(64);
        CJPEGEncoder enc;
        ASSERT_EQ(enc.SetSource(const_cast<uint8_t *>(c.pixels), 16 * c.channels, IppiSize{16, 16}, c.channels, c.src),
                  0);
        ASSERT_EQ(enc.SetDestination(&out), 0);
        ASSERT_EQ(enc.SetParams(c.mode, c.coded, JPEG_SAMPLING_444, 0, 0, 90), 0);
        int status = enc.WriteHeader();
        if (status == 0)
            status = enc.WriteData();
        EXPECT_EQ(status, c.expected);
        EXPECT_STREQ(enc.GetErrorStr(), c.text);
        out.Free();
    }
}

// Calls out of order fail instead of touching buffers that do not exist or
// are too small for the new frame.
TEST(JpegEncoderParams, CallOrderIsChecked)
{
    const Raster r = imagetest::makePhoto(40, 40, 3);
    CJPEGEncoder enc;
    EXPECT_EQ(enc.WriteData(), JPEG_ERR_WRONG_PARAMETERS);
    EXPECT_EQ(enc.SetParams(JPEG_MODE_BASELINE, JPEG_COLOR_YCBCR, JPEG_SAMPLING_444, 0, 0, 90),
              JPEG_ERR_WRONG_PARAMETERS);  // no source yet
    std::vector<uint8_t> file;
    // SetSource is called as an argument, so its status is what encodeWith receives as
    // sourceStatus.
    ASSERT_EQ(encodeWith(enc,
                         enc.SetSource(const_cast<uint8_t *>(r.samples.data()), 120, IppiSize{40, 40}, 3,
                                       JPEG_COLOR_RGB),
                         EncodeParams{}, file),
              0);
    // The same encoder again, now progressive: its one-row coefficient buffer
    // must grow to the whole image.
    EncodeParams p;
    p.mode = JPEG_MODE_PROGRESSIVE;
    // A sourceStatus of 0 tells encodeWith to reuse the source set for the first run. Only the
    // parameters change.
    ASSERT_EQ(encodeWith(enc, 0, p, file), 0);
    Raster out;
    ASSERT_TRUE(djpegDecode(file, out));
    EXPECT_GE(imagetest::psnr(r, out), 35.0);
}

TEST(JpegEncoderParams, ShortWritesAreReported)
{
    const Raster r = imagetest::makePhoto(16, 16, 3);
    FailingOutput failing;
    CJPEGEncoder enc;
    ASSERT_EQ(enc.SetSource(const_cast<uint8_t *>(r.samples.data()), 48, IppiSize{16, 16}, 3, JPEG_COLOR_RGB), 0);
    ASSERT_EQ(enc.SetDestination(&failing), 0);
    ASSERT_EQ(enc.SetParams(JPEG_MODE_BASELINE, JPEG_COLOR_YCBCR, JPEG_SAMPLING_444, 0, 0, 90), 0);
    // The header is the first write, so the failure surfaces from WriteHeader as JPEG_ERR_FILE_IO.
    EXPECT_EQ(enc.WriteHeader(), JPEG_ERR_FILE_IO);

    const lvgptr_2 image = imagetest::holderOf(r.samples);
    _VG_IM_COLOR produced;
    // Through the library-level wrapper, the same failure becomes false plus an error text that
    // names the header write.
    EXPECT_FALSE(encodeStreamJPEG(image, 16, 16, VG_IM_RGB, &failing, produced, 90, 72, VG_IM_NONE));
    EXPECT_STREQ(getLibVgErrorStr(), "JPEG Encoder : Header write error (file io operation failed)");
}

// B,G,R samples coded as RGB keep red in the first component.
TEST(JpegEncoderParams, BGRSourceCodedAsRGBKeepsChannelOrder)
{
    const Raster rgb = imagetest::makePhoto(19, 11, 3, 4);
    std::vector<uint8_t> bgr(rgb.samples.size());
    // This swaps the first and third byte of each pixel, turning R,G,B into B,G,R.
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = rgb.samples[i + 2];
        bgr[i + 1] = rgb.samples[i + 1];
        bgr[i + 2] = rgb.samples[i];
    }
    EncodeParams p;
    p.color = JPEG_COLOR_RGB;
    std::vector<uint8_t> fromRGB, fromBGR;
    ASSERT_EQ(encode(rgb.samples.data(), 19, 11, 3, JPEG_COLOR_RGB, p, fromRGB), 0);
    ASSERT_EQ(encode(bgr.data(), 19, 11, 3, JPEG_COLOR_BGR, p, fromBGR), 0);
    // Both sources must yield byte-identical files, not just similar pixels.
    EXPECT_EQ(fromBGR, fromRGB);
    // An Adobe segment (transform 0) tells readers the components are RGB.
    Raster out;
    ASSERT_TRUE(djpegDecode(fromRGB, out));
    EXPECT_GE(imagetest::psnr(rgb, out), 35.0);
}
