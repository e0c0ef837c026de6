/*
 * Drives one fade of a page item. start records the two opacities and restarts progress from 0.0,
 * and each timer frame turns progress into an opacity and hands it to the item's event for this
 * fade's kind. On the final frame it stops the animation, and if the item asked to be told, it
 * clears that request and signals the end code.
 */
#include "cvggiopaqanim.h"

#include "cvggraphicsitem.h"
#include "cvggraphicsitem_p.h"

CVGGIOpaqAnim::CVGGIOpaqAnim(CVGGraphicsItem *item_, Type kind_)
    : item(item_), kind(kind_)
{
    setDuration(300);
    setEasingCurve(QEasingCurve::Linear);
    setStartValue(0.0);
    setEndValue(1.0);
}

bool CVGGIOpaqAnim::start(double from, double to)
{
    if (vgFuzzyEqual(from, to))
        return false;
    // A fade that is already running towards the same target keeps its progress instead of jumping
    // back to `from`.
    if (running && vgFuzzyEqual(to, toOpacity))
        return false;
    fromOpacity = from;
    toOpacity = to;
    m_armed = true;
    // Stopping first makes the start begin again at progress 0 even in the middle of a fade, and
    // KeepWhenStopped keeps the object alive once it ends.
    QAbstractAnimation::stop();
    QAbstractAnimation::start(QAbstractAnimation::KeepWhenStopped);
    return true;
}

void CVGGIOpaqAnim::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    QVariantAnimation::updateState(newState, oldState);
    running = newState == QAbstractAnimation::Running;
}

void CVGGIOpaqAnim::updateCurrentValue(const QVariant &value)
{
    if (!m_armed)
        return;
    const double v = value.toDouble();
    // Progress at or past 1.0, within fuzzy tolerance, is the end. For a fade from 0.2 to 0.8, v =
    // 0.5 gives 0.2 + 0.5 * 0.6 = 0.5, and v = 1.0 gives exactly 0.8.
    const bool ended = v > 1.0 || vgFuzzyEqual(v, 1.0);
    if (ended)
        QAbstractAnimation::stop();
    // The last frame writes exactly the target.
    const double opacity = ended ? toOpacity : fromOpacity + v * (toOpacity - fromOpacity);
    bool *notice = nullptr;
    int code = 0;
    switch (kind) {
    case Source:
        item->animOpaqSourceEvent(opacity);
        notice = &item->notifyFadeSource;
        code = CVGGraphicsItem::VGGI_CC_FADE_SOURCE_END;
        break;
    case Content:
        item->animOpaqContentEvent(opacity);
        notice = &item->notifyFadeContent;
        code = CVGGraphicsItem::VGGI_CC_FADE_CONTENT_END;
        break;
    case Preview:
        item->animOpaqPreviewEvent(opacity);
        notice = &item->notifyFadePreview;
        code = CVGGraphicsItem::VGGI_CC_FADE_PREVIEW_END;
        break;
    case Text:
        item->animOpaqTextEvent(opacity);
        notice = &item->notifyFadeText;
        code = CVGGraphicsItem::VGGI_CC_FADE_TEXT_END;
        break;
    case RedField:
        item->animOpaqRedFieldEvent(opacity);
        break;
    }
    // The end is signalled once, because the flag is cleared before signalling; RedField has no
    // notice to clear.
    if (ended && notice && *notice) {
        *notice = false;
        item->doSignalChangeItem(code);
    }
}
