/*
 * Decides which documents count as the launcher's interface by their folder, sends console lines
 * to the debug output, and hands the top-level navigations that localpage::opensOutside picks to
 * the desktop instead of loading them.
 */
#include "cwebpage.h"

#include "common/localpage.h"

#include <QDebug>
#include <QDesktopServices>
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
    return localpage::isUnderFolder(url, m_interfaceFolder);
}

void CWebPage::javaScriptConsoleMessage(const QString &message, int lineNumber, const QString &sourceID)
{
    qDebug() << message << lineNumber << sourceID;
}

bool CWebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    // Only a null frame or the main frame is checked, so navigations inside child frames always
    // take the default path.
    const bool topLevel = !frame || frame == mainFrame();
    if (topLevel && localpage::opensOutside(url)) {
        QDesktopServices::openUrl(url);
        return false;
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}
