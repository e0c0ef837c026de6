// CVGGraphicsItem: its geometry animation and five fades, made on first use.
// GUI thread.
#include "cvggraphicsitem.h"

#include "cvggimetricanim.h"
#include "cvggiopaqanim.h"
#include "cvggraphicsitem_p.h"

// Makes the geometry animation once, on first need. Only the setAnimMetricValues overloads call
// this; start, stop and the inProcess queries treat a null animMetric as "not running" and never
// create it.
void CVGGraphicsItem::ensureMetricAnim()
{
    if (!animMetric)
        animMetric = new CVGGIMetricAnim(this);
}

// Maps a fade kind to the member that holds its animation and creates that animation on first use.
// Any kind other than Source, Content, Preview or Text falls to the red-field member. An unknown
// kind therefore creates or reuses the red-field fade, and a fade created here is built with that
// unknown value as its Type.
CVGGIOpaqAnim *CVGGraphicsItem::ensureOpaqAnim(int kind)
{
    CVGGIOpaqAnim **slot = nullptr;
    switch (kind) {
    case CVGGIOpaqAnim::Source: slot = &animOpaqSource; break;
    case CVGGIOpaqAnim::Content: slot = &animOpaqContent; break;
    case CVGGIOpaqAnim::Preview: slot = &animOpaqPreview; break;
    case CVGGIOpaqAnim::Text: slot = &animOpaqText; break;
    default: slot = &animOpaqRedField; break;
    }
    // The slot points at the member itself, so the new fade is stored in the item. A later call
    // with the same kind returns the existing object.
    if (!*slot)
        *slot = new CVGGIOpaqAnim(this, CVGGIOpaqAnim::Type(kind));
    return *slot;
}

bool CVGGraphicsItem::setAnimMetricValues(const QPointF &posFrom, const QPointF &posTo, double scaleFrom,
                                          double scaleTo, double viewFrom, double viewTo, bool force)
{
    // One non-finite endpoint refuses the whole set. Nothing is created and false is returned, so
    // a NaN never reaches the animation's values.
    if (!vgFinite(posFrom) || !vgFinite(posTo) || !vgFinite(scaleFrom) || !vgFinite(scaleTo) || !vgFinite(viewFrom)
        || !vgFinite(viewTo))
        return false;
    ensureMetricAnim();
    return animMetric->setValues(posFrom, posTo, scaleFrom, scaleTo, viewFrom, viewTo, force);
}

// Adds rotation endpoints to the position, scale and view pair, under the same refusal rule.
bool CVGGraphicsItem::setAnimMetricValues(const QPointF &posFrom, const QPointF &posTo, double scaleFrom,
                                          double scaleTo, double viewFrom, double viewTo, double rotationFrom,
                                          double rotationTo, bool force)
{
    if (!vgFinite(posFrom) || !vgFinite(posTo) || !vgFinite(scaleFrom) || !vgFinite(scaleTo) || !vgFinite(viewFrom)
        || !vgFinite(viewTo) || !vgFinite(rotationFrom) || !vgFinite(rotationTo))
        return false;
    ensureMetricAnim();
    return animMetric->setValues(posFrom, posTo, scaleFrom, scaleTo, viewFrom, viewTo, rotationFrom, rotationTo,
                                 force);
}

// This overload also drives the content rect, content rotation and content scale. All fourteen
// values are checked before the animation is made.
bool CVGGraphicsItem::setAnimMetricValues(const QRectF &rectFrom, const QRectF &rectTo, double rotationFrom,
                                          double rotationTo, const QRectF &contentFrom, const QRectF &contentTo,
                                          double contentRotationFrom, double contentRotationTo, double scaleFrom,
                                          double scaleTo, double contentScaleFrom, double contentScaleTo,
                                          double viewFrom, double viewTo, bool force)
{
    if (!vgFinite(rectFrom) || !vgFinite(rectTo) || !vgFinite(rotationFrom) || !vgFinite(rotationTo)
        || !vgFinite(contentFrom) || !vgFinite(contentTo) || !vgFinite(contentRotationFrom)
        || !vgFinite(contentRotationTo) || !vgFinite(scaleFrom) || !vgFinite(scaleTo) || !vgFinite(contentScaleFrom)
        || !vgFinite(contentScaleTo) || !vgFinite(viewFrom) || !vgFinite(viewTo))
        return false;
    ensureMetricAnim();
    return animMetric->setValues(rectFrom, rectTo, rotationFrom, rotationTo, contentFrom, contentTo,
                                 contentRotationFrom, contentRotationTo, scaleFrom, scaleTo, contentScaleFrom,
                                 contentScaleTo, viewFrom, viewTo, force);
}

// Returns false when no values were ever set, because animMetric exists only after a setter ran.
bool CVGGraphicsItem::startAnimMetric()
{
    return animMetric && animMetric->start();
}

// An animation that is not running is left alone rather than stopped again.
void CVGGraphicsItem::stopAnimMetric()
{
    if (animMetric && animMetric->running)
        animMetric->stop();
}

bool CVGGraphicsItem::inProcessMetric() const
{
    return animMetric && animMetric->running;
}

bool CVGGraphicsItem::inProcessTranslate() const
{
    // The active flags say which channels the last set of values changes. They are read without
    // checking running, so they keep reporting after the animation ends until setValues rewrites
    // them.
    return animMetric && animMetric->active[CVGGIMetricAnim::ActiveTranslate];
}

bool CVGGraphicsItem::inProcessScale() const
{
    return animMetric && animMetric->active[CVGGIMetricAnim::ActiveScale];
}

bool CVGGraphicsItem::inProcessRotate() const
{
    return animMetric && animMetric->active[CVGGIMetricAnim::ActiveRotate];
}

bool CVGGraphicsItem::inProcessSize() const
{
    return animMetric && animMetric->active[CVGGIMetricAnim::ActiveSize];
}

// True while any of the item's own channels is flagged: position, rotation, size or scale.
bool CVGGraphicsItem::inProcessSource() const
{
    return inProcessTranslate() || inProcessRotate() || inProcessSize() || inProcessScale();
}

bool CVGGraphicsItem::inProcessTranslateContent() const
{
    return animMetric && animMetric->active[CVGGIMetricAnim::ActiveContentTranslate];
}

bool CVGGraphicsItem::inProcessRotateContent() const
{
    return animMetric && animMetric->active[CVGGIMetricAnim::ActiveContentRotate];
}

bool CVGGraphicsItem::inProcessSizedContent() const
{
    return animMetric && animMetric->active[CVGGIMetricAnim::ActiveContentSize];
}

bool CVGGraphicsItem::inProcessScaledContent() const
{
    return animMetric && animMetric->active[CVGGIMetricAnim::ActiveContentScale];
}

// The content counterpart of inProcessSource, covering the four content channels.
bool CVGGraphicsItem::inProcessContent() const
{
    return inProcessTranslateContent() || inProcessRotateContent() || inProcessSizedContent()
        || inProcessScaledContent();
}

// Applies one interpolated frame. Position and scale go through the short overload first, so a
// combined change lands in one setPosAndScale. Each other flagged channel is written only when it
// differs fuzzily from the current value, so a frame that changes nothing costs no recalculation.
void CVGGraphicsItem::animMetricEvent(const QPointF &pos, const QSizeF &size, double rot, double sc, double vw,
                                      const QPointF &contentPos, const QSizeF &contentSize, double contentRotation,
                                      double contentScale, bool translate, bool sized, bool rotate, bool scaled,
                                      bool translateContent, bool sizedContent, bool rotateContent,
                                      bool scaledContent)
{
    animMetricEvent(pos, sc, vw, translate, scaled);
    if (sized)
        setSize(size);
    if (rotate && !vgFuzzyEqual(rotation(), rot)) {
        // This calls the base rotation setter directly. It skips the item's own setRotation and
        // its finiteness check, so updateMetrics has to follow here.
        QGraphicsItem::setRotation(rot);
        updateMetrics();
    }
    if (translateContent && !vgFuzzyEqual(rectContent.topLeft(), contentPos)) {
        // Content values are written straight into the members. Each changed channel calls
        // updateMetrics on its own, and none refreshes the children.
        rectContent.moveTopLeft(contentPos);
        updateMetrics();
    }
    if (sizedContent && !vgFuzzyEqual(rectContent.size(), contentSize)) {
        rectContent.setSize(contentSize);
        updateMetrics();
    }
    if (rotateContent && !vgFuzzyEqual(rotationContent, contentRotation)) {
        rotationContent = contentRotation;
        updateMetrics();
    }
    if (scaledContent && !vgFuzzyEqual(scaleContent, contentScale)) {
        scaleContent = contentScale;
        updateMetrics();
    }
}

void CVGGraphicsItem::animMetricEvent(const QPointF &pos, double sc, double vw, bool translate, bool scaled)
{
    // Position alone moves rect and leaves the children's scales untouched. Scale alone uses
    // setScale(s, v), which does nothing for a region in overview. Both together go through
    // setPosAndScale, which refuses the move as well for such a region.
    if (translate && scaled) {
        setPosAndScale(pos, sc, vw);
    } else if (translate) {
        if (!vgFuzzyEqual(rect.topLeft(), pos)) {
            rect.moveTopLeft(pos);
            updateMetrics();
        }
    } else if (scaled) {
        setScale(sc, vw);
    }
}

// Jumps to the final state. Frame 1.0 applies the last values, and stop runs only if that frame
// did not already end the animation. After that, the children are brought to their end state too.
void CVGGraphicsItem::setAnimToEnd()
{
    if (animMetric && animMetric->running) {
        animMetric->frame(1.0);
        if (animMetric->running)
            animMetric->stop();
    }
    // Only the Source and Content fades are pushed to their end. The Text, Preview and red-field
    // fades keep running.
    for (CVGGIOpaqAnim *fade : {animOpaqSource, animOpaqContent})
        if (fade && fade->running)
            fade->frame(1.0);
    if (animOpaqSource) {
        // The qualified call runs QAbstractAnimation's stop, not any stop the fade class declares.
        // fadeSource is then set to 1.0 whatever the fade's target was.
        animOpaqSource->QAbstractAnimation::stop();
        fadeSource = 1.0;
    }
    if (animOpaqContent) {
        animOpaqContent->QAbstractAnimation::stop();
        fadeContent = 1.0;
    }
    for (QGraphicsItem *child : childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
            c->setAnimToEnd();
}

// The fade is made on first use, so start always has an object. The result is whatever the fade's
// start reports.
bool CVGGraphicsItem::startAnimOpaqSource(double from, double to)
{
    return ensureOpaqAnim(CVGGIOpaqAnim::Source)->start(from, to);
}

bool CVGGraphicsItem::startAnimOpaqContent(double from, double to)
{
    return ensureOpaqAnim(CVGGIOpaqAnim::Content)->start(from, to);
}

bool CVGGraphicsItem::startAnimOpaqText(double from, double to)
{
    return ensureOpaqAnim(CVGGIOpaqAnim::Text)->start(from, to);
}

bool CVGGraphicsItem::startAnimOpaqPreview(double from, double to)
{
    return ensureOpaqAnim(CVGGIOpaqAnim::Preview)->start(from, to);
}

bool CVGGraphicsItem::startAnimOpaqRedField(double from, double to)
{
    return ensureOpaqAnim(CVGGIOpaqAnim::RedField)->start(from, to);
}

// The stop functions never create a fade. A fade that was never started leaves them with nothing
// to do.
void CVGGraphicsItem::stopAnimOpaqSource()
{
    if (animOpaqSource)
        animOpaqSource->QAbstractAnimation::stop();
}

void CVGGraphicsItem::stopAnimOpaqContent()
{
    if (animOpaqContent)
        animOpaqContent->QAbstractAnimation::stop();
}

void CVGGraphicsItem::stopAnimOpaqText()
{
    if (animOpaqText)
        animOpaqText->QAbstractAnimation::stop();
}

void CVGGraphicsItem::stopAnimOpaqPreview()
{
    if (animOpaqPreview)
        animOpaqPreview->QAbstractAnimation::stop();
}

void CVGGraphicsItem::stopAnimOpaqRedField()
{
    if (animOpaqRedField)
        animOpaqRedField->QAbstractAnimation::stop();
}

// Running queries exist for four fades; the red field has none.
bool CVGGraphicsItem::inProcessOpaqSource() const
{
    return animOpaqSource && animOpaqSource->running;
}

bool CVGGraphicsItem::inProcessOpaqContent() const
{
    return animOpaqContent && animOpaqContent->running;
}

bool CVGGraphicsItem::inProcessOpaqText() const
{
    return animOpaqText && animOpaqText->running;
}

bool CVGGraphicsItem::inProcessOpaqPreview() const
{
    return animOpaqPreview && animOpaqPreview->running;
}

// An empty QRectF asks Qt to repaint the whole bounding rect. The new fade value changes every
// pixel the item draws.
void CVGGraphicsItem::animOpaqSourceEvent(double value)
{
    fadeSource = value;
    update(QRectF());
}

void CVGGraphicsItem::animOpaqContentEvent(double value)
{
    fadeContent = value;
    update(QRectF());
}

void CVGGraphicsItem::animOpaqTextEvent(double value)
{
    fadeText = value;
    update(QRectF());
}

void CVGGraphicsItem::animOpaqPreviewEvent(double value)
{
    fadePreview = value;
    update(QRectF());
}

void CVGGraphicsItem::animOpaqRedFieldEvent(double value)
{
    fadeRedField = value;
    // Any nonzero value shows the red field and exactly 0.0 hides it, so a fade that ends at 0
    // also hides the field.
    redFieldVisible = value != 0.0;
    update(QRectF());
}
