/*
 * Holds a page's preview picture, filled either by reading a file through the preview reader or by
 * binding an off-screen framebuffer that releaseFramebuffer later reads back into `image`.
 */
#include "cvggipreview.h"

#include "previewfile.h"
#include "previewframebuffer.h"
#include "renderlog.h"

#include <QGLFramebufferObject>

CVGGIPreview::CVGGIPreview(CVGGraphicsItem *pageItem_, const QSize &size)
    : pageItem(pageItem_), fboSize(size)
{
}

CVGGIPreview::CVGGIPreview(CVGGraphicsItem *pageItem_, const QSize &size, const QString &path)
    : pageItem(pageItem_), fboSize(size), filePath(path)
{
}

CVGGIPreview::~CVGGIPreview() = default;

QImage CVGGIPreview::readFile(const QString &path)
{
    return readPreviewFile(path, kMaxReadSide);
}

bool CVGGIPreview::loadFromFile()
{
    image = readFile(filePath);
    return !image.isNull();
}

bool CVGGIPreview::forwardInFramebuffer()
{
    // A zero or negative size cannot make a framebuffer, so it is refused before the bind helper
    // is called.
    if (fboSize.width() <= 0 || fboSize.height() <= 0)
        return false;
    if (!bindPreviewFramebuffer(fbo, fboSize)) {
        qCWarning(lcRender) << "preview framebuffer unusable, size" << fboSize;
        return false;
    }
    return true;
}

void CVGGIPreview::releaseFramebuffer()
{
    // Without a framebuffer, `image` keeps its previous picture.
    if (fbo)
        image = takePreviewFramebuffer(fbo);
}
