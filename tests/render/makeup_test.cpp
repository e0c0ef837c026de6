// The decoration painter drawn into images: where shadows, bands, checks and
// the wait sign land.
#include "render/cvgmakeup.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Paints into a transparent 200 x 200 image whose origin is at (50, 50);
// answers the box of pixels with any alpha, in painter coordinates.
template <typename F>
QRect paintedBox(F paint)
{
    // Premultiplied ARGB filled transparent, so a pixel with alpha above zero is one the painter
    // reached.
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter is scoped so it ends before the scan reads the pixels.
        QPainter p(&image);
        // The shift lets ink up to 50 px left of or above the origin land in the image, as the
        // shadow's -12 edge must; the scan shifts back by 50.
        p.translate(50, 50);
        paint(p);
    }
    // Starts empty: each 1 x 1 rect grows it, and an untouched image answers the null QRect the
    // empty rows expect.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x - 50, y - 50, 1, 1);
    return box;
}

} // namespace

TEST(Makeup, PiecesAndImagesArePrepared)
{
    CVGMakeup m;
    for (const QImage *piece : {&m.shadowTop, &m.shadowBottom, &m.shadowLeft, &m.shadowRight, &m.shadowTopLeft,
                                &m.shadowTopRight, &m.shadowBottomLeft, &m.shadowBottomRight})
        EXPECT_EQ(piece->size(), QSize(20, 20));
    EXPECT_EQ(m.gutterLeft.size(), QSize(64, 64));
    EXPECT_EQ(m.checkOn.size(), QSize(13, 13));
    EXPECT_EQ(m.checkOff.size(), QSize(13, 13));
    EXPECT_EQ(m.waitImage.size(), QSize(48, 48));
    EXPECT_EQ(m.patternBrush.textureImage().size(), QSize(32, 32));
    // The darkest line of the soft edge lies where the outline was drawn (row 10 of the top piece).
    int darkest = 0;
    // Finds the row of column 10 with the most alpha; a tie keeps the earlier row.
    for (int y = 0; y < 20; ++y)
        if (qAlpha(m.shadowTop.pixel(10, y)) > qAlpha(m.shadowTop.pixel(10, darkest)))
            darkest = y;
    EXPECT_NEAR(darkest, 10, 1);
    // The bottom piece must mirror the top one, row 19 - y against row y; likewise the right
    // gutter mirrors the left, column 63 against column 0.
    EXPECT_EQ(m.shadowBottom.pixel(3, 19 - darkest), m.shadowTop.pixel(3, darkest));
    EXPECT_EQ(m.gutterRight.pixel(63, 30), m.gutterLeft.pixel(0, 30));
    // The left gutter is expected denser at x 10 than at x 50.
    EXPECT_GT(qAlpha(m.gutterLeft.pixel(10, 30)), qAlpha(m.gutterLeft.pixel(50, 30)));
}

TEST(Makeup, ShadowReachesTwelveOutside)
{
    CVGMakeup m;
    // Boxes are given by inclusive corners: 100 x 50 covers 0..99 and 0..49, so twelve outside
    // gives -12..111 and -12..61.
    struct Row { const char *what; QRectF rect; QRect box; } rows[] = {
        {"100 x 50", QRectF(0, 0, 100, 50), QRect(QPoint(-12, -12), QPoint(111, 61))},
        {"10 x 10: the corners alone", QRectF(0, 0, 10, 10), QRect(QPoint(-12, -12), QPoint(21, 21))},
    };
    for (const Row &r : rows) {
        const QRect box = paintedBox([&](QPainter &p) { m.drawShadow(&p, r.rect, 1.0); });
        // The soft edge fades to nothing before the pieces' outer border: within 3 px.
        EXPECT_NEAR(box.left(), r.box.left(), 3) << r.what;
        EXPECT_NEAR(box.top(), r.box.top(), 3) << r.what;
        EXPECT_NEAR(box.right(), r.box.right(), 3) << r.what;
        EXPECT_NEAR(box.bottom(), r.box.bottom(), 3) << r.what;
    }
}

TEST(Makeup, GutterBands)
{
    CVGMakeup m;
    // A null box means the call must paint nothing at all.
    struct Row { const char *what; QRectF rect; bool skipLeft, skipRight; double scale; QRect box; } rows[] = {
        {"too narrow", QRectF(0, 0, 19, 100), false, false, 1, QRect()},
        {"both edges", QRectF(0, 0, 100, 50), false, false, 1.5, QRect(0, 0, 100, 50)},
        {"left only: 15 wide", QRectF(0, 0, 100, 50), false, true, 1.5, QRect(0, 0, 15, 50)},
        {"right only", QRectF(0, 0, 100, 50), true, false, 1.5, QRect(85, 0, 15, 50)},
        {"both skipped", QRectF(0, 0, 100, 50), true, true, 1.5, QRect()},
    };
    for (const Row &r : rows)
        EXPECT_EQ(paintedBox([&](QPainter &p) { m.f1(&p, r.rect, r.skipLeft, r.skipRight, r.scale, 1.0); }), r.box)
            << r.what;
}

TEST(Makeup, ChecksStretchAndTheWaitSignTurnsThePainter)
{
    CVGMakeup m;
    // checkOn is 13 x 13, so a box of exactly 26 x 26 shows the check drawn at twice its size to
    // fill the rect.
    EXPECT_EQ(paintedBox([&](QPainter &p) { m.drawCheck1(&p, QRectF(0, 0, 26, 26), 0); }), QRect(0, 0, 26, 26));
    m.waitAngle = 90;
    // Only the painter's transform is checked afterwards, so the pixels are left unfilled.
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    m.drawWait1(&p, QRectF(-24, -24, 48, 48), 0);
    // The call leaves the painter turned by waitAngle.
    EXPECT_EQ(p.transform(), QTransform().rotate(90));
}
