// Page item geometry: setters and their comparisons, derived metrics, scale
// propagation, preview sizes, print resolution, margins, guide lines and
// rotations; values that are not finite never reach the geometry.
#include "itemtest_helpers.h"

#include "render/cvgtexture.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace itemtest;

namespace {

// Inputs that every setter in these tests must refuse. A NaN compares unequal even to itself, so
// the checks below compare the old stored values and never the NaN.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// setX treats a new value as equal to the old one when it is within 1e-12 relative. From 100,
// adding 1e-11 is 1e-13 relative and is kept as 100; adding 1e-9 is 1e-11 relative and is taken.
// From zero, any nonzero value counts as a change.
TEST(ItemGeometry, SettersCompareRelatively)
{
    CVGGL gl(nullptr);
    struct Row {
        const char *what;
        double from, to, stored;
    } rows[] = {
        {"equal within 1e-12 relative: kept", 100.0, 100.0 + 1e-11, 100.0},
        {"beyond 1e-12 relative: taken", 100.0, 100.0 + 1e-9, 100.0 + 1e-9},
        {"0 to 1e-300 is a change", 0.0, 1e-300, 1e-300},
        {"NaN refused", 5.0, kNaN, 5.0},
        {"infinity refused", 5.0, kInf, 5.0},
    };
    for (const Row &r : rows) {
        // A fresh item for each row, so no row starts from the x that an earlier row stored.
        CVGGraphicsItem item(&gl, nullptr);
        item.setX(r.from);
        item.setX(r.to);
        EXPECT_EQ(item.rect.x(), r.stored) << r.what;
    }
}

// Every geometry setter given NaN or infinity leaves its earlier value in place, and
// setAnimMetricValues reports the refusal by returning false.
TEST(ItemGeometry, NonFiniteValuesKeepTheOldOnes)
{
    CVGGL gl(nullptr);
    CVGGraphicsItem item(&gl, nullptr);
    item.setType(CVGGraphicsItem::VGGI_PAGE);
    item.setRect(QRectF(1, 2, 30, 40));
    item.setRectContent(QRectF(1, 1, 10, 10));
    item.setRotation(10);
    item.setScale(2, 3);
    // Captured after the finite setup, so the last check shows that no derived metric moved
    // either.
    const QRectF bounding = item.rectBounding;

    item.setRect(QRectF(kNaN, 0, 10, 10));
    item.setWidth(kInf);
    item.setSize(QSizeF(kNaN, 1));
    item.setPos(QPointF(0, kInf));
    item.setRectContent(QRectF(0, 0, kNaN, 1));
    item.setWidthContent(kInf);
    item.setRotation(kNaN);
    item.setRotationContent(kInf);
    item.setScale(kNaN);
    item.setScale(1, kInf);
    item.setScaleView(kNaN);
    item.setScaleContent(kInf);
    item.setPosAndScale(QPointF(kNaN, 0), 1, 1);
    item.setRectClipRaw(QRectF(kNaN, 0, 1, 1));
    EXPECT_FALSE(item.setAnimMetricValues(QPointF(0, 0), QPointF(kNaN, 0), 1, 1, 1, 1, false));

    EXPECT_EQ(item.rect, QRectF(1, 2, 30, 40));
    EXPECT_EQ(item.rectContent, QRectF(1, 1, 10, 10));
    EXPECT_EQ(item.rotation(), 10.0);
    // rotationContent and scaleContent were only ever offered non-finite values, so they keep
    // their defaults of 0 and 1.
    EXPECT_EQ(item.rotationContent, 0.0);
    EXPECT_EQ(item.scale, 2.0);
    // The earlier setScale(2, 3) stored 2 as the scale and 3 as the view scale, and neither was
    // replaced.
    EXPECT_EQ(item.scaleView, 3.0);
    EXPECT_EQ(item.scaleContent, 1.0);
    // Still the whole-item clip (0, 0, 1, 1), because the NaN clip was refused.
    EXPECT_EQ(item.rectClipRaw, QRectF(0, 0, 1, 1));
    EXPECT_EQ(item.rectBounding, bounding);
}

// The pixel size derived from rect and scale is clamped: an infinite product becomes INT_MAX, and
// a negative size becomes 0. The preview side is capped at 1024 whatever the texture scale.
TEST(ItemGeometry, PixelSizesAreClamped)
{
    CVGGL gl(nullptr);
    CVGGraphicsItem item(&gl, nullptr);
    item.setType(CVGGraphicsItem::VGGI_PAGE);
    item.setRect(QRectF(0, 0, 1e300, 1e300));
    item.setScale(1e300, 1e300);  // the drawn size overflows to infinity
    EXPECT_EQ(item.maxSizePx, INT_MAX);
    // The third argument is the texture scale. The following setScale(2, 1) is a change of scale,
    // which is what makes it stored.
    item.setScale(1, 1, 1e300);
    item.setScale(2, 1);
    EXPECT_EQ(item.maxSizePreview, 1024);
    item.setRect(QRectF(0, 0, -50, -50));
    EXPECT_EQ(item.maxSizePx, 0);
}

// setX moves the page without recomputing the children's centres, while setWidth recomputes them
// from their current rects.
TEST(ItemGeometry, SizeSettersUpdateChildrenPositionSettersDoNot)
{
    CVGGL gl(nullptr);
    Book book(&gl, nullptr, 1, 1);
    CVGGraphicsItem *page = book.page(0);
    CVGGraphicsItem *region = book.region(0, 0);
    const QPointF before = region->centerPos;
    region->rect.moveLeft(30);  // stale on purpose: only a children update shows it

    page->setX(5);
    EXPECT_EQ(region->centerPos, before) << "setX leaves the children alone";
    page->setWidth(300);
    // The region is 50 x 40 at top 10, and its left is now 30. Widened to 300, the page's left
    // edge sits at -150, so x is -150 + 30 + 25 (half of 50). With height 100, y is -50 + 10 + 20
    // (half of 40).
    EXPECT_EQ(region->centerPos, QPointF(-150 + 30 + 25, -50 + 10 + 20)) << "setWidth recomputes them";
}

// The spread's rect is 100 x 50 with view scale 2. Its bounding rect is centred on the origin at
// the scaled size, 200 x 100. Its centre, (10, 20) plus half of (100, 50), gives (110, 70), which
// is also its position. The page receives the view scale as scaleViewParent.
TEST(ItemGeometry, SpreadAndPageCentres)
{
    CVGGL gl(nullptr);
    Book book(&gl, nullptr, 1, 0);
    book.spread->setRect(QRectF(10, 20, 100, 50));
    book.spread->setScale(1, 2);
    book.page(0)->setRect(QRectF(0, 0, 100, 50));
    EXPECT_EQ(book.spread->rectBounding, QRectF(-100, -50, 200, 100));
    EXPECT_EQ(book.spread->centerPos, QPointF(110, 70));
    EXPECT_EQ(book.spread->pos(), QPointF(110, 70));
    EXPECT_EQ(book.page(0)->centerPos, QPointF(0, 0));
    EXPECT_EQ(book.page(0)->scaleViewParent, 2.0);
}

// In overview a region ignores its own setScale, and the spread does not pass its view scale down.
// Switching the spread to editing hands the view scale 2 down, so with scale 1 the total is 2, and
// setScale takes effect from then on.
TEST(ItemGeometry, RegionScalesWaitForEditing)
{
    CVGGL gl(nullptr);
    Book book(&gl, nullptr, 1, 1);
    CVGGraphicsItem *region = book.region(0, 0);
    region->setScale(3);
    EXPECT_EQ(region->scale, 1.0) << "ignored in overview";
    book.spread->setScale(1, 2);
    EXPECT_EQ(region->scaleView, 1.0) << "not passed down in overview";
    book.spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
    EXPECT_EQ(region->scaleView, 2.0);
    EXPECT_EQ(region->scaleTotal, 2.0);
    region->setScale(3);
    EXPECT_EQ(region->scale, 3.0);
}

// The preview size is the rect size times the texture scale, with the longer side capped at 1024
// and the ratio kept. For example, 300 x 200 times 4 is 1200 x 800; the long side drops to 1024,
// and 800 * 1024 / 1200 = 682.67 gives 682. 200 x 100 times 4 stays 800 x 400. A zero height stays
// 0.
TEST(ItemGeometry, PreviewSize)
{
    CVGGL gl(nullptr);
    struct Row {
        const char *what;
        double textureScale;
        QSizeF size;
        QSize preview;
        int maxSide;
    } rows[] = {
        {"wide, over the limit", 4, QSizeF(300, 200), QSize(1024, 682), 1024},
        {"under the limit", 4, QSizeF(200, 100), QSize(800, 400), 800},
        {"tall, over the limit", 4, QSizeF(200, 300), QSize(682, 1024), 1024},
        {"no height", 10, QSizeF(200, 0), QSize(1024, 0), 1024},
    };
    for (const Row &r : rows) {
        CVGGraphicsItem page(&gl, nullptr);
        page.setType(CVGGraphicsItem::VGGI_PAGE);
        // Sets a baseline scale so that the next call is a change.
        page.setScale(1, 1, r.textureScale);
        page.setScale(1, 2, r.textureScale);  // only a change of scale stores the texture scale
        page.setRect(QRectF(QPointF(0, 0), r.size));
        EXPECT_EQ(page.sizePreview, r.preview) << r.what;
        EXPECT_EQ(page.maxSizePreview, r.maxSide) << r.what;
    }
}

// The photo is 1000 pixels at 200 dpi, which prints at 5 inches, or 127 mm. A 127 mm content rect
// gives upscale 1. At 254 mm it is stretched twice, which sets badSize. With dpi 0 no upscale is
// judged.
TEST(ItemGeometry, PrintResolution)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString photo = writeImage(book.path("book/photo.jpg"), plain(1000, 1000, Qt::gray));
    struct Row {
        const char *what;
        int dpi;
        double side;
        double upscale;
        int badSize;
    } rows[] = {
        {"printed at its own size", 200, 127, 1.0, 0},
        {"twice its print size", 200, 254, 2.0, 1},
        {"no resolution", 0, 254, 1.0, 0},
    };
    for (const Row &r : rows) {
        Book pages(&gl, &book.storage, 1, 1);
        // The resolution lives on the page, and the region reads it from there.
        pages.page(0)->dpi = r.dpi;
        CVGGraphicsItem *region = pages.region(0, 0);
        region->setSourceContent(photo);
        ASSERT_TRUE(region->loadTextureContent());
        ASSERT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE) << r.what;
        region->setRectContent(QRectF(0, 0, r.side, r.side));
        EXPECT_NEAR(region->upscale, r.upscale, 1e-12) << r.what;
        EXPECT_EQ(region->badSize, r.badSize) << r.what;
        // The source pixel size does not depend on the content rect.
        EXPECT_EQ(region->getSizeContentSrc(), QSizeF(1000, 1000)) << r.what;
    }
}

// With a 64 x 32 photo (both sides powers of two), the whole texture is used. The four vertexes
// run bottom-left, top-left, top-right, bottom-right in texture coordinates.
TEST(ItemGeometry, ZeroSidedContentRectDrawsNoContent)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString photo = writeImage(book.path("book/photo.jpg"), plain(64, 32, Qt::gray));
    Book pages(&gl, &book.storage, 1, 1);
    CVGGraphicsItem *region = pages.region(0, 0);
    region->setSourceContent(photo);
    ASSERT_TRUE(region->loadTextureContent());
    region->setRectContent(QRectF(0, 0, 50, 40));
    // Content rect equal to the item: the whole used part of the texture.
    const QPointF expected[4] = {QPointF(0, 1), QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(region->contentVertexes[i].x(), expected[i].x() * 64.0 / 64, 1e-9) << i;
        EXPECT_NEAR(region->contentVertexes[i].y(), expected[i].y() * 32.0 / 32, 1e-9) << i;
    }
    // A content rect with zero width or zero height collapses every vertex to (0, 0), and
    // updateContentVertexes reports it by returning false.
    for (QRectF zero : {QRectF(5, 5, 0, 40), QRectF(5, 5, 40, 0)}) {
        region->setRectContent(zero);
        for (const QPointF &p : region->contentVertexes)
            EXPECT_EQ(p, QPointF(0, 0)) << zero.width() << "x" << zero.height();
        QPointF out[4];
        EXPECT_FALSE(region->updateContentVertexes(region->rectBounding, zero, out));
    }
}

// Index 1 of contentVertexes is the texture coordinate seen at the item's top-left corner. A zoom
// of 2 shows the middle half, so that corner samples (0.25, 0.25). A quarter turn shows the
// image's bottom-left there. Each result is scaled by s.
TEST(ItemGeometry, ContentVertexesFollowRotationAndZoom)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString photo = writeImage(book.path("book/photo.png"), plain(100, 100, Qt::gray));
    Book pages(&gl, &book.storage, 1, 1);
    CVGGraphicsItem *region = pages.region(0, 0);
    region->setRect(QRectF(0, 0, 100, 100));
    region->setSourceContent(photo);
    ASSERT_TRUE(region->loadTextureContent());
    const double s = region->textureContent->scaleX;  // the used part of a power-of-two texture
    struct Row {
        const char *what;
        double rotation, zoom;
        QPointF topLeft;  // texture coordinate at the item's top-left corner
    } rows[] = {
        {"unrotated", 0, 1, QPointF(0, 0)},
        {"zoomed twice: the middle half", 0, 2, QPointF(0.25, 0.25)},
        {"a quarter turn: top-left shows the bottom-left", 90, 1, QPointF(0, 1)},
    };
    for (const Row &r : rows) {
        // Each row sets the rect, rotation and zoom again, so nothing carries over from the row
        // before.
        region->setRectContent(QRectF(0, 0, 100, 100));
        region->setRotationContent(r.rotation);
        region->setScaleContent(r.zoom);
        EXPECT_NEAR(region->contentVertexes[1].x(), r.topLeft.x() * s, 1e-9) << r.what;
        EXPECT_NEAR(region->contentVertexes[1].y(), r.topLeft.y() * s, 1e-9) << r.what;
    }
}

// setSide2 stores the formula text in side[1] and its evaluated value in sideValue[1]. pageWidth
// is the page rect's width, 200, so pageWidth / 10 gives 20. Text, division by zero, 0/0 and
// syntax errors each give 0.
TEST(ItemGeometry, Margins)
{
    CVGGL gl(nullptr);
    TempBook book;
    struct Row {
        const char *what;
        QString formula;
        double value;
    } rows[] = {
        {"a number", QStringLiteral("12.5"), 12.5},
        {"from the page size", QStringLiteral("pageWidth / 10"), 20},
        {"not a number", QStringLiteral("'abc'"), 0},
        {"division by zero", QStringLiteral("1/0"), 0},
        {"0/0", QStringLiteral("0/0"), 0},
        {"syntax error", QStringLiteral("(("), 0},
    };
    for (const Row &r : rows) {
        CVGGraphicsItem page(&gl, nullptr);
        page.storage = &book.storage;
        page.setType(CVGGraphicsItem::VGGI_PAGE);
        page.setRect(QRectF(0, 0, 200, 100));
        page.setSide2(r.formula);
        EXPECT_EQ(page.side[1], r.formula) << r.what;
        EXPECT_EQ(page.sideValue[1], r.value) << r.what;
    }
}

// On a two-page spread the margins are mirrored. The first page shows side 4 (40) on the left and
// side 2 (20) on the right; the second page swaps them. The top (side 1) and bottom (side 3) do
// not change.
TEST(ItemGeometry, MarginFieldFollowsTheGutter)
{
    CVGGL gl(nullptr);
    TempBook book;
    Book pages(&gl, &book.storage, 2, 0);
    struct Row {
        const char *what;
        int page;
        double left, top, right, bottom;
    } rows[] = {
        {"first page: side 4 on the left", 0, 40, 10, 20, 30},
        {"second page: side 2 on the left", 1, 20, 10, 40, 30},
    };
    for (const Row &r : rows) {
        CVGGraphicsItem *page = pages.page(r.page);
        page->setScaleView(2);
        page->setSide1(QStringLiteral("10"));
        page->setSide2(QStringLiteral("20"));
        page->setSide3(QStringLiteral("30"));
        page->setSide4(QStringLiteral("40"));
        page->updateRedField();
        const QRectF outer = page->rectBounding;
        // The inner rect is the outer one inset by each margin times the view scale of 2. On the
        // first page, for example, the left inset is 80.
        const QRectF inner = outer.adjusted(r.left * 2, r.top * 2, -r.right * 2, -r.bottom * 2);
        // The band between the rects is filled, the inside is not.
        EXPECT_TRUE(page->redField.contains(outer.topLeft() + QPointF(1, 1))) << r.what;
        EXPECT_FALSE(page->redField.contains(inner.center())) << r.what;
        // Probing 0.5 on either side of each inner edge pins the band's boundary exactly to the
        // scaled margin.
        EXPECT_TRUE(page->redField.contains(QPointF(inner.left() - 0.5, inner.center().y()))) << r.what;
        EXPECT_FALSE(page->redField.contains(QPointF(inner.left() + 0.5, inner.center().y()))) << r.what;
        EXPECT_TRUE(page->redField.contains(QPointF(inner.right() + 0.5, inner.center().y()))) << r.what;
        EXPECT_FALSE(page->redField.contains(QPointF(inner.right() - 0.5, inner.center().y()))) << r.what;
    }
}

// The text is a list of "position,colour" entries separated by semicolons. Entries without exactly
// two fields are dropped. The position is a formula (pageWidth/2 gives 100), and infinite
// positions are skipped. The colour is hexadecimal with an optional 0x and is made opaque;
// anything else becomes black. Entries keep their order.
TEST(ItemGeometry, GuideLines)
{
    CVGGL gl(nullptr);
    TempBook book;
    struct Row {
        const char *what;
        QString text;
        QList<QPair<double, QRgb>> lines;
    } rows[] = {
        {"one pair among bad entries", QStringLiteral("10,ff0000;;1,2,3;5"), {{10, 0xffff0000}}},
        {"formula and colour prefix", QStringLiteral("pageWidth/2,0x00ff00"), {{100, 0xff00ff00}}},
        {"not hexadecimal: black", QStringLiteral("7,zz"), {{7, 0xff000000}}},
        {"infinite position skipped", QStringLiteral("1/0,ff0000;3,0000ff"), {{3, 0xff0000ff}}},
        {"order kept", QStringLiteral("5,1;4,2"), {{5, 0xff000001}, {4, 0xff000002}}},
        {"empty", QString(), {}},
    };
    for (const Row &r : rows) {
        CVGGraphicsItem page(&gl, nullptr);
        page.storage = &book.storage;
        page.setRect(QRectF(0, 0, 200, 100));
        // The same text goes to both setters. Both lists are checked for length, and only the
        // vertical entries are checked one by one.
        page.setVLines(r.text);
        page.setHLines(r.text);
        EXPECT_EQ(page.vLinesText, r.text) << r.what;
        ASSERT_EQ(page.vLines.size(), r.lines.size()) << r.what;
        ASSERT_EQ(page.hLines.size(), r.lines.size()) << r.what;
        for (int i = 0; i < r.lines.size(); ++i) {
            EXPECT_EQ(page.vLines.at(i).position, r.lines.at(i).first) << r.what;
            EXPECT_EQ(page.vLines.at(i).color.rgba(), r.lines.at(i).second) << r.what;
        }
    }
}

// normalizeRotation maps any angle into [0, 360): -90 gives 270, 720 gives 0, and -450 gives 270.
TEST(ItemGeometry, Rotations)
{
    struct Norm {
        double in, out;
    } norms[] = {{360, 0}, {0, 0}, {90, 90}, {-90, 270}, {-360, 0}, {720, 0}, {-450, 270}, {450, 90}};
    for (const Norm &n : norms)
        EXPECT_NEAR(CVGGraphicsItem::normalizeRotation(n.in), n.out, 1e-9) << n.in;

    CVGGL gl(nullptr);
    struct Row {
        // The total rotation is the page's rotation plus the item's, normalized. For example, 90 +
        // 270 = 360 gives 0, and 0 - 90 gives 270. Both getters must agree.
        double page, item, total;
    } rows[] = {{90, 270, 0}, {0, -90, 270}, {30, 40, 70}};
    for (const Row &r : rows) {
        Book book(&gl, nullptr, 1, 1);
        book.page(0)->setRotation(r.page);
        book.region(0, 0)->setRotation(r.item);
        EXPECT_NEAR(book.region(0, 0)->getRotationTotal(), r.total, 1e-9) << r.page << "+" << r.item;
        EXPECT_NEAR(book.region(0, 0)->getRotationTotalStatic(), r.total, 1e-9) << r.page << "+" << r.item;
    }
}

// rectClipRaw is given as fractions of the item, and rectClip scales it by the item's size. On a
// 200 x 100 item: 0.1 * 200 = 20, 0.2 * 100 = 20, 0.5 * 200 = 100, and 0.5 * 100 = 50.
TEST(ItemGeometry, ClipRectFollowsTheSize)
{
    CVGGL gl(nullptr);
    CVGGraphicsItem item(&gl, nullptr);
    item.setRect(QRectF(0, 0, 200, 100));
    item.setRectClipRaw(QRectF(0.1, 0.2, 0.5, 0.5));
    EXPECT_EQ(item.rectClip, QRectF(20, 20, 100, 50));
    item.setRectClipRawByTexture();  // no texture: the whole item
    EXPECT_EQ(item.rectClipRaw, QRectF(0, 0, 1, 1));
    EXPECT_EQ(item.rectClip, QRectF(0, 0, 200, 100));
}
