// The canvas box of the page view: the OpenGL canvas showing the book scene,
// framed by the two visible scroll bars, with the canvas' own (master) bars
// hidden behind them. In the animated scroll mode (Preview) a move of a
// visible bar animates its master bar, which scrolls the canvas; in the
// direct mode (Edit) it goes to the page view, which places the items
// itself. GUI thread.
#ifndef CVGPAGEVIEWPAINTBOX_H
#define CVGPAGEVIEWPAINTBOX_H

#include <QRectF>
#include <QWidget>

class CVGPageView;
class CVGPageViewCanvas;
class CVGPageViewDrivenScroll;
class CVGPageViewMasterScroll;
class QGLWidget;
class QGraphicsScene;

class CVGPageViewPaintBox : public QWidget
{
    Q_OBJECT

public:
    enum VGPVPBScrollMode { VGPVPB_DIRECT = 0, VGPVPB_ANIMATED = 1 };

    explicit CVGPageViewPaintBox(CVGPageView *view);
    ~CVGPageViewPaintBox() override;

    QSize sizeHint() const override;

    void setScene(QGraphicsScene *scene);
    void setRectScene(const QRectF &rect);
    void setVisibleView(bool visible);
    void setEnableControls(bool on);
    void setModeScroll(VGPVPBScrollMode mode);
    // The canvas' viewport rectangle (pixels).
    QRectF getRectView() const;

    // Qt::Horizontal selects the horizontal bars, anything else the vertical.
    void setMinimumScroll(Qt::Orientation o, int value);
    void setMaximumScroll(Qt::Orientation o, int value);
    void setPageStepScroll(Qt::Orientation o, int value);
    void setSingleStepScroll(Qt::Orientation o, int value);
    // passOn true: the change travels on as a user scroll would; false: both
    // bars jump there and nothing is passed on.
    void setPosScroll(Qt::Orientation o, int value, bool passOn);
    void setPosViewScroll(Qt::Orientation o, int value);
    void setPosMasterScroll(Qt::Orientation o, int value);
    void setPosViewMasterScroll(Qt::Orientation o, int value);
    int getMinimumScroll(Qt::Orientation o) const;
    int getMaximumScroll(Qt::Orientation o) const;
    int getPageStepScroll(Qt::Orientation o) const;
    int getSingleStepScroll(Qt::Orientation o) const;
    int getPosScroll(Qt::Orientation o) const;
    int getPosViewScroll(Qt::Orientation o) const;
    int getPosMasterScroll(Qt::Orientation o) const;
    int getPosViewMasterScroll(Qt::Orientation o) const;

    void resizeViewEvent();
    void scrollBeginEvent(Qt::Orientation o);
    void scrollEndEvent(Qt::Orientation o);
    void scrollEvent(Qt::Orientation o, int value);

    CVGPageViewDrivenScroll *driven(Qt::Orientation o) const;
    CVGPageViewMasterScroll *master(Qt::Orientation o) const;

    CVGPageView *view;
    CVGPageViewCanvas *canvas = nullptr;
    QGLWidget *glWidget = nullptr;
    VGPVPBScrollMode scrollMode = VGPVPB_ANIMATED;
    CVGPageViewMasterScroll *masterH = nullptr;
    CVGPageViewMasterScroll *masterV = nullptr;
    CVGPageViewDrivenScroll *drivenH = nullptr;
    CVGPageViewDrivenScroll *drivenV = nullptr;
    bool openGL = false;
    int scrollDuration = 1000;   // milliseconds

public:
    void wheelEvent(QWheelEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // CVGPAGEVIEWPAINTBOX_H
