// The graphics view that shows the book scene, on a QGLWidget viewport when
// OpenGL is there. Its scroll bars are the paint box's master bars, never
// shown. GUI thread.
#ifndef CVGPAGEVIEWCANVAS_H
#define CVGPAGEVIEWCANVAS_H

#include <QGraphicsView>

class CVGPageViewPaintBox;

class CVGPageViewCanvas : public QGraphicsView
{
    Q_OBJECT

public:
    explicit CVGPageViewCanvas(CVGPageViewPaintBox *paintBox);
    ~CVGPageViewCanvas() override;

    CVGPageViewPaintBox *paintBox;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

#endif // CVGPAGEVIEWCANVAS_H
