/*
 * Animates one pool item's position and size. setValues stores from/to values for position, show
 * factor and view scale. start fixes the start and target values and runs the eased progress.
 * updateCurrentValue mixes the values for each frame and passes them to the item's animEvent.
 * Scale is compared as the product show × view, so a change that keeps the product is applied at
 * once without animation. Every stop here spares a deleting item's shrink.
 */
#include "cvgitemanim.h"

#include "cvgitem.h"

#include <QEasingCurve>

#include <cmath>

namespace {
bool samePoint(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}
} // namespace

CVGItemAnim::CVGItemAnim(CVGItem *owner)
    : item(owner)
{
    setDuration(500);
    setEasingCurve(QEasingCurve::OutExpo);
    setStartValue(0.0f);
    setEndValue(1.0f);
}

bool CVGItemAnim::keepRunning() const
{
    return state() == Running && scaling && item->getState() == CVGItem::stDeleting && targetGlobal != 0;
}

void CVGItemAnim::stopUnlessShrinking()
{
    if (!keepRunning())
        QVariantAnimation::stop();
}

void CVGItemAnim::stop()
{
    stopUnlessShrinking();
}

bool CVGItemAnim::setValues(const QPointF &from, const QPointF &to, double a, double b, double c, double d,
                            bool force)
{
    const bool samePos = samePoint(from, to);
    // When start and end positions match, the item jumps straight there if it is not already in
    // place.
    if (samePos && !samePoint(item->pos(), to))
        item->setPos(to);
    // Products are compared: show 0.5 with view 2 equals show 1 with view 1, so there is no scale
    // animation and the item simply takes the new factors.
    const bool sameGlobal = a * c == b * d;
    if (sameGlobal)
        item->setScaleGlobal(d, b);
    if (samePos && sameGlobal) {
        stopUnlessShrinking();
        return false;
    }
    // Aiming a running animation at the same end is ignored unless forced, so repeated layout
    // passes do not restart it.
    if (state() == Running && samePoint(targetPos, to) && targetGlobal == b * d && !force)
        return false;
    posFrom = from;
    posTo = to;
    showFrom = a;
    showTo = b;
    viewFrom = c;
    viewTo = d;
    globalFrom = a * c;
    globalTo = b * d;
    moving = !samePos;
    scaling = !sameGlobal;
    ready = true;
    return true;
}

bool CVGItemAnim::start()
{
    if (!moving && !scaling)
        return false;
    if (moving) {
        startPos = posFrom;
        targetPos = posTo;
    } else {
        // When not moving, the position stays where the item is now.
        startPos = targetPos = item->pos();
    }
    if (scaling) {
        startGlobal = globalFrom;
        targetGlobal = globalTo;
    } else {
        startGlobal = targetGlobal = item->scaleGlobal;
    }
    // A stop here restarts progress from 0; a protected shrink keeps running and carries on toward
    // the new targets.
    stopUnlessShrinking();
    if (state() != Running)
        QVariantAnimation::start();
    return true;
}

void CVGItemAnim::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    QVariantAnimation::updateState(newState, oldState);
    // running mirrors the state for the end check in updateCurrentValue.
    running = newState == Running;
    if (running) {
        movingRunning = moving;
        scalingRunning = scaling;
        item->animStartEvent();
    } else {
        movingRunning = scalingRunning = false;
        item->animStopEvent();
    }
}

void CVGItemAnim::updateCurrentValue(const QVariant &value)
{
    if (!ready || (!moving && !scaling))
        return;
    const double v = value.toDouble();
    // A linear mix on the eased progress: from (0,0) to (100,0) at v 0.5 gives (50,0).
    const QPointF pos = moving ? startPos + (targetPos - startPos) * v : targetPos;
    double show = showTo;
    double view = viewTo;
    double global = showTo * viewTo;
    if (scaling) {
        show = showFrom + (showTo - showFrom) * v;
        view = viewFrom + (viewTo - viewFrom) * v;
        // The product is mixed between its own ends, so halfway through it can differ from show ×
        // view.
        global = startGlobal + (targetGlobal - startGlobal) * v;
    }
    // Stops once both targets are reached before the timer ends, unless a deleting shrink must
    // continue.
    if (running && global == targetGlobal && samePoint(pos, targetPos))
        stopUnlessShrinking();
    item->animEvent(pos, view, show, moving, scaling);
}
