// The root's members that the interface calls as "app".
#include "cvgeditor.h"

#include "cvgwebcontrol.h"
#include "externalprogram.h"
#include "shelllog.h"
#include "sysinfo.h"
#include "pageview/cvgpageview.h"
#include "script/cvgscriptengine.h"
#include "script/qscriptrect.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QUrl>

void CVGEditor::sendToWeb(const QString &value)
{
    // Without a panel the value is dropped; otherwise the page's signalFromScript gets it as a
    // string literal.
    if (m_webControl)
        m_webControl->callJavaScript(QStringLiteral("signalFromScript"), QVariant(value));
}

void CVGEditor::sendToScript(const QString &value)
{
    // Hands the page's text to whatever listens on signalFromWeb.
    emit signalFromWeb(value);
}

int CVGEditor::execExternal(const QString &value, bool waitFinish)
{
    // With waitFinish the result is runAndWait's; otherwise it is startDetached's, returned after
    // a one-second pause that blocks this thread.
    if (waitFinish)
        return externalprogram::runAndWait(value, QStringList());
    const int result = externalprogram::startDetached(value);
    // Gives the started program time to show before the interface goes on.
    QThread::msleep(1000);
    return result;
}

int CVGEditor::execExternal(const QString &value)
{
    // The one-argument form always waits.
    return execExternal(value, true);
}

int CVGEditor::execExternal(const QString &value, const QStringList &arguments)
{
    // With arguments the program is always waited for.
    return externalprogram::runAndWait(value, arguments);
}

QString CVGEditor::getVersion()
{
    return QStringLiteral("2.40");
}

void CVGEditor::showMaximized()
{
    emit signalShowMaximized();
}

void CVGEditor::showMinimized()
{
    emit signalShowMinimized();
}

void CVGEditor::showNormal()
{
    emit signalShowNormal();
}

void CVGEditor::close()
{
    emit signalClose();
}

void CVGEditor::setWindowTitle(const QString &value)
{
    QWidget::setWindowTitle(value);
}

int CVGEditor::appScreenCount()
{
    return QGuiApplication::screens().size();
}

QScriptValue CVGEditor::scriptRect(const QRect &rect)
{
    // Null during the control script's first run.
    if (!scriptEngine)
        return QScriptValue(0);
    // ScriptOwnership lets the engine delete the wrapper with its script value; the exclusions
    // hide QObject's members from the script.
    return scriptEngine->newQObject(new QScriptRect(scriptEngine, rect), QScriptEngine::ScriptOwnership,
                                    QScriptEngine::ExcludeSuperClassMethods
                                        | QScriptEngine::ExcludeSuperClassProperties
                                        | QScriptEngine::ExcludeDeleteLater);
}

QScriptValue CVGEditor::appGeometry()
{
    // The window's top-left mapped to screen coordinates, with the window's size.
    return scriptRect(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

QScriptValue CVGEditor::editorGeometry()
{
    return scriptRect(m_pageView ? m_pageView->geometry() : QRect());
}

QScriptValue CVGEditor::appScreenGeometry(int value)
{
    // -1, or an index of no screen: the primary.
    const QList<QScreen *> screens = QGuiApplication::screens();
    // With two screens, 5 or -1 both give the primary screen; a null primary gives an empty
    // rectangle.
    QScreen *screen = value >= 0 && value < screens.size() ? screens.at(value) : QGuiApplication::primaryScreen();
    return scriptRect(screen ? screen->geometry() : QRect());
}

QString CVGEditor::appOS()
{
    // The interface's contract names the platform so.
    return QStringLiteral("OS_MAC");
}

bool CVGEditor::isDebugMode()
{
    return false;
}

QString CVGEditor::getSysInfo()
{
    return sysinfo::sysInfoJson(sysinfo::machineSerial(), sysinfo::systemText());
}

QString CVGEditor::getUID()
{
    return sysinfo::machineUid();
}

QString CVGEditor::getArgsString()
{
    // The program's own name is dropped: "app -a b" gives "-a,b".
    return QCoreApplication::arguments().mid(1).join(QLatin1Char(','));
}

bool CVGEditor::runExternalBrowser(const QString &url)
{
    // TolerantMode accepts URL text with common mistakes; the result is whether the desktop opened
    // it.
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}
