/*
 * Replays undo records onto live items. Within each record, every entry is applied in turn:
 * removal or revival first, then each flagged property. The entries whose item came back or whose
 * stacking changed are restacked only after the whole record is applied. Removal and revival go
 * through the host when there is one, otherwise through the item's own hibernation and parent
 * calls.
 */
#include "cvggiundoapply.h"

#include "cvggraphicsitem.h"

#include "storage/cvgstorage.h"

#include <algorithm>

namespace {

// An item that is being removed or is already removed counts as gone, so it is neither restacked
// nor used as a stacking anchor.
bool going(const CVGGraphicsItem *item)
{
    return item->stateDel == CVGGraphicsItem::VGGI_REMOVING || item->stateDel == CVGGraphicsItem::VGGI_REMOVED;
}

void countUsesAgain(CVGGraphicsItem *item)
{
    // Only an item whose uses were released adds them back, and the flag is cleared at that
    // moment, so reviving twice does not count twice. Children are walked because they return with
    // the item.
    if (item->hashUseReleased) {
        item->hashUseReleased = false;
        item->addHashUseSrc();
        item->addHashUseContent();
    }
    for (QGraphicsItem *child : item->childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
            countUsesAgain(c);
}

void revive(CVGGraphicsItem *item, CVGGraphicsItem *parent, CVGUndoApplyHost *host)
{
    if (host) {
        host->reviveItem(item, parent);
        return;
    }
    item->unhibernate(parent);
    countUsesAgain(item);
    // The metric animation is stopped before the scale is reset to 1.0, so a frame of a removal
    // shrink cannot write over that scale.
    item->stopAnimMetric();
    item->setScale(1.0);
}

void remove(CVGGraphicsItem *item, CVGUndoApplyHost *host)
{
    if (host) {
        host->removeItem(item);
        return;
    }
    if (CVGGraphicsItem *parent = item->getParent())
        parent->delChild(item);
}

// Puts the item just below `next` among its siblings, or on top when there
// is no next sibling. (stackBefore moves an item only when it lies above its
// sibling: an item below is lifted by moving the ones between under it.)
void restack(CVGGraphicsItem *item, CVGGraphicsItem *next)
{
    QGraphicsItem *parent = item->parentItem();
    if (!parent)
        return;
    // An unusable anchor (the item itself, a non-sibling, or an item that is going) makes the item
    // go on top instead.
    if (next && (next == item || next->parentItem() != parent || going(next)))
        next = nullptr;
    const QList<QGraphicsItem *> children = parent->childItems();
    const int at = children.indexOf(item);
    const int nextAt = next ? children.indexOf(next) : children.size();
    // Example: children [A, item, B, C] with next = C give at = 1 and nextAt = 3, so B is stacked
    // before item, leaving [A, B, item, C]. With next = A, nextAt is 0, which is less than 1, so
    // item is stacked before A directly.
    if (nextAt < at) {
        item->stackBefore(next);
        return;
    }
    for (int i = at + 1; i < nextAt; ++i)
        children.at(i)->stackBefore(item);
}

void setSourceAndKey(CVGGraphicsItem *item, bool content, const QString &path, const QByteArray &key)
{
    if (content) {
        item->delHashUseContent();
        item->setSourceContent(path);
        item->hashUseContent = key;
        item->addHashUseContent();
    } else {
        item->delHashUseSrc();
        item->setSource(path);
        item->hashUseSrc = key;
        item->addHashUseSrc();
    }
}

// Removal and properties; true when the item came back from removal.
bool applyEntry(const CVGGIUndoItem &e, CVGUndoApplyHost *host)
{
    CVGGraphicsItem *item = e.item.data();
    if (!item)
        return false;
    bool restored = false;
    if (e.changed(CVGGIUndoItem::RemovalChanged)) {
        // Only a real transition acts. A recorded live state revives an item that is going, and a
        // recorded removed state removes one that is still live; when the states already match,
        // nothing changes.
        const bool wasLive = e.stateDel == CVGGraphicsItem::VGGI_LIVE;
        if (wasLive && going(item)) {
            revive(item, e.parent.data(), host);
            restored = true;
        } else if (!wasLive && !going(item)) {
            remove(item, host);
        }
    }
    if (e.changed(CVGGIUndoItem::TypeChanged))
        item->setType(CVGGraphicsItem::VGGIType(e.type));
    if (e.changed(CVGGIUndoItem::KindChanged))
        item->kind = e.kind;
    if (e.changed(CVGGIUndoItem::RectChanged)) {
        // A running metric animation would keep writing its own geometry over the restored rect,
        // so it is stopped first.
        item->stopAnimMetric();
        item->setRect(e.rect);
    }
    if (e.changed(CVGGIUndoItem::ContentRectChanged))
        item->setRectContent(e.rectContent);
    // The clip is stored as fractions of the rect as it is now set: a clip x of 50 on a rect 200
    // wide gives 0.25. A zero width or height skips the clip, so there is no division by zero.
    if (e.changed(CVGGIUndoItem::ClipRectChanged) && item->rect.width() != 0.0 && item->rect.height() != 0.0)
        item->setRectClipRaw(QRectF(e.rectClip.x() / item->rect.width(), e.rectClip.y() / item->rect.height(),
                                    e.rectClip.width() / item->rect.width(),
                                    e.rectClip.height() / item->rect.height()));
    if (e.changed(CVGGIUndoItem::RotationChanged))
        item->setRotation(e.rotation);
    if (e.changed(CVGGIUndoItem::ContentRotationChanged))
        item->setRotationContent(e.rotationContent);
    if (e.changed(CVGGIUndoItem::OpacitySourceChanged))
        item->opacitySource = e.opacitySource;
    if (e.changed(CVGGIUndoItem::OpacityChanged))
        item->opacity = e.opacity;
    if (e.changed(CVGGIUndoItem::OpacityExtraChanged))
        item->opacityExtra = e.opacityExtra;
    if (e.changed(CVGGIUndoItem::MirrorChanged))
        item->mirror = e.mirror;
    if (e.changed(CVGGIUndoItem::ColorRChanged))
        item->colorR = e.colorR;
    if (e.changed(CVGGIUndoItem::ColorGChanged))
        item->colorG = e.colorG;
    if (e.changed(CVGGIUndoItem::ColorBChanged))
        item->colorB = e.colorB;
    if (e.changed(CVGGIUndoItem::BackgroundChanged))
        item->bgColor = e.bgColor;
    if (e.changed(CVGGIUndoItem::SourceChanged) || e.changed(CVGGIUndoItem::EncodedSourceChanged))
        setSourceAndKey(item, false, e.source, e.hashUseSrc);
    if (e.changed(CVGGIUndoItem::ContentChanged) || e.changed(CVGGIUndoItem::EncodedContentChanged)) {
        const QRectF keep = e.rectContent;
        setSourceAndKey(item, true, e.content, e.hashUseContent);
        // An emptied content clears its rect; the recorded one comes back.
        item->setRectContent(keep);
    }
    if (e.changed(CVGGIUndoItem::TextChanged))
        item->setSourceText(e.text);
    if (e.changed(CVGGIUndoItem::FontChanged))
        item->setFontText(e.font);
    if (e.changed(CVGGIUndoItem::FontSizeChanged))
        item->setFontSize(e.fontSize);
    if (e.changed(CVGGIUndoItem::AlignChanged))
        item->setAlignText(e.align);
    if (e.changed(CVGGIUndoItem::TextColorChanged))
        item->setColorText(e.textColor.rgb());
    if (e.changed(CVGGIUndoItem::VectorChanged))
        item->setVectorText(e.vector);
    item->update();
    return restored;
}

} // namespace

void applyUndoRecords(const QList<CVGGIUndoRecord> &records, CVGUndoApplyHost *host)
{
    for (const CVGGIUndoRecord &record : records) {
        QList<const CVGGIUndoItem *> restack;
        for (const CVGGIUndoItem &entry : record.items) {
            const bool restored = applyEntry(entry, host);
            // A revived item is restacked even without a stacking flag, so it returns to its
            // recorded place among its siblings.
            if (entry.item && (restored || entry.changed(CVGGIUndoItem::StackingChanged)))
                restack.append(&entry);
        }
        // Stacking last, once every item of the record is back, from the top
        // down: each item goes just below its recorded next sibling, which is
        // already in place.
        std::sort(restack.begin(), restack.end(),
                  [](const CVGGIUndoItem *a, const CVGGIUndoItem *b) { return a->siblingIndex > b->siblingIndex; });
        // Entries with a negative sibling index, a vanished item or an item that is now going stay
        // where they are.
        for (const CVGGIUndoItem *entry : restack)
            if (entry->siblingIndex >= 0 && entry->item && !going(entry->item.data()))
                ::restack(entry->item.data(), entry->nextSibling.data());
    }
}
