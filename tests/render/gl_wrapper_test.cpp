// The GL wrapper on a real context: program, default textures, the shader's
// mask and edge arithmetic, and a second wrapper on a worker thread.
#include "glharness.h"

#include "render/cvgcachedchar.h"
#include "render/cvgcachedfont.h"
#include "render/cvgfontengine.h"
#include "render/cvgtexture.h"
#include "common/testtime.h"

#include <QDir>
#include <QFile>
#include <QGLShaderProgram>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

#include <thread>

TEST(GLWrapper, RealContextLinksTheProgramAndHoldsTheDefaultTextures)
{
    GLHarness h;
    ASSERT_TRUE(h.makeCurrent());
    EXPECT_TRUE(h.gl->program->isLinked());
    EXPECT_NE(h.gl->pbo, 0u);
    // llvmpipe has both extensions and no switch is given.
    EXPECT_TRUE(h.gl->nonPowerOfTwo);
    EXPECT_TRUE(h.gl->pixelBufferObject);
    EXPECT_TRUE(h.gl->mipmap);
    EXPECT_FALSE(h.gl->hardMipmap);
    const int sizes[4] = {32, 64, 64, 64};
    const GLint wraps[4] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(glIsTexture(h.gl->defTextures[i])) << i;
        glBindTexture(GL_TEXTURE_2D, h.gl->defTextures[i]);
        GLint w = 0, wrap = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(w, sizes[i]) << i;
        EXPECT_EQ(wrap, wraps[i]) << i;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST(GLWrapper, DestructorDeletesItsNamesWithItsContextCurrent)
{
    GLHarness h;
    CVGGL *gl = h.gl.get();
    const GLuint texture = gl->defTextures[1];
    // Another wrapper on a context of the same share group keeps a view on the names.
    QGLWidget other(GLHarness::format(), nullptr, h.widget.get());
    CVGGL probe(const_cast<QGLContext *>(other.context()));
    h.gl.reset();
    ASSERT_TRUE(probe.makeCurrent());
    EXPECT_FALSE(glIsTexture(texture));
}

TEST(GLWrapper, MakeCurrentAnswersWhetherTheContextBecameCurrent)
{
    GLHarness h;
    ASSERT_TRUE(h.makeCurrent());
    glBindTexture(GL_TEXTURE_3D + 1000, 0);  // leaves an error flag set
    EXPECT_TRUE(h.makeCurrent()) << "a stale error flag is no failure";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "and is cleared";
    bool elsewhere = true;
    std::thread([&] { elsewhere = h.gl->makeCurrent(); }).join();
    EXPECT_FALSE(elsewhere) << "the context belongs to the GUI thread";
}

TEST(GLWrapper, NullContextMakesNoCallAndHasNoFlags)
{
    CVGGL gl(nullptr);
    EXPECT_FALSE(gl.makeCurrent());
    EXPECT_FALSE(gl.doneCurrent());
    EXPECT_FALSE(gl.nonPowerOfTwo || gl.pixelBufferObject || gl.mipmap || gl.hardMipmap);
    EXPECT_EQ(gl.pbo, 0u);
    EXPECT_FALSE(gl.program);
    EXPECT_FALSE(gl.pboBind());
    EXPECT_EQ(gl.pboMap(), nullptr);
}

namespace {

// Draws a 100 x 50 quad through the wrapper's program into a 100 x 50 target,
// shifted half a pixel so that pixel i's centre is at v_pos.x = i.
QImage drawProgramQuad(GLHarness &h, float enAlpha, float opAlpha, GLuint image, GLuint mask)
{
    h.beginTarget(101, 50);
    QGLShaderProgram *p = h.gl->program.get();
    EXPECT_TRUE(p->bind());
    p->setUniformValue("texture0", 0);
    p->setUniformValue("texture1", 1);
    p->setUniformValue("size", QVector2D(100, 50));
    p->setUniformValue("mirr", QVector2D(0, 0));
    p->setUniformValue("en_alpha", enAlpha > 0);
    p->setUniformValue("op_alpha", opAlpha);
    h.gl->glEnableTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, image);
    h.gl->glEnableTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mask);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(50.5f, 25.0f, 0.0f);
    glColor4f(1, 1, 1, 1);
    const QPointF corners[4] = {{-50, 25}, {-50, -25}, {50, -25}, {50, 25}};
    const QPointF tex[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        h.gl->glMultiTexCoordARBPointF(GL_TEXTURE0, tex[i]);
        h.gl->glMultiTexCoordARBPointF(GL_TEXTURE1, tex[i]);
        h.gl->glVertexPointF(corners[i]);
    }
    glEnd();
    p->release();
    h.gl->glDisableTexture(GL_TEXTURE1);
    h.gl->glDisableTexture(GL_TEXTURE0);
    const QImage out = h.readTarget();
    h.endTarget();
    return out;
}

GLuint solidTexture(GLenum format, const std::vector<unsigned char> &pixel)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), 1, 1, 0, format, GL_UNSIGNED_BYTE, pixel.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

} // namespace

TEST(GLWrapper, ShaderMaskAndEdgeArithmetic)
{
    GLHarness h;
    ASSERT_TRUE(h.makeCurrent());
    // Image white with alpha 0.8 (204), mask alpha 0.25 (64 of 255, 0.251).
    const GLuint image = solidTexture(GL_RGBA, {255, 255, 255, 204});
    const GLuint mask = solidTexture(GL_ALPHA, {64});
    // Read at x = 50, well inside the quad; 8-bit rounding allows 1.5 levels.
    const double tolerance = 1.5;
    struct Row { const char *what; float enAlpha; float opAlpha; double alpha; } rows[] = {
        {"mask 0.25 on alpha 0.8 gives 0.2", 1, 0, 255 * 0.8 * (64 / 255.0)},
        {"op_alpha 1 caps at the image alpha", 1, 1, 204},
        {"mask off", 0, 0, 204},
    };
    for (const Row &r : rows) {
        const QImage out = drawProgramQuad(h, r.enAlpha, r.opAlpha, image, mask);
        EXPECT_NEAR(regionMean(out, QRect(40, 20, 20, 10), 3), r.alpha, tolerance) << r.what;
    }
    // One unit inside the left border (n_pos.x = 0.01): distance 1, halfway
    // between the image colour (1, 1, 1, 0.8) and transparent grey (0.5, 0.5, 0.5, 0).
    const QImage out = drawProgramQuad(h, 0, 0, image, mask);
    EXPECT_NEAR(regionMean(out, QRect(1, 20, 1, 10), 0), 255 * 0.75, tolerance);
    EXPECT_NEAR(regionMean(out, QRect(1, 20, 1, 10), 3), 255 * 0.4, tolerance);
    // Pixel 0 sits on the border: all grey.
    EXPECT_NEAR(regionMean(out, QRect(0, 20, 1, 10), 0), 255 * 0.5, tolerance);
    glDeleteTextures(1, &image);
    glDeleteTextures(1, &mask);
}

namespace {

// A worker that builds its own wrapper on a context moved to it and binds
// names the GUI thread's wrapper made.
class SharedWorker : public QThread
{
public:
    QGLContext *context = nullptr;
    QThread *home = nullptr;
    CVGTexture *texture = nullptr;
    CVGCachedChar *glyph = nullptr;
    // Read after QThread::wait, whose synchronisation happens inside Qt.
    std::atomic<bool> linked{false}, textureBound{false}, glyphBound{false}, current{false};
    // Stored last: what the run did happens before a reader that sees it.
    std::atomic<bool> finished{false};

    void run() override
    {
        {
            CVGGL gl(context);
            linked = gl.program && gl.program->isLinked();
            current = gl.makeCurrent();
            if (current) {
                textureBound = texture->bind(GL_TEXTURE0);
                glyphBound = glyph->bind(GL_TEXTURE0);
                gl.doneCurrent();
            }
        }
        // Handed back before the thread ends: only the owning thread may move it.
        context->moveToThread(home);
        finished.store(true, std::memory_order_release);
    }
};

} // namespace

TEST(GLWrapper, SecondWrapperOnAWorkerThreadBindsWhatTheFirstMade)
{
    GLHarness h;
    QGLWidget hidden(GLHarness::format(), nullptr, h.widget.get());
    ASSERT_TRUE(hidden.context()->isSharing());

    // The first wrapper uploads a texture and a glyph.
    QImage pixels(8, 8, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    const QString path = QDir::temp().filePath("pb_shared_worker.png");
    ASSERT_TRUE(pixels.save(path));
    NameSink sink(h.gl.get());
    CVGTexture texture(h.gl.get(), &sink);
    ASSERT_TRUE(texture.loadFromFile(path, 8, 1));
    createFontEngine();
    CVGCachedFont *face = fontEngine->getCachedFont(h.gl.get(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_NE(face, nullptr);
    CVGCachedChar *glyph = face->getChar(QChar('A'));
    ASSERT_TRUE(h.makeCurrent());
    ASSERT_TRUE(texture.bind(GL_TEXTURE0));
    ASSERT_TRUE(glyph->bind(GL_TEXTURE0));
    h.gl->doneCurrent();

    SharedWorker worker;
    worker.context = const_cast<QGLContext *>(hidden.context());
    worker.texture = &texture;
    worker.glyph = glyph;
    worker.home = QThread::currentThread();
    hidden.doneCurrent();
    hidden.context()->moveToThread(&worker);
    worker.start();
    ASSERT_TRUE(worker.wait(scaledMs(30000)));
    ASSERT_TRUE(worker.finished.load(std::memory_order_acquire));
    EXPECT_TRUE(worker.linked.load());
    EXPECT_TRUE(worker.current.load());
    EXPECT_TRUE(worker.textureBound.load());
    EXPECT_TRUE(worker.glyphBound.load());
    ASSERT_TRUE(h.makeCurrent());
    texture.release();
    releaseFontEngine();
    QFile::remove(path);
}
