// Preview nodes drawn off screen on the GUI thread's own context, read back
// from the node's picture (no JPEG in between): picture sizes, the viewport,
// rotations, mirror modes, placeholders, page text and the textures a render
// gives back.
#include "preview_helpers.h"

#include "render/glharness.h"

#include <document/cvgprpreview.h>
#include <document/cvgprproxyitem.h>
#include <render/cvgtexture.h>
#include <storage/cvgstorage.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace previewtest;

namespace {

const QColor kPage(200, 40, 40);
const QColor kRed(230, 20, 20);
const QColor kGreen(20, 200, 40);
const QColor kBlue(30, 40, 220);
const QColor kWhite(250, 250, 250);

// Colours drawn from PNG pictures of one colour per area go through linear
// filtering only: they come back within 2 (rounding of the 8-bit texture and
// the blend); samples stay 4 pixels from every edge, out of the shader's
// two-unit edge softening.
constexpr int kTolerance = 2;

struct Bench
{
    Bench()
    {
        ensureFontEngine();
        EXPECT_TRUE(h.makeCurrent());
    }

    CVGPRProxyItem *node(CVGPRProxyItem *parent, const QRectF &rect)
    {
        auto *n = new CVGPRProxyItem(project.storage.get(), h.gl.get(), parent);
        n->type = CVGPRProxyItem::VGGI_PAGE;  // as the engine makes every node
        n->setRect(rect);
        if (!parent)
            root.reset(n);
        return n;
    }

    // A picture file under "book:\\"; its tagged path.
    QString picture(const QString &name, const QImage &image)
    {
        EXPECT_TRUE(writePng(image, project.book + QLatin1Char('/') + name));
        return QStringLiteral("book:\\\\") + name;
    }

    QImage render()
    {
        EXPECT_TRUE(root->loadTextures());
        root->paintToPreview();
        return root->preview ? root->preview->image : QImage();
    }

    GLHarness h;
    Project project;
    std::unique_ptr<CVGPRProxyItem> root;
};

struct Sample
{
    int x, y;
    QColor colour;
};

struct RenderCase
{
    const char *what;
    bool powerOfTwoOnly;
    std::function<void(Bench &)> build;
    QSize pictureSize;
    std::vector<Sample> samples;
};

QColor over(const QColor &top, double alpha, const QColor &below)
{
    return QColor(int(top.red() * alpha + below.red() * (1 - alpha) + 0.5),
                  int(top.green() * alpha + below.green() * (1 - alpha) + 0.5),
                  int(top.blue() * alpha + below.blue() * (1 - alpha) + 0.5));
}

// A page of w x h with a background covering it.
void page(Bench &b, double w, double h)
{
    CVGPRProxyItem *p = b.node(nullptr, QRectF(0, 0, w, h));
    p->bgColor = kPage;
    p->setSourceContent(b.picture("bg.png", solid(64, 64, kGreen)), nullptr);
    p->setRectContent(QRectF(0, 0, w, h));
}

// A region at `rect` of a plain white page of 100 x 100, its picture filling it.
CVGPRProxyItem *pictureRegion(Bench &b, const QRectF &rect, const QString &name, const QImage &picture)
{
    CVGPRProxyItem *p = b.node(nullptr, QRectF(0, 0, 100, 100));
    p->bgColor = kWhite;
    CVGPRProxyItem *r = b.node(p, rect);
    r->setSourceContent(b.picture(name, picture), nullptr);
    r->setRectContent(QRectF(0, 0, rect.width(), rect.height()));
    return r;
}

CVGPRProxyItem *quadRegion(Bench &b, const QRectF &rect)
{
    return pictureRegion(b, rect, QStringLiteral("quad.png"), quadrants(64, 64, kRed, kGreen, kBlue, kWhite));
}

// Red left half, blue right half.
CVGPRProxyItem *halvesRegion(Bench &b, const QRectF &rect)
{
    return pictureRegion(b, rect, QStringLiteral("halves.png"), quadrants(64, 32, kRed, kBlue, kRed, kBlue));
}

// A picture region on a white page of 128 x 128 (a power of two: the
// picture is the page, one pixel a unit), mirrored.
void paddedRegion(Bench &b, const QRectF &rect, const QImage &picture, int mirror)
{
    CVGPRProxyItem *p = b.node(nullptr, QRectF(0, 0, 128, 128));
    p->bgColor = kWhite;
    CVGPRProxyItem *r = b.node(p, rect);
    r->setSourceContent(b.picture(QStringLiteral("padded.png"), picture), nullptr);
    r->setRectContent(QRectF(0, 0, rect.width(), rect.height()));
    r->mirror = mirror;
}

} // namespace

TEST(PreviewRender, EdgeCases)
{
    const std::vector<RenderCase> cases = {
        // 210.5 units fit 210 pixels at 210 / 210.5: the viewport is 210 x 296,
        // so the top row of the picture keeps the page colour.
        {"page 210.5 x 297", false, [](Bench &b) { page(b, 210.5, 297); }, QSize(210, 297),
         {{105, 0, kPage}, {105, 5, kGreen}, {105, 290, kGreen}, {5, 150, kGreen}}},
        // Powers of two only: 256 x 512 at min(256 / 210.5, 512 / 297); the page
        // fills a 256 x 361 viewport at the framebuffer's origin, the bottom of
        // the picture; the rest keeps the page colour.
        {"no non-power-of-two textures", true, [](Bench &b) { page(b, 210.5, 297); }, QSize(256, 512),
         {{128, 5, kPage}, {128, 145, kPage}, {128, 156, kGreen}, {128, 506, kGreen}, {250, 300, kGreen}}},
        // Turned about its own centre (50, 50): the left half goes to the top.
        {"region rotation 90",
         false,
         [](Bench &b) { halvesRegion(b, QRectF(30, 40, 40, 20))->setRotation(90); },
         QSize(100, 100),
         {{50, 36, kRed}, {50, 64, kBlue}, {34, 50, kWhite}, {66, 50, kWhite}}},
        // The picture turns inside the unturned quad about the content centre.
        {"content rotation 90",
         false,
         [](Bench &b) { halvesRegion(b, QRectF(30, 40, 40, 20))->setRotationContent(90); },
         QSize(100, 100),
         {{50, 44, kRed}, {50, 56, kBlue}, {50, 36, kWhite}}},
        {"mirror 0", false, [](Bench &b) { quadRegion(b, QRectF(10, 10, 40, 40))->mirror = 0; }, QSize(100, 100),
         {{20, 20, kRed}, {40, 40, kWhite}}},
        {"mirror 1 flips across", false, [](Bench &b) { quadRegion(b, QRectF(10, 10, 40, 40))->mirror = 1; },
         QSize(100, 100), {{20, 20, kGreen}, {40, 40, kBlue}}},
        {"mirror 2 flips up and down", false,
         [](Bench &b) { quadRegion(b, QRectF(10, 10, 40, 40))->mirror = 2; }, QSize(100, 100),
         {{20, 20, kBlue}, {40, 40, kGreen}}},
        {"mirror 3 flips both", false, [](Bench &b) { quadRegion(b, QRectF(10, 10, 40, 40))->mirror = 3; },
         QSize(100, 100), {{20, 20, kWhite}, {40, 40, kRed}}},
        // Powers of two only: a picture decoded at 42 x 64 lies in a 64 x 64
        // texture; mirrored over the whole texture its left third would show
        // the padding (the page) and the red half not at all.
        {"mirror 1 of a padded picture stays in the picture",
         true,
         [](Bench &b) { paddedRegion(b, QRectF(32, 16, 64, 96), quadrants(64, 96, kRed, kBlue, kRed, kBlue), 1); },
         QSize(128, 128),
         {{38, 64, kBlue}, {56, 64, kBlue}, {72, 64, kRed}, {90, 64, kRed}}},
        {"mirror 2 of a padded picture stays in the picture",
         true,
         [](Bench &b) { paddedRegion(b, QRectF(16, 32, 96, 64), quadrants(96, 64, kRed, kRed, kBlue, kBlue), 2); },
         QSize(128, 128),
         {{64, 38, kBlue}, {64, 56, kBlue}, {64, 72, kRed}, {64, 90, kRed}}},
        // A region with nothing to show is a translucent blue quad over the page;
        // a region with only text shows no placeholder; the page keeps its colour.
        {"placeholders",
         false,
         [](Bench &b) {
             CVGPRProxyItem *p = b.node(nullptr, QRectF(0, 0, 100, 100));
             p->bgColor = kWhite;
             b.node(p, QRectF(10, 10, 30, 30));
             CVGPRProxyItem *t = b.node(p, QRectF(60, 10, 30, 30));
             t->setFontText(QStringLiteral("style:\\\\fonts/arial.ttf"), nullptr);
             t->setFontSize(8);
             t->setSourceText(QStringLiteral("."));
         },
         QSize(100, 100),
         {{25, 25, over(QColor(0, 0, 255), 0.4, kWhite)}, {75, 35, kWhite}, {50, 80, kWhite}}},
    };
    for (const RenderCase &c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.h.gl->nonPowerOfTwo = !c.powerOfTwoOnly;
        c.build(b);
        const QImage image = b.render();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.pictureSize);
        for (const Sample &s : c.samples) {
            const QColor got = pixel(image, s.x, s.y);
            EXPECT_TRUE(near(got, s.colour, kTolerance))
                << "at " << s.x << "," << s.y << ": " << describe(got).toStdString() << ", expected "
                << describe(s.colour).toStdString();
        }
    }
}

TEST(PreviewRender, PowerOfTwoPageAreaIs361Rows)
{
    Bench b;
    b.h.gl->nonPowerOfTwo = false;
    page(b, 210.5, 297);
    const QImage image = b.render();
    ASSERT_EQ(image.size(), QSize(256, 512));
    // The middle column: 512 - 361 = 151 rows of page colour above the page's
    // 361. The shader softens the two rows at each edge of the page's quad,
    // which count as neither colour.
    int pageRows = 0, backgroundRows = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = pixel(image, 128, y);
        pageRows += near(c, kPage, kTolerance);
        backgroundRows += near(c, kGreen, kTolerance);
    }
    EXPECT_EQ(pageRows, 151);
    EXPECT_GE(backgroundRows, 361 - 4);
    EXPECT_LE(backgroundRows, 361);
}

TEST(PreviewRender, PageTextKeepsItsColour)
{
    // Text outside any region belongs to the page and is drawn after the
    // page's content, without the picture program.
    Bench b;
    CVGPRProxyItem *p = b.node(nullptr, QRectF(0, 0, 120, 60));
    p->bgColor = kWhite;
    p->setSourceContent(b.picture("bg.png", solid(32, 32, kWhite)), nullptr);
    p->setRectContent(QRectF(0, 0, 120, 60));
    p->setFontText(QStringLiteral("style:\\\\fonts/arial.ttf"), nullptr);
    p->setFontSize(60);
    p->setColorText(0xFF0000);
    p->setSourceText(QStringLiteral("HH"));
    const QImage image = b.render();
    ASSERT_FALSE(image.isNull());
    int red = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = pixel(image, x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            dark += c.red() < 80 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 100) << "the page's red text is missing";
    EXPECT_EQ(dark, 0) << "text drawn without its colour";
}

TEST(PreviewRender, ReleasesTexturesAfterDrawing)
{
    // After the engine's render every loaded texture is given back and its
    // state returns to "to load"; none, failed and waiting states stay.
    Bench b;
    CVGPRProxyItem *p = b.node(nullptr, QRectF(0, 0, 60, 60));
    p->setSourceContent(b.picture("bg.png", solid(16, 16, kGreen)), nullptr);
    p->setRectContent(QRectF(0, 0, 60, 60));
    CVGPRProxyItem *loaded = b.node(p, QRectF(5, 5, 20, 20));
    loaded->setSource(b.picture("frame.png", solid(16, 16, kBlue)), nullptr);
    CVGPRProxyItem *failed = b.node(p, QRectF(30, 5, 20, 20));
    QFile broken(b.project.book + QStringLiteral("/broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n-not-a-png");
    broken.close();
    failed->setSourceContent(QStringLiteral("book:\\\\broken.png"), nullptr);
    CVGPRProxyItem *waiting = b.node(p, QRectF(5, 30, 20, 20));
    waiting->textureContentState = CVGPRProxyItem::LOAD_WAITING;
    CVGPRProxyItem *none = b.node(p, QRectF(30, 30, 20, 20));

    ASSERT_TRUE(p->loadTextures());
    EXPECT_EQ(p->textureContentState, CVGPRProxyItem::LOAD_DONE);
    EXPECT_EQ(loaded->textureState, CVGPRProxyItem::LOAD_DONE);
    EXPECT_EQ(failed->textureContentState, CVGPRProxyItem::LOAD_FAILED);
    p->paintToPreview();
    ASSERT_TRUE(p->preview && !p->preview->image.isNull());

    EXPECT_EQ(p->textureContentState, CVGPRProxyItem::LOAD_PENDING);
    EXPECT_FALSE(p->textureContent->loaded);
    EXPECT_EQ(loaded->textureState, CVGPRProxyItem::LOAD_PENDING);
    EXPECT_FALSE(loaded->texture->loaded);
    EXPECT_EQ(failed->textureContentState, CVGPRProxyItem::LOAD_FAILED);
    EXPECT_EQ(waiting->textureContentState, CVGPRProxyItem::LOAD_WAITING);
    EXPECT_EQ(none->textureState, CVGPRProxyItem::LOAD_NONE);
    EXPECT_EQ(none->textureContentState, CVGPRProxyItem::LOAD_NONE);
}

TEST(PreviewRender, NothingDrawnForUnusableSizes)
{
    // No size, a zero or negative side, or a side past the framebuffer limit:
    // no picture, so nothing can be saved.
    const QRectF rects[] = {QRectF(0, 0, 0, 0), QRectF(0, 0, -210, 297), QRectF(0, 0, 50000, 297),
                            QRectF(0, 0, 100, 0.5)};
    for (const QRectF &r : rects) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(r.width()).arg(r.height()).toStdString());
        Bench b;
        CVGPRProxyItem *p = b.node(nullptr, QRectF(0, 0, 10, 10));
        p->setRect(r);
        p->setSourcePreview(b.project.pages + QStringLiteral("/p.jpg"));
        p->paintToPreview();
        EXPECT_EQ(p->preview, nullptr);
        EXPECT_FALSE(p->savePreview());
        EXPECT_FALSE(QFile::exists(b.project.pages + QStringLiteral("/p.jpg")));
        EXPECT_FALSE(QFile::exists(b.project.pages + QStringLiteral("/p.jpgX")));
    }
}
