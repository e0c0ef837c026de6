// A hidden GL widget with a wrapper, and an offscreen target with depth and
// stencil whose pixels the tests read back. GUI thread; needs an X display.
#ifndef GLHARNESS_H
#define GLHARNESS_H

#include "render/cvggl.h"

#include <QGLFramebufferObject>
#include <QGLWidget>
#include <QImage>
#include <QObject>
#include <QRect>

#include <memory>
#include <vector>

class GLHarness
{
public:
    GLHarness();
    ~GLHarness();

    bool makeCurrent();
    // A w x h target bound, viewport and an orthographic projection with the
    // origin top-left and y down, cleared to `clear`, blending off.
    void beginTarget(int w, int h, const QColor &clear = QColor(0, 0, 0, 0));
    // The target's RGBA pixels, top row first (QImage::Format_RGBA8888, not premultiplied).
    QImage readTarget();
    void endTarget();

    // Draws the texture bound to unit 0 over (x, y, w, h) with texture
    // coordinates (0, 0)-(s, t), fixed function, GL_REPLACE.
    void drawTextured(double x, double y, double w, double h, double s, double t);

    static QGLFormat format();

    std::unique_ptr<QGLWidget> widget;
    std::unique_ptr<CVGGL> gl;
    std::unique_ptr<QGLFramebufferObject> target;
};

// The owner a texture hands GL names to; deletes them with the wrapper's context current.
class NameSink : public QObject
{
    Q_OBJECT
public:
    explicit NameSink(CVGGL *gl) : m_life(gl->life()) {}
    std::vector<unsigned> received;
    int deleted = 0;
public slots:
    void slotDelTextures(quint32 colour, quint32 alpha);
private:
    std::shared_ptr<CVGGLLife> m_life;
};

// Mean of one channel (0 R, 1 G, 2 B, 3 A) over a region of an RGBA8888 image.
double regionMean(const QImage &image, const QRect &region, int channel);
// Ink box (pixels whose alpha exceeds `threshold`) of an RGBA8888 image.
QRect inkBox(const QImage &image, int threshold = 64);

#endif // GLHARNESS_H
