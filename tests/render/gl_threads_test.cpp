// A loader thread loading, releasing and building while the GUI thread binds
// and draws, and a second GL thread draws the same glyphs: the shapes of the
// editor's page loader and preview engine. Run once under ThreadSanitizer.
#include "glharness.h"
#include "rendertest_helpers.h"

#include "render/cvgfontengine.h"
#include "render/cvgtext.h"
#include "render/cvgtexture.h"
#include "common/testtime.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Draws a text with its own wrapper on a context moved to it.
class PreviewThread : public QThread
{
public:
    QGLContext *context = nullptr;
    QThread *home = nullptr;
    std::atomic<bool> *stop = nullptr;
    std::atomic<int> frames{0};
    // Stored last: what the run did happens before a reader that sees it.
    std::atomic<bool> finished{false};

    void run() override
    {
        {
            CVGGL gl(context);
            CVGText text(&gl);
            text.setText("Preview well-known glyphs");
            text.setFontFile(dejaVuSans(), nullptr);
            text.setFontSize(24);
            text.create();
            if (gl.makeCurrent()) {
                while (!stop->load() && frames < 2000) {
                    text.render(QRectF(0, 0, 50, 20), 4, 1, 1, 1, 1);
                    glFinish();
                    ++frames;
                }
                gl.doneCurrent();
            }
        }
        context->moveToThread(home);
        finished.store(true, std::memory_order_release);
    }
};

} // namespace

TEST(RenderThreads, LoaderAndTwoGLThreadsAtOnce)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.png");
    const QString b = dir.filePath("b.jpg");
    ASSERT_TRUE(smoothImage(96, 64).save(a, "PNG"));
    ASSERT_TRUE(greyRamp(48, 32, true).save(dir.filePath("a.pna"), "PNG"));
    ASSERT_TRUE(smoothImage(64, 96, 1).save(b, "JPEG", 90));

    createFontEngine();
    GLHarness h;
    QGLWidget hidden(GLHarness::format(), nullptr, h.widget.get());
    NameSink sink(h.gl.get());
    CVGTexture texture(h.gl.get(), &sink);
    CVGText text(h.gl.get());
    text.setFontFile(dejaVuSans(), nullptr);
    text.setFontSize(18);
    text.setText("Loader text");

    std::atomic<bool> loaderDone{false};
    std::atomic<int> loads{0};
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i) {
            if (texture.loadFromFile(i % 2 ? a : b, 64, 2))
                ++loads;
            text.create();
            if (i % 7 == 0)
                texture.release();
            if (i % 11 == 0)
                text.release();
        }
        loaderDone = true;
    });

    std::atomic<bool> stop{false};
    PreviewThread preview;
    preview.context = const_cast<QGLContext *>(hidden.context());
    preview.home = QThread::currentThread();
    preview.stop = &stop;
    hidden.doneCurrent();
    hidden.context()->moveToThread(&preview);

    preview.start();
    int frames = 0;
    while (!loaderDone) {
        ASSERT_TRUE(h.makeCurrent());
        h.beginTarget(64, 64);
        texture.bind(GL_TEXTURE0);
        texture.bindAlpha(GL_TEXTURE1);
        h.gl->glDisableTexture(GL_TEXTURE1);
        h.gl->glDisableTexture(GL_TEXTURE0);
        text.render(QRectF(0, 0, 20, 20), 3, 1, 1, 1, 1);
        h.endTarget();
        if (++frames % 5 == 0)
            text.setText(frames % 10 ? "Loader text" : "Another text");
        QCoreApplication::processEvents();
        fontEngine->timerEvent();
    }
    stop = true;
    loader.join();
    ASSERT_TRUE(preview.wait(scaledMs(60000)));
    ASSERT_TRUE(preview.finished.load(std::memory_order_acquire));
    EXPECT_GT(loads.load(), 0);
    EXPECT_GT(preview.frames.load(), 0);

    // Still whole afterwards: a last load binds and draws.
    ASSERT_TRUE(texture.loadFromFile(a, 64, 2));
    ASSERT_TRUE(h.makeCurrent());
    EXPECT_TRUE(texture.bind(GL_TEXTURE0));
    h.gl->glDisableTexture(GL_TEXTURE0);
    texture.release();
    text.release();
    QCoreApplication::processEvents();
    releaseFontEngine();
}
