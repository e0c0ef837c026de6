/*
 * Builds the canvas box. It holds the canvas plus a hidden master bar and a visible driven bar for
 * each orientation, with each pair pointing at each other, and lays the visible bars out below and
 * to the right of the canvas. The set methods write the visible bars with passOn off, so only
 * setPosScroll with passOn true sends a value on as a scroll. The get methods read the visible
 * bars unless their name says master. Canvas and bar events go up to the page view when there is
 * one. Painting fills the box when the view is missing or empty and draws a dark frame.
 */
#include "cvgpageviewpaintbox.h"

#include "cvgpageview.h"
#include "cvgpageviewcanvas.h"
#include "cvgpageviewdrivenscroll.h"
#include "cvgpageviewmasterscroll.h"
#include "cvgpageviewscrollanim.h"

#include <QBoxLayout>
#include <QPainter>

CVGPageViewPaintBox::CVGPageViewPaintBox(CVGPageView *view_)
    : QWidget(view_), view(view_)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    canvas = new CVGPageViewCanvas(this);

    // Made without a master; it is filled in just below, and setPosScroll does nothing for a bar
    // that has none.
    drivenH = new CVGPageViewDrivenScroll(Qt::Horizontal, nullptr, this);
    masterH = new CVGPageViewMasterScroll(Qt::Horizontal, this);
    drivenH->master = masterH;
    masterH->driven = drivenH;
    // The canvas takes the master as its own bar, so the master's range follows the scene and
    // moving the master scrolls the canvas.
    canvas->setHorizontalScrollBar(masterH);

    drivenV = new CVGPageViewDrivenScroll(Qt::Vertical, nullptr, this);
    masterV = new CVGPageViewMasterScroll(Qt::Vertical, this);
    drivenV->master = masterV;
    masterV->driven = drivenV;
    canvas->setVerticalScrollBar(masterV);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(canvas);
    column->addWidget(drivenH);
    auto *row = new QHBoxLayout;
    // The 2-pixel margin keeps the children off the edge where paintEvent draws its frame.
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    row->addLayout(column);
    row->addWidget(drivenV);
    setLayout(row);
}

CVGPageViewPaintBox::~CVGPageViewPaintBox() = default;

QSize CVGPageViewPaintBox::sizeHint() const
{
    // Its preferred size is whatever size it has now.
    return size();
}

CVGPageViewDrivenScroll *CVGPageViewPaintBox::driven(Qt::Orientation o) const
{
    return o == Qt::Horizontal ? drivenH : drivenV;
}

CVGPageViewMasterScroll *CVGPageViewPaintBox::master(Qt::Orientation o) const
{
    return o == Qt::Horizontal ? masterH : masterV;
}

void CVGPageViewPaintBox::setScene(QGraphicsScene *scene)
{
    canvas->setScene(scene);
}

void CVGPageViewPaintBox::setRectScene(const QRectF &rect)
{
    canvas->setSceneRect(rect);
}

void CVGPageViewPaintBox::setVisibleView(bool visible)
{
    canvas->setVisible(visible);
    drivenH->setVisible(visible);
    drivenV->setVisible(visible);
}

void CVGPageViewPaintBox::setEnableControls(bool on)
{
    drivenH->setEnabled(on);
    drivenV->setEnabled(on);
}

void CVGPageViewPaintBox::setModeScroll(VGPVPBScrollMode mode)
{
    scrollMode = mode;
    // The direct mode copies nothing, so the visible bars keep the range they already have.
    if (mode != VGPVPB_ANIMATED)
        return;
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        CVGPageViewDrivenScroll *bar = driven(o);
        QScrollBar *m = master(o);
        setMinimumScroll(o, m->minimum());
        setMaximumScroll(o, m->maximum());
        setPageStepScroll(o, m->pageStep());
        setSingleStepScroll(o, m->singleStep());
        // passOn is back on here, but the bar now matches its master, so sliderChange starts no
        // animation.
        bar->setValue(m->value());
    }
}

QRectF CVGPageViewPaintBox::getRectView() const
{
    // Example: an 800-pixel-wide viewport with a visible 15-pixel vertical bar gives a width of
    // 785.
    QRect r = canvas->viewport()->geometry();
    if (canvas->verticalScrollBar()->isVisible())
        r.setWidth(r.width() - canvas->verticalScrollBar()->width());
    if (canvas->horizontalScrollBar()->isVisible())
        r.setHeight(r.height() - canvas->horizontalScrollBar()->height());
    return QRectF(r);
}

void CVGPageViewPaintBox::setMinimumScroll(Qt::Orientation o, int value)
{
    CVGPageViewDrivenScroll *bar = driven(o);
    bar->passOn = false;
    bar->setMinimum(value);
    bar->passOn = true;
}

void CVGPageViewPaintBox::setMaximumScroll(Qt::Orientation o, int value)
{
    CVGPageViewDrivenScroll *bar = driven(o);
    bar->passOn = false;
    bar->setMaximum(value);
    bar->passOn = true;
}

void CVGPageViewPaintBox::setPageStepScroll(Qt::Orientation o, int value)
{
    CVGPageViewDrivenScroll *bar = driven(o);
    bar->passOn = false;
    bar->setPageStep(value);
    bar->passOn = true;
}

void CVGPageViewPaintBox::setSingleStepScroll(Qt::Orientation o, int value)
{
    CVGPageViewDrivenScroll *bar = driven(o);
    bar->passOn = false;
    bar->setSingleStep(value);
    bar->passOn = true;
}

void CVGPageViewPaintBox::setPosScroll(Qt::Orientation o, int value, bool passOn)
{
    CVGPageViewDrivenScroll *bar = driven(o);
    if (!bar->master)
        return;
    // With passOn the value travels as a user move would: toward the master by animation, or to
    // the page view in the direct mode.
    if (passOn) {
        bar->passOn = true;
        bar->setValue(value);
        return;
    }
    // Any running animation is stopped before both bars jump.
    bar->anim->stop();
    bar->passOn = false;
    // Only the animated mode scrolls the canvas through the master; in the direct mode only the
    // visible bar moves.
    if (scrollMode == VGPVPB_ANIMATED)
        bar->master->setValue(value);
    bar->setValue(value);
    bar->passOn = true;
}

void CVGPageViewPaintBox::setPosViewScroll(Qt::Orientation o, int value)
{
    // A view position names the far edge of the page shown: 1200 with a page step of 400 puts the
    // bar at 800.
    setPosScroll(o, value - driven(o)->pageStep(), false);
}

void CVGPageViewPaintBox::setPosMasterScroll(Qt::Orientation o, int value)
{
    master(o)->setValue(value);
}

void CVGPageViewPaintBox::setPosViewMasterScroll(Qt::Orientation o, int value)
{
    master(o)->setValue(value - master(o)->pageStep());
}

int CVGPageViewPaintBox::getMinimumScroll(Qt::Orientation o) const
{
    return driven(o)->minimum();
}

int CVGPageViewPaintBox::getMaximumScroll(Qt::Orientation o) const
{
    return driven(o)->maximum();
}

int CVGPageViewPaintBox::getPageStepScroll(Qt::Orientation o) const
{
    return driven(o)->pageStep();
}

int CVGPageViewPaintBox::getSingleStepScroll(Qt::Orientation o) const
{
    return driven(o)->singleStep();
}

int CVGPageViewPaintBox::getPosScroll(Qt::Orientation o) const
{
    return driven(o)->value();
}

int CVGPageViewPaintBox::getPosViewScroll(Qt::Orientation o) const
{
    // The inverse of setPosViewScroll: a value of 800 with a page step of 400 gives 1200.
    return driven(o)->value() + driven(o)->pageStep();
}

int CVGPageViewPaintBox::getPosMasterScroll(Qt::Orientation o) const
{
    return master(o)->value();
}

int CVGPageViewPaintBox::getPosViewMasterScroll(Qt::Orientation o) const
{
    return master(o)->value() + master(o)->pageStep();
}

void CVGPageViewPaintBox::resizeViewEvent()
{
    if (view)
        view->resizeViewEvent();
}

void CVGPageViewPaintBox::scrollBeginEvent(Qt::Orientation o)
{
    if (view)
        view->scrollBeginEvent(o);
}

void CVGPageViewPaintBox::scrollEndEvent(Qt::Orientation o)
{
    if (view)
        view->scrollEndEvent(o);
}

void CVGPageViewPaintBox::scrollEvent(Qt::Orientation o, int value)
{
    if (view)
        view->scrollEvent(o, value);
}

void CVGPageViewPaintBox::wheelEvent(QWheelEvent *event)
{
    if (view)
        view->wheelEvent(event);
}

void CVGPageViewPaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With no view, or an empty one, the inside of the box gets the canvas background colour.
    if (!view || view->empty)
        painter.fillRect(QRect(1, 0, width() - 2, height() - 1), QColor(51, 51, 51));
    QPen pen(QColor(40, 40, 40), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawRect(QRect(2, 1, width() - 4, height() - 2));
}
