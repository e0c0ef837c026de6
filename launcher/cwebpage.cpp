#include "cwebpage.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QNetworkRequest>
#include <QWebFrame>

CWebPage::CWebPage(QObject *parent)
    : QWebPage(parent)
{
}

void CWebPage::setInterfaceFolder(const QString &folder)
{
    m_interfaceFolder = folder;
}

bool CWebPage::isInterfaceUrl(const QUrl &url) const
{
    if (m_interfaceFolder.isEmpty() || !url.isLocalFile())
        return false;
    // Cleaned so that ".." cannot climb out of the folder.
    const QString folder = QDir::cleanPath(m_interfaceFolder) + QLatin1Char('/');
    return QDir::cleanPath(url.toLocalFile()).startsWith(folder);
}

void CWebPage::javaScriptConsoleMessage(const QString &message, int lineNumber, const QString &sourceID)
{
    qDebug() << message << lineNumber << sourceID;
}

bool CWebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    const bool topLevel = !frame || frame == mainFrame();
    const QString scheme = url.scheme().toLower();
    if (topLevel && !url.isLocalFile() && scheme != QLatin1String("about") && scheme != QLatin1String("data")) {
        QDesktopServices::openUrl(url);
        return false;
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}
