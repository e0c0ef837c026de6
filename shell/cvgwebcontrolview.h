// The web view of the panel, showing the interface page.
#ifndef CVGWEBCONTROLVIEW_H
#define CVGWEBCONTROLVIEW_H

#include <QWebView>

class CVGWebControl;

class CVGWebControlView : public QWebView
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWebControlView)

public:
    // Switches the application to the system's proxy settings and enables
    // plug-ins in the global web settings.
    explicit CVGWebControlView(CVGWebControl *control);

    CVGWebControl *control() const { return m_control; }

private:
    CVGWebControl *m_control;
};

#endif // CVGWEBCONTROLVIEW_H
