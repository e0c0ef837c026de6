/*
 * Builds the test harness: a QGLWidget whose context a CVGGL wrapper drives, and a framebuffer
 * target that tests draw into and read back top row first, plus a NameSink that deletes texture
 * names handed to it and two pixel statistics helpers. The order of use is: beginTarget makes the
 * context current and binds a fresh target, drawing follows, readTarget runs while that target is
 * still bound, and endTarget releases it. The destructor frees the target with the context current
 * before dropping the wrapper.
 */
#include "glharness.h"

#include "render/vglock_p.h"

#include <QGLContext>

// The compatibility profile is needed because the helpers use fixed-function calls such as
// glBegin, glMatrixMode and glTexEnvi.
QGLFormat GLHarness::format()
{
    QGLFormat f;
    f.setProfile(QGLFormat::CompatibilityProfile);
    f.setDepth(true);
    f.setStencil(true);
    return f;
}

GLHarness::GLHarness()
    : widget(std::make_unique<QGLWidget>(format()))
{
    widget->resize(16, 16);
    // context() returns a const pointer, and the wrapper takes a non-const one.
    gl = std::make_unique<CVGGL>(const_cast<QGLContext *>(widget->context()));
}

GLHarness::~GLHarness()
{
    // The framebuffer object frees its GL objects when destroyed, so the context is made current
    // first; the wrapper goes next, while the widget (declared first, destroyed last) still holds
    // the context.
    if (makeCurrent())
        target.reset();
    gl.reset();
}

bool GLHarness::makeCurrent()
{
    // Answers false when there is no wrapper, as after a test resets gl.
    return gl && gl->makeCurrent();
}

void GLHarness::beginTarget(int w, int h, const QColor &clear)
{
    makeCurrent();
    // A new target replaces any previous one, whose destructor then runs with this context
    // current.
    target = std::make_unique<QGLFramebufferObject>(w, h, QGLFramebufferObject::CombinedDepthStencil,
                                                    GL_TEXTURE_2D, GL_RGBA8);
    target->bind();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom h and top 0 put the origin top-left with y down, matching QImage rows after
    // readTarget's flip.
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With blending and depth testing off, each fragment replaces the clear colour outright, so
    // tests read the shader's output unmixed.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glClearColor(GLfloat(clear.redF()), GLfloat(clear.greenF()), GLfloat(clear.blueF()), GLfloat(clear.alphaF()));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

QImage GLHarness::readTarget()
{
    const int w = target->width();
    const int h = target->height();
    QImage image(w, h, QImage::Format_RGBA8888);
    // Rows are w * 4 bytes, always a multiple of 4, so this alignment adds no padding and raw's
    // scan lines match GL's rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    QImage raw(w, h, QImage::Format_RGBA8888);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.bits());
    // GL's first row is the bottom one.
    for (int y = 0; y < h; ++y)
        memcpy(image.scanLine(y), raw.constScanLine(h - 1 - y), size_t(w) * 4);
    return image;
}

void GLHarness::endTarget()
{
    // Does nothing without a target; the target object itself lives until the next beginTarget or
    // the destructor.
    if (target)
        target->release();
}

void GLHarness::drawTextured(double x, double y, double w, double h, double s, double t)
{
    // GL_REPLACE makes each fragment exactly the texel, ignoring the vertex colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, GLfloat(t));
    glVertex2f(GLfloat(x), GLfloat(y + h));
    glTexCoord2f(0, 0);
    glVertex2f(GLfloat(x), GLfloat(y));
    glTexCoord2f(GLfloat(s), 0);
    glVertex2f(GLfloat(x + w), GLfloat(y));
    glTexCoord2f(GLfloat(s), GLfloat(t));
    glVertex2f(GLfloat(x + w), GLfloat(y + h));
    glEnd();
}

void NameSink::slotDelTextures(quint32 colour, quint32 alpha)
{
    // Both names are recorded before anything else, so received lists every call even when the
    // deletion below is skipped.
    received.push_back(colour);
    received.push_back(alpha);
    // The mutex is held while checking and using the wrapper, so it cannot go away in between;
    // once the wrapper is gone or cannot be made current, nothing is deleted.
    VGMutexLocker lock(&m_life->mutex);
    if (!m_life->gl || !m_life->gl->makeCurrent())
        return;
    for (GLuint name : {GLuint(colour), GLuint(alpha)}) {
        // A zero name is skipped; deleted counts only real deletions, from 0 to 2 per call.
        if (name) {
            glDeleteTextures(1, &name);
            ++deleted;
        }
    }
}

double regionMean(const QImage &image, const QRect &region, int channel)
{
    double sum = 0;
    int n = 0;
    // Parts of the region outside the image are clipped off; a region wholly outside gives n = 0
    // and a mean of 0.0.
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            // Each pixel is four bytes, so this indexing holds only for 32-bit formats such as
            // RGBA8888; QRect(40, 20, 20, 10) averages 200 pixels.
            sum += line[x * 4 + channel];
            ++n;
        }
    }
    return n ? sum / n : 0.0;
}

QRect inkBox(const QImage &image, int threshold)
{
    // A default QRect is null, and OR-ing a null rectangle with a pixel yields that pixel, so the
    // box grows to the bounding box; an image with no alpha above threshold gives a null
    // rectangle.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[x * 4 + 3] > threshold)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}
