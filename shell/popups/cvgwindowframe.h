// One resize edge or corner of CVGMainWindow. While it is dragged the window
// hides its content and paints its own face with the size it would take.
#ifndef CVGWINDOWFRAME_H
#define CVGWINDOWFRAME_H

#include <QWidget>

class CVGMainWindow;

enum VGWFLocation {
    VGWFTop = 0,
    VGWFBottom = 1,
    VGWFLeft = 2,
    VGWFRight = 3,
    VGWFTopLeft = 4,
    VGWFTopRight = 5,
    VGWFBottomLeft = 6,
    VGWFBottomRight = 7
};

class CVGWindowFrame : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWindowFrame)
public:
    CVGWindowFrame(QWidget *parent, CVGMainWindow *mainWindow, VGWFLocation location);
    ~CVGWindowFrame() override;

    VGWFLocation location() const { return m_location; }
    bool isCorner() const { return m_isCorner; }
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    CVGMainWindow *m_mainWindow;
    bool m_isCorner;
    VGWFLocation m_location;
};

#endif // CVGWINDOWFRAME_H
