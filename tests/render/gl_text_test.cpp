// Text drawn through GL: ink boxes against Pillow's FreeType rendering, the
// cut at the rectangle's bottom, release and rebuild.
#include "glharness.h"
#include "rendertest_helpers.h"

#include "render/cvgcachedchar.h"
#include "render/cvgcachedfont.h"
#include "render/cvgfontengine.h"
#include "render/cvgtext.h"

#include <QOpenGLContext>

#include <gtest/gtest.h>

namespace {

constexpr double kMillimetresPerPixel = 25.4 / 72.0;

class TextDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createFontEngine();
        ASSERT_TRUE(h.makeCurrent());
    }
    void TearDown() override
    {
        h.makeCurrent();
        releaseFontEngine();
    }

    // Draws `t` into a w x h rectangle at the top-left of a target of
    // w x (h + 100) pixels; one point is one pixel.
    QImage draw(CVGText &t, int w, int h_, double r = 1, double g = 1, double b = 1)
    {
        h.beginTarget(w, h_ + 100);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTranslatef(GLfloat(w / 2.0), GLfloat(h_ / 2.0), 0);
        t.render(QRectF(0, 0, w * kMillimetresPerPixel, h_ * kMillimetresPerPixel), 72.0 / 25.4, r, g, b, 1.0);
        h.gl->glDisableTexture(GL_TEXTURE0);
        glDisable(GL_BLEND);
        const QImage out = h.readTarget();
        h.endTarget();
        return out;
    }

    void setUpText(CVGText &t, const QString &text, int size, int align = Qt::AlignLeft)
    {
        t.setText(text);
        t.setFontFile(dejaVuSans(), nullptr);
        t.setFontSize(size);
        t.setAlign(align);
        t.setColor(Qt::white);
        ASSERT_TRUE(t.create());
    }

    GLHarness h;
};

} // namespace

TEST_F(TextDraw, InkBoxesMatchFreeTypeAt128Pixels)
{
    // Within 2 px: Pillow hints its outlines and our quads sample 2% past
    // each glyph image's border.
    for (const char *text : {"ab", "Hxg", "lo", "fix"}) {
        SCOPED_TRACE(text);
        CVGText t(h.gl.get());
        setUpText(t, text, 128);
        const QRect ours = inkBox(draw(t, 600, 300));
        const QList<QByteArray> ref = runPython("pil_reference.py", {"ink", dejaVuSans(), "128", text}).split(' ');
        ASSERT_EQ(ref.size(), 4);
        // Pillow's box is (left, top, right + 1, bottom + 1).
        EXPECT_NEAR(ours.left(), ref[0].trimmed().toInt(), 2);
        EXPECT_NEAR(ours.top(), ref[1].trimmed().toInt(), 2);
        EXPECT_NEAR(ours.right() + 1, ref[2].trimmed().toInt(), 2);
        EXPECT_NEAR(ours.bottom() + 1, ref[3].trimmed().toInt(), 2);
    }
}

TEST_F(TextDraw, NothingIsDrawnBelowTheRectangle)
{
    // Line 2 starts inside 200 px and is cut there; its '.' lies wholly
    // below and must not turn over into the rectangle either.
    CVGText cut(h.gl.get());
    setUpText(cut, "ab\nd.\nef", 128);
    const QImage withDot = draw(cut, 400, 200);
    EXPECT_EQ(inkBox(withDot.copy(0, 200, 400, 100), 0), QRect()) << "ink below the bottom edge";
    EXPECT_GT(regionMean(withDot, QRect(0, 190, 400, 10), 3), 0) << "the cut glyph reaches the edge";
    CVGText plain(h.gl.get());
    setUpText(plain, "ab\nd", 128);
    EXPECT_EQ(draw(plain, 400, 200), withDot);
}

TEST_F(TextDraw, AlignmentPutsTheInkAtTheEdgeOrCentre)
{
    // Ink of "ab" in DejaVu Sans: from 'a''s bearing (123 units) to the end
    // of 'b''s ink (1255 + 1188 units); at 64 px an em is 2048 units.
    const double em = 64.0 / 2048;
    const double from = 123 * em, to = 2443 * em;
    struct Row { const char *what; int align; double left, right; } rows[] = {
        {"left", Qt::AlignLeft, from, to},
        {"right: the last glyph's ink at the right edge", Qt::AlignRight, 300 - to + from, 300},
        {"centre", Qt::AlignCenter, 150 - to / 2 + from, 150 + to / 2},
        {"AlignHCenter alone is left", Qt::AlignHCenter, from, to},
    };
    for (const Row &r : rows) {
        CVGText t(h.gl.get());
        setUpText(t, "ab", 64, r.align);
        const QRect ink = inkBox(draw(t, 300, 100));
        // 2 px: linear filtering at the glyph borders and the 2% widening.
        EXPECT_NEAR(ink.left(), r.left, 2) << r.what;
        EXPECT_NEAR(ink.right() + 1, r.right, 2) << r.what;
    }
}

TEST_F(TextDraw, ReleaseDrawsNothingUntilTheNextCreate)
{
    CVGText t(h.gl.get());
    setUpText(t, "ab", 64);
    const QImage first = draw(t, 200, 100);
    ASSERT_FALSE(inkBox(first).isEmpty());
    t.release();
    EXPECT_TRUE(inkBox(draw(t, 200, 100), 0).isEmpty());
    ASSERT_TRUE(t.create());
    EXPECT_EQ(draw(t, 200, 100), first);
}

TEST_F(TextDraw, ColourFactorsAndEmptyText)
{
    CVGText t(h.gl.get());
    setUpText(t, "l", 128);
    const QImage out = draw(t, 200, 200, 0.5, 1, 1);
    // The middle of the 'l' stem is fully covered: colour (0.5, 1, 1), 1 level of rounding.
    const QRect ink = inkBox(out, 250);
    ASSERT_FALSE(ink.isEmpty());
    const QColor c = out.pixelColor(ink.center());
    EXPECT_NEAR(c.red(), 128, 1);
    EXPECT_EQ(c.green(), 255);

    CVGText empty(h.gl.get());
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    empty.render(QRectF(0, 0, 10, 10), 1, 1, 1, 1, 1);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f) << "an empty text changes no GL state";
}

TEST_F(TextDraw, PurgeDeletesGlyphTexturesWithTheEditorsContextCurrent)
{
    CVGText t(h.gl.get());
    setUpText(t, "ab", 64);
    draw(t, 200, 100);
    CVGCachedFont *face = fontEngine->getCachedFont(h.gl.get(), dejaVuSans());
    const GLuint name = face->getChar(QChar('a'))->textureId;
    ASSERT_TRUE(glIsTexture(name));
    t.release();  // no handle uses the face any more
    // As if a book's worth of glyphs had been made.
    fontEngine->addGlyphBytes(CVGFontEngine::kPurgeThreshold);
    h.gl->doneCurrent();
    fontEngine->timerEvent();
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr) << "the caller had no context current";
    EXPECT_EQ(fontEngine->cachedFaces(), 0);
    ASSERT_TRUE(h.makeCurrent());
    EXPECT_FALSE(glIsTexture(name));
    fontEngine->removeGlyphBytes(CVGFontEngine::kPurgeThreshold);
}
