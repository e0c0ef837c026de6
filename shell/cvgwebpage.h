// The interface's web page: console messages and the navigation rules.
#ifndef CVGWEBPAGE_H
#define CVGWEBPAGE_H

#include <QString>
#include <QWebPage>

// GUI thread.
//
// Every console message of the page goes to stderr (category "editor.shell")
// and then to the console box: a modal box "Ошибка интерфейса" whose text is
// the line, the message and the source, shown by the console box handler.
// The handler is the one seam that tests replace; the page waits until it
// returns.
//
// The page's own script may load other pages; the engine's own ways away
// from the page (back, forward, reload, stop, the menu's link and frame
// openers, whatever key or menu asks for them) are refused: a reloaded
// interface would have forgotten what it knew, such as the open book.
class CVGWebPage : public QWebPage
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWebPage)

public:
    using ConsoleBoxHandler = void (*)(const QString &title, const QString &text);

    explicit CVGWebPage(QObject *parent = nullptr);

    // Null restores the modal message box.
    static void setConsoleBoxHandler(ConsoleBoxHandler handler);

    void triggerAction(WebAction action, bool checked = false) override;

    // While set, every navigation request is refused (the view sets it around
    // the engine's handling of a drop).
    void setNavigationRefused(bool value) { m_navigationRefused = value; }

protected:
    void javaScriptConsoleMessage(const QString &message, int lineNumber, const QString &sourceID) override;
    // A main-frame navigation away from the local pages opens the desktop's
    // browser instead; the panel keeps its page.
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;

private:
    bool m_navigationRefused = false;
};

#endif // CVGWEBPAGE_H
