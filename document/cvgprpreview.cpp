#include "cvgprpreview.h"

#include "documentlog.h"

#include <QGLFramebufferObject>
#include <QImageReader>

CVGPRPreview::CVGPRPreview(CVGPRProxyItem *owner_, const QSize &size_)
    : owner(owner_), size(size_)
{
}

CVGPRPreview::CVGPRPreview(CVGPRProxyItem *owner_, const QSize &size_, const QString &fileName_)
    : owner(owner_), size(size_), fileName(fileName_)
{
}

CVGPRPreview::~CVGPRPreview() = default;

bool CVGPRPreview::forwardInFramebuffer()
{
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    if (!framebuffer)
        framebuffer = std::make_unique<QGLFramebufferObject>(size, QGLFramebufferObject::NoAttachment,
                                                             GL_TEXTURE_2D, GL_RGB);
    // A framebuffer that is not bound would send the drawing elsewhere.
    if (!framebuffer->isValid() || !framebuffer->bind() || !framebuffer->isBound()) {
        qCWarning(lcDocument) << "Preview framebuffer of" << size << "cannot be used";
        framebuffer.reset();
        return false;
    }
    return true;
}

void CVGPRPreview::releaseFramebuffer()
{
    if (!framebuffer)
        return;
    image = framebuffer->toImage();
    framebuffer->release();
    framebuffer.reset();
}

bool CVGPRPreview::loadFromFile()
{
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    image = reader.read();
    return !image.isNull();
}
