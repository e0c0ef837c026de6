// Fonts and text layout without GL, against the font's own tables read by
// fontTools. Sizes of 2048 points make the scale 1: lengths in font units.
#include "rendertest_helpers.h"

#include "render/cvgcachedchar.h"
#include "render/cvgcachedfont.h"
#include "render/cvgfont.h"
#include "render/cvgfontengine.h"
#include "render/cvggl.h"
#include "render/cvgtext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A glyph's advance and ink box in font units, as font_metrics.py reports them.
struct Metric
{
    int advance = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // How far the ink runs past the advance, e.g. xMax 1300 with advance 1250 gives 50; lines are
    // measured to the ink of their last glyph, so expected widths add it.
    double overhang() const { return xMax - advance; }
};

class TextLayout : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The font engine is made once for the suite and released in TearDownTestSuite; every test
        // shares the metrics read here.
        createFontEngine();
        const QByteArray json =
            runPython("font_metrics.py", {"metrics", dejaVuSans(), QString::fromUtf8(kChars)});
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        unitsPerEm = o["unitsPerEm"].toInt();
        winAscent = o["winAscent"].toInt();
        winDescent = o["winDescent"].toInt();
        for (const QJsonValue &v : o["chars"].toArray()) {
            // A null entry is skipped, so that character gets no entry in metrics.
            if (v.isNull())
                continue;
            const QJsonObject c = v.toObject();
            const QJsonArray box = c["box"].toArray();
            // The box comes as xMin, yMin, xMax, yMax, in Metric's order.
            Metric m{c["advance"].toInt(), box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()};
            metrics[uint(c["code"].toInt())] = m;
        }
    }
    static void TearDownTestSuite() { releaseFontEngine(); }

    static double adv(const char *s)
    {
        double w = 0;
        // Sums advances per byte, which matches per character for the ASCII strings the tests
        // pass; operator[] inserts a zero Metric for a byte never read.
        for (const char *p = s; *p; ++p)
            w += metrics[uint(uchar(*p))].advance;
        return w;
    }
    static double ov(char c) { return metrics[uint(uchar(c))].overhang(); }

    // Lines of `text` wrapped into w x h font units.
    QStringList wrap(const QString &text, double w, double h = 1e9)
    {
        // A fresh text each call; the default h of 1e9 is tall enough that no line is dropped for
        // height.
        CVGText t(&gl);
        t.setText(text);
        t.setFontFile(dejaVuSans(), nullptr);
        t.setFontSize(2048);
        EXPECT_TRUE(t.create());
        t.update(QRectF(0, 0, w, h));
        QStringList out;
        for (const CVGTextLine &line : t.lines()) {
            QString s;
            for (const CVGTextChar &c : line.records) {
                const char32_t code = c.character;
                // One code point at a time through fromUcs4, so a character beyond the BMP comes
                // back as its surrogate pair.
                s += QString::fromUcs4(&code, 1);
            }
            out << s;
        }
        return out;
    }

    // The characters measured: the ASCII letters, space and hyphen the tests use, and one
    // character outside the BMP.
    static constexpr const char *kChars = "abcdeklnowW -\xF0\x90\x8C\x80";
    static inline std::map<uint, Metric> metrics;
    static inline int unitsPerEm = 0, winAscent = 0, winDescent = 0;
    // A wrapper with no context, so nothing in these tests touches GL.
    CVGGL gl{nullptr};
};

} // namespace

TEST_F(TextLayout, GlyphMetricsAndLineHeightMatchTheFontTables)
{
    // The scale-1 arithmetic of the other tests rests on 2048 units per em.
    ASSERT_EQ(unitsPerEm, 2048);
    CVGFont font(&gl, dejaVuSans(), 12);
    ASSERT_FALSE(font.invalid);
    // The font scales font units by size / unitsPerEm; line height is winAscent plus winDescent,
    // scaled.
    EXPECT_DOUBLE_EQ(font.scale, 12.0 / unitsPerEm);
    EXPECT_DOUBLE_EQ(font.ascent, winAscent * font.scale);
    EXPECT_DOUBLE_EQ(font.height, (winAscent + winDescent) * font.scale);
    for (const auto &entry : metrics) {
        const CVGCachedChar *g = font.face->getChar(entry.first);
        const Metric &m = entry.second;
        SCOPED_TRACE(entry.first);
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(g->noGlyph);
        EXPECT_EQ(g->advanceX, m.advance);
        // Bearings are the ink box's left and top edges, and the glyph's size is the box's extent.
        EXPECT_EQ(g->bearingX, m.xMin);
        EXPECT_EQ(g->bearingY, m.yMax);
        EXPECT_EQ(g->width, m.xMax - m.xMin);
        EXPECT_EQ(g->height, m.yMax - m.yMin);
    }
}

TEST_F(TextLayout, LineBreaks)
{
    // A width exactly at the ink of the last glyph fits; one unit less forces the break.
    const double abcd = adv("ab cd") + ov('d');
    const double wellKnown = adv("well-known") + ov('n');
    struct Row { const char *what; QString text; double width; QStringList lines; } rows[] = {
        {"fits", "ab cd", abcd, {"ab cd"}},
        {"the space at a break is dropped", "ab cd", abcd - 1, {"ab", "cd"}},
        {"a hyphen ends its word's run", "well-known", wellKnown - 1, {"well-", "known"}},
        {"spaces at the start are kept", "  ab", 1e6, {"  ab"}},
        {"spaces after a newline are kept", "ab\n  cd", 1e6, {"ab", "  cd"}},
        {"two newlines make an empty line", "ab\n\ncd", 1e6, {"ab", "", "cd"}},
        {"a word wider than the line breaks between glyphs", "aaaaa", 2 * adv("a") + ov('a'), {"aa", "aa", "a"}},
        {"a glyph wider than the line has a line of its own", "ab", 10, {"a", "b"}},
        {"spaces wider than the line make an empty line", "   ab", adv("  "), {"", "a", "b"}},
        {"characters without glyphs are left out", QString::fromUtf8("a\xE4\xB8\xAD" "b"), 1e6, {"ab"}},
        {"only characters without glyphs: no lines", QString::fromUtf8("\xE4\xB8\xAD\xE4\xB8\xAD"), 1e6, {}},
        {"a surrogate pair is one character", QString::fromUtf8("a\xF0\x90\x8C\x80" "b"), 1e6,
         {QString::fromUtf8("a\xF0\x90\x8C\x80" "b")}},
    };
    // E.g. "aaaaa" at two advances plus the overhang of 'a' fits two glyphs a line: aa, aa, a; a
    // width of 10 units holds no glyph, so each glyph gets a line of its own.
    for (const Row &r : rows)
        EXPECT_EQ(wrap(r.text, r.width), r.lines) << r.what;
}

TEST_F(TextLayout, RunsDropTheSpacesBeforeANewline)
{
    CVGText t(&gl);
    t.setText("ab  \ncd");
    t.setFontFile(dejaVuSans(), nullptr);
    t.setFontSize(2048);
    ASSERT_TRUE(t.create());
    QList<int> kinds;
    for (const CVGTextLine &run : t.runs())
        kinds << run.kind;
    // The two spaces before the newline are gone from the runs, yet they still advance the glyphs
    // after them.
    EXPECT_EQ(kinds, (QList<int>{CVGTextLine::Word, CVGTextLine::Newline, CVGTextLine::Word}));
    // Glyph positions stay on the one unwrapped line.
    EXPECT_DOUBLE_EQ(t.runs().last().startX, adv("ab  "));
}

TEST_F(TextLayout, LinesStartingBelowTheRectangleAreDropped)
{
    // Line 2 ("cd", tallest glyph 'd') starts at 2 line heights - descent - its ascent.
    const double lineHeight = winAscent + winDescent;
    const double secondTop = 2 * lineHeight - winDescent - metrics['d'].yMax;
    EXPECT_EQ(wrap("ab\ncd\nee", 1e6, secondTop), (QStringList{"ab", "cd"}));
    EXPECT_EQ(wrap("ab\ncd\nee", 1e6, secondTop - 1), (QStringList{"ab"}));
    // Too low for the first line: nothing.
    EXPECT_EQ(wrap("ab", 1e6, lineHeight - winDescent - metrics['b'].yMax - 1), QStringList());
}

TEST_F(TextLayout, AlignmentOffsetsMeasureToTheInkOfTheLastGlyph)
{
    CVGText t(&gl);
    t.setText("ab");
    t.setFontFile(dejaVuSans(), nullptr);
    t.setFontSize(2048);
    ASSERT_TRUE(t.create());
    t.update(QRectF(0, 0, 10000, 5000));
    ASSERT_EQ(t.lines().size(), 1);
    const CVGTextLine line = t.lines().first();
    // The extent includes the overhang of 'b': the right offset is the width less it, and the
    // centre offset half that, 5000 - extent / 2.
    const double extent = adv("ab") + ov('b');
    EXPECT_DOUBLE_EQ(line.rightOffset, 10000 - extent);
    EXPECT_DOUBLE_EQ(line.centreOffset, 5000 - extent / 2);
}

TEST_F(TextLayout, SettersMarkTheTextDirtyAndReady)
{
    CVGText t(&gl);
    // Walks the flags through each setter: an empty text creates trivially, a text needs both a
    // file and a size to be ready, and repeating a setter with its value keeps the text clean,
    // except setText.
    EXPECT_TRUE(t.create()) << "empty: nothing to do";
    t.setText("ab");
    EXPECT_FALSE(t.create()) << "no font yet";
    EXPECT_TRUE(t.isDirty());
    t.setFontSize(12);
    EXPECT_FALSE(t.isReady());
    t.setFontFile(dejaVuSans(), nullptr);
    EXPECT_TRUE(t.isReady());
    ASSERT_TRUE(t.create());
    EXPECT_FALSE(t.isDirty());
    t.setFontSize(12);
    EXPECT_FALSE(t.isDirty()) << "same size";
    t.setFontFile(dejaVuSans(), nullptr);
    EXPECT_FALSE(t.isDirty()) << "same file";
    t.setText("ab");
    EXPECT_TRUE(t.isDirty()) << "same text still rebuilds";

    ASSERT_TRUE(t.create());
    t.update(QRectF(0, 0, 1000, 1000));
    ASSERT_EQ(t.lines().size(), 1);
    // release empties the lines and marks the text dirty and unbuilt, so create and update build
    // it again.
    t.release();
    EXPECT_TRUE(t.lines().isEmpty());
    EXPECT_TRUE(t.isDirty());
    EXPECT_FALSE(t.isBuilt());
    ASSERT_TRUE(t.create());
    t.update(QRectF(0, 0, 1000, 1000));
    EXPECT_EQ(t.lines().size(), 1);
}

TEST_F(TextLayout, FontsThatCannotBeOpened)
{
    // Three fonts that fail: text in a .ttf, a zero-byte file and a missing path.
    QTemporaryDir dir;
    const QString textFile = dir.filePath("notes.ttf");
    QFile f(textFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a font\n");
    f.close();
    const QString empty = dir.filePath("empty.ttf");
    QFile(empty).open(QIODevice::WriteOnly);

    for (const QString &path : {textFile, empty, dir.filePath("missing.ttf")}) {
        // The face count before each attempt, so a failed open is shown to add nothing to the
        // cache.
        const int faces = fontEngine->cachedFaces();
        CVGText t(&gl);
        t.setText("ab");
        t.setFontFile(path, nullptr);
        t.setFontSize(12);
        EXPECT_FALSE(t.create()) << path.toStdString();
        EXPECT_FALSE(t.isDirty()) << "not retried until a setter changes something";
        EXPECT_TRUE(t.runs().isEmpty());
        EXPECT_EQ(fontEngine->cachedFaces(), faces) << "nothing cached";
    }
    // A size of 0 and an empty path also make an invalid font.
    EXPECT_TRUE(CVGFont(&gl, dejaVuSans(), 0).invalid);
    EXPECT_TRUE(CVGFont(&gl, QString(), 12).invalid);
}

TEST_F(TextLayout, FaceWithoutOS2TakesItsLineMetricsFromHhea)
{
    QTemporaryDir dir;
    const QString stripped = dir.filePath("no-os2.ttf");
    // font_metrics.py writes a copy of the font without its OS/2 table; at size 2048 the expected
    // ascent and descent are plain font units.
    runPython("font_metrics.py", {"strip-os2", dejaVuSans(), stripped});
    CVGFont font(&gl, stripped, 2048);
    ASSERT_FALSE(font.invalid);
    EXPECT_DOUBLE_EQ(font.ascent, 1800);
    EXPECT_DOUBLE_EQ(font.descent, 400);
}

TEST_F(TextLayout, FontPathsInAnyScript)
{
    QTemporaryDir dir;
    // A folder name outside ASCII, and a space in the file name, must still open.
    const QString folder = dir.filePath(QString::fromUtf8("\xD1\x88\xD1\x80\xD0\xB8\xD1\x84\xD1\x82 \xC3\xBC"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/DejaVu Sans.ttf";
    ASSERT_TRUE(QFile::copy(dejaVuSans(), path));
    EXPECT_FALSE(CVGFont(&gl, path, 12).invalid);
}

TEST_F(TextLayout, FaceCacheAndGlyphImages)
{
    // Two wrappers with opposite texture flags, to show which one a shared face keeps.
    CVGGL p2(nullptr);
    p2.mipmap = true;  // a wrapper without non-power-of-two textures
    CVGGL npot(nullptr);
    npot.nonPowerOfTwo = true;
    // Spelt differently: a face of its own (the key is the path, not the file).
    const QString spelt = "/usr/share/fonts/truetype/dejavu/../dejavu/DejaVuSans.ttf";
    CVGCachedFont *first = fontEngine->getCachedFont(&p2, spelt);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fontEngine->getCachedFont(&npot, spelt), first) << "later wrappers share the face";
    EXPECT_FALSE(first->flags.nonPowerOfTwo) << "the first wrapper's choice stays";
    EXPECT_NE(fontEngine->getCachedFont(&npot, dejaVuSans()), first);

    const CVGCachedChar *w = first->getChar(QChar('W'));
    ASSERT_NE(w->bitmap, nullptr);
    // The glyph image's width is already a power of two; the test expects uExtent below 1 and one
    // counted byte per bitmap pixel.
    EXPECT_EQ(w->bitmapWidth, CVGGL::getNextP2(w->bitmapWidth));
    EXPECT_LT(w->uExtent, 1.0);
    EXPECT_EQ(w->countedBytes, quint32(w->bitmapWidth * w->bitmapHeight));
    EXPECT_EQ(first->getChar(QChar('W')), w) << "made once";
    // A space has an advance but no ink, so no image and no counted bytes.
    const CVGCachedChar *space = first->getChar(QChar(' '));
    EXPECT_EQ(space->bitmap, nullptr) << "no ink, no image";
    EXPECT_EQ(space->countedBytes, 0u);
    EXPECT_EQ(space->advanceX, metrics[' '].advance);
}

TEST_F(TextLayout, PurgeDeletesUnusedFacesOnlyFromOneMebibyte)
{
    // The double slash makes it a face apart from dejaVuSans()'s, one the test expects the purge
    // to drop once handle and copy are gone.
    const QString path = "/usr/share/fonts/truetype/dejavu//DejaVuSans.ttf";
    {
        CVGFont handle(&gl, path, 12);
        ASSERT_FALSE(handle.invalid);
        EXPECT_EQ(handle.face->getRefCount(), 1);
        // Copying a CVGFont adds a reference on the shared face.
        CVGFont copy = handle;
        EXPECT_EQ(handle.face->getRefCount(), 2);
    }
    const int before = fontEngine->cachedFaces();
    // Below kPurgeThreshold the purge keeps every face, used or not.
    fontEngine->timerEvent();
    ASSERT_LT(fontEngine->glyphBytes(), CVGFontEngine::kPurgeThreshold);
    EXPECT_EQ(fontEngine->cachedFaces(), before) << "under the threshold nothing goes";
    // Render glyphs until the images reach the threshold.
    CVGFont user(&gl, dejaVuSans(), 12);
    // Asks for glyphs from 0x21 up until their images reach the threshold; 0x2000 caps the loop,
    // and the assert below checks the threshold was reached.
    for (uint c = 0x21; fontEngine->glyphBytes() < CVGFontEngine::kPurgeThreshold && c < 0x2000; ++c)
        user.face->getChar(c);
    ASSERT_GE(fontEngine->glyphBytes(), CVGFontEngine::kPurgeThreshold);
    // Over the threshold the test expects only the face that user still holds to survive the
    // purge.
    fontEngine->timerEvent();
    EXPECT_EQ(fontEngine->cachedFaces(), 1) << "only the face in use stays";
    EXPECT_EQ(fontEngine->getCachedFont(&gl, dejaVuSans()), user.face);
}
