// CJPEGDecoder's own calls: metadata accessors, destination checks, planar
// destinations and the count-dependent transform choice.
#include "jpegdec_helpers.h"

#include "imagelib/jpeg/jpegdecoder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace jpegdectest;

namespace {

// corpusJpeg caches by name, so every test asking for "s420" reuses one 96 x 64 colour file with
// 2x2 chroma subsampling.
Bytes colourJpeg()
{
    return fileBytes(corpusJpeg("s420", 96, 64, 3, "-quality 90 -sample 2x2"));
}

// in is declared before dec, so dec is destroyed first while the input it reads from still exists.
// The constructor reads only the header; tests then call SetDestination and ReadData themselves.
struct Opened {
    CVGMemBuffInput in;
    CJPEGDecoder dec;
    int w = 0, h = 0, n = 0, p = 0;
    _JPEG_COLOR color = JPEG_COLOR_UNKNOWN;
    _JPEG_SAMPLING sampling = JPEG_SAMPLING_OTHER;
    explicit Opened(const Bytes &jpeg)
    {
        in.Open(reinterpret_cast<const char *>(jpeg.data()), jpeg.size());
        dec.SetSource(&in);
        status = dec.ReadHeader(&w, &h, &n, &color, &sampling, &p);
    }
    int status;
};

} // namespace

TEST(JpegDecoderApi, MetadataSegments)
{
    Bytes jpeg = colourJpeg();
    // The Exif payload is the six-byte "Exif\0\0" header followed by seven bytes, and the decoder
    // is expected to hand out only those seven.
    Bytes exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 1, 2, 3};
    Bytes com = {'h', 'e', 'l', 'l', 'o'};
    Bytes jfxx = {'J', 'F', 'X', 'X', 0, 0x10, 9, 9};
    size_t sof = findSegment(jpeg, 0xc0);
    // All three segments are inserted at the same SOF offset, each in front of the previous one.
    // The file therefore reads JFIF APP0, JFXX APP0, COM, Exif APP1, SOF0.
    Bytes rich = insertSegment(insertSegment(insertSegment(jpeg, sof, 0xe1, exif), sof, 0xfe, com), sof, 0xe0, jfxx);
    Opened o(rich);
    ASSERT_EQ(o.status, JPEG_ERR_NONE);
    EXPECT_EQ(o.w, 96);
    EXPECT_EQ(o.h, 64);
    EXPECT_EQ(o.n, 3);
    EXPECT_EQ(o.p, 8);
    EXPECT_EQ(o.color, JPEG_COLOR_YCBCR);
    EXPECT_EQ(o.sampling, JPEG_SAMPLING_420);
    EXPECT_EQ(o.dec.Mode(), JPEG_MODE_BASELINE);
    EXPECT_TRUE(o.dec.IsJFIFApp0Detected());
    EXPECT_TRUE(o.dec.IsJFXXApp0Detected());
    EXPECT_FALSE(o.dec.IsAVI1App0Detected());
    ASSERT_TRUE(o.dec.IsExifAPP1Detected());
    ASSERT_EQ(o.dec.GetExifAPP1DataSize(), 7);
    EXPECT_EQ(std::memcmp(o.dec.GetExifAPP1Data(), "MM\0*\1\2\3", 7), 0);
    uint8_t *text = nullptr;
    int size = 0;
    o.dec.Comment(&text, &size);
    ASSERT_EQ(size, 5);
    EXPECT_STREQ(reinterpret_cast<char *>(text), "hello");
    _JPEG_RES_UNITS units = JPEG_RES_DPCM;
    int xd = 0, yd = 0;
    o.dec.GetJFIFApp0Resolution(&units, &xd, &yd);
    EXPECT_EQ(units, JPEG_RES_NONE);  // cjpeg writes an aspect ratio of 1:1
    EXPECT_EQ(xd, 1);
    EXPECT_EQ(yd, 1);

    // An "Exif" APP1 with nothing behind its header is skipped.
    Opened empty(insertSegment(jpeg, sof, 0xe1, {'E', 'x', 'i', 'f', 0, 0}));
    EXPECT_EQ(empty.status, JPEG_ERR_NONE);
    EXPECT_FALSE(empty.dec.IsExifAPP1Detected());
}

TEST(JpegDecoderApi, DestinationChecks)
{
    Bytes jpeg = colourJpeg();
    // The buffer holds four bytes per pixel, enough for every case. A step of 288 is exactly 96
    // pixels × 3 channels.
    std::vector<uint8_t> buf(96 * 64 * 4);
    JpegSize size;
    size.width = 96;
    size.height = 64;
    struct Case { const char *what; uint8_t *dst; int step, channels, precision; int status; };
    const Case cases[] = {
        {"null plane", nullptr, 288, 3, 8, JPEG_ERR_WRONG_PARAMETERS},
        {"negative step", buf.data(), -1, 3, 8, JPEG_ERR_WRONG_PARAMETERS},
        {"five channels", buf.data(), 288, 5, 8, JPEG_ERR_WRONG_PARAMETERS},
        {"precision 12 on an 8-bit frame", buf.data(), 288, 3, 12, JPEG_ERR_WRONG_PARAMETERS},
        {"good", buf.data(), 288, 3, 8, JPEG_ERR_NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own decoder, so a refused call cannot affect the next case.
        Opened o(jpeg);
        EXPECT_EQ(o.dec.SetDestination(c.dst, c.step, size, c.channels, JPEG_COLOR_RGB, JPEG_SAMPLING_444,
                                       c.precision, JPEG_SCALE_1_1), c.status);
    }
    // A row step too short for the pixels is refused before anything is written.
    Opened shortStep(jpeg);
    // A step of 287 bytes is accepted by SetDestination. The refusal comes from ReadData.
    ASSERT_EQ(shortStep.dec.SetDestination(buf.data(), 96 * 3 - 1, size, 3, JPEG_COLOR_RGB), JPEG_ERR_NONE);
    EXPECT_EQ(shortStep.dec.ReadData(), JPEG_ERR_WRONG_PARAMETERS);
    // A destination smaller than the frame is written only within its size.
    Opened small(jpeg);
    JpegSize half;
    half.width = 40;
    half.height = 20;
    // 40 × 3 × 20 = 2400 bytes belong to the destination. The 64 bytes after them start as 0xab,
    // and any change there means a write past the end.
    std::vector<uint8_t> guarded(40 * 3 * 20 + 64, 0xab);
    ASSERT_EQ(small.dec.SetDestination(guarded.data(), 40 * 3, half, 3, JPEG_COLOR_RGB), JPEG_ERR_NONE);
    EXPECT_EQ(small.dec.ReadData(), JPEG_ERR_NONE);
    for (size_t i = 40 * 3 * 20; i < guarded.size(); i++)
        ASSERT_EQ(guarded[i], 0xab);
}

TEST(JpegDecoderApi, PlanarDestinationsAndTransformChoice)
{
    // The three files are 4:4:4, 4:2:0, and progressive 4:2:0.
    for (const char *args : {"-quality 90 -sample 1x1", "-quality 90 -sample 2x2", "-quality 90 -sample 2x2 -progressive"}) {
        SCOPED_TRACE(args);
        Bytes jpeg = fileBytes(corpusJpeg(std::string("planar") + std::to_string(std::strlen(args)), 48, 40, 3, args));
        CodecResult interleaved = decodeCodec(jpeg, JPEG_COLOR_RGB, 3);
        ASSERT_EQ(interleaved.dataStatus, JPEG_ERR_NONE);

        // YCbCr into R, G, B planes gives the interleaved decode's samples.
        Opened o(jpeg);
        std::vector<uint8_t> planes[3];
        uint8_t *ptr[4] = {nullptr, nullptr, nullptr, nullptr};
        // With three channels only the first three entries of ptr and steps are used. Each plane
        // holds one byte per sample, 48 per row.
        const int steps[4] = {48, 48, 48, 48};
        for (int k = 0; k < 3; k++) {
            planes[k].assign(48 * 40, 0);
            ptr[k] = planes[k].data();
        }
        JpegSize size;
        size.width = 48;
        size.height = 40;
        ASSERT_EQ(o.dec.SetDestination(ptr, steps, size, 3, JPEG_COLOR_RGB), JPEG_ERR_NONE);
        ASSERT_EQ(o.dec.ReadData(), JPEG_ERR_NONE);
        // Only the 1x1 file is compared sample by sample. For the subsampled files the planar
        // decode is only required to succeed.
        if (std::strstr(args, "1x1")) {
            bool same = true;
            for (int i = 0; i < 48 * 40; i++)
                for (int k = 0; k < 3; k++)
                    same = same && planes[k][size_t(i)] == interleaved.image.samples[size_t(i) * 3 + size_t(k)];
            EXPECT_TRUE(same);
        }

        // Component planes as coded (no conversion): luma equals the grey decode.
        Opened raw(jpeg);
        // Declaring the input as YCbCr and asking for YCbCr out skips colour conversion, so plane
        // 0 holds luma as coded.
        raw.dec.SetInColor(JPEG_COLOR_YCBCR);
        // The chroma buffers are sized for the larger of full-size and half-size planes, so one
        // allocation fits every file.
        std::vector<uint8_t> y(48 * 40), cb(24 * 20 + 48 * 40), cr(24 * 20 + 48 * 40);
        uint8_t *rp[4] = {y.data(), cb.data(), cr.data(), nullptr};
        // The chroma row step halves to 24 when the file is 2x2 subsampled, for example 48 / 2 =
        // 24.
        const int rs[4] = {48, std::strstr(args, "2x2") ? 24 : 48, std::strstr(args, "2x2") ? 24 : 48, 0};
        ASSERT_EQ(raw.dec.SetDestination(rp, rs, size, 3, JPEG_COLOR_YCBCR), JPEG_ERR_NONE);
        ASSERT_EQ(raw.dec.ReadData(), JPEG_ERR_NONE);
        CodecResult grey = decodeCodec(jpeg, JPEG_COLOR_GRAY, 1);
        EXPECT_EQ(y, grey.image.samples);

        // The count-dependent transforms give the full transform's pixels.
        Opened fast(jpeg);
        // After SetDCTType(1) the decoded pixels must equal the default decode's byte for byte.
        fast.dec.SetDCTType(1);
        std::vector<uint8_t> out(48 * 40 * 3);
        ASSERT_EQ(fast.dec.SetDestination(out.data(), 48 * 3, size, 3, JPEG_COLOR_RGB), JPEG_ERR_NONE);
        ASSERT_EQ(fast.dec.ReadData(), JPEG_ERR_NONE);
        EXPECT_EQ(out, interleaved.image.samples);
    }
}

// Coded planes of a frame whose width is no whole number of MCUs, each in a
// buffer of exactly its own size: nothing is written past any of them, at
// full size and reduced, sequential and progressive (at 1/8 every component
// of a planar destination keeps only its DC coefficients).
TEST(JpegDecoderApi, PlanarCopyStaysInsideEachPlane)
{
    // Neither 37 nor 21 is a multiple of 8 or 16, so the last MCU row and column are only partly
    // inside the picture.
    const int w = 37, h = 21;
    const char *const cases[] = {"-sample 1x1", "-sample 2x2", "-sample 1x1 -progressive", "-sample 2x2 -progressive"};
    for (int c = 0; c < 4; c++) {
        const char *args = cases[c];
        const bool sub = std::strstr(args, "2x2") != nullptr;
        Bytes jpeg = fileBytes(corpusJpeg("planarodd" + std::to_string(c), w, h, 3, args));
        for (_JPEG_DCT_SCALE scale : {JPEG_SCALE_1_1, JPEG_SCALE_1_2, JPEG_SCALE_1_8}) {
            SCOPED_TRACE(std::string(args) + " scale " + std::to_string(int(scale)));
            const int div = 1 << int(scale);
            // Sizes round up at each step. With 2x2 subsampling at 1/8, luma is (37 + 7) / 8 = 5
            // wide, while chroma is first (37 + 1) / 2 = 19, then (19 + 7) / 8 = 3.
            const int pw[3] = {(w + div - 1) / div, ((sub ? (w + 1) / 2 : w) + div - 1) / div,
                               ((sub ? (w + 1) / 2 : w) + div - 1) / div};
            const int ph[3] = {(h + div - 1) / div, ((sub ? (h + 1) / 2 : h) + div - 1) / div,
                               ((sub ? (h + 1) / 2 : h) + div - 1) / div};
            constexpr size_t kGuard = 64;
            std::vector<uint8_t> planes[3];
            uint8_t *ptr[4] = {nullptr, nullptr, nullptr, nullptr};
            int steps[4] = {0, 0, 0, 0};
            for (int k = 0; k < 3; k++) {
                // Each plane is exactly pw × ph bytes, followed by 64 guard bytes of 0xab that
                // must survive the decode.
                planes[k].assign(size_t(pw[k]) * size_t(ph[k]) + kGuard, 0xab);
                ptr[k] = planes[k].data();
                steps[k] = pw[k];
            }
            Opened o(jpeg);
            o.dec.SetInColor(JPEG_COLOR_YCBCR);
            JpegSize size;
            size.width = pw[0];
            size.height = ph[0];
            ASSERT_EQ(o.dec.SetDestination(ptr, steps, size, 3, JPEG_COLOR_YCBCR, JPEG_SAMPLING_444, 8, scale),
                      JPEG_ERR_NONE);
            ASSERT_EQ(o.dec.ReadData(), JPEG_ERR_NONE);
            for (int k = 0; k < 3; k++)
                for (size_t i = size_t(pw[k]) * size_t(ph[k]); i < planes[k].size(); i++)
                    ASSERT_EQ(planes[k][i], 0xab) << "plane " << k << " byte " << i;
            // Luma as coded is the grey decode.
            CodecResult grey = decodeCodec(jpeg, JPEG_COLOR_GRAY, 1, scale);
            ASSERT_EQ(grey.dataStatus, JPEG_ERR_NONE);
            // The guard bytes are dropped before comparing luma with the grey decode at the same
            // scale.
            EXPECT_EQ(std::vector<uint8_t>(planes[0].begin(), planes[0].end() - kGuard), grey.image.samples);
        }
    }
}
