// Inputs the fuzz targets found, kept as fixtures named after what they
// caught: each must fail cleanly through the library's error path.
#include "jpegdec_helpers.h"

#include <gtest/gtest.h>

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
