// CVGPageView: what the zoom slider, the canvas and the scroll bars call
// (zoom steps, resizes, scroll begin, steps and end), the wheel, the zoom and
// rotation setters and the idle state. GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewidletimer.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"
#include "cvgpageviewtoolbox.h"

#include <controls/cvgctrl.h>

#include <QWheelEvent>
#include <QWindow>

#include <cmath>

using namespace pvitem;

void CVGPageView::setIdle(VGPVIdle state, int ms)
{
    idleTimer->stop();
    idle = state;
    idleTimer->start(ms);
}

void CVGPageView::scaleSliderEvent(double scale)
{
    setIdle(VGPV_IDLE_BUSY, 1000);
    setPrevFromCurent();
    calcScale(scale);
    calcItemsMetrics(VGPV_CC_SCALE);
}

void CVGPageView::setScale(double zoom)
{
    // A slider of fewer than two positions or an empty range has no position
    // for a zoom (the mapping would divide by zero).
    if (!std::isfinite(zoom) || toolBox->stepCount < 2 || !(toolBox->maximum > toolBox->minimum))
        return;
    setPrevFromCurent();
    calcScale(zoom);
    toolBox->setSliderValue(zoom);
    calcItemsMetrics(VGPV_CC_SCALE);
}

void CVGPageView::stepZoom(int direction)
{
    double scale = 0;
    if (toolBox->stepScale(direction, &scale))
        setScale(scale);
}

void CVGPageView::wheelEvent(QWheelEvent *event)
{
    if (mouseState.leftOnly || mouseState.rightOnly)
        return;
    const QPoint delta = event->angleDelta();
    const int d = delta.y() != 0 ? delta.y() : delta.x();
    stepZoom(d > 0 ? 1 : -1);
}

void CVGPageView::resizeViewEvent()
{
    if (!scene)
        return;
    // Resizes while the window is being shown, before it is on screen, are
    // the program laying itself out, not a user at work: they leave the
    // loader its normal pauses for the first pages.
    const QWindow *window = this->window()->windowHandle();
    if (!isVisible() || !window || window->isExposed())
        setIdle(VGPV_IDLE_BUSY, 1000);
    CVGGraphicsItem *anchor = nullptr;
    if (mode == VGPV_EDIT) {
        anchor = scene->editedContainer;
        scrollHPrev = paintBox->getPosMasterScroll(Qt::Horizontal);
    } else if (mode == VGPV_PREVIEW) {
        anchor = scene->focusContainer;
        scrollHPrev = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
    }
    calcViewMetrics();
    calcContainersPos();
    if (anchor) {
        const int target =
            truncInt(anchor->posLayout.x() - (rectView.width() * 0.5 - anchor->rect.width() * scaleViewPreview * 0.5));
        if (mode == VGPV_EDIT) {
            calcScale(scaleEdit);
            paintBox->setPosMasterScroll(Qt::Horizontal, target);
            panH = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
            scrollH = paintBox->getPosMasterScroll(Qt::Horizontal);
        } else {
            paintBox->setPosScroll(Qt::Horizontal, target, false);
            panH = scrollH = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
            scrolling = false;
        }
    } else if (mode == VGPV_EDIT) {
        return;
    }
    // Without a spread to keep in view the grid still follows the new size.
    scrollHDelta = scrollH - scrollHPrev;
    calcItemsMetrics(VGPV_CC_RESIZE);
}

void CVGPageView::scrollBeginEvent(Qt::Orientation orientation)
{
    setIdle(VGPV_IDLE_BUSY, 1000);
    scrolling = true;
    int value;
    if (mode == VGPV_EDIT)
        value = paintBox->getPosMasterScroll(orientation);
    else if (mode == VGPV_PREVIEW)
        value = hasScroll ? paintBox->getPosScroll(orientation) : 0;
    else
        return;
    if (orientation == Qt::Horizontal)
        scrollHPrev = value;
    else if (orientation == Qt::Vertical)
        scrollVPrev = value;
}

void CVGPageView::scrollEndEvent(Qt::Orientation orientation)
{
    scrolling = false;
    rectViewPrev = rectView;
    if (mode == VGPV_PREVIEW) {
        calcScroll(orientation, false);
        calcItemsMetrics(VGPV_CC_SCROLL);
    }
}

void CVGPageView::scrollEvent(Qt::Orientation orientation, int value)
{
    if (mode == VGPV_EDIT) {
        if (orientation == Qt::Vertical)
            panV = value;
        else
            panH = value;
    }
    setPrevFromCurent();
    calcItemsMetrics(VGPV_CC_SCROLL);
}

void CVGPageView::setRotateME(double value, bool recompute)
{
    if (!std::isfinite(value))
        return;
    rotateME = value;
    if (recompute)
        relayoutRotated();
}

void CVGPageView::setRotateMP(double value, bool recompute)
{
    if (!std::isfinite(value))
        return;
    rotateMP = value;
    if (recompute)
        relayoutRotated();
}

void CVGPageView::relayoutRotated()
{
    calcScale(mode == VGPV_EDIT ? scaleEdit : scalePreview);
    calcItemsMetrics(VGPV_CC_SCALE);
    if (scene && scene->ctrl)
        scene->ctrl->updateControls(mode == VGPV_EDIT ? scaleViewEdit : scaleViewPreview,
                                    mode == VGPV_EDIT ? 0 : scrollHDelta);
}

void CVGPageView::setPageRotate(double value)
{
    if (!scene)
        return;
    setRotateME(value, true);
}

void CVGPageView::setViewMode(int value)
{
    if (!scene || mode != VGPV_PREVIEW)
        return;
    viewMode = value != 0 ? VGPV_COLUMNS : VGPV_ROWS;
    calcViewMetrics();
    calcItemsMetrics(VGPV_CC_VIEW_MODE);
    update();
}
