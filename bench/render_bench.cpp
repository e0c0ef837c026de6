// Texture upload and text building at the editor's sizes.
//
// Textures: a real 2560x1600 photograph (the first of plasma-workspace-
// wallpapers, sorted by path) loaded as page items load it (1024 px, 4 levels:
// 1024 x 640) and at its full size, then bound (uploaded with mip levels),
// through the pixel buffer object and without (a power-of-two canvas then, as
// textures without the buffer object keep one); the peer is glTexImage2D +
// glGenerateMipmap of the same pixels into a fresh texture, from memory and
// through a buffer object the driver fills, and of the power-of-two canvas
// (what the plain path must upload: its floor). Decoding is timed on its own
// (it is the loader thread's share).
// Times are wall clock; CPU is the whole process's, since llvmpipe generates
// mip levels on its own threads. Each benchmark does one untimed round first:
// llvmpipe compiles a shader for the first mip generation of each texture
// kind, some 40-60 ms once per process, which would otherwise land on
// whichever benchmark runs first.
// Text: building a warm 5,000-character text (every glyph already cached, as
// after the first page of a book) against FreeType rendering the same
// characters at the glyph cache's 128 px.
// Needs an X display (xvfb-run) for the GL context.
#include "bench_photo.h"

#include "imagelib/imagelib.h"
#include "render/cvgfontengine.h"
#include "render/cvggl.h"
#include "render/cvgtext.h"
#include "render/cvgtexture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGLWidget>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace {

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

// The photograph, and the shared context current with the benchmark's
// pixel-buffer flag (argument 1); null, the benchmark skipped, without a photo.
GLSetup *textureSetup(benchmark::State &state, QString *photo)
{
    *photo = QString::fromStdString(benchphoto::findPhoto());
    if (!benchphoto::ready(state, !photo->isEmpty()))
        return nullptr;
    GLSetup &s = setup();
    s.gl->makeCurrent();
    s.gl->pixelBufferObject = state.range(1) != 0;
    return &s;
}

// args: wanted size, PBO on
void BM_TextureDecode(benchmark::State &state)
{
    QString photo;
    GLSetup *s = textureSetup(state, &photo);
    if (!s)
        return;
    CVGTexture t(s->gl.get(), nullptr);
    for (auto _ : state) {
        if (!t.loadFromFile(photo, int(state.range(0)), 4))
            state.SkipWithError("load failed");
    }
    state.SetLabel(QStringLiteral("%1x%2 tex %3x%4").arg(t.width).arg(t.height).arg(t.texWidth).arg(t.texHeight)
                       .toStdString());
}

void BM_TextureBind(benchmark::State &state)
{
    QString photo;
    GLSetup *s = textureSetup(state, &photo);
    if (!s)
        return;
    CVGTexture t(s->gl.get(), nullptr);
    const auto upload = [&] {
        if (!t.bind(GL_TEXTURE0))
            state.SkipWithError("bind failed");
        glFinish();
    };
    const auto prepare = [&] {
        t.release();  // a fresh texture each time, as the peer makes
        t.loadFromFile(photo, int(state.range(0)), 4);
        glFinish();
    };
    prepare();
    upload();
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        upload();
    }
    state.SetLabel(QStringLiteral("tex %1x%2").arg(t.texWidth).arg(t.texHeight).toStdString());
    t.release();
}

// The peer: the very pixels bind uploads (the texture's canvas, loaded the
// same way, so the allocator is in the same state) straight into a new texture.
void BM_PeerTexImage(benchmark::State &state)
{
    QString photo;
    GLSetup *s = textureSetup(state, &photo);
    if (!s)
        return;
    CVGTexture t(s->gl.get(), nullptr);
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    const bool viaBuffer = state.range(2) != 0;
    GLuint buffer = 0;
    f->glGenBuffers(1, &buffer);
    GLuint name = 0;
    const auto upload = [&] {
        name = 0;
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
    };
    t.loadFromFile(photo, int(state.range(0)), 4);
    upload();
    glDeleteTextures(1, &name);
    for (auto _ : state) {
        state.PauseTiming();
        t.loadFromFile(photo, int(state.range(0)), 4);
        glFinish();
        state.ResumeTiming();
        upload();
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
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// args: wanted size, the texture's PBO switch (1: the photo's own pixels, 0: the
// power-of-two canvas), through a buffer object
BENCHMARK(BM_PeerTexImage)->Args({1024, 1, 0})->Args({1024, 1, 1})->Args({1024, 0, 0})
    ->Args({2560, 1, 0})->Args({2560, 1, 1})->Args({2560, 0, 0})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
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
