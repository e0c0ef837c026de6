/*
 * Decodes preview pictures from a path or from bytes in memory, and encodes previews back to JPEG
 * bytes. Both read entry points only set up a QImageReader and hand it, with a label for the log,
 * to one shared routine. That routine checks the size the header declares before decoding and lets
 * the reader scale the picture down while it decodes.
 */
#include "previewfile.h"

#include "renderlog.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace {

// `what` names the picture in the log.
QImage readPreview(QImageReader &reader, const QString &what, int maxSide)
{
    reader.setDecideFormatFromContent(true);
    // size() reads only the header, so an oversized picture is refused before read() allocates any
    // pixels; an invalid size, when no size can be read, is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPreviewFileSide || size.height() > kMaxPreviewFileSide) {
        qCWarning(lcRender) << "preview refused:" << what << size;
        return QImage();
    }
    const int w = size.width();
    const int h = size.height();
    // The larger side becomes maxSide and the other keeps the ratio, computed in 64 bits so the
    // product cannot overflow: 4000 x 3000 with maxSide 1000 is read as 1000 x 750.
    if (maxSide > 0 && (w > maxSide || h > maxSide)) {
        if (w >= h)
            reader.setScaledSize(QSize(maxSide, int(qint64(maxSide) * h / w)));
        else
            reader.setScaledSize(QSize(int(qint64(maxSide) * w / h), maxSide));
    }
    QImage image;
    if (!reader.read(&image)) {
        qCWarning(lcRender) << "preview unreadable:" << what << reader.errorString();
        return QImage();
    }
    return image;
}

} // namespace

QImage readPreviewFile(const QString &path, int maxSide)
{
    QImageReader reader(path);
    return readPreview(reader, path, maxSide);
}

QImage readPreviewData(const QByteArray &data, int maxSide)
{
    // A QBuffer lets bytes in memory go through the same reader path; the fixed label takes the
    // place of a path in warnings.
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    return readPreview(reader, QStringLiteral("(kept in memory)"), maxSide);
}

QByteArray encodePreview(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    // The format is given explicitly because a buffer has no file name to take it from.
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(85);
    if (!writer.write(image)) {
        qCWarning(lcRender) << "preview not encoded:" << writer.errorString();
        return QByteArray();
    }
    return data;
}
