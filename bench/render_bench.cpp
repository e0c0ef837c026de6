// Texture upload and text building at the editor's sizes.
//
// Textures: a real 2560x1600 photograph (the first of plasma-workspace-
// wallpapers, sorted by path) loaded as page items load it (1024 px, 4 levels:
// 1024 x 640) and at its full size, then bound (uploaded with mip levels),
// through the pixel buffer object and without (a power-of-two canvas then);
// the peer is glTexImage2D + glGenerateMipmap of the same pixels into a fresh
// texture, from memory and through a buffer object the driver fills. Decoding
// is timed on its own (it is the loader thread's share).
// Text: building a warm 5,000-character text (every glyph already cached, as
// after the first page of a book) against FreeType rendering the same
// characters at the glyph cache's 128 px.
// Needs an X display (xvfb-run) for the GL context.
#include "imagelib/imagelib.h"
#include "render/cvgfontengine.h"
#include "render/cvggl.h"
#include "render/cvgtext.h"
#include "render/cvgtexture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QGLWidget>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace {

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QString findPhoto()
{
    QStringList found;
    const QDir root(QStringLiteral("/usr/share/wallpapers"));
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString p = root.filePath(name + "/contents/images/2560x1600.jpg");
        if (QFileInfo::exists(p))
            found << p;
    }
    return found.isEmpty() ? QString() : found.first();
}

struct GLSetup
{
    std::unique_ptr<QGLWidget> widget;
    std::unique_ptr<CVGGL> gl;
    QObject owner;

    GLSetup()
    {
        QGLFormat f;
        f.setProfile(QGLFormat::CompatibilityProfile);
        widget = std::make_unique<QGLWidget>(f);
        gl = std::make_unique<CVGGL>(const_cast<QGLContext *>(widget->context()));
        gl->makeCurrent();
    }
};

GLSetup &setup()
{
    static GLSetup s;
    return s;
}

// args: wanted size, PBO on
void BM_TextureDecode(benchmark::State &state)
{
    const QString photo = findPhoto();
    if (photo.isEmpty()) {
        state.SkipWithError("no wallpaper photo (scripts/install-deps.sh --bench)");
        return;
    }
    GLSetup &s = setup();
    s.gl->pixelBufferObject = state.range(1) != 0;
    CVGTexture t(s.gl.get(), nullptr);
    for (auto _ : state) {
        if (!t.loadFromFile(photo, int(state.range(0)), 4))
            state.SkipWithError("load failed");
    }
    state.SetLabel(QStringLiteral("%1x%2 tex %3x%4").arg(t.width).arg(t.height).arg(t.texWidth).arg(t.texHeight)
                       .toStdString());
}

void BM_TextureBind(benchmark::State &state)
{
    const QString photo = findPhoto();
    if (photo.isEmpty()) {
        state.SkipWithError("no wallpaper photo (scripts/install-deps.sh --bench)");
        return;
    }
    GLSetup &s = setup();
    s.gl->makeCurrent();
    s.gl->pixelBufferObject = state.range(1) != 0;
    CVGTexture t(s.gl.get(), nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        t.release();  // a fresh texture each time, as the peer makes
        t.loadFromFile(photo, int(state.range(0)), 4);
        glFinish();
        state.ResumeTiming();
        if (!t.bind(GL_TEXTURE0))
            state.SkipWithError("bind failed");
        glFinish();
    }
    state.SetLabel(QStringLiteral("tex %1x%2").arg(t.texWidth).arg(t.texHeight).toStdString());
    t.release();
}

// The peer: the very pixels bind uploads (the texture's canvas, loaded the
// same way, so the allocator is in the same state) straight into a new texture.
void BM_PeerTexImage(benchmark::State &state)
{
    const QString photo = findPhoto();
    if (photo.isEmpty()) {
        state.SkipWithError("no wallpaper photo (scripts/install-deps.sh --bench)");
        return;
    }
    GLSetup &s = setup();
    s.gl->makeCurrent();
    s.gl->pixelBufferObject = state.range(1) != 0;
    CVGTexture t(s.gl.get(), nullptr);
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    const bool viaBuffer = state.range(2) != 0;
    GLuint buffer = 0;
    f->glGenBuffers(1, &buffer);
    for (auto _ : state) {
        state.PauseTiming();
        t.loadFromFile(photo, int(state.range(0)), 4);
        glFinish();
        state.ResumeTiming();
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        if (viaBuffer) {
            // The same road through a buffer object, filled by the driver's own copy.
            f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
            f->glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(t.texWidth) * t.texHeight * 4, t.pixels.data,
                            GL_STREAM_DRAW);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.texWidth, t.texHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     viaBuffer ? nullptr : t.pixels.data);
        f->glGenerateMipmap(GL_TEXTURE_2D);
        if (viaBuffer) {
            f->glBufferData(GL_PIXEL_UNPACK_BUFFER, 0, nullptr, GL_STREAM_DRAW);
            f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        }
        glFinish();
        state.PauseTiming();
        glDeleteTextures(1, &name);
        state.ResumeTiming();
    }
    f->glDeleteBuffers(1, &buffer);
    state.SetLabel(QStringLiteral("tex %1x%2").arg(t.texWidth).arg(t.texHeight).toStdString());
    t.release();
}

QString fiveThousandCharacters()
{
    const QString paragraph = QStringLiteral(
        "Summer by the lake: we rented a small wooden house, swam every morning and read in the "
        "afternoons. Grandmother's well-known apple cake, 42 candles, and a storm on Friday night!\n");
    QString text;
    while (text.size() < 5000)
        text += paragraph;
    return text.left(5000);
}

void BM_TextCreateWarm(benchmark::State &state)
{
    createFontEngine();
    CVGGL gl(nullptr);
    CVGText text(&gl);
    const QString chars = fiveThousandCharacters();
    text.setFontFile(kFont, nullptr);
    text.setFontSize(12);
    text.setText(chars);
    text.create();  // warms the glyph cache
    for (auto _ : state) {
        text.setText(chars);
        if (!text.create())
            state.SkipWithError("create failed");
    }
    state.SetItemsProcessed(state.iterations() * chars.size());
    releaseFontEngine();
}

void BM_PeerFreeTypeRender(benchmark::State &state)
{
    FT_Library library;
    FT_Face face;
    FT_Init_FreeType(&library);
    FT_New_Face(library, kFont, 0, &face);
    FT_Set_Pixel_Sizes(face, 0, 128);
    const QString chars = fiveThousandCharacters();
    for (auto _ : state) {
        for (QChar c : chars) {
            FT_Load_Char(face, c.unicode(), FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * chars.size());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

} // namespace

BENCHMARK(BM_TextureDecode)->Args({1024, 1})->Args({2560, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureBind)->Args({1024, 1})->Args({1024, 0})->Args({2560, 1})->Args({2560, 0})
    ->Unit(benchmark::kMillisecond);
// args: wanted size, the texture's PBO switch (which canvas), through a buffer object
BENCHMARK(BM_PeerTexImage)->Args({1024, 1, 0})->Args({1024, 1, 1})->Args({1024, 0, 0})
    ->Args({2560, 1, 0})->Args({2560, 1, 1})->Args({2560, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextCreateWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFreeTypeRender)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    setup().gl.reset();
    return 0;
}
