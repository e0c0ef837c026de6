// Page items on a real context: a spread in editing mode painted with
// QPainter into a framebuffer object with a stencil, read back by regions;
// page previews rendered off screen and saved; GL names released on the
// loader thread and deleted on the GUI thread.
#include "glharness.h"
#include "itemtest_helpers.h"
#include "rendertest_helpers.h"

#include "render/cvggipreview.h"
#include "render/cvgmakeup.h"
#include "render/cvgtexture.h"
#include "common/testtime.h"

#include <QCoreApplication>
#include <QFile>
#include <QGLFramebufferObject>
#include <QPainter>
#include <QProcess>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

using namespace itemtest;

namespace {

const QColor kPage(30, 120, 200);

// Mean of one channel (0 R, 1 G, 2 B) over a rect of a 32-bit image.
double mean(const QImage &image, const QRect &r, int channel)
{
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
            ++n;
        }
    return n ? sum / n : 0;
}

double brightest(const QImage &image, const QRect &r)
{
    int best = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = std::max(best, qGray(image.pixel(x, y)));
    return best;
}

// A grey ".pna" companion written beside a picture.
void writeMask(const QString &picture, const QImage &grey)
{
    const QString tmp = picture.left(picture.size() - 3) + QStringLiteral("mask.png");
    writeImage(tmp, grey);
    QFile::remove(picture.left(picture.size() - 3) + QStringLiteral("pna"));
    QFile::rename(tmp, picture.left(picture.size() - 3) + QStringLiteral("pna"));
}

class ItemPaint : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(h.makeCurrent()); }

    CVGGraphicsItem *addRegion(Book &book, const QRectF &mm)
    {
        auto *region = new CVGGraphicsItem(h.gl.get(), book.page(0));
        region->depth = 2;
        region->setType(CVGGraphicsItem::VGGI_REGION);
        region->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
        region->storage = &files.storage;
        region->makeup = &makeup;
        region->setRect(mm);
        region->setRectContent(QRectF(QPointF(0, 0), mm.size()));
        return region;
    }

    // The spread and its page drawn as the page view's scene would, on black.
    QImage paint(Book &book, int w, int hgt)
    {
        EXPECT_TRUE(h.makeCurrent());
        QGLFramebufferObject fbo(w, hgt, QGLFramebufferObject::CombinedDepthStencil);
        EXPECT_TRUE(fbo.isValid());
        QPainter painter(&fbo);
        painter.fillRect(QRect(0, 0, w, hgt), Qt::black);
        QStyleOptionGraphicsItem option;
        painter.translate(book.spread->pos());
        book.spread->paint(&painter, &option, h.widget.get());
        painter.translate(book.page(0)->pos());
        book.page(0)->paint(&painter, &option, h.widget.get());
        painter.end();
        return fbo.toImage();
    }

    GLHarness h;
    TempBook files;
    CVGMakeup makeup;
};

} // namespace

TEST_F(ItemPaint, SpreadInEditingMode)
{
    // Textures get power-of-two padding: the mirror must stay in the used part.
    h.gl->nonPowerOfTwo = false;
    Book book(h.gl.get(), &files.storage, 1, 0);
    book.spread->makeup = &makeup;
    book.page(0)->makeup = &makeup;
    book.page(0)->bgColor = kPage;

    const QImage photoImage = smoothImage(160, 120);
    const QString photo = writeImage(files.path("book/photo.png"), photoImage);
    CVGGraphicsItem *photoRegion = addRegion(book, QRectF(5, 5, 60, 40));
    photoRegion->setSourceContent(photo);

    // A transparent frame whose companion mask is opaque on its left half.
    const QString red = writeImage(files.path("book/red.png"), plain(120, 80, Qt::red));
    QImage frame(120, 80, QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    const QString framePath = writeImage(files.path("book/frame.png"), frame);
    QImage maskGrey(120, 80, QImage::Format_Grayscale8);
    maskGrey.fill(0);
    for (int y = 0; y < 80; ++y)
        memset(maskGrey.scanLine(y), 255, 60);
    writeMask(framePath, maskGrey);
    CVGGraphicsItem *masked = addRegion(book, QRectF(70, 5, 60, 40));
    masked->setSource(framePath);
    masked->setSourceContent(red);

    // Left half black, right half white; 60 x 100 decodes to a width that
    // is no power of two.
    QImage halves(60, 100, QImage::Format_RGB32);
    halves.fill(Qt::black);
    for (int y = 0; y < 100; ++y)
        for (int x = 30; x < 60; ++x)
            halves.setPixel(x, y, qRgb(255, 255, 255));
    CVGGraphicsItem *mirrored = addRegion(book, QRectF(135, 5, 60, 40));
    mirrored->setSourceContent(writeImage(files.path("book/halves.png"), halves));
    mirrored->mirror = 1;

    addRegion(book, QRectF(5, 50, 60, 45));  // empty: placeholder
    CVGGraphicsItem *clipped = addRegion(book, QRectF(170, 50, 60, 40));
    clipped->setSourceContent(writeImage(files.path("book/green.png"), plain(64, 64, Qt::green)));

    book.spread->setScale(1, 2);
    book.spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
    book.spread->setModeNeed(CVGGraphicsItem::VGGI_MODE_EDIT);
    ASSERT_TRUE(runLoader([&] { book.page(0)->check(); }));
    ASSERT_EQ(mirrored->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE);
    ASSERT_LT(mirrored->textureContent->scaleX, 1.0) << "the texture is padded";

    // Page 200 x 100 mm at 2 px/mm: (0, 0)-(400, 200); regions at twice their millimetres.
    const QImage out = paint(book, 480, 260);
    // Tolerances: linear resampling and the shader's 2-unit edge softening
    // move block means by a few levels; a wrong layer is off by tens.
    const QRect pageSpot(196, 93, 8, 4);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(mean(out, pageSpot, c), c == 0 ? 30 : c == 1 ? 120 : 200, 3) << "page colour, channel " << c;

    const QRect photoInside(18, 18, 104, 64);
    const QImage photoScaled = photoImage.scaled(120, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(mean(out, photoInside, c), mean(photoScaled, QRect(8, 8, 104, 64), c), 6)
            << "photo, channel " << c;

    EXPECT_NEAR(mean(out, QRect(150, 20, 40, 60), 0), 255, 6) << "inside the mask: the content";
    EXPECT_NEAR(mean(out, QRect(150, 20, 40, 60), 2), 0, 6);
    EXPECT_NEAR(mean(out, QRect(210, 20, 40, 60), 0), 30, 6) << "outside the mask: the page";
    EXPECT_NEAR(mean(out, QRect(210, 20, 40, 60), 2), 200, 6);

    EXPECT_GT(mean(out, QRect(280, 20, 40, 60), 1), 240) << "mirrored: the right half on the left";
    EXPECT_LT(mean(out, QRect(340, 20, 40, 60), 1), 15) << "mirrored: the left half on the right";

    const QRect placeholderCentre(60, 135, 20, 20);
    EXPECT_GT(brightest(out, placeholderCentre), qGray(kPage.rgb()) + 60) << "the camera sign";
    EXPECT_NEAR(mean(out, QRect(16, 104, 8, 8), 2), 200, 45) << "the faint tile over the page";

    EXPECT_GT(mean(out, QRect(350, 110, 40, 60), 1), 240) << "the child inside the page";
    EXPECT_LT(mean(out, QRect(425, 110, 30, 60), 1), 40) << "the child is cut at the page edge";
}

// Values from a damaged file or a failed formula: non-finite geometry is
// refused, a zero-sided content rect draws no content, out-of-range factors
// are drawn clamped, an unknown mirror as none, margins and guide lines of
// "1/0" give nothing. The page and its other items are drawn as ever.
TEST_F(ItemPaint, BadValuesStillDrawThePage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Book book(h.gl.get(), &files.storage, 1, 0);
    book.spread->makeup = &makeup;
    CVGGraphicsItem *page = book.page(0);
    page->makeup = &makeup;
    page->bgColor = kPage;
    page->setSide1(QStringLiteral("1/0"));
    page->setSide2(QStringLiteral("0/0"));
    page->setSide3(QStringLiteral("1/0"));
    page->setSide4(QStringLiteral("-1/0"));
    page->setVLines(QStringLiteral("1/0,ff0000;100,00ff00;0/0,ff0000"));
    page->setHLines(QStringLiteral("1/0,ff0000"));
    page->redFieldVisible = true;
    page->fadeRedField = 1.0;
    page->updateRedField();

    struct Row {
        const char *what;
        QRectF mm;
        QImage picture;
        std::function<void(CVGGraphicsItem *)> spoil;
    };
    QImage halves(60, 40, QImage::Format_RGB32);
    halves.fill(Qt::black);
    for (int y = 0; y < 40; ++y)
        for (int x = 30; x < 60; ++x)
            halves.setPixel(x, y, qRgb(255, 255, 255));
    const Row rows[] = {
        {"untouched", {5, 5, 60, 40}, plain(32, 32, Qt::red), nullptr},
        {"non-finite geometry refused", {70, 5, 60, 40}, plain(32, 32, Qt::green),
         [&](CVGGraphicsItem *r) {
             r->setRect(QRectF(nan, 0, 10, 10));
             r->setSize(QSizeF(inf, 5));
             r->setRotation(nan);
             r->setRectContent(QRectF(0, nan, 60, 40));
             r->setRotationContent(inf);
             r->setRectClipRaw(QRectF(0, 0, nan, 1));
         }},
        {"zero-sided content rect", {135, 5, 60, 40}, plain(32, 32, Qt::yellow),
         [](CVGGraphicsItem *r) { r->setRectContent(QRectF(0, 0, 0, 40)); }},
        {"factors out of range", {5, 50, 60, 40}, plain(32, 32, Qt::white),
         [](CVGGraphicsItem *r) {
             r->opacity = 5.0;
             r->colorR = -1.0;
             r->colorG = 2.0;
             r->colorB = 0.5;
         }},
        {"unknown mirror", {135, 50, 60, 40}, halves, [](CVGGraphicsItem *r) { r->mirror = 9; }},
    };
    QList<CVGGraphicsItem *> regions;
    for (const Row &r : rows) {
        CVGGraphicsItem *region = addRegion(book, r.mm);
        region->setSourceContent(writeImage(files.path(QStringLiteral("book/%1.png").arg(regions.size())), r.picture));
        if (r.spoil)
            r.spoil(region);
        regions.append(region);
    }
    EXPECT_EQ(regions[1]->rect, rows[1].mm) << "the old geometry kept";
    EXPECT_EQ(regions[1]->rotation(), 0.0);

    book.spread->setScale(1, 2);
    book.spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
    book.spread->setModeNeed(CVGGraphicsItem::VGGI_MODE_EDIT);
    ASSERT_TRUE(runLoader([&] { page->check(); }));
    for (int i = 0; i < regions.size(); ++i)
        ASSERT_EQ(regions[i]->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE) << rows[i].what;

    const QImage out = paint(book, 480, 260);
    // Tolerances as in the spread test: block means move by a few levels
    // (linear resampling, the 2-unit edge softening); a wrong colour by tens.
    struct Spot {
        const char *what;
        QRect at;
        int r, g, b;
    } spots[] = {
        {"the page", {240, 130, 20, 20}, 30, 120, 200},
        {"untouched region", {30, 30, 80, 40}, 255, 0, 0},
        {"region with refused values where it was", {160, 30, 80, 40}, 0, 255, 0},
        {"factors drawn clamped to [0, 1]", {30, 120, 80, 40}, 0, 255, 128},
        {"unknown mirror drawn as none: left half", {285, 120, 40, 40}, 0, 0, 0},
        {"unknown mirror drawn as none: right half", {335, 120, 40, 40}, 255, 255, 255},
    };
    for (const Spot &s : spots) {
        EXPECT_NEAR(mean(out, s.at, 0), s.r, 8) << s.what;
        EXPECT_NEAR(mean(out, s.at, 1), s.g, 8) << s.what;
        EXPECT_NEAR(mean(out, s.at, 2), s.b, 8) << s.what;
    }
    // The zero-sided content is not drawn: no yellow, the placeholder tile
    // over the page colour instead.
    EXPECT_LT(mean(out, QRect(290, 30, 80, 40), 0), 160) << "no content drawn";
    // The one finite guide line, 100 mm from the left: a green column at
    // 200 px (the aliased pen puts it on either side of the boundary).
    int greenColumns = 0;
    for (int x = 196; x < 204; ++x)
        greenColumns += mean(out, QRect(x, 184, 1, 12), 1) > 247 && mean(out, QRect(x, 184, 1, 12), 0) < 8;
    EXPECT_EQ(greenColumns, 1) << "the finite guide line, and only it";

    // The page's preview is drawn from the same items.
    page->paintToPreview(QSize(400, 200), false);
    ASSERT_NE(page->preview, nullptr);
    const QImage preview = page->preview->image;
    ASSERT_EQ(preview.size(), QSize(400, 200));
    EXPECT_NEAR(mean(preview, QRect(240, 130, 20, 20), 2), 200, 8) << "preview: the page";
    EXPECT_NEAR(mean(preview, QRect(30, 30, 80, 40), 0), 255, 8) << "preview: untouched region";
    EXPECT_NEAR(mean(preview, QRect(160, 30, 80, 40), 1), 255, 8) << "preview: region with refused values";
    EXPECT_NEAR(mean(preview, QRect(30, 120, 80, 40), 2), 128, 8) << "preview: factors clamped";
}

TEST_F(ItemPaint, PreviewOfAPage)
{
    Book book(h.gl.get(), &files.storage, 1, 0);
    CVGGraphicsItem *page = book.page(0);
    page->bgColor = Qt::blue;
    CVGGraphicsItem *region = addRegion(book, QRectF(0, 0, 200, 100));
    region->setSourceContent(writeImage(files.path("book/red.png"), plain(64, 32, Qt::red)));
    region->setRectContent(QRectF(0, 0, 200, 100));
    ASSERT_TRUE(region->loadTextureContent());

    page->paintToPreview(QSize(400, 300), false);
    ASSERT_NE(page->preview, nullptr);
    const QImage image = page->preview->image;
    ASSERT_EQ(image.size(), QSize(400, 300));
    // s = 2 (the width limits): the page fills the lower 400 x 200.
    EXPECT_NEAR(mean(image, QRect(10, 10, 380, 80), 2), 255, 3) << "above: the page colour";
    EXPECT_NEAR(mean(image, QRect(10, 110, 380, 180), 0), 255, 6) << "below: the page drawn";
    EXPECT_NEAR(mean(image, QRect(10, 110, 380, 180), 2), 0, 6);

    ASSERT_TRUE(page->checkPreview());
    page->savePreview();
    QProcess identify;
    identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %Q"), page->previewPath});
    ASSERT_TRUE(identify.waitForFinished(scaledMs(30000)));
    EXPECT_EQ(identify.readAllStandardOutput().trimmed().toStdString(), "JPEG 400 300 85");

    // With release asked, the textures go and both states read pending.
    page->paintToPreview(QSize(400, 300), true);
    EXPECT_FALSE(region->textureContent->loaded);
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_PENDING);
    EXPECT_EQ(region->stateSrc, CVGGraphicsItem::VGGI_LOAD_NONE);
}

TEST_F(ItemPaint, PreviewRefusals)
{
    CVGGL nullGl(nullptr);
    struct Row {
        const char *what;
        QSize size;
        QRectF rect;
        bool noContext;
    } rows[] = {
        {"invalid size", QSize(-1, -1), QRectF(0, 0, 200, 100), false},
        {"no width", QSize(0, 300), QRectF(0, 0, 200, 100), false},
        {"page without height", QSize(400, 300), QRectF(0, 0, 200, 0), false},
        {"framebuffer beyond the GL's limits", QSize(100000, 100000), QRectF(0, 0, 200, 100), false},
        {"context not made current", QSize(400, 300), QRectF(0, 0, 200, 100), true},
    };
    for (const Row &r : rows) {
        CVGGraphicsItem page(r.noContext ? &nullGl : h.gl.get(), nullptr);
        page.setType(CVGGraphicsItem::VGGI_PAGE);
        page.setRect(r.rect);
        auto *old = new CVGGIPreview(&page, QSize(4, 4));
        old->image = plain(4, 4, Qt::red);
        page.preview = old;
        page.paintToPreview(r.size, false);
        EXPECT_EQ(page.preview, old) << r.what;
        EXPECT_EQ(page.preview->image.size(), QSize(4, 4)) << r.what;
    }
}

// Textures released on the loader thread hand their GL names to the item,
// which deletes them on the GUI thread with its context current.
TEST_F(ItemPaint, NamesReleasedOffThreadAreDeleted)
{
    Book book(h.gl.get(), &files.storage, 1, 0);
    CVGGraphicsItem *region = addRegion(book, QRectF(0, 0, 50, 50));
    region->setSourceContent(writeImage(files.path("book/red.png"), plain(32, 32, Qt::red)));
    ASSERT_TRUE(region->loadTextureContent());
    ASSERT_TRUE(h.makeCurrent());
    ASSERT_TRUE(region->textureContent->bind(GL_TEXTURE0));
    h.gl->glDisableTexture(GL_TEXTURE0);
    const GLuint name = region->textureContent->textureId;
    ASSERT_NE(name, 0u);
    ASSERT_TRUE(glIsTexture(name));
    h.gl->doneCurrent();

    std::thread loader([&] { book.page(0)->clearTextures(); });
    loader.join();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(h.makeCurrent());
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_PENDING);
}
