// The web view of the panel, showing the interface page.
#ifndef CVGWEBCONTROLVIEW_H
#define CVGWEBCONTROLVIEW_H

#include <QWebView>

class CVGWebControl;

// The view offers nothing of a browser's own: no context menu (the interface's
// menus are its own), and a drop that the page does not take loads nothing
// (QtWebKit would show the dropped file in place of the interface). The keys
// and actions that leave or reload the page are refused by the page
// (CVGWebPage). GUI thread.
class CVGWebControlView : public QWebView
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWebControlView)

public:
    // Switches the application to the system's proxy settings and enables
    // plug-ins in the global web settings.
    explicit CVGWebControlView(CVGWebControl *control);

    CVGWebControl *control() const { return m_control; }

protected:
    // The page's own handlers get the event; no menu of the view's.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    CVGWebControl *m_control;
};

#endif // CVGWEBCONTROLVIEW_H
