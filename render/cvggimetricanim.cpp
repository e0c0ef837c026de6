/*
 * Animates a graphics item's position, total scale, size, rotation and content metrics from start
 * to end values, as a 500 ms progress from 0 to 1 on an OutExpo curve. A setValues overload first
 * applies directly each dimension whose start and end agree, then stores the rest with change
 * flags; start snapshots target pairs, which later setValues calls compare to leave a running
 * animation alone when asked for the same ends. Each frame interpolates the changed dimensions and
 * hands them to animMetricEvent; the last frame takes the end values exactly and sends the item's
 * one-shot metric-end and scale-end signals.
 */
#include "cvggimetricanim.h"

#include "cvggraphicsitem.h"
#include "cvggraphicsitem_p.h"

#include <cmath>

CVGGIMetricAnim::CVGGIMetricAnim(CVGGraphicsItem *item_)
    : item(item_)
{
    setDuration(500);
    setEasingCurve(QEasingCurve::OutExpo);
    setStartValue(0.0);
    setEndValue(1.0);
}

CVGGIMetricAnim::~CVGGIMetricAnim()
{
    // The base destructor would stop without telling updateState.
    m_quiet = true;
    // With m_quiet set, updateState skips endRemoval, so a destroyed animation sends no metric-end
    // signal.
    if (state() != QAbstractAnimation::Stopped)
        QAbstractAnimation::stop();
}

void CVGGIMetricAnim::settlePosition(const QPointF &to)
{
    // Only a real difference moves the rect, saving an updateMetrics call.
    if (!vgFuzzyEqual(item->rect.topLeft(), to)) {
        item->rect.moveTopLeft(to);
        item->updateMetrics();
    }
}

void CVGGIMetricAnim::settleSize(const QSizeF &to)
{
    if (!vgFuzzyEqual(item->rect.size(), to))
        item->setSize(to);
}

void CVGGIMetricAnim::settleRotation(double to)
{
    if (!vgFuzzyEqual(item->rotation(), to)) {
        // The qualified call runs QGraphicsItem's own setRotation, bypassing any override the item
        // has.
        item->QGraphicsItem::setRotation(to);
        item->updateMetrics();
    }
}

void CVGGIMetricAnim::settleContent(const QRectF &from, const QRectF &to, double rotFrom, double rotTo,
                                    double csFrom, double csTo)
{
    // Each content dimension is set only when its start and end agree and the item differs; the
    // others are left to the animation.
    if (vgFuzzyEqual(from.topLeft(), to.topLeft()) && !vgFuzzyEqual(item->rectContent.topLeft(), to.topLeft())) {
        item->rectContent.moveTopLeft(to.topLeft());
        item->updateMetrics();
    }
    if (vgFuzzyEqual(from.size(), to.size()) && !vgFuzzyEqual(item->rectContent.size(), to.size())) {
        item->rectContent.setSize(to.size());
        item->updateMetrics();
    }
    if (vgFuzzyEqual(rotFrom, rotTo) && !vgFuzzyEqual(item->rotationContent, rotTo)) {
        item->rotationContent = rotTo;
        item->updateMetrics();
    }
    if (vgFuzzyEqual(csFrom, csTo) && !vgFuzzyEqual(item->scaleContent, csTo)) {
        item->scaleContent = csTo;
        item->updateMetrics();
    }
}

void CVGGIMetricAnim::preparePath()
{
    const double dx = posTo.x() - posFrom.x();
    const double dy = posTo.y() - posFrom.y();
    // The axis with the larger move is the major one; a tie picks y.
    xMajor = std::fabs(dx) > std::fabs(dy);
    if (xMajor) {
        majorStart = posFrom.x();
        minorStart = posFrom.y();
        majorDelta = dx;
        // majorRatio is major change per minor change; e.g. (0,0) to (100,20) gives ratio 5, and
        // at v = 0.5 pathAt returns (50, 10). A zero minor change makes it infinite.
        majorRatio = dx / dy;
    } else {
        majorStart = posFrom.y();
        minorStart = posFrom.x();
        majorDelta = dy;
        majorRatio = dy / dx;
    }
}

void CVGGIMetricAnim::storeMotion(const QPointF &pFrom, const QPointF &pTo, double sFrom, double sTo, double vFrom,
                                  double vTo)
{
    posFrom = pFrom;
    posTo = pTo;
    // Total scale is scale times view scale; it, not the two factors, decides whether the scale is
    // animated.
    totalFrom = sFrom * vFrom;
    totalTo = sTo * vTo;
    scaleFrom = sFrom;
    scaleTo = sTo;
    viewFrom = vFrom;
    viewTo = vTo;
    change[Position] = !vgFuzzyEqual(pFrom, pTo);
    change[TotalScale] = !vgFuzzyEqual(totalFrom, totalTo);
    change[Scale] = !vgFuzzyEqual(sFrom, sTo);
    change[ViewScale] = !vgFuzzyEqual(vFrom, vTo);
    if (change[Position])
        preparePath();
}

QPointF CVGGIMetricAnim::pathAt(double v) const
{
    const double major = majorStart + majorDelta * v;
    // An infinite ratio (no change on the minor axis) keeps the minor start.
    const double minor = std::isinf(majorRatio) || std::isnan(majorRatio)
        ? minorStart
        : minorStart + (major - majorStart) / majorRatio;
    return xMajor ? QPointF(major, minor) : QPointF(minor, major);
}

bool CVGGIMetricAnim::setValues(const QPointF &pFrom, const QPointF &pTo, double sFrom, double sTo, double vFrom,
                                double vTo, bool force)
{
    const double tFrom = sFrom * vFrom;
    const double tTo = sTo * vTo;
    const bool posSame = vgFuzzyEqual(pFrom, pTo);
    const bool totalSame = vgFuzzyEqual(tFrom, tTo);
    if (posSame)
        settlePosition(pTo);
    // A start and end with the same product are applied at once through setScale, even when the
    // factors swap, e.g. 2 × 0.5 to 1 × 1.
    if (totalSame)
        item->setScale(sTo, vTo);

    if (posSame && totalSame) {
        if (running)
            stop();
        return false;
    }
    // Asked again for the ends of the running animation, it returns false and leaves the run alone
    // unless force is set.
    if (running && vgFuzzyEqual(targetPosTo, pTo) && vgFuzzyEqual(targetTotalTo, tTo) && !force)
        return false;

    // updateCurrentValue ignores frames while valuesReady is false.
    valuesReady = false;
    storeMotion(pFrom, pTo, sFrom, sTo, vFrom, vTo);
    valuesReady = true;
    // True tells the caller there is something for start to animate.
    return change[Position] || change[TotalScale];
}

bool CVGGIMetricAnim::setValues(const QPointF &pFrom, const QPointF &pTo, double sFrom, double sTo, double vFrom,
                                double vTo, double rFrom, double rTo, bool force)
{
    const double tFrom = sFrom * vFrom;
    const double tTo = sTo * vTo;
    const bool posSame = vgFuzzyEqual(pFrom, pTo);
    const bool totalSame = vgFuzzyEqual(tFrom, tTo);
    const bool rotSame = vgFuzzyEqual(rFrom, rTo);
    if (posSame)
        settlePosition(pTo);
    if (totalSame)
        item->setScale(sTo, vTo);
    if (rotSame)
        settleRotation(rTo);

    // Here the repeat check comes first, and force also gets past the no-change test, so the
    // unchanged values are stored and false is returned.
    if (running && vgFuzzyEqual(targetPosTo, pTo) && vgFuzzyEqual(targetTotalTo, tTo)
        && vgFuzzyEqual(targetRotationTo, rTo) && !force)
        return false;
    if (posSame && totalSame && rotSame && !force) {
        if (running)
            stop();
        return false;
    }

    valuesReady = false;
    rotationFrom = rFrom;
    rotationTo = rTo;
    change[Rotation] = !rotSame;
    storeMotion(pFrom, pTo, sFrom, sTo, vFrom, vTo);
    valuesReady = true;
    return change[Position] || change[TotalScale] || change[Rotation];
}

bool CVGGIMetricAnim::setValues(const QRectF &rFrom, const QRectF &rTo, double rotFrom, double rotTo,
                                const QRectF &cFrom, const QRectF &cTo, double crFrom, double crTo, double sFrom,
                                double sTo, double csFrom, double csTo, double vFrom, double vTo, bool)
{
    const double tFrom = sFrom * vFrom;
    const double tTo = sTo * vTo;
    // The item's total is read before any settling step; setScale below runs only when it differs
    // from the end total.
    const double totalOnEntry = item->scale * item->scaleView;
    // Indices: 0 position, 1 size, 2 rotation, 3 content position, 4 content size, 5 content
    // rotation, 6 total scale, 7 content scale.
    const bool same[] = {
        vgFuzzyEqual(rFrom.topLeft(), rTo.topLeft()), vgFuzzyEqual(rFrom.size(), rTo.size()),
        vgFuzzyEqual(rotFrom, rotTo),                 vgFuzzyEqual(cFrom.topLeft(), cTo.topLeft()),
        vgFuzzyEqual(cFrom.size(), cTo.size()),       vgFuzzyEqual(crFrom, crTo),
        vgFuzzyEqual(tFrom, tTo),                     vgFuzzyEqual(csFrom, csTo),
    };
    if (same[0])
        settlePosition(rTo.topLeft());
    if (same[1])
        settleSize(rTo.size());
    if (same[2])
        settleRotation(rotTo);
    settleContent(cFrom, cTo, crFrom, crTo, csFrom, csTo);
    if (same[6] && !vgFuzzyEqual(totalOnEntry, tTo))
        item->setScale(sTo, vTo);

    bool anyChange = false;
    for (bool s : same)
        anyChange |= !s;
    if (!anyChange) {
        if (running)
            stop();
        return false;
    }
    // The force flag is ignored here; only equal ends of a running animation leave it alone.
    if (running && vgFuzzyEqual(targetPosTo, rTo.topLeft()) && vgFuzzyEqual(targetSizeTo, rTo.size())
        && vgFuzzyEqual(targetRotationTo, rotTo) && vgFuzzyEqual(targetContentPosTo, cTo.topLeft())
        && vgFuzzyEqual(targetContentSizeTo, cTo.size()) && vgFuzzyEqual(targetContentRotationTo, crTo)
        && vgFuzzyEqual(targetTotalTo, tTo) && vgFuzzyEqual(targetContentScaleTo, csTo))
        return false;

    valuesReady = false;
    sizeFrom = rFrom.size();
    sizeTo = rTo.size();
    rotationFrom = rotFrom;
    rotationTo = rotTo;
    contentPosFrom = cFrom.topLeft();
    contentPosTo = cTo.topLeft();
    contentSizeFrom = cFrom.size();
    contentSizeTo = cTo.size();
    contentRotationFrom = crFrom;
    contentRotationTo = crTo;
    contentScaleFrom = csFrom;
    contentScaleTo = csTo;
    change[Size] = !same[1];
    change[Rotation] = !same[2];
    change[ContentPosition] = !same[3];
    change[ContentSize] = !same[4];
    change[ContentRotation] = !same[5];
    change[ContentScale] = !same[7];
    // storeMotion sets the position and scale flags and prepares the path.
    storeMotion(rFrom.topLeft(), rTo.topLeft(), sFrom, sTo, vFrom, vTo);
    valuesReady = true;
    return true;
}

// Only the flags animMetricEvent receives count; a Scale or ViewScale flag alone starts nothing.
bool CVGGIMetricAnim::anyAnimated() const
{
    return change[Position] || change[TotalScale] || change[Size] || change[Rotation] || change[ContentPosition]
        || change[ContentSize] || change[ContentRotation] || change[ContentScale];
}

bool CVGGIMetricAnim::start()
{
    if (!anyAnimated())
        return false;
    const QRectF &r = item->rect;
    const QRectF &c = item->rectContent;
    // A changed dimension targets its stored start and end; an unchanged one targets the item's
    // current value twice, e.g. the current size for a pure move.
    auto fill = [](bool changed, auto from, auto to, auto current, auto &targetFrom, auto &targetTo) {
        targetFrom = changed ? from : current;
        targetTo = changed ? to : current;
    };
    fill(change[Position], posFrom, posTo, r.topLeft(), targetPosFrom, targetPosTo);
    fill(change[TotalScale], totalFrom, totalTo, item->scale * item->scaleView, targetTotalFrom, targetTotalTo);
    fill(change[Size], sizeFrom, sizeTo, r.size(), targetSizeFrom, targetSizeTo);
    fill(change[Rotation], rotationFrom, rotationTo, item->rotation(), targetRotationFrom, targetRotationTo);
    fill(change[ContentPosition], contentPosFrom, contentPosTo, c.topLeft(), targetContentPosFrom,
         targetContentPosTo);
    fill(change[ContentSize], contentSizeFrom, contentSizeTo, c.size(), targetContentSizeFrom, targetContentSizeTo);
    fill(change[ContentRotation], contentRotationFrom, contentRotationTo, item->rotationContent,
         targetContentRotationFrom, targetContentRotationTo);
    fill(change[ContentScale], contentScaleFrom, contentScaleTo, item->scaleContent, targetContentScaleFrom,
         targetContentScaleTo);
    if (running)
        stop();
    // KeepWhenStopped leaves this object undeleted when the animation stops.
    QAbstractAnimation::start(QAbstractAnimation::KeepWhenStopped);
    return true;
}

void CVGGIMetricAnim::stop()
{
    if (!running)
        return;
    // Callers cannot interrupt a running scale animation of a removing item toward a non-zero
    // total; stopForRevival bypasses this check.
    if (active[ActiveScale] && item->stateDel == CVGGraphicsItem::VGGI_REMOVING && targetTotalTo != 0.0)
        return;
    QAbstractAnimation::stop();
}

void CVGGIMetricAnim::stopForRevival()
{
    // The quiet stop skips endRemoval and the override's removal check, leaving the change flags
    // for a later start.
    m_quiet = true;
    QAbstractAnimation::stop();
    m_quiet = false;
}

// A removal shrink that stops before its end still ends the removal: the
// item must not stay removing.
void CVGGIMetricAnim::endRemoval()
{
    // Only a removing item whose scale was heading to 0 is ended; clearing change[Scale] keeps a
    // later final frame from signalling again.
    if (item->stateDel != CVGGraphicsItem::VGGI_REMOVING || !change[Scale] || scaleTo != 0.0)
        return;
    change[Scale] = false;
    // notifyMetricEnd is one-shot: cleared before the signal is sent.
    if (item->notifyMetricEnd) {
        item->notifyMetricEnd = false;
        item->doSignalChangeItem(CVGGraphicsItem::VGGI_CC_METRIC_END);
    }
}

void CVGGIMetricAnim::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    // The base class records the new state first.
    QVariantAnimation::updateState(newState, oldState);
    running = newState == QAbstractAnimation::Running;
    // On entering Running, the active flags snapshot this run's change flags.
    if (running) {
        active[ActiveTranslate] = change[Position];
        active[ActiveScale] = change[TotalScale];
        active[ActiveRotate] = change[Rotation];
        active[ActiveSize] = change[Size];
        active[ActiveContentTranslate] = change[ContentPosition];
        active[ActiveContentRotate] = change[ContentRotation];
        active[ActiveContentSize] = change[ContentSize];
        active[ActiveContentScale] = change[ContentScale];
        return;
    }
    for (bool &a : active)
        a = false;
    // A stop from Running that is neither the final frame nor quiet is an interruption, which
    // still ends a removal.
    if (oldState == QAbstractAnimation::Running && !m_finalFrame && !m_quiet)
        endRemoval();
}

void CVGGIMetricAnim::updateCurrentValue(const QVariant &value)
{
    if (!valuesReady)
        return;
    double v = value.toDouble();
    // The easing ends at 1, so a progress at or fuzzily equal to 1 is the last frame and is
    // snapped to exactly 1.
    bool final = v >= 1.0 || vgFuzzyEqual(v, 1.0);
    if (vgFuzzyEqual(v, 1.0))
        v = 1.0;

    // Every output starts at its end value, so unchanged dimensions are passed as their end.
    QPointF pos = posTo;
    double total = totalTo, sc = scaleTo, vw = viewTo;
    QSizeF size = sizeTo;
    double rot = rotationTo;
    QPointF cpos = contentPosTo;
    QSizeF csize = contentSizeTo;
    double crot = contentRotationTo, cscale = contentScaleTo;
    // The last frame takes exactly the to values; the others interpolate.
    if (!final) {
        auto mix = [v](double a, double b) { return a + (b - a) * v; };
        // Position follows pathAt's straight line; the rest interpolate linearly, e.g. a total
        // scale from 1 to 2 at v = 0.25 is 1.25.
        if (change[Position])
            pos = pathAt(v);
        if (change[TotalScale])
            total = mix(totalFrom, totalTo);
        if (change[Scale])
            sc = mix(scaleFrom, scaleTo);
        if (change[ViewScale])
            vw = mix(viewFrom, viewTo);
        if (change[Size])
            size = QSizeF(mix(sizeFrom.width(), sizeTo.width()), mix(sizeFrom.height(), sizeTo.height()));
        if (change[Rotation])
            rot = mix(rotationFrom, rotationTo);
        if (change[ContentPosition])
            cpos = QPointF(mix(contentPosFrom.x(), contentPosTo.x()), mix(contentPosFrom.y(), contentPosTo.y()));
        if (change[ContentSize])
            csize = QSizeF(mix(contentSizeFrom.width(), contentSizeTo.width()),
                           mix(contentSizeFrom.height(), contentSizeTo.height()));
        if (change[ContentRotation])
            crot = mix(contentRotationFrom, contentRotationTo);
        if (change[ContentScale])
            cscale = mix(contentScaleFrom, contentScaleTo);
    }

    bool anyChange = false;
    for (bool c : change)
        anyChange |= c;
    // Nothing changes: the frame only stops the animation at its end.
    if (!anyChange) {
        if (final && running) {
            m_finalFrame = true;
            stop();
            m_finalFrame = false;
        }
        return;
    }

    // A frame whose every output already equals its end is the last one.
    if (!final && vgFuzzyEqual(pos, posTo) && vgFuzzyEqual(total, totalTo) && vgFuzzyEqual(size, sizeTo)
        && vgFuzzyEqual(rot, rotationTo) && vgFuzzyEqual(cpos, contentPosTo) && vgFuzzyEqual(csize, contentSizeTo)
        && vgFuzzyEqual(crot, contentRotationTo) && vgFuzzyEqual(cscale, contentScaleTo)) {
        // Scale and view scale are snapped too, as the total check covers only their product.
        final = true;
        pos = posTo;
        sc = scaleTo;
        vw = viewTo;
    }
    if (final && running) {
        // m_finalFrame keeps updateState from treating this stop as an interruption, since the
        // signals below end the run.
        m_finalFrame = true;
        stop();
        m_finalFrame = false;
    }

    // The item receives scale and view scale, not the total, which only serves the end test above,
    // with a flag per dimension saying whether it moves.
    item->animMetricEvent(pos, size, rot, sc, vw, cpos, csize, crot, cscale, change[Position], change[Size],
                          change[Rotation], change[TotalScale], change[ContentPosition], change[ContentSize],
                          change[ContentRotation], change[ContentScale]);

    if (!final)
        return;
    // After the last frame, position and total scale count as settled; the other change flags stay
    // as stored.
    active[ActiveTranslate] = false;
    active[ActiveScale] = false;
    change[Position] = false;
    change[TotalScale] = false;
    if (change[Scale]) {
        change[Scale] = false;
        if (item->notifyMetricEnd) {
            item->notifyMetricEnd = false;
            item->doSignalChangeItem(CVGGraphicsItem::VGGI_CC_METRIC_END);
        }
    }
    // A view scale change ends with the one-shot scale-end signal.
    if (change[ViewScale]) {
        change[ViewScale] = false;
        if (item->notifyScaleEnd) {
            item->notifyScaleEnd = false;
            item->doSignalChangeItem(CVGGraphicsItem::VGGI_CC_SCALE_END);
        }
    }
}
