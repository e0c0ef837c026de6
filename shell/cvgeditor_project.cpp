// Opening and saving projects.
#include "cvgeditor.h"

#include "shelllog.h"
#include "storage/cvgstorage.h"

#include <QDir>
#include <QFileInfo>

QString CVGEditor::styleFolder(const QString &text)
{
    const int at = text.indexOf(QLatin1String("style="));
    if (at < 0)
        return QString();
    const int open = text.indexOf(QLatin1Char('"'), at);
    const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return QString();
    const QString name = text.mid(open + 1, close - open - 1);
    // The style must name a folder inside the products folder.
    const QString slashed = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.trimmed().isEmpty() || QDir::isAbsolutePath(slashed) || name.contains(QLatin1Char(':'))
        || slashed.split(QLatin1Char('/')).contains(QLatin1String(".."))) {
        qCWarning(lcShell) << "refused style name" << name;
        return QString();
    }
    const QString products = QDir::cleanPath(m_storage->pathDecode(QStringLiteral("products_root:\\\\")));
    const QString folder = m_storage->pathCheck(m_storage->pathDecode(QStringLiteral("products_root:\\\\")) + name,
                                                true);
    if (!QDir::cleanPath(folder).startsWith(products + QLatin1Char('/')) || !QFileInfo(folder).isDir()) {
        qCWarning(lcShell) << "no style folder" << folder;
        return QString();
    }
    return folder;
}

bool CVGEditor::setProjectSource(const QString &value)
{
    if (value.isEmpty())
        return true;
    // A relative path counts from the working folder (the storage would look
    // for it under "/").
    QString path = m_storage->pathDecode(value);
    if (QFileInfo(path).isRelative())
        path = QDir::current().absoluteFilePath(path);
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcShell) << "no book file" << path;
        return false;
    }
    const QString bookFolder = QFileInfo(path).absolutePath();
    const QString text = m_storage->xmlRead(path);

    // Every check that needs no change comes first: a refused book leaves the
    // open one as it was.
    const QString style = styleFolder(text);
    if (style.isEmpty())
        return false;

    resetViews();
    m_storage->addPathInEncoder(QStringLiteral("book:\\\\"), bookFolder, false);
    m_storage->addPathInEncoder(QStringLiteral("style:\\\\"), style, false);
    m_storage->addPathInEncoder(QStringLiteral("pages:\\\\"), bookFolder + QLatin1String("/pages"), true);
    m_storage->addPathInEncoder(QStringLiteral("layouts:\\\\"), bookFolder + QLatin1String("/layouts"), true);
    if (!m_storage->dirCreate(QStringLiteral("book:\\\\pool"))) {
        qCWarning(lcShell) << "cannot create the pool folder of" << bookFolder;
        return false;
    }
    loadPoolSheets();
    if (!readBook(text)) {
        qCWarning(lcShell) << "not a book:" << path;
        return false;
    }
    saveProjectToFile(path);
    return true;
}

bool CVGEditor::saveProjectToFile(const QString &value)
{
    if (!hasBook())
        return false;
    // Through a temporary file: a failed write leaves the old file whole.
    const bool ok = m_storage->writeProject(value, writeBook());
    if (!ok)
        qCWarning(lcShell) << "could not save the project to" << value;
    return ok;
}
