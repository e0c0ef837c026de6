// The pool's lower part: the canvas (a graphics view of the current sheet on
// an OpenGL viewport that shares the page view's context) above the visible
// horizontal scroll bar. GUI thread.
#ifndef CVGITEMVIEWPAINTBOX_H
#define CVGITEMVIEWPAINTBOX_H

#include <QGraphicsView>
#include <QWidget>

class CVGItemView;
class CVGItemViewDrivenScroll;
class CVGItemViewMasterScroll;
class CVGItemViewPaintBox;
class QGLWidget;

class CVGItemViewCanvas : public QGraphicsView
{
    Q_OBJECT

public:
    CVGItemViewCanvas(CVGItemViewPaintBox *box, QGLWidget *shareWidget);

    CVGItemViewPaintBox *paintBox;

protected:
    // Only tells the view; the graphics view's own handling does not run.
    void resizeEvent(QResizeEvent *event) override;
};

class CVGItemViewPaintBox : public QWidget
{
    Q_OBJECT

public:
    CVGItemViewPaintBox(CVGItemView *view, QGLWidget *shareWidget);
    ~CVGItemViewPaintBox() override;

    void setScene(QGraphicsScene *scene);
    void setSceneRect(const QRectF &rect);
    void setViewVisible(bool visible);
    // The canvas less its visible scroll bars (viewport pixels).
    QRectF getViewRect() const;
    // Stops the glide, sets the visible bar and, unless `drivenOnly`, the
    // canvas's bar.
    void setScrollPos(int value, bool drivenOnly = false);
    void setScrollViewPos(int rightEdge);
    int getScrollPos() const;
    int getScrollViewPos() const;
    void setTextureCacheLimit(int kilobytes);
    int getTextureCacheLimit() const;
    void scrollBeginEvent();
    void scrollEndEvent();
    void resizeViewEvent();
    QSize sizeHint() const override;

    CVGItemView *view;
    CVGItemViewDrivenScroll *drivenScroll = nullptr;
    CVGItemViewMasterScroll *masterScroll = nullptr;
    CVGItemViewCanvas *canvas = nullptr;
    QGLWidget *glWidget = nullptr;
    bool glViewport = false;
    int scrollInterval = 10;

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // CVGITEMVIEWPAINTBOX_H
