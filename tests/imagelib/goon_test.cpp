// Stopping long decodes: the thread's go-on scope is asked at least once per
// MCU row of a JPEG (every mode and scale) and per row of a PNG, and a false
// answer fails the decode with "stopped", the holder left empty (leaks and
// double frees show under ASan).
#include "jpegdec_helpers.h"
#include "streamtest_helpers.h"

#include "imagelib/imagelib.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

namespace {

using jpegdectest::Bytes;

struct Counter {
    int calls = 0;
    int goOnFor = INT_MAX;  // answers true this many times, then false
};

bool countCall(void *context)
{
    auto *c = static_cast<Counter *>(context);
    return ++c->calls <= c->goOnFor;
}

bool neverGoOn(void *)
{
    return false;
}

// A scan script of one component a scan: a sequential file coded in
// three non-interleaved scans.
std::string nonInterleavedArgs()
{
    static imagetest::TempDir dir;
    const std::string script = dir.file("scans.txt");
    const std::string text = "0;\n1;\n2;\n";
    imagetest::writeFile(script, Bytes(text.begin(), text.end()));
    return "-quality 90 -scans '" + script + "'";
}

struct Source {
    const char *what;
    Bytes bytes;
    int metric;
    int rows;  // MCU rows of the JPEG, rows of the PNG
};

// 200 x 136 at 4:2:0: 9 MCU rows of 16 pixels. Lossless MCUs are one
// sample high; a PNG is asked per row of each interlace pass.
std::vector<Source> sources()
{
    using jpegdectest::corpusJpeg;
    using jpegdectest::fileBytes;
    const Bytes baseline = fileBytes(corpusJpeg("goon-base", 200, 136, 3, "-quality 90 -sample 2x2"));
    const Bytes separate = fileBytes(corpusJpeg("goon-noninter", 200, 136, 3, nonInterleavedArgs()));
    const Bytes progressive = fileBytes(corpusJpeg("goon-prog", 200, 136, 3, "-quality 90 -progressive"));
    const Bytes lossless = jpegdectest::testData("lossless8_p1.jpg");
    const Bytes losslessRst = jpegdectest::testData("lossless8_p3_rst.jpg");
    const int losslessRows = jpegdectest::readHeader(lossless).height;
    const int losslessRstRows = jpegdectest::readHeader(losslessRst).height;
    return {
        {"baseline", baseline, 0, 9},
        {"baseline 1/2", baseline, 100, 9},
        {"baseline 1/8", baseline, 25, 9},
        {"non-interleaved", separate, 0, 9},
        {"non-interleaved 1/4", separate, 50, 9},
        {"progressive", progressive, 0, 9},
        {"progressive 1/4", progressive, 50, 9},
        {"progressive 1/8", progressive, 25, 9},
        {"lossless", lossless, 0, losslessRows},
        {"lossless with restarts", losslessRst, 0, losslessRstRows},
        {"png", jpegdectest::testData("../pngsuite/basn2c08.png"), 0, 32},
        {"png interlaced", jpegdectest::testData("../pngsuite/basi2c08.png"), 16, 32},
    };
}

} // namespace

TEST(GoOnScope, IsAskedAtLeastOncePerRow)
{
    for (const Source &s : sources()) {
        SCOPED_TRACE(s.what);
        ASSERT_FALSE(s.bytes.empty());
        Counter counter;
        CVGGoOnScope scope(countCall, &counter);
        const imagetest::Decoded d = imagetest::decodeBytes(s.bytes, s.metric);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_GE(counter.calls, s.rows);
    }
}

TEST(GoOnScope, StopFailsTheDecodeAndLeavesTheHolderEmpty)
{
    for (const Source &s : sources()) {
        for (const int goOnFor : {0, s.rows / 2}) {
            SCOPED_TRACE(std::string(s.what) + ", stopped after " + std::to_string(goOnFor));
            Counter counter;
            counter.goOnFor = goOnFor;
            CVGGoOnScope scope(countCall, &counter);
            const imagetest::Decoded d = imagetest::decodeBytes(s.bytes, s.metric);
            EXPECT_FALSE(d.ok);
            EXPECT_NE(d.error.find("(stopped)"), std::string::npos) << d.error;
            EXPECT_TRUE(d.holderCleared);
            EXPECT_EQ(d.width, 0);
            EXPECT_EQ(d.layout, VG_IM_NONE);
            // Not asked again once it said stop.
            EXPECT_EQ(counter.calls, goOnFor + 1);
        }
    }
}

TEST(GoOnScope, ScopesNestAndBelongToTheirThread)
{
    const Bytes jpeg = jpegdectest::fileBytes(jpegdectest::corpusJpeg("goon-base", 200, 136, 3,
                                                                      "-quality 90 -sample 2x2"));
    EXPECT_TRUE(imagetest::decodeBytes(jpeg).ok);
    {
        CVGGoOnScope outer(neverGoOn, nullptr);
        EXPECT_FALSE(imagetest::decodeBytes(jpeg).ok);
        {
            Counter counter;
            CVGGoOnScope inner(countCall, &counter);  // the innermost is asked
            EXPECT_TRUE(imagetest::decodeBytes(jpeg).ok);
            EXPECT_GT(counter.calls, 0);
            CVGGoOnScope asksNothing(nullptr, nullptr);
            EXPECT_TRUE(imagetest::decodeBytes(jpeg).ok);
        }
        EXPECT_FALSE(imagetest::decodeBytes(jpeg).ok);

        // Another thread has no scope.
        bool otherOk = false;
        std::thread other([&] { otherOk = imagetest::decodeBytes(jpeg).ok; });
        other.join();
        EXPECT_TRUE(otherOk);
    }
    EXPECT_TRUE(imagetest::decodeBytes(jpeg).ok);
}

TEST(GoOnScope, ContainersStopPerLevel)
{
    const Bytes grey = imagetest::gradientImage(300, 200, 1);
    const lvgptr_2 image = imagetest::holderOf(grey);
    struct Case {
        const char *what;
        int goOnFor;
        bool ok;
    };
    // Levels 256, 128, 64 (one check each) and their PNG rows.
    const Case cases[] = {{"go on", INT_MAX, true}, {"first level", 0, false}, {"third level", 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CVGMemBuffOutput output;
        output.Open(64);
        Counter counter;
        counter.goOnFor = c.goOnFor;
        bool ok;
        {
            CVGGoOnScope scope(countCall, &counter);
            _VG_IM_COLOR written;
            ok = encodeStreamCDCTMIP(image, 300, 200, VG_IM_GRAY, &output, written, nullptr, 90, 256, 64, 3, 2, true,
                                     CDCT_COMPRESS_PNG);
        }
        EXPECT_EQ(ok, c.ok) << getLibVgErrorStr();
        if (!ok) {
            EXPECT_STREQ(getLibVgErrorStr(), "CDCTMIP Encoder : (stopped)");
            EXPECT_EQ(output.Data(), nullptr);  // released
            continue;
        }
        EXPECT_EQ(counter.calls, 3);
        const Bytes mip = imagetest::outputBytes(output);
        output.Free();

        // Reading picks one level: asked before it, then per row of its payload.
        Counter reading;
        CVGGoOnScope scope(countCall, &reading);
        const imagetest::Decoded d = imagetest::decodeBytes(mip, 100);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_GE(reading.calls, 1 + 85);  // the 128 level is 128 x 85
        reading.calls = 0;
        reading.goOnFor = 0;
        const imagetest::Decoded stopped = imagetest::decodeBytes(mip, 100);
        EXPECT_EQ(stopped.error, "Stream Decoder : (CDCTMIP Decoder : (stopped))");
        EXPECT_TRUE(stopped.holderCleared);
    }
}

namespace {

bool addUp(void *context, uint64_t bytes)
{
    *static_cast<uint64_t *>(context) += bytes;
    return true;
}

// `jpeg` wrapped as the editor stores photos: full size and a 256 level.
Bytes mipOf(const Bytes &jpeg)
{
    CVGMemBuffInput input;
    imagetest::openInput(input, jpeg);
    CVGMemBuffOutput output;
    output.Open(64);
    int w = 0, h = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    EXPECT_TRUE(convertStreamJpegToStreamCDCTMIP(&input, w, h, layout, &output, nullptr, 90, 256, 256, 1, 1, false))
        << getLibVgErrorStr();
    const Bytes mip = imagetest::outputBytes(output);
    output.Free();
    return mip;
}

} // namespace

// A caller reserves a decode's memory from the headers before it starts; the
// figure must cover every buffer the decode then announces, and not by much.
TEST(GoOnScope, DecodeBytesCoverWhatTheDecodeAnnounces)
{
    using jpegdectest::corpusJpeg;
    using jpegdectest::fileBytes;
    const Bytes base420 = fileBytes(corpusJpeg("need-base420", 640, 480, 3, "-quality 90 -sample 2x2"));
    const Bytes prog444 = fileBytes(corpusJpeg("need-prog444", 640, 480, 3, "-quality 90 -sample 1x1 -progressive"));
    const Bytes prog420 = fileBytes(corpusJpeg("need-prog420", 640, 480, 3, "-quality 90 -sample 2x2 -progressive"));
    const Bytes grey = fileBytes(corpusJpeg("need-grey", 640, 480, 1, "-quality 90 -progressive"));
    struct Case {
        const char *what;
        Bytes bytes;
        int metric;
        _VG_IM_COLOR wanted;
    };
    const Case cases[] = {
        {"baseline", base420, 0, VG_IM_NONE},
        {"baseline 1/2 then resampled", base420, 300, VG_IM_NONE},
        {"baseline as BGRA", base420, 0, VG_IM_BGRA},
        {"progressive 4:4:4", prog444, 0, VG_IM_NONE},
        {"progressive 4:4:4 at 1/4", prog444, 160, VG_IM_NONE},
        {"progressive 4:2:0 resampled", prog420, 500, VG_IM_NONE},
        {"progressive grey at 1/8", grey, 80, VG_IM_NONE},
        {"container, full size", mipOf(prog420), 600, VG_IM_NONE},
        {"container, its level", mipOf(base420), 200, VG_IM_NONE},
        {"png", jpegdectest::testData("../pngsuite/basn2c08.png"), 0, VG_IM_NONE},
        {"png resampled", jpegdectest::testData("../pngsuite/basn6a08.png"), 20, VG_IM_NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CVGMemBuffInput input;
        imagetest::openInput(input, c.bytes);
        uint64_t need = 0;
        int w = 0, h = 0;
        _VG_IM_COLOR layout = VG_IM_NONE;
        ASSERT_TRUE(getStreamDecodeBytes(&input, c.metric, c.wanted, false, need, w, h, layout)) << getLibVgErrorStr();
        uint64_t announced = 0;
        imagetest::Decoded d;
        {
            CVGGoOnScope counting(nullptr, &announced, addUp);
            d = imagetest::decodeBytes(c.bytes, c.metric, c.wanted);
        }
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(w, d.width);
        EXPECT_EQ(h, d.height);
        EXPECT_EQ(layout, d.layout);
        EXPECT_GE(need, announced);
        EXPECT_LE(need, announced + announced / 2 + (uint64_t(256) << 10));
    }
    // A stream the decoder refuses has no figure either.
    CVGMemBuffInput input;
    const Bytes junk(100, 7);
    imagetest::openInput(input, junk);
    uint64_t need = 1;
    int w = 1, h = 1;
    _VG_IM_COLOR layout = VG_IM_RGB;
    EXPECT_FALSE(getStreamDecodeBytes(&input, 0, VG_IM_NONE, false, need, w, h, layout));
    EXPECT_EQ(need, 0u);
    EXPECT_EQ(w, 0);
}
