// JPEG encoder: planar and 16-bit sources, sub-sampled planes, CMYK and YCCK.
#include "imagelib/imagelib.h"
#include "jpegenc_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace jpegenctest;
using imagetest::Raster;

namespace {
// Encodes planes (8-bit when `wide` is false, else 16-bit) with their own
// sizes and steps.
int encodePlanar(std::vector<std::vector<uint8_t>> &planes, const std::vector<int> &steps, int width, int height,
                 _JPEG_COLOR srcColor, int precision, bool wide, const EncodeParams &p, std::vector<uint8_t> &file)
{
    // Both pointer arrays point at the same plane bytes, so a single loop serves 8-bit and 16-bit
    // sources. The SetSource overload picked by `wide` alone decides how wide each sample is read.
    // Slots past planes.size() stay null.
    CJPEGEncoder enc;
    unsigned char *p8[4] = {};
    short *p16[4] = {};
    int step[4] = {};
    for (size_t i = 0; i < planes.size(); ++i) {
        p8[i] = planes[i].data();
        // For 16-bit planes each plane holds two bytes per sample. The caller passes a step of w *
        // 2, so a step counts bytes, not samples.
        p16[i] = reinterpret_cast<short *>(planes[i].data());
        step[i] = steps[i];
    }
    const int channels = int(planes.size());
    const IppiSize size{width, height};
    // SetSource runs as an argument before encodeWith is entered, and its return code is passed in
    // with the params. The same source settings therefore meet the same encode path as the
    // interleaved helpers.
    return encodeWith(enc,
                      wide ? enc.SetSource(p16, step, size, channels, srcColor, JPEG_SAMPLING_444, precision)
                           : enc.SetSource(p8, step, size, channels, srcColor, JPEG_SAMPLING_444, precision),
                      p, file);
}

// Splits interleaved bytes (sampleBytes per sample) into planes.
std::vector<std::vector<uint8_t>> split(const uint8_t *data, int width, int height, int channels, int sampleBytes)
{
    // Each plane gets width * height samples of sampleBytes each, with no row padding. That is why
    // callers can use a step of width * sampleBytes.
    std::vector<std::vector<uint8_t>> planes(size_t(channels), std::vector<uint8_t>(size_t(width) * height * sampleBytes));
    for (int i = 0; i < width * height; ++i) {
        for (int c = 0; c < channels; ++c)
            std::copy_n(data + (size_t(i) * channels + c) * sampleBytes, sampleBytes,
                        planes[size_t(c)].begin() + long(i) * sampleBytes);
    }
    return planes;
}
} // namespace

TEST(JpegEncoderSources, PlanarSourceWritesTheSameFileAsInterleaved)
{
    const int w = 29, h = 19;
    const Raster rgb = imagetest::makePhoto(w, h, 3, 8);
    const Raster grey = imagetest::makePhoto(w, h, 1, 8);
    // The 12-bit raster is held as 16-bit samples. Viewing those samples as raw bytes lets split
    // copy them two bytes at a time, unchanged.
    const Raster deep = makeDeep(w, h, 3, 12);
    const auto *deepBytes = reinterpret_cast<const uint8_t *>(deep.samples16.data());
    struct Case {
        const char *name;
        const uint8_t *data;
        int channels;
        bool wide;
        int precision;
        _JPEG_COLOR src, coded;
        _JPEG_MODE mode;
        int restart;
    };
    const Case cases[] = {
        {"baseline", rgb.samples.data(), 3, false, 8, JPEG_COLOR_UNKNOWN, JPEG_COLOR_UNKNOWN, JPEG_MODE_BASELINE, 0},
        {"progressive", rgb.samples.data(), 3, false, 8, JPEG_COLOR_UNKNOWN, JPEG_COLOR_UNKNOWN, JPEG_MODE_PROGRESSIVE, 2},
        {"extended", rgb.samples.data(), 3, false, 8, JPEG_COLOR_RGB, JPEG_COLOR_RGB, JPEG_MODE_EXTENDED, 0},
        {"grey as YCbCr", grey.samples.data(), 1, false, 8, JPEG_COLOR_GRAY, JPEG_COLOR_YCBCR, JPEG_MODE_BASELINE, 0},
        {"12-bit extended", deepBytes, 3, true, 12, JPEG_COLOR_RGB, JPEG_COLOR_RGB, JPEG_MODE_EXTENDED, 3},
        {"lossless", rgb.samples.data(), 3, false, 8, JPEG_COLOR_RGB, JPEG_COLOR_RGB, JPEG_MODE_LOSSLESS, 0},
        {"12-bit lossless", deepBytes, 3, true, 12, JPEG_COLOR_RGB, JPEG_COLOR_RGB, JPEG_MODE_LOSSLESS, 2 * w},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EncodeParams p;
        p.mode = c.mode;
        p.color = c.coded;
        p.restart = c.restart;
        // Every case sets the predictor, so the interleaved and planar encodes always get
        // identical params, whichever mode is under test.
        p.predictor = 5;
        std::vector<uint8_t> interleaved, planar;
        // sb is the sample width in bytes: 2 for the 16-bit cases and 1 otherwise. It drives both
        // split and the row step.
        const int sb = c.wide ? 2 : 1;
        if (c.wide) {
            ASSERT_EQ(encode16(reinterpret_cast<const uint16_t *>(c.data), w, h, c.channels, c.src, c.precision, p,
                               interleaved),
                      0);
        } else {
            ASSERT_EQ(encode(c.data, w, h, c.channels, c.src, p, interleaved), 0);
        }
        // Split planes have no padding, so each plane's row step below is w * sb. For example, the
        // 12-bit cases use 29 * 2 = 58 bytes.
        auto planes = split(c.data, w, h, c.channels, sb);
        ASSERT_EQ(encodePlanar(planes, std::vector<int>(size_t(c.channels), w * sb), w, h, c.src, c.precision, c.wide,
                               p, planar),
                  0);
        // The planar file must equal the interleaved file byte for byte, headers and entropy-coded
        // data alike.
        EXPECT_EQ(planar, interleaved);
    }
}

// Planes already sub-sampled (chroma half width and height, rounded up).
TEST(JpegEncoderSources, SubsampledPlanesLandInTheirBlocks)
{
    // With w = 45 and h = 27 the chroma planes are cw = 23 by ch = 14. Odd sides leave partial 2x2
    // cells on the right column and bottom row.
    const int w = 45, h = 27, cw = (w + 1) / 2, ch = (h + 1) / 2;
    const Raster rgb = imagetest::makePhoto(w, h, 3, 12);
    std::vector<double> yd(size_t(w) * h), cbd(yd.size()), crd(yd.size());
    for (size_t i = 0; i < yd.size(); ++i) {
        const double r = rgb.samples[3 * i], g = rgb.samples[3 * i + 1], b = rgb.samples[3 * i + 2];
        // These are the full-range conversion weights with chroma centred on 128. The decode can
        // then be compared directly against the RGB source.
        yd[i] = 0.299 * r + 0.587 * g + 0.114 * b;
        cbd[i] = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
        crd[i] = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    }
    std::vector<std::vector<uint8_t>> planes(3);
    for (double v : yd)
        planes[0].push_back(uint8_t(std::lround(v)));
    for (int k = 1; k < 3; ++k) {
        const std::vector<double> &full = k == 1 ? cbd : crd;
        for (int y = 0; y < ch; ++y) {
            for (int x = 0; x < cw; ++x) {
                double sum = 0;
                int n = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        // n counts only in-bounds samples. Cell x = 22 covers columns 44 and 45,
                        // so only 44 counts and n is 2. At the bottom-right cell (x = 22, y = 13)
                        // n is 1. Dividing by n rather than 4 keeps edge averages unbiased.
                        if (2 * y + dy < h && 2 * x + dx < w) {
                            sum += full[size_t(2 * y + dy) * w + 2 * x + dx];
                            ++n;
                        }
                    }
                }
                // Rounding to the nearest byte keeps each chroma value within half a step of the
                // true average.
                planes[size_t(k)].push_back(uint8_t(std::lround(sum / n)));
            }
        }
    }
    for (_JPEG_MODE mode : {JPEG_MODE_BASELINE, JPEG_MODE_PROGRESSIVE}) {
        SCOPED_TRACE(int(mode));
        EncodeParams p;
        p.mode = mode;
        p.sampling = JPEG_SAMPLING_420;
        p.quality = 95;
        std::vector<uint8_t> file;
        // Each plane has its own row step: w for Y and cw for both chroma planes. The encoder must
        // take the chroma planes as already reduced for 4:2:0 rather than sub-sampling them again.
        ASSERT_EQ(encodePlanar(planes, {w, cw, cw}, w, h, JPEG_COLOR_YCBCR, 8, false, p, file), 0);
        Raster out;
        ASSERT_TRUE(djpegDecode(file, out));
        // The decode is measured against the original RGB, so the check covers the colour
        // conversion, the averaging and the encode together.
        EXPECT_GE(imagetest::psnr(rgb, out), 30.0);
    }
}

// Packed Y0 Cb Y1 Cr rows (odd width: the last pair has one Y) coded 4:2:2.
TEST(JpegEncoderSources, PackedYCbCr422Source)
{
    // pairs = (45 + 1) / 2 = 23. The last pair holds only column 44.
    const int w = 45, h = 21, pairs = (w + 1) / 2;
    const Raster rgb = imagetest::makePhoto(w, h, 3, 6);
    // at clamps x to w - 1, so the missing second pixel of the last pair (x = 45) repeats column
    // 44. This keeps that pair's chroma average equal to column 44's own chroma.
    auto at = [&](int x, int y, int c) { return double(rgb.samples[(size_t(y) * w + std::min(x, w - 1)) * 3 + c]); };
    std::vector<uint8_t> packed;
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < pairs; ++i) {
            double yy[2], cb = 0, cr = 0;
            for (int k = 0; k < 2; ++k) {
                const double r = at(2 * i + k, y, 0), g = at(2 * i + k, y, 1), b = at(2 * i + k, y, 2);
                yy[k] = 0.299 * r + 0.587 * g + 0.114 * b;
                // Adding each pixel's value halved gives the mean chroma of the two pixels in the
                // pair.
                cb += (128 - 0.168736 * r - 0.331264 * g + 0.5 * b) / 2;
                cr += (128 + 0.5 * r - 0.418688 * g - 0.081312 * b) / 2;
            }
            // Bytes go out as Y0 Cb Y1 Cr, four per pair. A row is therefore pairs * 4 = 92 bytes,
            // which is the step handed to SetSource.
            for (double v : {yy[0], cb, yy[1], cr})
                packed.push_back(uint8_t(std::lround(v)));
        }
    }
    CJPEGEncoder enc;
    EncodeParams p;
    p.sampling = JPEG_SAMPLING_422;
    p.quality = 95;
    std::vector<uint8_t> file;
    ASSERT_EQ(encodeWith(enc,
                         enc.SetSource(packed.data(), pairs * 4, IppiSize{w, h}, 2, JPEG_COLOR_YCBCR,
                                       JPEG_SAMPLING_422, 8),
                         p, file),
              0);
    Raster out;
    ASSERT_TRUE(djpegDecode(file, out));
    EXPECT_GE(imagetest::psnr(rgb, out), 30.0);
}

// Pillow turns both CMYK and YCCK files into CMYK pixels (jpeginfo -c asks
// its library for RGB, which it refuses for four components).
TEST(JpegEncoderSources, CMYKAndYCCKDecodeToTheSameInk)
{
    const int w = 24, h = 16;
    const Raster rgb = imagetest::makePhoto(w, h, 3, 2);
    std::vector<uint8_t> cmyk;
    for (size_t i = 0; i < rgb.samples.size(); i += 3) {
        const uint8_t c = uint8_t(255 - rgb.samples[i]), m = uint8_t(255 - rgb.samples[i + 1]),
                      y = uint8_t(255 - rgb.samples[i + 2]);
        // K is the pixel index mod 200, so the black channel varies independently of C, M and Y.
        // Swapping K with another channel would then show up in the comparison.
        cmyk.insert(cmyk.end(), {c, m, y, uint8_t((i / 3) % 200)});
    }
    imagetest::TempDir dir;
    struct Variant {
        _JPEG_COLOR coded;
        _JPEG_MODE mode;
        const char *name;
    };
    std::string paths;
    for (Variant v : {Variant{JPEG_COLOR_CMYK, JPEG_MODE_BASELINE, "cmyk.jpg"},
                      Variant{JPEG_COLOR_YCCK, JPEG_MODE_BASELINE, "ycck.jpg"},
                      Variant{JPEG_COLOR_YCCK, JPEG_MODE_PROGRESSIVE, "ycck-p.jpg"}}) {
        EncodeParams p;
        p.color = v.coded;
        p.mode = v.mode;
        p.quality = 98;
        std::vector<uint8_t> file;
        ASSERT_EQ(encode(cmyk.data(), w, h, 4, JPEG_COLOR_CMYK, p, file), 0);
        // Only the progressive file is checked for its SOS count. Each SOS marker (0xda) starts
        // one scan.
        if (v.mode == JPEG_MODE_PROGRESSIVE) {
            int scans = 0;
            for (const Segment &s : parseMarkers(file))
                scans += s.marker == 0xda;
            EXPECT_EQ(scans, 18);
        }
        ASSERT_TRUE(imagetest::writeFile(dir.file(v.name), file));
        // Paths are single-quoted and space-separated in the order cmyk, ycck, ycck-p. The script
        // reads them as argv[1..3] in that order.
        paths += " '" + dir.file(v.name) + "'";
    }
    // Prints the largest difference of CMYK against YCCK, then of the
    // progressive YCCK file against the sequential one.
    const std::string script =
        "import sys; from PIL import Image; a, b, c = (Image.open(p) for p in sys.argv[1:4]);"
        "assert a.mode == b.mode == c.mode == 'CMYK', (a.mode, b.mode, c.mode);"
        "diff = lambda x, y: max(abs(u - v) for px, py in zip(x.getdata(), y.getdata()) for u, v in zip(px, py));"
        "print(diff(a, b), diff(b, c))";
    std::string out;
    // The run must exit with 0. The script's assert on the three modes makes Python exit non-zero
    // if any file does not open as CMYK.
    ASSERT_EQ(imagetest::run(std::string(imagetest::python3()) + " -c \"" + script + "\"" + paths, &out), 0);
    int inkDiff = -1, progressiveDiff = -1;
    // Exactly two integers must be parsed. The raw output is printed when they are not.
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %d", &inkDiff, &progressiveDiff), 2) << out;
    // CMYK and YCCK codings may differ by at most 12 per channel. The progressive YCCK file must
    // decode to exactly the pixels of the sequential one.
    EXPECT_LE(inkDiff, 12);
    EXPECT_EQ(progressiveDiff, 0);
}
