#include "previewfile.h"

#include "renderlog.h"

#include <QImageReader>

QImage readPreviewFile(const QString &path, int maxSide)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPreviewFileSide || size.height() > kMaxPreviewFileSide) {
        qCWarning(lcRender) << "preview refused:" << path << size;
        return QImage();
    }
    const int w = size.width();
    const int h = size.height();
    if (maxSide > 0 && (w > maxSide || h > maxSide)) {
        if (w >= h)
            reader.setScaledSize(QSize(maxSide, int(qint64(maxSide) * h / w)));
        else
            reader.setScaledSize(QSize(int(qint64(maxSide) * w / h), maxSide));
    }
    QImage image;
    if (!reader.read(&image)) {
        qCWarning(lcRender) << "preview unreadable:" << path << reader.errorString();
        return QImage();
    }
    return image;
}
