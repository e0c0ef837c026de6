// The off-screen target a preview is drawn into, shared by the page item's
// preview and the preview engine's: an RGB framebuffer object (a JPEG keeps
// no alpha; no depth or stencil) on GL_TEXTURE_2D, made on first use, bound
// while the page is drawn, read back and deleted.
//
// Threads: the thread whose GL context is current.
#ifndef PREVIEWFRAMEBUFFER_H
#define PREVIEWFRAMEBUFFER_H

#include <QColor>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

class QGLFramebufferObject;

// Makes `fbo` of `size` when there is none and binds it. False, with `fbo`
// reset and nothing bound, when it is invalid (a size beyond the driver's
// limits) or does not bind: a framebuffer that is not bound would send the
// drawing elsewhere. The caller refuses empty sizes first.
bool bindPreviewFramebuffer(std::unique_ptr<QGLFramebufferObject> &fbo, const QSize &size);

// Reads `fbo` back into an image, unbinds and deletes it; a null image when
// there is none.
QImage takePreviewFramebuffer(std::unique_ptr<QGLFramebufferObject> &fbo);

// The drawing of a page into the bound target, in target pixels:
//
// The page: cleared to `background` (opaque), alpha blending on, the origin
// in the page's centre with y downward over w x h, the viewport of
// viewportW x viewportH pushed (the caller pops it, GL_VIEWPORT_BIT, after
// reading the target back).
void beginPreviewPage(const QColor &background, double w, double h, int viewportW, int viewportH);
// A child of w x h at (x, y) of its parent, turned by `rotation` degrees about
// its centre: the parent moved the projection by minus half its own size.
void placePreviewChild(double w, double h, double x, double y, double rotation);
// Draws `count` children of a w x h parent, each with both matrices saved
// around `drawChild(i)`; the projection matrix is current after any.
void drawPreviewChildren(double w, double h, int count, const std::function<void(int)> &drawChild);

#endif // PREVIEWFRAMEBUFFER_H
