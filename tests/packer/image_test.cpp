// Pixel sizes, output names and the decode metric of the photo resizer.
#include "packer/cdximage.h"
#include "packer/cdxresizer.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(PackerImage, PixelSizeFromMillimetresAndDpi)
{
    struct Case {
        float mm;
        int dpi;
        int px;
    } cases[] = {
        {25.4f, 300, 300},
        {200.0f, 300, 2362},
        {297.0f, 300, 3508},
        {100.0f, 150, 591},
        {0.15f, 254, 2},  // the float 0.15 lies above 0.15: 1.50000006 rounds up
        {0.0f, 300, 0},
        {100.0f, 0, 0},
        // Hostile sizes must not overflow int.
        {-50.0f, 300, 0},
        {1e30f, 300, 1 << 30},
        {100.0f, -300, 0},
    };
    for (const Case &c : cases) {
        CDXImage img;
        img.dpi = c.dpi;
        img.setWidth(c.mm);
        img.setHeight(c.mm);
        EXPECT_EQ(img.widthPx, c.px) << c.mm << " mm at " << c.dpi;
        EXPECT_EQ(img.heightPx, c.px) << c.mm << " mm at " << c.dpi;
    }
    CDXImage nan;
    nan.dpi = 300;
    nan.setWidth(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan.widthPx, 0);
}

TEST(PackerImage, OutputNames)
{
    struct Case {
        const char *relative;
        const char *ext;
        const char *name;
    } cases[] = {
        {"9F86D081884C7D659A2FEAA0C55AD015.jpg", ".jpg", "9F86D081884C7D659A2FEAA0C55AD015.jpg"},
        {"scan.png", ".jpg", "scan.jpg"},
        {"scan.png", ".png", "scan.png"},
        {"photo.JPG", ".jpg", "photo.jpg"},
        {"IMG.2015.jpg", ".jpg", "IMG.2015.jpg"},
        {"my.holiday.photo.jpeg", ".jpg", "mydayo.jpg"},
        {"A1B2", ".jpg", "A1B2.jpg"},  // stored without extension
    };
    for (const Case &c : cases)
        EXPECT_EQ(CDXResizer::outputName(QString::fromUtf8(c.relative), QString::fromUtf8(c.ext)),
                  QString::fromUtf8(c.name))
            << c.relative;
}

TEST(PackerImage, OutputNamesNeverCollide)
{
    QSet<QString> taken{"scan.jpg", "a.jpg", "a_2.jpg", "book.folio"};
    EXPECT_EQ(CDXResizer::uniqueName("scan.jpg", taken), "scan_2.jpg");
    EXPECT_EQ(CDXResizer::uniqueName("a.jpg", taken), "a_3.jpg");
    EXPECT_EQ(CDXResizer::uniqueName("b.jpg", taken), "b.jpg");
    // "scan.png" without alpha and "a.b.jpg" both name an existing file.
    EXPECT_EQ(CDXResizer::uniqueName(CDXResizer::outputName("scan.png", ".jpg"), taken), "scan_2.jpg");
    EXPECT_EQ(CDXResizer::uniqueName(CDXResizer::outputName("a.b.jpg", ".jpg"), taken), "a_3.jpg");
}

TEST(PackerImage, DecodeMetricNeverEnlargesAndTakesTheLargestNeed)
{
    using Use = CDXResizer::Use;
    struct Case {
        QVector<Use> uses;
        int srcWidth, srcHeight;
        int metric, dpi;
    } cases[] = {
        {{{600, 400, 150}}, 1200, 800, 600, 150},
        {{{1300, 400, 300}}, 1200, 800, 0, 300},        // wider than the photo: full size
        {{{400, 900, 300}}, 1200, 800, 0, 300},         // taller than the photo: full size
        {{{0, 0, 0}}, 1200, 800, 0, 0},                 // no size or no dpi: full size
        {{{300, 200, 150}, {600, 400, 300}}, 1200, 800, 600, 300},
        {{{600, 400, 300}, {300, 200, 150}}, 1200, 800, 600, 300},
        {{{300, 200, 150}, {100, 900, 72}}, 1200, 800, 0, 72},  // one frame needs it all
        {{{600, 400, 150}}, 0, 0, 0, 150},              // unknown source size
    };
    for (const Case &c : cases) {
        int dpi = -1;
        EXPECT_EQ(CDXResizer::targetMetric(c.uses, c.srcWidth, c.srcHeight, dpi), c.metric);
        EXPECT_EQ(dpi, c.dpi);
    }
}
