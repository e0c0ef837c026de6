// Opening and saving projects: the checks before anything changes, the
// project's tags and pool sheets, the book read into a new scene of the page
// view and written back from it.
#include "cvgeditor.h"

#include "shelllog.h"
#include "common/startuplog.h"
#include "document/cvgxmlfactoryold.h"
#include "pageview/cvgpageview.h"
#include "pageview/cvgpageviewscene.h"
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
    if (text.isEmpty()) {
        qCWarning(lcShell) << "unreadable or not UTF-8:" << path;
        return false;
    }

    // The whole book is checked, and its pool folder made, before anything
    // changes: a refused book leaves the open one as it was, and creates
    // nothing in its own folder.
    const QString style = styleFolder(text);
    if (style.isEmpty())
        return false;
    if (!CVGXMLFactoryOld::isBook(text)) {
        qCWarning(lcShell) << "not a book:" << path;
        return false;
    }
    if (!m_storage->dirCreate(bookFolder + QLatin1String("/pool"))) {
        qCWarning(lcShell) << "cannot create the pool folder of" << bookFolder;
        return false;
    }

    resetViews();
    m_storage->addPathInEncoder(QStringLiteral("book:\\\\"), bookFolder, false);
    m_storage->addPathInEncoder(QStringLiteral("style:\\\\"), style, false);
    m_storage->addPathInEncoder(QStringLiteral("pages:\\\\"), bookFolder + QLatin1String("/pages"), true);
    m_storage->addPathInEncoder(QStringLiteral("layouts:\\\\"), bookFolder + QLatin1String("/layouts"), true);
    loadPoolSheets();
    // Reads what the check above accepted: it fails only if they disagree.
    if (!readBook(text)) {
        qCWarning(lcShell) << "not a book:" << path;
        return false;
    }
    saveProjectToFile(path);
    startupMilestone("book open");
    m_awaitFirstPaint = true;
    return true;
}

bool CVGEditor::readBook(const QString &text)
{
    CVGPageViewScene *scene = m_pageView->createScene();
    CVGXMLFactoryOld factory(m_storage.get());
    if (!factory.deserialize(text, scene)) {
        delete scene;
        return false;
    }
    m_pageView->setScene(scene);
    return true;
}

QString CVGEditor::writeBook()
{
    m_pageView->prepareToSave();
    CVGXMLFactoryOld factory(m_storage.get());
    return factory.serialize(m_pageView->scene);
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
