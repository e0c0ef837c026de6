// The 1/8 thumbnail path reads AC codes past without storing them
// (sequential) or steps over whole AC scans (progressive). jpegtran rewrites
// a file's scans without touching its coefficients, so every form of the
// same coefficients must give the same bytes at every scale.
#include "jpegdec_helpers.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace jpegdectest;

TEST(JpegDecoderDcOnly, ScanFormsOfTheSameCoefficientsDecodeAlike)
{
    struct Case {
        const char *name;
        int channels;
        const char *cjpeg;
    };
    const Case cases[] = {
        {"dc420", 3, "-quality 85 -sample 2x2"},
        {"dc444", 3, "-quality 85 -sample 1x1"},
        {"dc422r", 3, "-quality 85 -sample 2x1 -restart 3"},
        {"dcgrey", 1, "-quality 85 -grayscale"},
    };
    // Baseline as cjpeg wrote it, optimised tables, progressive, progressive
    // with restart markers inside the AC scans, and a script of DC scans by
    // component and in several steps of successive approximation (with
    // restarts: one MCU or block between markers).
    const char *forms[] = {"-optimize", "-progressive", "-progressive -restart 2", "-scans '@S' -restart 1"};
    const struct { int metric; const char *what; } scales[] = {{0, "full"}, {40, "1/2"}, {20, "1/4"}, {10, "1/8"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = corpusJpeg(c.name, 83, 61 + 16 * c.channels, c.channels, c.cjpeg);
        ASSERT_FALSE(base.empty());
        std::vector<Bytes> files = {fileBytes(base)};
        const std::string script = base + ".scans";
        {
            std::ofstream out(script);
            out << (c.channels == 1 ? "0: 0 0 0 2; 0: 0 0 2 1; 0: 1 63 0 0; 0: 0 0 1 0;"
                                    : "0: 0 0 0 2; 1: 0 0 0 1; 2: 0 0 0 1; 0: 0 0 2 1; 1 2: 0 0 1 0;"
                                      "0: 1 63 0 0; 1: 1 63 0 0; 2: 1 63 0 0; 0: 0 0 1 0;");
        }
        for (const char *f : forms) {
            const std::string out = base + "." + std::to_string(files.size()) + ".jpg";
            std::string args = f;
            if (args.find("@S") != std::string::npos)
                args.replace(args.find("@S"), 2, script);
            ASSERT_EQ(imagetest::run("jpegtran " + args + " -outfile '" + out + "' '" + base + "'"), 0);
            files.push_back(fileBytes(out));
        }
        for (const auto &s : scales) {
            SCOPED_TRACE(s.what);
            const StreamResult ref = decodeStream(files[0], s.metric, VG_IM_BGRA);
            ASSERT_TRUE(ref.ok) << ref.error;
            for (size_t i = 1; i < files.size(); i++) {
                const StreamResult other = decodeStream(files[i], s.metric, VG_IM_BGRA);
                ASSERT_TRUE(other.ok) << other.error;
                EXPECT_EQ(other.outWidth, ref.outWidth);
                EXPECT_TRUE(other.pixels == ref.pixels) << forms[i - 1];
            }
        }
    }
}

// A progressive file cut inside an AC scan that the 1/8 path steps over
// fails as it does at full size (end of data), with nothing handed out.
TEST(JpegDecoderDcOnly, TruncatedSkippedScanFailsAsAtFullSize)
{
    const std::string path = corpusJpeg("dctrunc", 64, 48, 3, "-quality 85 -progressive -sample 1x1");
    ASSERT_FALSE(path.empty());
    Bytes whole = fileBytes(path);
    // The second SOS is the first AC scan of the default script.
    size_t sos = 0;
    int seen = 0;
    for (size_t i = 0; i + 1 < whole.size(); i++)
        if (whole[i] == 0xff && whole[i + 1] == 0xda && ++seen == 2) {
            sos = i;
            break;
        }
    ASSERT_GT(sos, 0u);
    Bytes cut(whole.begin(), whole.begin() + long(sos) + 40);
    ASSERT_TRUE(decodeStream(whole, 8, VG_IM_RGB).ok);
    const StreamResult eighth = decodeStream(cut, 8, VG_IM_RGB);
    const StreamResult full = decodeStream(cut, 0, VG_IM_RGB);
    EXPECT_FALSE(eighth.ok);
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(eighth.error, full.error);
    EXPECT_TRUE(eighth.pixels.empty());
}

// A progressive 4:2:0 frame whose chroma store at 1/8 would pass 64 MiB
// (8400 x 8400: 525 x 525 MCUs of 256 bytes) decodes through planes, every
// component by its DC alone: still the picture the peer gives at 1/8, in RGB
// and in BGRA. 35 dB as for the other reduced decodes against djpeg (its
// chroma comes from the 2x2 transform, ours from up-sampled DC values).
TEST(JpegDecoderDcOnly, LargeProgressiveChromaAtOneEighthKeepsOnlyDc)
{
    const std::string path = corpusJpeg("large420prog", 8400, 8400, 3, "-quality 75 -progressive -sample 2x2");
    ASSERT_FALSE(path.empty());
    const Raster peer = peerDecode(path, "-scale 1/8");
    const Bytes jpeg = fileBytes(path);
    const StreamResult rgb = decodeStream(jpeg, 1050, VG_IM_RGB);
    ASSERT_TRUE(rgb.ok) << rgb.error;
    ASSERT_EQ(rgb.outWidth, peer.width);
    ASSERT_EQ(rgb.outHeight, peer.height);
    EXPECT_GE(imagetest::psnr(rgb.raster(), peer), 35);

    const StreamResult bgra = decodeStream(jpeg, 1050, VG_IM_BGRA);
    ASSERT_TRUE(bgra.ok) << bgra.error;
    ASSERT_EQ(bgra.pixels.size(), rgb.pixels.size() / 3 * 4);
    bool same = true;
    for (size_t i = 0, j = 0; i < rgb.pixels.size() && same; i += 3, j += 4)
        same = bgra.pixels[j] == rgb.pixels[i + 2] && bgra.pixels[j + 1] == rgb.pixels[i + 1]
            && bgra.pixels[j + 2] == rgb.pixels[i] && bgra.pixels[j + 3] == 255;
    EXPECT_TRUE(same);
}
