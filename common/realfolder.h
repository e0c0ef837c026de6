// Whether a path inside a folder really stays there once symbolic links are
// followed: shared by the editor's picture paths and the packer, which both
// open files named by a book that may come from someone else.
#ifndef REALFOLDER_H
#define REALFOLDER_H

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace realfolder {

// `path` (absolute, cleaned, and below `folder` as text) leads to nothing
// outside `folder` when links are followed: the deepest part of it that
// exists resolves to the folder or below its real path. A link to nothing,
// or a loop of links, counts as outside. When the folder does not exist,
// nothing below it can be opened and the text alone decides (true).
inline bool staysInside(const QString &path, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return !QFileInfo(folder).isSymLink();
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    const QString top = QDir::cleanPath(folder);
    QString probe = QDir::cleanPath(path);
    while (probe.size() > top.size()) {
        const QFileInfo info(probe);
        if (info.exists()) {
            const QString real = info.canonicalFilePath();
            return real == root || real.startsWith(prefix);
        }
        if (info.isSymLink())
            return false;
        const QString parent = info.path();
        if (parent.size() >= probe.size())
            break;
        probe = parent;
    }
    return true;
}

} // namespace realfolder

#endif // REALFOLDER_H
