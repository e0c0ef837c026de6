/*
 * Sends page console messages to the log and to a replaceable handler, and filters navigation.
 * Engine actions that leave or reload the page are dropped; while the refusal flag is set every
 * request fails; main-frame requests that localpage marks as outside go to the desktop instead of
 * the panel.
 */
#include "cvgwebpage.h"

#include "common/localpage.h"
#include "shelllog.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkRequest>
#include <QWebFrame>

#include <atomic>

namespace {

void showConsoleBox(const QString &title, const QString &text)
{
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    box.exec();
}

// One process-wide handler shared by every page, read and swapped as a single value; it starts as
// the modal box.
std::atomic<CVGWebPage::ConsoleBoxHandler> g_consoleBox{showConsoleBox};

} // namespace

CVGWebPage::CVGWebPage(QObject *parent)
    : QWebPage(parent)
{
}

void CVGWebPage::setConsoleBoxHandler(ConsoleBoxHandler handler)
{
    g_consoleBox.store(handler ? handler : showConsoleBox);
}

void CVGWebPage::javaScriptConsoleMessage(const QString &message, int lineNumber, const QString &sourceID)
{
    const QString text = QString::number(lineNumber) + QLatin1String(" : ") + message + QLatin1String(" : ")
                         + sourceID;
    qCWarning(lcShell).noquote() << "page console:" << text;
    g_consoleBox.load()(QStringLiteral("Ошибка интерфейса"), text);
}

void CVGWebPage::triggerAction(WebAction action, bool checked)
{
    switch (action) {
    case Back:
    case Forward:
    case Stop:
    case Reload:
    case ReloadAndBypassCache:
    case OpenLink:
    case OpenLinkInNewWindow:
    case OpenLinkInThisWindow:
    case OpenFrameInNewWindow:
    case OpenImageInNewWindow:
        qCInfo(lcShell) << "web action refused:" << action;
        return;
    default:
        // Every other action, such as copy or select all, keeps the engine's own handling.
        QWebPage::triggerAction(action, checked);
    }
}

bool CVGWebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    // Checked first, so while it is set even local pages are refused.
    if (m_navigationRefused) {
        qCInfo(lcShell) << "navigation refused:" << url.toString();
        return false;
    }
    // A null frame (a request with no frame to load in) counts as the main frame; requests of
    // child frames skip this test and go to the engine.
    if ((!frame || frame == mainFrame()) && localpage::opensOutside(url)) {
        qCInfo(lcShell) << "opened outside the panel:" << url.toString();
        QDesktopServices::openUrl(url);
        return false;
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}
