// The off-screen target a preview is drawn into, shared by the page item's
// preview and the preview engine's: an RGB framebuffer object (a JPEG keeps
// no alpha; no depth or stencil) on GL_TEXTURE_2D, made on first use, bound
// while the page is drawn, read back and deleted.
//
// Threads: the thread whose GL context is current.
#ifndef PREVIEWFRAMEBUFFER_H
#define PREVIEWFRAMEBUFFER_H

#include <QImage>
#include <QSize>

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

#endif // PREVIEWFRAMEBUFFER_H
