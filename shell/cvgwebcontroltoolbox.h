// The web panel's drag bar (20 rows) with the network indicator.
#ifndef CVGWEBCONTROLTOOLBOX_H
#define CVGWEBCONTROLTOOLBOX_H

#include <QImage>
#include <QPoint>
#include <QWidget>

class CVGWebControl;

// GUI thread. Presses, drags, releases and double clicks move the panel
// unless it is locked.
class CVGWebControlToolBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWebControlToolBox)

public:
    explicit CVGWebControlToolBox(CVGWebControl *control);

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // y of a tool-box position in the root's coordinates.
    int rootY(const QPoint &pos) const;

    CVGWebControl *m_control;
    QImage m_indicator;
    bool m_pressed = false;
    bool m_doubleClicked = false;
    QPoint m_pressPos; // tool-box coordinates
};

#endif // CVGWEBCONTROLTOOLBOX_H
