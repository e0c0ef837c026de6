// CVGPageView: undo and redo. In Edit mode the step is picked by time across
// the item-property engines of the edited spread's pages and every recorded
// item is animated back to its recorded state, stage by stage; in Preview
// mode the page-structure engine's record restores the spreads, their pages
// and their order. GUI thread. The loader is paused while a stage changes
// items (pages and items change parents and come and go); the waits for a
// stage's animations deliver events, so items are held as QPointers.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"

#include <controls/cvgctrlpage.h>
#include <controls/uiwait.h>
#include <render/cvggiundoengine.h>
#include <render/cvgpgundoengine.h>

#include "pageslock_p.h"
#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace pvitem;

namespace {

// Puts `item` directly below `next` among its siblings, or on top without one.
void stackBelow(CVGGraphicsItem *item, CVGGraphicsItem *next)
{
    QGraphicsItem *parent = item->parentItem();
    if (!parent)
        return;
    // A next that is the item itself or not its sibling counts as none, which puts the item on
    // top.
    if (next && (next == item || next->parentItem() != parent))
        next = nullptr;
    const QList<QGraphicsItem *> siblings = parent->childItems();
    const int at = siblings.indexOf(item);
    const int nextAt = next ? siblings.indexOf(next) : siblings.size();
    // Example: siblings [a, b, item, c] with next a. Here nextAt 0 < at 2, so one stackBefore
    // suffices. With [item, b, c, next], b and c are each stacked before item, giving [b, c, item,
    // next].
    if (nextAt < at) {
        item->stackBefore(next);
        return;
    }
    // stackBefore moves only an item lying above its sibling: lift the ones
    // between past it instead.
    for (int i = at + 1; i < nextAt; ++i)
        siblings.at(i)->stackBefore(item);
}

// `from` moved by 360 degrees towards `to` when they lie more than half a
// turn apart, so the animation takes the short way.
double shortTurnFrom(double from, double to)
{
    // From 350 to 10 the gap is 340, and to < from, so from becomes -10. The animation then turns
    // 20 degrees instead of 340.
    if (std::fabs(to - from) > 180.0)
        return to < from ? from - 360.0 : from + 360.0;
    return from;
}

QRectF centred(const CVGGraphicsItem *item, const QSizeF &size)
{
    // The result is in the item's own coordinates. For a 200x100 item and size 50x50 it is (75,
    // 25, 50, 50).
    return QRectF(item->rect.width() * 0.5 - size.width() * 0.5, item->rect.height() * 0.5 - size.height() * 0.5,
                  size.width(), size.height());
}

} // namespace

// One stage collects the items whose source or content is emptied once their fade-out ends. It
// also holds the one item whose animations the stage waits for.
struct CVGPageView::UndoStage
{
    QList<QPointer<CVGGraphicsItem>> clearSource;
    QList<QPointer<CVGGraphicsItem>> clearContent;
    QPointer<CVGGraphicsItem> tracked;
    bool trackedByGeometry = false;

    // The first fade of a stage sets tracked. A started geometry animation in applySnapshot
    // replaces it regardless.
    void fadeStarted(CVGGraphicsItem *item)
    {
        if (!tracked)
            tracked = item;
    }
};

void CVGPageView::undo()
{
    undoRedo(false);
}

void CVGPageView::redo()
{
    undoRedo(true);
}

void CVGPageView::undoRedo(bool redo)
{
    // The busy scope covers every stage and wait of the step; if it cannot be taken, nothing is
    // undone.
    CVGBusyScope busy(this, redo ? "redo" : "undo");
    if (!busy.ok())
        return;
    if (mode == VGPV_EDIT)
        undoRedoEdit(redo);
    else if (mode == VGPV_PREVIEW)
        undoRedoPreview(redo);
}

void CVGPageView::undoRedoEdit(bool redo)
{
    if (!scene || !scene->editedContainer)
        return;
    QList<CVGGraphicsItem *> pages;
    for (CVGGraphicsItem *c : childItemsOf(scene->editedContainer))
        if (c->type == CVGGraphicsItem::VGGI_PAGE)
            pages.append(c);
    if (pages.isEmpty())
        return;

    // The step: undo takes the newest head time, redo the oldest one among
    // the pages that have one, so that one call moves exactly one step.
    qint64 reference = 0;
    bool found = false;
    for (CVGGraphicsItem *p : qAsConst(pages)) {
        CVGGIUndoEngine *e = p->undoEngine;
        if (!e)
            continue;
        const bool has = redo ? !e->redoRecords.isEmpty() : !e->undoRecords.isEmpty();
        if (!has)
            continue;
        const qint64 t = redo ? e->redoTime() : e->undoTime();
        // Undo head times 5 and 8 give reference 8; redo head times 5 and 8 give 5.
        if (!found || (redo ? t < reference : t > reference))
            reference = t;
        found = true;
    }
    if (!found)
        return;
    QList<QList<CVGGIUndoRecord>> kept;
    {
        for (CVGGraphicsItem *p : qAsConst(pages)) {
            CVGGIUndoEngine *e = p->undoEngine;
            if (!e)
                continue;
            // Each engine whose head matches the reference gives up its step's records. For undo,
            // >= against the newest time amounts to equality. Engines with other times keep their
            // heads for later calls.
            if (redo ? (!e->redoRecords.isEmpty() && e->redoTime() == reference)
                     : (!e->undoRecords.isEmpty() && e->undoTime() >= reference))
                kept.append(redo ? e->redo() : e->undo());
        }
    }

    QList<QPointer<CVGGraphicsItem>> selection;
    bool released = false;
    bool applied = false;
    // Stage k takes the k-th record of every kept list and ends when no list has one. Lists of 3
    // and 1 records give a first stage of two records, then two stages of one.
    for (int k = 0;; ++k) {
        QList<const CVGGIUndoRecord *> records;
        for (const QList<CVGGIUndoRecord> &list : qAsConst(kept))
            if (list.size() > k)
                records.append(&list.at(k));
        if (records.isEmpty())
            break;
        UndoStage stage;
        {
            CVGLoaderPause pause(this);
            for (const CVGGIUndoRecord *record : qAsConst(records))
                for (int i = record->items.size() - 1; i >= 0; --i) {
                    const CVGGIUndoItem &e = record->items.at(i);
                    if (!e.item)
                        continue;
                    // Controls are released once, and only when some recorded item still exists,
                    // so an empty step leaves them as they are.
                    if (!released) {
                        releaseControls();
                        released = true;
                    }
                    applied = true;
                    applySnapshot(e, &stage, &selection);
                }
        }
        // The wait delivers events, so the tracked item and the scene may be gone afterwards; both
        // are checked through pointers.
        if (stage.tracked) {
            QPointer<CVGGraphicsItem> t = stage.tracked;
            uiWaitWhile([&t]() {
                return t && (t->inProcessMetric() || t->inProcessOpaqSource() || t->inProcessOpaqContent());
            });
        }
        if (!scene)
            return;
        CVGLoaderPause pause(this);
        // Sources and contents are emptied only now, after their fade to 0. Fades are reset to 1
        // so a later source shows at full opacity.
        for (const QPointer<CVGGraphicsItem> &i : qAsConst(stage.clearSource)) {
            if (!i)
                continue;
            i->setSource(QString());
            i->stopAnimOpaqSource();
            i->fadeSource = 1.0;
            i->update();
        }
        for (const QPointer<CVGGraphicsItem> &i : qAsConst(stage.clearContent)) {
            if (!i)
                continue;
            i->setSourceContent(QString());
            i->stopAnimOpaqContent();
            i->fadeContent = 1.0;
            i->update();
        }
    }
    // A step that touched no item keeps the current selection.
    if (!applied || !scene)
        return;
    QList<QGraphicsItem *> chosen;
    for (const QPointer<CVGGraphicsItem> &i : qAsConst(selection))
        if (i)
            chosen.append(i.data());
    // The new selection is the items recorded as selected that still exist, collected from all
    // stages.
    setItemsToControl(chosen);
    controlRefresh(nullptr);
}

void CVGPageView::applySnapshot(const CVGGIUndoItem &e, UndoStage *stagePtr,
                                QList<QPointer<CVGGraphicsItem>> *selection)
{
    UndoStage &stage = *stagePtr;
    CVGGraphicsItem *item = e.item.data();
    using F = CVGGIUndoItem;
    // deletion means the removal state is part of the record. With recordedGone the item goes out:
    // it shrinks and is then removed. Otherwise it comes back under its recorded parent, below its
    // recorded next sibling.
    const bool deletion = e.changed(F::RemovalChanged);
    const bool recordedGone = e.stateDel != CVGGraphicsItem::VGGI_LIVE;
    bool geometry = false;
    bool newContent = false;
    bool removedContent = false;

    if (deletion) {
        if (recordedGone) {
            item->setStateDel(CVGGraphicsItem::VGGI_REMOVING);
            item->notifyMetricEnd = true;
        } else {
            scene->unhibernateItem(item, e.parent.data(), 0);
            if (e.nextSibling && e.nextSibling->parentItem())
                stackBelow(item, e.nextSibling.data());
            if (e.selected)
                selection->append(item);
        }
    } else {
        if (e.selected)
            selection->append(item);
        if (e.changed(F::StackingChanged))
            stackBelow(item, e.nextSibling.data());
        // Any rect, rotation or stacking change needs the metric animation below; other properties
        // are set directly.
        geometry = e.changed(F::RectChanged) || e.changed(F::ContentRectChanged) || e.changed(F::RotationChanged)
                   || e.changed(F::ContentRotationChanged) || e.changed(F::StackingChanged);
    }
    // An item brought back also takes back what else the step changed on it
    // (a script's bracket may edit an item and then delete it); one on its
    // way out needs nothing more.
    if (!deletion || !recordedGone) {
        if (e.changed(F::TypeChanged))
            item->setType(CVGGraphicsItem::VGGIType(e.type));
        if (e.changed(F::KindChanged))
            item->kind = e.kind;
        if (e.changed(F::SourceChanged) || e.changed(F::EncodedSourceChanged)) {
            // A recorded source replaces the current one with the hash use counts moved over, and
            // fades in from 0. An empty one fades the current source out; the actual clear waits
            // for the end of the stage.
            if (!e.source.isEmpty()) {
                item->delHashUseSrc();
                item->setSource(e.source);
                item->hashUseSrc = e.hashUseSrc;
                item->addHashUseSrc();
                item->stopAnimOpaqSource();
                item->startAnimOpaqSource(0.0, 1.0);
            } else {
                stage.clearSource.append(item);
                item->delHashUseSrc();
                item->startAnimOpaqSource(item->fadeSource, 0.0);
            }
            stage.fadeStarted(item);
        }
        // The clip is recorded absolute but set as fractions of the rect; a zero-sized rect is
        // skipped. For a 200x100 rect, clip (50, 25, 100, 50) becomes (0.25, 0.25, 0.5, 0.5).
        if (e.changed(F::ClipRectChanged) && item->rect.width() != 0.0 && item->rect.height() != 0.0)
            item->setRectClipRaw(QRectF(e.rectClip.x() / item->rect.width(), e.rectClip.y() / item->rect.height(),
                                        e.rectClip.width() / item->rect.width(),
                                        e.rectClip.height() / item->rect.height()));
        if (e.changed(F::ContentChanged) || e.changed(F::EncodedContentChanged)) {
            // Content that comes or goes always animates its geometry, even when no rect is part
            // of the record.
            geometry = true;
            if (!e.content.isEmpty()) {
                newContent = true;
                item->delHashUseContent();
                item->setSourceContent(e.content);
                item->hashUseContent = e.hashUseContent;
                item->addHashUseContent();
                item->stopAnimOpaqContent();
                item->startAnimOpaqContent(0.0, 1.0);
            } else {
                removedContent = true;
                stage.clearContent.append(item);
                item->delHashUseContent();
                item->startAnimOpaqContent(item->fadeContent, 0.0);
            }
            stage.fadeStarted(item);
        }
        if (e.changed(F::TextChanged))
            item->setSourceText(e.text);
        if (e.changed(F::FontChanged))
            item->setFontText(e.font);
        if (e.changed(F::FontSizeChanged))
            item->setFontSize(e.fontSize);
        if (e.changed(F::AlignChanged))
            item->setAlignText(e.align);
        if (e.changed(F::TextColorChanged))
            item->setColorText(e.textColor.rgba());
        if (e.changed(F::VectorChanged))
            item->setVectorText(e.vector);
        if (e.changed(F::OpacitySourceChanged))
            item->opacitySource = e.opacitySource;
        if (e.changed(F::OpacityChanged))
            item->opacity = e.opacity;
        if (e.changed(F::OpacityExtraChanged))
            item->opacityExtra = e.opacityExtra;
        // Colour channels are capped at 1.0.
        if (e.changed(F::ColorRChanged))
            item->colorR = std::min(e.colorR, 1.0);
        if (e.changed(F::ColorGChanged))
            item->colorG = std::min(e.colorG, 1.0);
        if (e.changed(F::ColorBChanged))
            item->colorB = std::min(e.colorB, 1.0);
        if (e.changed(F::MirrorChanged))
            item->mirror = e.mirror;
        if (e.changed(F::BackgroundChanged))
            item->bgColor = e.bgColor;
        item->update();
        // A plain property change ends here; a brought-back item goes on to its grow animation.
        if (!deletion && !geometry)
            return;
    }

    const double rotationTo = e.rotation;
    const double rotationFrom = shortTurnFrom(item->rotation(), rotationTo);
    const double contentRotationTo = e.rotationContent;
    // New content starts at its recorded rotation, centred at its recorded size and at scale 0, so
    // it grows in place. Removed content shrinks about the centre from 1 to 0.4.
    const double contentRotationFrom = shortTurnFrom(newContent ? e.rotationContent : item->rotationContent,
                                                     contentRotationTo);
    const QRectF contentFrom = newContent ? centred(item, e.rectContent.size()) : item->rectContent;
    const QRectF contentTo = removedContent ? centred(item, item->rectContent.size()) : e.rectContent;
    // An item going out shrinks to scale 0; any other item animates to scale 1.
    const double scaleTo = deletion && recordedGone ? 0.0 : 1.0;
    const double contentScaleFrom = newContent ? 0.0 : removedContent ? 1.0 : item->scaleContent;
    const double contentScaleTo = removedContent ? 0.4 : 1.0;
    const bool started = item->setAnimMetricValues(item->rect, e.rect, rotationFrom, rotationTo, contentFrom,
                                                   contentTo, contentRotationFrom, contentRotationTo, item->scale,
                                                   scaleTo, contentScaleFrom, contentScaleTo, item->scaleView,
                                                   item->scaleView, false);
    // A started geometry animation becomes the stage's tracked item, replacing any fade tracked
    // before it.
    if (started) {
        item->startAnimMetric();
        stage.tracked = item;
        stage.trackedByGeometry = true;
    } else if (deletion && recordedGone) {
        // Nothing to shrink: the removal ends now.
        item->notifyMetricEnd = false;
        // notifyMetricEnd, set when the removal began, is cleared again here because no animation
        // will end.
        item->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
        scene->queueRemoval(item);
    }
}

void CVGPageView::undoRedoPreview(bool redo)
{
    // Preview undo is refused while the page control animates or is dragged in any state.
    if (!scene || scene->containers.isEmpty() || !scene->undoEngine || !scene->ctrlPage
        || scene->ctrlPage->inAnimMetric() || scene->ctrlPage->dragState != 0)
        return;
    // Pages change parents and spreads come and go under the loader.
    CVGLoaderPause pause(this);
    if (!scene)
        return;
    // The engine is given the current spreads and returns the recorded ones; an empty result means
    // no step.
    const QList<CVGPGUndoItem> entries =
        redo ? scene->undoEngine->redo(scene->containers) : scene->undoEngine->undo(scene->containers);
    if (entries.isEmpty())
        return;

    // spreads and pages come out in record order, which becomes the new order of both scene lists.
    QList<QGraphicsItem *> spreads;
    QList<QGraphicsItem *> pages;
    QList<QGraphicsItem *> selection;
    for (const CVGPGUndoItem &s : entries) {
        if (!s.item)
            continue;
        spreads.append(s.item.data());
        for (const CVGPGUndoItem &p : s.children)
            if (p.item) {
                pages.append(p.item.data());
                if (p.item->selected)
                    selection.append(p.item.data());
            }
    }
    setItemsToControl(selection);
    if (scene->ctrl)
        scene->ctrl->updateItems(scaleViewPreview, scrollHDelta, nullptr);

    // Pages missing from the record are dropped. Pages of a spread dropped as a whole are left out
    // here, because they go with their spread.
    QList<QGraphicsItem *> pagesToDrop;
    for (QGraphicsItem *g : qAsConst(scene->pagesAll))
        if (!pages.contains(g))
            pagesToDrop.append(g);
    QList<QGraphicsItem *> spreadsToDrop;
    for (QGraphicsItem *g : qAsConst(scene->containers))
        if (!spreads.contains(g)) {
            spreadsToDrop.append(g);
            for (QGraphicsItem *c : g->childItems())
                pagesToDrop.removeAll(c);
        }
    // A dropped spread shrinks from 1 to 0. If the animation does not start, it is marked removed
    // and queued for removal at once.
    for (QGraphicsItem *g : qAsConst(spreadsToDrop)) {
        CVGGraphicsItem *s = as(g);
        if (!s)
            continue;
        s->layoutScale = 0.0;
        s->notifyMetricEnd = true;
        s->setStateDel(CVGGraphicsItem::VGGI_REMOVING);
        const QPointF at = s->rect.topLeft();
        if (s->setAnimMetricValues(at, at, 1.0, 0.0, scaleViewPreview, scaleViewPreview, false)) {
            s->startAnimMetric();
        } else {
            s->notifyMetricEnd = false;
            s->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
            scene->queueRemoval(s);
        }
    }
    // The remaining dropped pages are taken out of the spread they still sit in.
    for (QGraphicsItem *g : qAsConst(pagesToDrop)) {
        CVGGraphicsItem *p = as(g);
        CVGGraphicsItem *s = p ? p->getParent() : nullptr;
        if (s && s->type == CVGGraphicsItem::VGGI_CONTAINER)
            s->delChild(p);
    }
    // Each recorded spread is taken out of its scene and added back through the QGraphicsScene
    // base call, which skips any override in the view's scene.
    for (QGraphicsItem *g : qAsConst(spreads))
        if (g->scene())
            g->scene()->removeItem(g);
    for (QGraphicsItem *g : qAsConst(spreads))
        scene->QGraphicsScene::addItem(g);
    // Pages are unparented so that the pass below can attach them again in record order.
    for (QGraphicsItem *g : qAsConst(pages))
        g->setParentItem(nullptr);

    QList<CVGGraphicsItem *> restore;
    for (const CVGPGUndoItem &s : entries) {
        CVGGraphicsItem *spread = s.item.data();
        if (!spread)
            continue;
        // A spread being restored is set to view scale and scale 1 here. Its unhibernation waits
        // until its pages are attached.
        if (spread->stateDel != CVGGraphicsItem::VGGI_LIVE) {
            spread->setScaleView(scaleViewPreview);
            spread->layoutScale = 1.0;
            spread->setScale(1.0);
            restore.append(spread);
        }
        // One pass in record order: the spread's child order is its page
        // order, and the next snapshot reads it from there. A page brought
        // back is attached where it stands in the record, not ahead of the
        // live pages.
        for (const CVGPGUndoItem &p : s.children) {
            CVGGraphicsItem *page = p.item.data();
            if (!page)
                continue;
            if (page->stateDel != CVGGraphicsItem::VGGI_LIVE) {
                // Pages of a spread that is itself restored are not unhibernated one by one. A
                // returning page grows from 0 to 1.
                if (!restore.contains(spread))
                    scene->unhibernateItem(page, spread, 0);
                const QPointF at = page->rect.topLeft();
                if (page->setAnimMetricValues(at, at, 0.0, 1.0, scaleViewPreview, scaleViewPreview, false))
                    page->startAnimMetric();
            }
            page->setParentItem(p.parent.data());
        }
    }
    for (CVGGraphicsItem *spread : qAsConst(restore))
        scene->unhibernateItem(spread, nullptr, 0);
    // Spread properties are computed at scale 1; restored spreads are then set to 0 for their
    // entry.
    for (QGraphicsItem *g : qAsConst(spreads))
        scene->calcContainerProperties(as(g));
    for (CVGGraphicsItem *spread : qAsConst(restore))
        spread->setScale(0.0);
    scene->ctrlPage->equalizeChildsFromList(pages);
    {
        // All lists are replaced together under the pages lock, with both iterators reset to 0.
        CVGPagesLock lock(&scene->mutex);
        scene->countContainers = spreads.size();
        scene->pagesAll = pages;
        scene->containers = spreads;
        scene->containersIter = 0;
        scene->pagesIter = 0;
    }
    scene->countPages = pages.size();
    scene->calcPagePermission();

    setPrevFromCurent();
    calcScale(scalePreview);
    // The horizontal scroll position is read before the metrics are recomputed and set back
    // afterwards, so the view does not jump. It is 0 without a scroll bar.
    const int h = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
    calcViewMetrics();
    paintBox->setPosScroll(Qt::Horizontal, h, false);
    panH = scrollH = hasScroll ? h : 0;
    scrollHDelta = scrollH - scrollHPrev;
    scrolling = false;
    calcItemsMetrics(VGPV_CC_PAGES);
}
