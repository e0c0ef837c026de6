// The large preview: size, place, unreadable files and the library's own containers.
#include "pooltest_helpers.h"

#include "pool/cvgtooltip.h"

#include "imagelib/cdctmip.h"
#include "imagelib/vgformat.h"
#include "storage/cvgstorage.h"

#include <gtest/gtest.h>

// Each case gives a source photo size and the picture size the preview should show.
struct TipRow
{
    const char *what;
    int w, h;
    QSize image;
};

TEST(ToolTip, SizeAndPlace)
{
    // The longer side becomes 600 whether that shrinks or enlarges the photo: 3000 x 2000 scales
    // by 0.2 to 600 x 400, 200 x 800 by 0.75 to 150 x 600, and 300 x 300 by 2 to 600 x 600.
    const TipRow rows[] = {
        {"landscape reduced", 3000, 2000, QSize(600, 400)},
        {"portrait reduced", 200, 800, QSize(150, 600)},
        {"small square enlarged", 300, 300, QSize(600, 600)},
    };
    PoolFolder f;
    CVGToolTip tip;
    for (const TipRow &row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = f.photo(QStringLiteral("%1x%2.jpg").arg(row.w).arg(row.h), row.w, row.h);
        tip.show(QRect(100, 500, 80, 80), file);
        EXPECT_EQ(tip.image.size(), row.image);
        // The window is the picture plus 20 pixels in each direction.
        const QSize window = row.image + QSize(20, 20);
        // The window is centred on the anchor's middle, x = 100 + 80/2 = 140, and its bottom row
        // is 499, just above the anchor's top at 500.
        EXPECT_EQ(tip.windowRect, QRect(140 - window.width() / 2, 500 - window.height(), window.width(),
                                        window.height()));
        EXPECT_EQ(tip.grab().size(), window);
        tip.hide();
        // Hiding drops the picture as well as the window.
        EXPECT_TRUE(tip.image.isNull());
        EXPECT_FALSE(tip.isVisible());
    }
    // 600 x 400 above (100, 500, 80 wide): from x -170 to 449, y 80 to 499.
    tip.show(QRect(100, 500, 80, 80), f.path("3000x2000.jpg"));
    EXPECT_EQ(tip.windowRect, QRect(QPoint(-170, 80), QPoint(449, 499)));
    tip.hide();
}

TEST(ToolTip, UnreadableGivesFrameAndContainersShow)
{
    PoolFolder f;
    CVGToolTip tip;
    const QString junk = f.path("junk.jpg");
    QFile j(junk);
    j.open(QIODevice::WriteOnly);
    j.write("not a picture");
    j.close();
    // Bytes that no decoder reads and a missing file both give the bare 20 x 20 frame with no
    // picture.
    tip.show(QRect(0, 300, 10, 10), junk);
    EXPECT_EQ(tip.windowRect.size(), QSize(20, 20));
    tip.show(QRect(0, 300, 10, 10), f.path("missing.jpg"));
    EXPECT_EQ(tip.windowRect.size(), QSize(20, 20));

    // A CDCTMIP container named by its hex key.
    const QImage picture = testPicture(900, 600, QImage::Format_RGB32).convertToFormat(QImage::Format_RGB888);
    lvgptr_2 planes;
    planes.dataSize = picture.width() * picture.height() * 3;
    planes.data = static_cast<unsigned char *>(malloc(size_t(planes.dataSize)));
    for (int y = 0; y < picture.height(); ++y)
        memcpy(planes.data + y * picture.width() * 3, picture.constScanLine(y), size_t(picture.width() * 3));
    // The file has no suffix, only a 32-hex-digit name. The preview still decodes it and fits 900
    // x 600 to 600 x 400.
    const QString mip = f.path("0123456789ABCDEF0123456789ABCDEF");
    QtStdFileOutput out;
    ASSERT_EQ(out.Open(mip), 0);
    _VG_IM_COLOR written;
    ASSERT_TRUE(encodeStreamCDCTMIP(planes, picture.width(), picture.height(), VG_IM_RGB, &out, written, nullptr, 90, 900, 128, 4, 2, false,
                                    CDCT_COMPRESS_JPEG));
    // The stream is closed before show(), so the whole container is on disk when the preview reads
    // it.
    out.engine.close();
    tip.show(QRect(0, 700, 10, 10), mip);
    EXPECT_EQ(tip.image.size(), QSize(600, 400));
    tip.hide();
}

TEST(ToolTip, StorageMakesOneWithoutParent)
{
    // Registration happens before the storage is built. The storage then hands out one preview,
    // made without a parent, on every call to toolTip().
    CVGToolTip::registerWithStorage();
    CVGStorage storage;
    CVGToolTip *tip = storage.toolTip();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip, storage.toolTip());
    EXPECT_EQ(tip->parent(), nullptr);
}
