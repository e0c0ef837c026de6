/*
 * Sets up the graphics view that shows the book scene. It gets an OpenGL viewport only when the
 * platform gives a valid context; otherwise it keeps the default one, and the paint box's openGL
 * flag and glWidget record which it got. Wheel events go to the paint box, and a resize is
 * reported to the page view once the base class has handled it.
 */
#include "cvgpageviewcanvas.h"

#include "cvgpageview.h"
#include "cvgpageviewpaintbox.h"

#include <QGLFormat>
#include <QGLWidget>

CVGPageViewCanvas::CVGPageViewCanvas(CVGPageViewPaintBox *paintBox_)
    : QGraphicsView(paintBox_), paintBox(paintBox_)
{
    // Cleared first, so every path that does not install the GL viewport leaves the flag false.
    paintBox->openGL = false;
    if (QGLFormat::hasOpenGL()) {
        QGLFormat format;
        format.setSampleBuffers(false);
        format.setSwapInterval(0);
        auto *gl = new QGLWidget(format);
        // A platform may report OpenGL and still give no context (Qt's
        // offscreen one): the canvas then paints without it.
        if (gl->isValid()) {
            setViewport(gl);
            paintBox->glWidget = gl;
            paintBox->openGL = true;
        } else {
            delete gl;
        }
    }
    setCacheMode(QGraphicsView::CacheNone);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // The master bars set on this view later are never shown; the paint box's visible bars stand
    // in for them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(QColor(51, 51, 51));
}

CVGPageViewCanvas::~CVGPageViewCanvas() = default;

void CVGPageViewCanvas::wheelEvent(QWheelEvent *event)
{
    // QGraphicsView's handler is not called, so the wheel never scrolls the canvas by itself; the
    // page view decides what it does.
    paintBox->wheelEvent(event);
}

void CVGPageViewCanvas::resizeEvent(QResizeEvent *event)
{
    // The base class runs first so the view's new size is in place before the page view is told.
    QGraphicsView::resizeEvent(event);
    if (paintBox->view)
        paintBox->view->resizeViewEvent();
}
