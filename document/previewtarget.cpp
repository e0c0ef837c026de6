#include "previewtarget.h"

#include <storage/cvgstorage.h>

#include <QDir>
#include <QFileInfo>

namespace previewtarget {

QString decodePreviewPath(CVGStorage *storage, const QString &previewFile)
{
    if (!storage || previewFile.contains(QLatin1String("..")))
        return QString();
    const QString decoded = storage->pathDecode(previewFile);
    // A picture needs a file name: a folder (an existing one, or a path that
    // ends in "/") is never a target.
    if (!QDir::isAbsolutePath(decoded) || decoded.endsWith(QLatin1Char('/')) || QFileInfo(decoded).isDir())
        return QString();
    const QString path = QDir::cleanPath(decoded);
    static const char *const kTags[] = {"web_cache:\\\\", "temp:\\\\", "book:\\\\", "pages:\\\\"};
    for (const char *tag : kTags) {
        // An unregistered tag decodes to no absolute folder and allows nothing.
        const QString folderText = storage->pathDecode(QString::fromLatin1(tag));
        if (!QDir::isAbsolutePath(folderText))
            continue;
        QString folder = QDir::cleanPath(folderText);
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        if (path.size() > folder.size() && path.startsWith(folder))
            return path;
    }
    return QString();
}

} // namespace previewtarget
