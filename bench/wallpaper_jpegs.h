// The benchmarks' real photographs as Qt lists them: the distinct JPEG files
// of Debian's plasma-workspace-wallpapers (installed by scripts/install-deps.sh
// --bench) that are 2000 to 4000 pixels on their larger side (the
// photographs; the 5120-pixel and portrait files are renders). Include in
// programs that link Qt5::Gui.
#ifndef WALLPAPER_JPEGS_H
#define WALLPAPER_JPEGS_H

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QSize>
#include <QStringList>

#include <algorithm>

namespace benchphoto {

// Sorted by path, so every run takes the same ones; empty when none is
// installed. The package ships each photograph many times under different
// names (one per screen size, same bytes): each content counts once.
inline QStringList distinctWallpaperJpegs()
{
    QStringList list;
    QSet<QByteArray> seen;
    QDirIterator it(QStringLiteral("/usr/share/wallpapers"), {QStringLiteral("*.jpg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
        const QSize size = QImageReader(path).size();
        const int side = std::max(size.width(), size.height());
        if (side >= 2000 && side <= 4000 && !seen.contains(digest)) {
            seen.insert(digest);
            list.append(path);
        }
    }
    list.sort();
    return list;
}

} // namespace benchphoto

#endif // WALLPAPER_JPEGS_H
