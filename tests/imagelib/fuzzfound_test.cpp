// Inputs the fuzz targets found, kept as fixtures named after what they
// caught: each must fail cleanly through the library's error path.
#include "jpegdec_helpers.h"

#include "imagelib/cdct.h"
#include "imagelib/cdctmip.h"
#include "imagelib/vgformat.h"
#include "streamtest_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace jpegdectest;

TEST(JpegDecoderFuzzFound, FailCleanlyAtEveryScale)
{
    struct Case {
        const char *file;
        const char *what;
    };
    const Case cases[] = {
        // A baseline frame, an EOI before its scan, then a progressive frame
        // of another size: the data pass took the second frame header and
        // wrote past buffers sized for the first.
        {"regress-second_frame_after_early_eoi.jpg", "second frame header after an early EOI"},
    };
    const _VG_IM_COLOR layouts[] = {VG_IM_NONE, VG_IM_GRAY, VG_IM_BGRA};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = testData(c.file);
        ASSERT_FALSE(bytes.empty());
        for (int metric : {0, 8, 4, 2})
            for (_VG_IM_COLOR layout : layouts) {
                const StreamResult r = decodeStream(bytes, metric, layout);
                EXPECT_FALSE(r.ok);
                EXPECT_NE(r.error.find("JPEG Decoder : Data reading error"), std::string::npos) << r.error;
                EXPECT_TRUE(r.pixels.empty());
            }
    }
}

// A container header whose layout byte is no layout (49): the parameter
// readers reported it as a success and the decoders carried it as a layout.
// Both containers' readers refuse it now; a real container still reads.
TEST(ContainerFuzzFound, LayoutByteThatIsNoLayoutIsRefused)
{
    const Bytes cdct = testData("../cdct/regress-layout_byte_not_a_layout.cdct");
    ASSERT_FALSE(cdct.empty());

    // A real CDCTMIP of a small grey image, then the same with its layout
    // byte (block byte 8, after the 15-byte tag) spoilt.
    const lvgptr_2 image = imagetest::holderOf(Bytes(32 * 24, 90));
    CVGMemBuffOutput out;
    ASSERT_EQ(out.Open(1024), 0);
    _VG_IM_COLOR written;
    ASSERT_TRUE(encodeStreamCDCTMIP(image, 32, 24, VG_IM_GRAY, &out, written, nullptr, 90, 16, 16, 1, 2, false,
                                    CDCT_COMPRESS_JPEG));
    uint64_t size = 0;
    out.Position(size);
    Bytes mip(out.Data(), out.Data() + size);
    out.Free();
    Bytes spoilt = mip;
    spoilt[15 + 8] = 49;

    struct Case {
        const char *what;
        const Bytes *bytes;
        bool valid;
    };
    const Case cases[] = {{"CDCT", &cdct, false}, {"CDCTMIP", &spoilt, false}, {"CDCTMIP intact", &mip, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CVGMemBuffInput in;
        in.Open(reinterpret_cast<const char *>(c.bytes->data()), c.bytes->size());
        _VG_IM_FMT format;
        int w = 0, h = 0;
        _VG_IM_COLOR layout = VG_IM_NONE;
        EXPECT_EQ(getStreamParams(&in, format, w, h, layout, nullptr), c.valid) << getLibVgErrorStr();
        if (c.valid) {
            EXPECT_EQ(layout, VG_IM_GRAY);
        }
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        lvgptr_2 decoded;
        const bool ok = decodeStream(&in, format, sw, sh, sl, decoded, ow, oh, ol, nullptr, 0, VG_IM_NONE, false);
        EXPECT_EQ(ok, c.valid) << getLibVgErrorStr();
        EXPECT_EQ(decoded.data != nullptr, c.valid);
    }
}
