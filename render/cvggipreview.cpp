#include "cvggipreview.h"

#include "previewframebuffer.h"
#include "renderlog.h"

#include <QGLFramebufferObject>
#include <QImageReader>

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
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxFileSide || size.height() > kMaxFileSide) {
        qCWarning(lcRender) << "preview refused:" << path << size;
        return QImage();
    }
    const int w = size.width();
    const int h = size.height();
    if (w > kMaxReadSide || h > kMaxReadSide) {
        if (w >= h)
            reader.setScaledSize(QSize(kMaxReadSide, int(qint64(kMaxReadSide) * h / w)));
        else
            reader.setScaledSize(QSize(int(qint64(kMaxReadSide) * w / h), kMaxReadSide));
    }
    QImage image;
    if (!reader.read(&image)) {
        qCWarning(lcRender) << "preview unreadable:" << path << reader.errorString();
        return QImage();
    }
    return image;
}

bool CVGGIPreview::loadFromFile()
{
    image = readFile(filePath);
    return !image.isNull();
}

bool CVGGIPreview::forwardInFramebuffer()
{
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
    if (fbo)
        image = takePreviewFramebuffer(fbo);
}
