// Textures on a real context: decoded, uploaded and drawn pixels against
// Pillow's resize of the same file, under every switch combination; the
// in-place overwrite cases; a one-pixel-wide mask; names released off the GL thread.
#include "glharness.h"
#include "rendertest_helpers.h"

#include "render/cvgtexture.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Switches
{
    const char *what;
    bool nonPowerOfTwo, pixelBufferObject, mipmap, hardMipmap;
};

const Switches kSwitches[] = {
    {"npot pbo mipmap", true, true, true, false},
    {"npot pbo hard-mipmap", true, true, true, true},
    {"npot pbo no-mipmap", true, true, false, false},
    {"npot plain mipmap", true, false, true, false},
    {"npot plain hard-mipmap", true, false, true, true},
    {"npot plain no-mipmap", true, false, false, false},
    {"p2 pbo mipmap", false, true, true, false},
    {"p2 pbo hard-mipmap", false, true, true, true},
    {"p2 pbo no-mipmap", false, true, false, false},
    {"p2 plain mipmap", false, false, true, false},
    {"p2 plain hard-mipmap", false, false, true, true},
    {"p2 plain no-mipmap", false, false, false, false},
};

class TextureDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(h.makeCurrent());
    }

    QString file(const QString &name) const { return dir.filePath(name); }

    void setSwitches(const Switches &s)
    {
        h.gl->nonPowerOfTwo = s.nonPowerOfTwo;
        h.gl->pixelBufferObject = s.pixelBufferObject;
        h.gl->mipmap = s.mipmap;
        h.gl->hardMipmap = s.hardMipmap;
    }

    // Draws the colour (or alpha) texture 1:1 at its decoded size.
    QImage draw(CVGTexture &t, bool alpha)
    {
        h.beginTarget(t.width, t.height, QColor(0, 0, 0, 0));
        const bool bound = alpha ? t.bindAlpha(GL_TEXTURE0) : t.bind(GL_TEXTURE0);
        EXPECT_TRUE(bound);
        h.drawTextured(0, 0, t.width, t.height, t.scaleX, t.scaleY);
        h.gl->glDisableTexture(GL_TEXTURE0);
        const QImage out = h.readTarget();
        h.endTarget();
        return out;
    }

    // Pillow's resize of `source` to the texture's decoded size.
    QImage reference(const QString &source, const CVGTexture &t)
    {
        const QString out = file(QStringLiteral("ref_%1.png").arg(++refs));
        runPython("pil_reference.py", {"resize", source, out, QString::number(t.width), QString::number(t.height)});
        return QImage(out).convertToFormat(QImage::Format_RGBA8888);
    }

    // Largest difference of 16 x 16 block means of a channel. Resampling
    // filters and JPEG decoders differ by a few levels on a smooth image; a
    // wrong row, stride or plane is off by tens.
    static double worstBlock(const QImage &a, const QImage &b, int channel)
    {
        double worst = 0;
        for (int y = 0; y + 16 <= a.height(); y += 16)
            for (int x = 0; x + 16 <= a.width(); x += 16) {
                const QRect r(x, y, 16, 16);
                worst = std::max(worst, std::abs(regionMean(a, r, channel) - regionMean(b, r, channel)));
            }
        return worst;
    }

    QTemporaryDir dir;
    GLHarness h;
    int refs = 0;
};

constexpr double kBlockTolerance = 4.0;

} // namespace

TEST_F(TextureDraw, JpegAndMaskedPngDrawLikePillowUnderEverySwitch)
{
    const QString jpeg = file("photo.jpg");
    const QString png = file("clip.png");
    ASSERT_TRUE(smoothImage(600, 400).save(jpeg, "JPEG", 95));
    ASSERT_TRUE(smoothImage(600, 400, 2).save(png, "PNG"));
    // The mask companion has another size: it is resampled to the image's.
    ASSERT_TRUE(greyRamp(300, 200, true).save(file("clip.pna"), "PNG"));

    for (const Switches &s : kSwitches) {
        SCOPED_TRACE(s.what);
        setSwitches(s);
        NameSink sink(h.gl.get());
        CVGTexture t(h.gl.get(), &sink);

        ASSERT_TRUE(t.loadFromFile(jpeg, 1024, 4));
        EXPECT_EQ(t.width, 512);  // 600 x 400 at page size: 1024 halved once
        EXPECT_EQ(t.height, 341);
        EXPECT_FALSE(t.hasAlpha);
        const bool p2 = !(s.nonPowerOfTwo && s.pixelBufferObject);
        EXPECT_EQ(t.texWidth, 512);
        EXPECT_EQ(t.texHeight, p2 ? 512 : 341);
        const QImage jpegRef = reference(jpeg, t);
        EXPECT_LE(worstBlock(draw(t, false), jpegRef, 0), kBlockTolerance);
        t.release();

        ASSERT_TRUE(t.loadFromFile(png, 1024, 4));
        EXPECT_TRUE(t.hasAlpha);
        EXPECT_EQ(t.srcColor, VG_IM_BGRA_MASK);
        const QImage colour = draw(t, false);
        const QImage pngRef = reference(png, t);
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(worstBlock(colour, pngRef, c), kBlockTolerance) << "channel " << c;
        const QImage maskRef = reference(file("clip.pna"), t);
        // The grey ramp comes back as the alpha of the drawn mask (Pillow: red = grey).
        const QImage mask = draw(t, true);
        double worst = 0;
        for (int y = 0; y + 16 <= mask.height(); y += 16)
            for (int x = 0; x + 16 <= mask.width(); x += 16) {
                const QRect r(x, y, 16, 16);
                worst = std::max(worst, std::abs(regionMean(mask, r, 3) - regionMean(maskRef, r, 0)));
            }
        EXPECT_LE(worst, kBlockTolerance);
        t.release();
    }
}

TEST_F(TextureDraw, InPlaceOverwriteOnlyOntoStorageOfThatSize)
{
    const QString plain = file("plain.jpg");
    const QString masked = file("masked.png");
    const QString other = file("other.png");
    ASSERT_TRUE(smoothImage(600, 400).save(plain, "JPEG", 95));
    ASSERT_TRUE(smoothImage(600, 400, 3).save(masked, "PNG"));
    ASSERT_TRUE(greyRamp(600, 400, false).save(file("masked.pna"), "PNG"));
    ASSERT_TRUE(smoothImage(300, 500, 1).save(other, "PNG"));

    for (const Switches &s : {kSwitches[0], kSwitches[11]}) {
        SCOPED_TRACE(s.what);
        setSwitches(s);
        NameSink sink(h.gl.get());
        CVGTexture t(h.gl.get(), &sink);

        // A mask-less load, uploaded; then a masked load of the same size: the
        // colour texture is overwritten in place, the first mask upload needs
        // storage of its own.
        ASSERT_TRUE(t.loadFromFile(plain, 1024, 4));
        draw(t, false);
        const quint32 colourName = t.textureId;
        ASSERT_TRUE(t.loadFromFile(masked, 1024, 4));
        EXPECT_TRUE(t.sameSize);
        EXPECT_LE(worstBlock(draw(t, false), reference(masked, t), 1), kBlockTolerance);
        EXPECT_EQ(t.textureId, colourName) << "same size: overwritten in place";
        const QImage mask = draw(t, true);
        EXPECT_NE(t.alphaId, 0u);
        // Rows 0-15 of a top-down ramp over 341 rows average 255 * 7.5 / 340.
        EXPECT_NEAR(regionMean(mask, QRect(0, 0, t.width, 16), 3), 255 * 7.5 / 340, kBlockTolerance);
        EXPECT_GT(regionMean(mask, QRect(0, t.height - 16, t.width, 16), 3), 230);

        // Another size: new storage, drawn right.
        ASSERT_TRUE(t.loadFromFile(other, 1024, 4));
        EXPECT_FALSE(t.sameSize);
        EXPECT_LE(worstBlock(draw(t, false), reference(other, t), 0), kBlockTolerance);

        // Loaded twice before any upload: the one upload makes the storage.
        t.release();
        ASSERT_TRUE(t.loadFromFile(plain, 1024, 4));
        ASSERT_TRUE(t.loadFromFile(plain, 1024, 4));
        EXPECT_TRUE(t.sameSize);
        EXPECT_LE(worstBlock(draw(t, false), reference(plain, t), 0), kBlockTolerance);
        t.release();
    }
}

TEST_F(TextureDraw, OnePixelWideMaskIsReadByItsOwnStride)
{
    const QString png = file("strip.png");
    ASSERT_TRUE(smoothImage(1, 64).save(png, "PNG"));
    ASSERT_TRUE(greyRamp(1, 64, false).save(file("strip.pna"), "PNG"));
    for (const Switches &s : {kSwitches[0], kSwitches[5], kSwitches[11]}) {
        SCOPED_TRACE(s.what);
        setSwitches(s);
        NameSink sink(h.gl.get());
        CVGTexture t(h.gl.get(), &sink);
        // Size 64 keeps the strip at 1 x 64 pixels.
        ASSERT_TRUE(t.loadFromFile(png, 64, 1));
        ASSERT_EQ(t.width, 1);
        ASSERT_EQ(t.height, 64);
        const QImage mask = draw(t, true);
        for (int y : {0, 21, 42, 63})
            EXPECT_NEAR(mask.pixelColor(0, y).alpha(), 255 * y / 63, 2) << "row " << y;
        t.release();
    }
}

TEST_F(TextureDraw, BufferObjectStorageIsKeptAsStagingButNotPinnedByOneLargeUpload)
{
    const QString photo = file("photo.jpg");
    ASSERT_TRUE(smoothImage(600, 400).save(photo, "JPEG", 95));
    setSwitches(kSwitches[0]);
    NameSink sink(h.gl.get());
    CVGTexture t(h.gl.get(), &sink);
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    const auto storage = [&] {
        GLint bytes = -1;
        f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, h.gl->pbo);
        f->glGetBufferParameteriv(GL_PIXEL_UNPACK_BUFFER, GL_BUFFER_SIZE, &bytes);
        f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        return long(bytes);
    };
    // Rows of 4-byte pixels padded to a multiple of 4 pixels.
    const auto needed = [&] { return long((t.width + 3) / 4 * 4) * 4 * t.height; };

    // Larger side of each load in turn (one level: decoded at exactly that size).
    const struct Row { const char *what; int side; bool storageIsThisUpload; } rows[] = {
        {"the first upload sizes the storage", 512, true},
        {"a smaller one writes into it", 300, false},
        {"one under a quarter of it gets storage of its own size", 100, true},
        {"a larger one grows it", 512, true},
    };
    long previous = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(t.loadFromFile(photo, r.side, 1));
        const long bytes = needed();
        // Stale rows of an earlier, wider upload must not show.
        EXPECT_LE(worstBlock(draw(t, false), reference(photo, t), 1), kBlockTolerance);
        GLint bound = -1;
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0) << "client-memory uploads after it must not read the buffer";
        EXPECT_EQ(storage(), r.storageIsThisUpload ? bytes : previous);
        previous = storage();
    }
    t.release();
}

TEST_F(TextureDraw, ReleaseOnAThreadWithoutContextHandsTheNamesToTheOwner)
{
    const QString png = file("masked.png");
    ASSERT_TRUE(smoothImage(64, 64).save(png, "PNG"));
    ASSERT_TRUE(greyRamp(64, 64, true).save(file("masked.pna"), "PNG"));
    NameSink sink(h.gl.get());
    CVGTexture t(h.gl.get(), &sink);
    ASSERT_TRUE(t.loadFromFile(png, 64, 1));
    draw(t, false);
    draw(t, true);
    const GLuint colour = t.textureId, alpha = t.alphaId;
    ASSERT_TRUE(glIsTexture(colour) && glIsTexture(alpha));

    std::thread([&t] { t.release(); }).join();
    QCoreApplication::processEvents();  // the queued hand-over
    ASSERT_EQ(sink.received, (std::vector<unsigned>{colour, alpha}));
    ASSERT_TRUE(h.makeCurrent());
    EXPECT_FALSE(glIsTexture(colour));
    EXPECT_FALSE(glIsTexture(alpha));
    EXPECT_EQ(t.textureId, 0u);
    EXPECT_FALSE(t.loaded);

    // Released again with both names 0: nothing is emitted.
    t.release();
    EXPECT_EQ(sink.received.size(), 2u);
}

TEST_F(TextureDraw, DeletingNamesRestoresTheCallersContext)
{
    const QString png = file("p.png");
    ASSERT_TRUE(smoothImage(16, 16).save(png, "PNG"));
    NameSink sink(h.gl.get());
    auto t = std::make_unique<CVGTexture>(h.gl.get(), &sink);
    ASSERT_TRUE(t->loadFromFile(png, 16, 1));
    draw(*t, false);
    const GLuint name = t->textureId;

    // Another context of the group is current: the texture deletes with its
    // own and puts the caller's back.
    QGLWidget other(GLHarness::format(), nullptr, h.widget.get());
    other.makeCurrent();
    const QGLContext *callers = QGLContext::currentContext();
    t.reset();
    EXPECT_EQ(QGLContext::currentContext(), callers);
    EXPECT_TRUE(sink.received.empty());
    EXPECT_FALSE(glIsTexture(name));

    // The wrapper is gone first: the names go to the owner, nothing calls it.
    t = std::make_unique<CVGTexture>(h.gl.get(), &sink);
    ASSERT_TRUE(t->loadFromFile(png, 16, 1));
    draw(*t, false);
    const GLuint second = t->textureId;
    h.gl.reset();
    other.makeCurrent();
    t.reset();
    EXPECT_EQ(sink.received, (std::vector<unsigned>{second, 0}));
}

TEST_F(TextureDraw, TextureMadeOnALoaderThreadLivesOnItsOwnersThread)
{
    NameSink sink(h.gl.get());
    std::unique_ptr<CVGTexture> made;
    std::thread([&] { made.reset(new CVGTexture(h.gl.get(), &sink)); }).join();
    EXPECT_EQ(made->thread(), sink.thread());
}
