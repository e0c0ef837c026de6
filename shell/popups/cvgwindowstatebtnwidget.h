// The minimize, maximize and close buttons of the window caption, wired by
// name to the target window's showMinimized(), showMaximized() and close().
#ifndef CVGWINDOWSTATEBTNWIDGET_H
#define CVGWINDOWSTATEBTNWIDGET_H

#include <QWidget>

class CVGWindowStateBtn;

class CVGWindowStateBtnWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWindowStateBtnWidget)
public:
    CVGWindowStateBtnWidget(QWidget *targetWindow, QWidget *parent);
    ~CVGWindowStateBtnWidget() override;

    CVGWindowStateBtn *closeButton() const { return m_close; }
    CVGWindowStateBtn *maximizeButton() const { return m_maximize; }
    CVGWindowStateBtn *minimizeButton() const { return m_minimize; }

private:
    QWidget *m_targetWindow;
    CVGWindowStateBtn *m_close;
    CVGWindowStateBtn *m_maximize;
    CVGWindowStateBtn *m_minimize;
};

#endif // CVGWINDOWSTATEBTNWIDGET_H
