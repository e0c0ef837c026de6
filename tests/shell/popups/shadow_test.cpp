// The popups' drop shadow and float box, checked from grab(): there is no
// compositor under Xvfb, so the window's own rendering is what is read back.
#include "popups/cdxfloatbox.h"
#include "popups/customshadoweffect.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// An opaque block on a white page: the shadow shows on the page around it.
struct Page
{
    Page()
    {
        page.setAutoFillBackground(true);
        QPalette white = page.palette();
        white.setColor(QPalette::Window, Qt::white);
        page.setPalette(white);
        page.resize(200, 160);
        block = new QWidget(&page);
        block->setAutoFillBackground(true);
        QPalette red = block->palette();
        red.setColor(QPalette::Window, QColor(200, 30, 30));
        block->setPalette(red);
        block->setGeometry(50, 50, 100, 60);
    }
    QImage grab() { return page.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    QWidget page;
    QWidget *block;
};

} // namespace

TEST(CustomShadowEffect, Defaults)
{
    CustomShadowEffect effect;
    EXPECT_DOUBLE_EQ(effect.distance(), 4.0);
    EXPECT_DOUBLE_EQ(effect.blurRadius(), 10.0);
    EXPECT_EQ(effect.color(), QColor(0, 0, 0, 80));
}

TEST(CustomShadowEffect, BoundingRect)
{
    struct Row
    {
        const char *what;
        qreal blur, distance;
        QRectF source, expected;
    };
    const Row rows[] = {
        {"float box settings", 10, 1, QRectF(0, 0, 100, 50), QRectF(-11, -11, 122, 72)},
        {"defaults", 10, 4, QRectF(5, 5, 10, 10), QRectF(-9, -9, 38, 38)},
        {"no blur, no distance", 0, 0, QRectF(0, 0, 100, 50), QRectF(0, 0, 100, 50)},
        // A negative total would shrink the rect: the source itself stays covered.
        {"negative total", 0, -5, QRectF(0, 0, 100, 50), QRectF(0, 0, 100, 50)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CustomShadowEffect effect;
        effect.setBlurRadius(row.blur);
        effect.setDistance(row.distance);
        EXPECT_EQ(effect.boundingRectFor(row.source), row.expected);
    }
}

TEST(CustomShadowEffect, NoBlurNoDistanceDrawsTheSourceOnly)
{
    Page plain;
    const QImage without = plain.grab();

    Page shadowed;
    auto *effect = new CustomShadowEffect;
    effect->setBlurRadius(0);
    effect->setDistance(0);
    effect->setColor(QColor(0, 0, 0, 255));
    shadowed.block->setGraphicsEffect(effect);
    EXPECT_EQ(shadowed.grab(), without);
}

TEST(CustomShadowEffect, TintedBlurAroundTheSource)
{
    Page page;
    auto *effect = new CustomShadowEffect;  // distance 4, radius 10, black at alpha 80
    page.block->setGraphicsEffect(effect);
    const QImage image = page.grab();

    // The block itself is drawn on top, unchanged.
    EXPECT_EQ(image.pixelColor(100, 80), QColor(200, 30, 30));
    // Just outside its right and bottom edges the page is darkened, in grey
    // (the tint is black); far away it is untouched.
    for (const QPoint p : {QPoint(152, 80), QPoint(100, 112)}) {
        SCOPED_TRACE(p.x() * 1000 + p.y());
        const QColor c = image.pixelColor(p);
        EXPECT_LT(c.red(), 245);
        EXPECT_EQ(c.red(), c.green());
        EXPECT_EQ(c.green(), c.blue());
        // No darker than the tint's own alpha allows: 255 * (1 - 80/255) = 175.
        EXPECT_GE(c.red(), 175);
    }
    EXPECT_EQ(image.pixelColor(190, 80), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    // The shadow fades outwards.
    EXPECT_LT(image.pixelColor(152, 80).red(), image.pixelColor(160, 80).red());

    // A stronger tint darkens more: the colour is applied, alpha included.
    effect->setColor(QColor(0, 0, 0, 255));
    const QImage dark = page.grab();
    EXPECT_LT(dark.pixelColor(152, 80).red(), image.pixelColor(152, 80).red());
}

TEST(CDXFloatBox, FramelessTranslucentWithShadowInTheMargin)
{
    CDXFloatBox box;
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.windowFlags(), Qt::SplashScreen | Qt::FramelessWindowHint);
    EXPECT_TRUE(box.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(box.margin(), 6);
    auto *effect = qobject_cast<CustomShadowEffect *>(box.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->blurRadius(), 10.0);
    EXPECT_DOUBLE_EQ(effect->distance(), 1.0);
    EXPECT_EQ(effect->color(), QColor(0, 0, 0, 128));

    box.contentWidget()->setAutoFillBackground(true);
    QPalette white = box.contentWidget()->palette();
    white.setColor(QPalette::Window, Qt::white);
    box.contentWidget()->setPalette(white);
    box.resize(120, 80);
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.contentWidget()->geometry(), QRect(6, 6, 108, 68));

    const QImage image = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixelColor(60, 40), QColor(Qt::white));
    // In the margin only the shadow shows: black, translucent, fading outwards.
    const QColor near = image.pixelColor(114, 40);
    const QColor far = image.pixelColor(119, 40);
    EXPECT_GT(near.alpha(), 0);
    EXPECT_LE(near.alpha(), 128);
    EXPECT_EQ(near.red(), 0);
    EXPECT_GT(near.alpha(), far.alpha());
}
