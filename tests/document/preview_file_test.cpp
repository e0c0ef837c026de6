// A preview engine's picture read back from its file: at its own size, by
// content, and never for a header that declares more than the side limit.
#include <document/cvgprpreview.h>
#include <render/previewfile.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

QImage filled(int w, int h, QImage::Format format)
{
    QImage image(w, h, format);
    image.fill(QColor(200, 100, 50));
    return image;
}

} // namespace

TEST(PreviewFile, ReadAtItsOwnSizeUnlessItsHeaderDeclaresTooMuch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray jpeg = encoded(filled(40, 30, QImage::Format_RGB32), "JPEG");
    const auto grey = [](int w, int h) { return encoded(filled(w, h, QImage::Format_Grayscale8), "PNG"); };
    const struct Row {
        const char *what;
        QByteArray bytes;  // null: no file
        QSize read;        // invalid: refused
    } rows[] = {
        {"wider than the page view reads previews: not scaled", grey(2000, 8), QSize(2000, 8)},
        {"at the side limit", grey(kMaxPreviewFileSide, 1), QSize(kMaxPreviewFileSide, 1)},
        // A few hundred bytes on disk that decode without trouble to 20,000
        // pixels: refused by the header alone.
        {"a real picture over the limit", grey(20000, 1), QSize()},
        // Read without the limit this would ask for 3.6 GB before the data runs out.
        {"a header declaring 30,000 px a side", QByteArray("P6\n30000 30000\n255\n") + QByteArray(48, 'x'), QSize()},
        {"a JPEG under a name without extension", jpeg, QSize(40, 30)},
        {"a truncated JPEG", jpeg.left(jpeg.size() / 3), QSize()},
        {"a missing file", QByteArray(), QSize()},
    };
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        const QString path = dir.filePath(QStringLiteral("preview%1").arg(++n));
        if (!r.bytes.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(r.bytes), r.bytes.size());
        }
        CVGPRPreview preview(nullptr, QSize(64, 64), path);
        EXPECT_EQ(preview.loadFromFile(), r.read.isValid());
        EXPECT_EQ(preview.image.isNull(), !r.read.isValid());
        if (r.read.isValid()) {
            EXPECT_EQ(preview.image.size(), r.read);
        }
    }
}
