/*
 * Holds one preview picture. forwardInFramebuffer checks the size, then makes or binds the
 * framebuffer through bindPreviewFramebuffer. releaseFramebuffer reads that framebuffer back into
 * image, and loadFromFile fills image from a file instead.
 */
#include "cvgprpreview.h"

#include "documentlog.h"

#include <render/previewfile.h>
#include <render/previewframebuffer.h>

#include <QGLFramebufferObject>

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
    // A zero or negative side is refused before any GL call is made.
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    if (!bindPreviewFramebuffer(framebuffer, size)) {
        qCWarning(lcDocument) << "Preview framebuffer of" << size << "cannot be used";
        return false;
    }
    return true;
}

void CVGPRPreview::releaseFramebuffer()
{
    // Without a framebuffer, image keeps whatever it held.
    if (framebuffer)
        image = takePreviewFramebuffer(framebuffer);
}

bool CVGPRPreview::loadFromFile()
{
    image = readPreviewFile(fileName, 0);
    return !image.isNull();
}
