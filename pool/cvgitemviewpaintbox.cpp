/*
 * Builds the pool's drawing surface: a paint box holding a graphics canvas above a visible
 * horizontal bar, the driven one. The canvas's own horizontal bar is replaced by a master bar
 * linked to the driven one. When OpenGL is available, the canvas draws into a QGLWidget that
 * shares with a given widget, and the global texture cache limit is raised. Scroll positions are
 * read from the driven bar; setting one writes the master bar first. Resize and scroll notices
 * pass from the canvas through the paint box to its CVGItemView, guarded by a view pointer that
 * the destructor clears.
 */
#include "cvgitemviewpaintbox.h"

#include "cvgitemview.h"
#include "cvgitemviewscroll.h"

#include <QGLContext>
#include <QGLFormat>
#include <QGLWidget>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

CVGItemViewCanvas::CVGItemViewCanvas(CVGItemViewPaintBox *box, QGLWidget *shareWidget)
    : QGraphicsView(box)
    , paintBox(box)
{
    // Without OpenGL, the canvas keeps its default viewport and glViewport is not set here.
    if (QGLFormat::hasOpenGL()) {
        QGLFormat format;
        format.setSampleBuffers(false);
        format.setSwapInterval(0);
        auto *gl = new QGLWidget(format, nullptr, shareWidget);
        setViewport(gl);
        box->glWidget = gl;
        box->glViewport = true;
    }
    setCacheMode(QGraphicsView::CacheNone);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With no cache and full viewport updates, every change repaints the whole viewport.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setDragMode(QGraphicsView::RubberBandDrag);
    // The canvas's own bars stay hidden; the visible bar is the driven one laid out below the
    // canvas.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(QColor(51, 51, 51));
}

void CVGItemViewCanvas::resizeEvent(QResizeEvent *)
{
    if (paintBox)
        paintBox->resizeViewEvent();
}

CVGItemViewPaintBox::CVGItemViewPaintBox(CVGItemView *owner, QGLWidget *shareWidget)
    : QWidget(owner)
    , view(owner)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The canvas is built first because its constructor sets glViewport, which the texture-cache
    // check below reads.
    canvas = new CVGItemViewCanvas(this, shareWidget);
    masterScroll = new CVGItemViewMasterScroll(Qt::Horizontal, this);
    drivenScroll = new CVGItemViewDrivenScroll(Qt::Horizontal, masterScroll, this);
    masterScroll->driven = drivenScroll;
    canvas->setHorizontalScrollBar(masterScroll);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(0);
    box->addWidget(canvas);
    box->addWidget(drivenScroll);
    if (glViewport)
        setTextureCacheLimit(500000);
}

CVGItemViewPaintBox::~CVGItemViewPaintBox()
{
    view = nullptr;  // the canvas's last resize must not reach a view being torn down
}

QSize CVGItemViewPaintBox::sizeHint() const
{
    // Reports the current size, so the layout gets no other preferred size.
    return size();
}

void CVGItemViewPaintBox::setScene(QGraphicsScene *scene)
{
    canvas->setScene(scene);
}

void CVGItemViewPaintBox::setSceneRect(const QRectF &rect)
{
    canvas->setSceneRect(rect);
}

void CVGItemViewPaintBox::setViewVisible(bool visible)
{
    canvas->setVisible(visible);
    drivenScroll->setVisible(visible);
}

// Returns the canvas's children rectangle, less any visible scroll bar, or an empty rectangle with
// no canvas.
QRectF CVGItemViewPaintBox::getViewRect() const
{
    if (!canvas)
        return QRectF();
    QRectF r = canvas->childrenRect();
    if (canvas->verticalScrollBar()->isVisible())
        r.setWidth(r.width() - canvas->verticalScrollBar()->width());
    if (canvas->horizontalScrollBar()->isVisible())
        r.setHeight(r.height() - canvas->horizontalScrollBar()->height());
    return r;
}

// Does nothing without both bars. Otherwise it stops any glide, then sets the master bar (unless
// drivenOnly) before the driven one.
void CVGItemViewPaintBox::setScrollPos(int value, bool drivenOnly)
{
    if (!drivenScroll || !drivenScroll->master)
        return;
    drivenScroll->stopGlide();
    if (!drivenOnly)
        drivenScroll->master->setValue(value);
    drivenScroll->setValue(value);
}

void CVGItemViewPaintBox::setScrollViewPos(int rightEdge)
{
    if (!drivenScroll)
        return;
    setScrollPos(rightEdge - drivenScroll->pageStep());
}

int CVGItemViewPaintBox::getScrollPos() const
{
    return drivenScroll ? drivenScroll->value() : 0;
}

int CVGItemViewPaintBox::getScrollViewPos() const
{
    // Value plus page step, which is the right edge of the visible part.
    return drivenScroll ? drivenScroll->value() + drivenScroll->pageStep() : 0;
}

void CVGItemViewPaintBox::setTextureCacheLimit(int kilobytes)
{
    QGLContext::setTextureCacheLimit(kilobytes);
}

int CVGItemViewPaintBox::getTextureCacheLimit() const
{
    return QGLContext::textureCacheLimit();
}

void CVGItemViewPaintBox::scrollBeginEvent()
{
    if (view)
        view->scrollBeginEvent();
}

void CVGItemViewPaintBox::scrollEndEvent()
{
    if (view)
        view->scrollEndEvent();
}

void CVGItemViewPaintBox::resizeViewEvent()
{
    if (view)
        view->resizeViewEvent();
}

void CVGItemViewPaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The background is filled only when there is no view or it is empty. The 2-pixel border is
    // always drawn.
    if (!view || view->empty)
        p.fillRect(QRect(QPoint(1, 0), QPoint(width() - 2, height() - 1)), QColor(51, 51, 51));
    QPen pen(QColor(40, 40, 40), 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.drawRect(QRect(QPoint(2, 1), QPoint(width() - 3, height() - 2)));
}
