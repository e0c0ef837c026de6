/*
 * Builds the fixtures the pool tests share: a temporary folder whose "temp" and "layouts"
 * subfolders are registered as path prefixes with a fresh storage, gradient pictures written there
 * as backdated photo files, and a bounded wait on the event loop. A test first makes a PoolFolder,
 * then calls photo() or path() to place files inside it. The folder and the storage are both owned
 * by that object.
 */
#include "pooltest_helpers.h"

#include "storage/cvgstorage.h"
#include "tools/waituntil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QThread>

#include <cmath>

PoolFolder::PoolFolder()
    : storage(std::make_unique<CVGStorage>())
{
    // The subfolders are created first, so the prefixes registered below point at directories that
    // already exist.
    QDir(dir.path()).mkpath(QStringLiteral("temp"));
    QDir(dir.path()).mkpath(QStringLiteral("layouts"));
    // The mapped path ends in '/', so any text after the prefix joins it as a name inside the
    // folder.
    storage->addPathInEncoder(QStringLiteral("temp:\\\\"), dir.filePath(QStringLiteral("temp")) + '/');
    storage->addPathInEncoder(QStringLiteral("layouts:\\\\"), dir.filePath(QStringLiteral("layouts")) + '/');
}

PoolFolder::~PoolFolder() = default;

QImage testPicture(int w, int h, QImage::Format format)
{
    // The picture is always drawn in ARGB32 and converted at the end, so one drawing loop serves
    // every requested format.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red climbs left to right and green top to bottom. std::max(1, …) keeps a picture one
            // pixel wide or high from dividing by zero. With w = 101, x = 50 gives 255*50/100 =
            // 127.
            const int r = 255 * x / std::max(1, w - 1);
            const int g = 255 * y / std::max(1, h - 1);
            // Blue swings 128 ± 100 along the diagonal with a period of about 2π·40 ≈ 251 pixels,
            // so the picture has structure besides the plain gradients.
            const int b = 128 + int(100 * std::sin((x + y) / 40.0));
            // Only an ARGB32 request gets varying alpha, fading in from left to right. Other
            // formats are drawn opaque, so converting them blends nothing.
            const int a = format == QImage::Format_ARGB32 ? 255 * x / std::max(1, w - 1) : 255;
            img.setPixel(x, y, qRgba(r, g, b, a));
        }
    }
    if (format == QImage::Format_Grayscale8)
        return img.convertToFormat(QImage::Format_Grayscale8);
    if (format == QImage::Format_ARGB32)
        return img;
    // Any other format, the default RGB32 included, ends up as RGB32.
    return img.convertToFormat(QImage::Format_RGB32);
}

QString PoolFolder::photo(const QString &name, int w, int h, QImage::Format format, int quality, bool progressive)
{
    const QString file = path(name);
    // QImageWriter chooses the encoder from the file suffix. Quality and progressive scan only
    // matter where that format uses them.
    QImageWriter writer(file);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(testPicture(w, h, format));
    // Backdating comes after the write, because writing sets the file time to now.
    age(file);
    return file;
}

void PoolFolder::age(const QString &file, int secondsBack)
{
    QFile f(file);
    // setFileTime works only on an open file, hence the read-write open.
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsBack), QFileDevice::FileModificationTime);
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    return waitUntil(done, ms, 1000);
}
