#include "previewframebuffer.h"

#include <QGLFramebufferObject>

bool bindPreviewFramebuffer(std::unique_ptr<QGLFramebufferObject> &fbo, const QSize &size)
{
    if (!fbo)
        fbo = std::make_unique<QGLFramebufferObject>(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                     GL_RGB);
    if (!fbo->isValid() || !fbo->bind() || !fbo->isBound()) {
        fbo.reset();
        return false;
    }
    return true;
}

QImage takePreviewFramebuffer(std::unique_ptr<QGLFramebufferObject> &fbo)
{
    if (!fbo)
        return QImage();
    QImage image = fbo->toImage();
    fbo->release();
    fbo.reset();
    return image;
}
