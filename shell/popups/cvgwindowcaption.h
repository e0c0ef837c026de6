// The caption bar of CVGMainWindow: the title, the state buttons and the top
// resize edge; dragging it moves the window, a double click maximizes.
#ifndef CVGWINDOWCAPTION_H
#define CVGWINDOWCAPTION_H

#include <QFont>
#include <QWidget>

class CVGMainWindow;
class CVGWindowFrame;
class CVGWindowStateBtnWidget;

class CVGWindowCaption : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWindowCaption)
public:
    CVGWindowCaption(QWidget *parent, CVGMainWindow *mainWindow);
    ~CVGWindowCaption() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    CVGWindowFrame *topEdge() const { return m_topEdge; }
    CVGWindowStateBtnWidget *stateButtons() const { return m_stateButtons; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CVGMainWindow *m_mainWindow;
    CVGWindowStateBtnWidget *m_stateButtons = nullptr;
    CVGWindowFrame *m_topEdge = nullptr;
    QFont m_font;
    QPoint m_pressPosition;  // in the caption's coordinates
    QString m_title;
};

#endif // CVGWINDOWCAPTION_H
