// Which documents a web view may trust with a native bridge, and where the
// others go: shared by the launcher and the editor's web panel.
#ifndef LOCALPAGE_H
#define LOCALPAGE_H

#include <QDir>
#include <QString>
#include <QUrl>

namespace localpage {

// A local file inside `folder` (cleaned first, so ".." cannot climb out of
// it); an empty folder trusts nothing.
inline bool isUnderFolder(const QUrl &url, const QString &folder)
{
    if (folder.isEmpty() || !url.isLocalFile())
        return false;
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    return QDir::cleanPath(url.toLocalFile()).startsWith(root);
}

// A top-level navigation that leaves the local pages: it goes to the
// desktop's browser instead of the window (about: and data: stay).
inline bool opensOutside(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return !url.isLocalFile() && scheme != QLatin1String("about") && scheme != QLatin1String("data");
}

} // namespace localpage

#endif // LOCALPAGE_H
