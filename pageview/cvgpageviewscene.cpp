/*
 * Keeps the book scene. Spreads (containers) sit at the top level, pages under them and content
 * items under pages, and the scene holds the spread and page lists, their counts and the
 * round-robin cursors a loader walks. Adding a spread registers it and its pages, and lays each
 * spread's live pages out side by side; page rights and makeup templates are then applied from the
 * permission metadata. Items hold book-use counts of their pictures, which hibernation, deletion
 * and makeup swaps give back or take again. Reordering pages sends leaving pages and spreads out
 * by animation and refills the spreads that remain. The page and visible-page lists are shared
 * under a mutex.
 */
#include "cvgpageviewscene.h"

#include "cvgpageview.h"
#include "cvgpageviewthread.h"
#include "pageviewlog.h"

#include <controls/cvgctrlgeom.h>
#include <controls/cvgctrlpage.h>
#include <document/cvgxmlfactoryold.h>
#include <render/cvggraphicsitem.h>
#include <render/cvgitemsetup.h>
#include <render/cvgpgundoengine.h>
#include <storage/cvcalculator.h>
#include <storage/cvgstorage.h>

#include "pageslock_p.h"
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

CVGGraphicsItem *asItem(QGraphicsItem *g)
{
    // Null for any graphics item that is not of the book's own item class.
    return dynamic_cast<CVGGraphicsItem *>(g);
}

QList<CVGGraphicsItem *> itemChildren(QGraphicsItem *parent)
{
    QList<CVGGraphicsItem *> out;
    for (QGraphicsItem *g : parent->childItems()) {
        if (CVGGraphicsItem *c = asItem(g))
            out.append(c);
    }
    return out;
}

// Releases the book-use counts of an item and everything under it that still
// holds them (a hibernated item has given its own back already).
void releaseUses(CVGGraphicsItem *item)
{
    // The flag stops a use from being given back twice; children are still visited when the parent
    // had already released its own.
    if (!item->hashUseReleased) {
        item->hashUseReleased = true;
        item->delHashUseSrc();
        item->delHashUseContent();
    }
    for (CVGGraphicsItem *c : itemChildren(item))
        releaseUses(c);
}

} // namespace

CVGPageViewScene::CVGPageViewScene(CVGPageView *view, CVGStorage *storage, CVGMakeup *makeup)
    : view(view)
{
    setItemIndexMethod(QGraphicsScene::NoIndex);
    // With a view, its storage and painter.
    this->storage = view ? view->storage : storage;
    this->makeup = view ? view->makeup : makeup;
    // Both controllers exist from the start: the page controller is the active one and the
    // geometry one is off.
    ctrlPage = new CVGCtrlPage(this, nullptr);
    ctrlGeom = new CVGCtrlGeom(this, nullptr);
    ctrlGeom->setEnabled(false);
    ctrl = ctrlPage;
}

CVGPageViewScene::~CVGPageViewScene()
{
    // Set first, so hibernation stops editing itemsHibernated and the page view can tell that the
    // scene is being torn down.
    destroying = true;
    // The undo records go first: they hold uses of the items.
    undoEngine.reset();
    // The list is emptied before its items are deleted, so it holds no pointers to deleted items
    // while they go.
    const QList<QGraphicsItem *> hibernated = itemsHibernated;
    itemsHibernated.clear();
    qDeleteAll(hibernated);
    // The items still in the scene go while it is still a book scene: each one's
    // last change notice reaches the page view, which reads `destroying` (after this
    // body the object is only a QGraphicsScene).
    clear();
}

bool CVGPageViewScene::hasPageView() const
{
    return view != nullptr;
}

double CVGPageViewScene::rotateME() const
{
    return view ? view->rotateME : 0.0;
}

void CVGPageViewScene::setRotateME(double value, bool relayout)
{
    if (view)
        view->setRotateME(value, relayout);
}

CVGItemSetup CVGPageViewScene::itemSetup() const
{
    // Without a view, the item gets the scene's own storage and painter with the default mode and
    // scales. With one, the view's mode picks the edit or preview scales, and loading goes through
    // the view's thread.
    CVGItemSetup setup;
    setup.gl = gl;
    setup.storage = storage;
    setup.makeup = makeup;
    if (view) {
        setup.storage = view->storage;
        setup.makeup = view->makeup;
        const bool edit = view->mode == CVGPageView::VGPV_EDIT;
        setup.mode = edit ? CVGGraphicsItem::VGGI_MODE_EDIT : CVGGraphicsItem::VGGI_MODE_OVERVIEW;
        setup.scaleView = edit ? view->scaleViewEdit : view->scaleViewPreview;
        setup.scale = edit ? view->scaleEdit : view->scalePreview;
        setup.loadCallback = &CVGPageViewThread::callLoadStatic;
        setup.loadCallbackContext = &view->thread;
        setup.changeReceiver = view;
    }
    return setup;
}

void CVGPageViewScene::setItemFromParent(CVGGraphicsItem *item)
{
    if (!item)
        return;
    // Binding only: the item keeps its display mode and scales.
    CVGItemSetup setup = itemSetup();
    setup.mode = item->mode;
    setup.scaleView = item->scaleView;
    setup.scale = item->scale;
    setup.apply(item);
}

CVGGraphicsItem *CVGPageViewScene::createItem(QGraphicsItem *parent)
{
    return itemSetup().create(parent);
}

void CVGPageViewScene::addItem(CVGGraphicsItem *item, int depth)
{
    if (!item)
        return;
    // Depth 0 is a spread, 1 a page and anything deeper is content; only the top call registers
    // the spread.
    if (depth == 0) {
        // A page or an item, or a spread already entered, would break the lists.
        if (item->parentItem() || containers.contains(item))
            return;
        setItemFromParent(item);
        containers.append(item);
        QGraphicsScene::addItem(item);
        ++countContainers;
        calcContainerProperties(item);
    }
    for (CVGGraphicsItem *child : itemChildren(item)) {
        // Depth and level follow the parent: a page under a spread, deeper a content item.
        setItemFromParent(child);
        if (depth == 0) {
            // The global order is the running page count, so pages number 0, 1, 2 and on across
            // spreads in the order they are added.
            child->setOrderGlobal(countPages);
            {
                // Taken because getPageFromIterLoop reads pagesAll under the same lock.
                CVGPagesLock lock(&mutex);
                pagesAll.append(child);
            }
            ++countPages;
            calcContainerProperties(child);
        }
        addItem(child, depth + 1);
    }
}

void CVGPageViewScene::calcContainerProperties(CVGGraphicsItem *item)
{
    if (!item)
        return;
    // Works upward from any item to its spread; an item with no spread above it changes nothing.
    CVGGraphicsItem *spread = item->getParent(CVGGraphicsItem::VGGI_CONTAINER);
    if (!spread)
        return;
    QList<CVGGraphicsItem *> live;
    double width = 0;
    double height = 0;
    // Example: live pages of 400×600 and 420×610 give a spread of 820×610, with the pages at x = 0
    // and x = 400.
    for (CVGGraphicsItem *c : itemChildren(spread)) {
        // Pages that are leaving or removed take no room and get no local order.
        if (c->stateDel != CVGGraphicsItem::VGGI_LIVE)
            continue;
        live.append(c);
        width += c->rect.width();
        height = std::max(height, c->rect.height());
    }
    spread->setSize(QSizeF(std::trunc(width), std::trunc(height)));
    spread->countLive = live.size();
    double x = 0;
    for (int i = 0; i < live.size(); ++i) {
        CVGGraphicsItem *c = live.at(i);
        c->orderLocal = i;
        // Moved off and back, so the metrics are recomputed even in place.
        c->setPos(c->rect.topLeft() + QPointF(0.01, 0.01));
        c->setPos(QPointF(x, 0));
        x += c->rect.width();
    }
    // The maxima and the spread orders are recounted over every live spread, not only this one.
    maxContainerWidth = 0;
    maxContainerHeight = 0;
    int order = 0;
    for (QGraphicsItem *g : qAsConst(containers)) {
        CVGGraphicsItem *s = asItem(g);
        if (!s || s->stateDel != CVGGraphicsItem::VGGI_LIVE)
            continue;
        s->orderLocal = order++;
        maxContainerWidth = std::max(maxContainerWidth, s->rect.width());
        maxContainerHeight = std::max(maxContainerHeight, s->rect.height());
    }
}

bool CVGPageViewScene::setPagePermission(const QString &text)
{
    pagePermission = text;
    return calcPagePermission();
}

bool CVGPageViewScene::calcPagePermission()
{
    // The count comes from pagesAll, so an add or a reorder is already included before the
    // metadata is read.
    countPages = pagesAll.size();
    if (storage && storage->calculator())
        storage->calculator()->setNumPages(countPages);
    for (int i = 0; i < pagesAll.size(); ++i) {
        CVGGraphicsItem *page = asItem(pagesAll.at(i));
        if (!page)
            continue;
        // Every page is reset to no type and no rights before the metadata is applied.
        page->pageType.clear();
        page->allowDelete = page->allowMove = page->allowChangeLayout = page->allowEditLayout = false;
        page->allowEditContent = page->allowAddAfter = page->allowAddBefore = false;
        // The global order is the page's position in pagesAll.
        page->setOrderGlobal(i);
    }
    CVGXMLFactoryOld factory(storage);
    // This result is what the method returns; the makeup and the locks are applied whatever it is.
    const bool ok = factory.deserializeMeta(pagePermission, this);
    if (!makeupPages.isEmpty() && !pagesAll.isEmpty()) {
        for (QGraphicsItem *g : qAsConst(pagesAll)) {
            if (CVGGraphicsItem *page = asItem(g))
                applyMakeup(page);
        }
    }
    for (QGraphicsItem *g : qAsConst(pagesAll)) {
        if (CVGGraphicsItem *page = asItem(g))
            page->lock = page->allowEditContent ? 0 : 1;
    }
    return ok;
}

void CVGPageViewScene::dropItem(CVGGraphicsItem *item)
{
    // The item vanishes at once and is marked removed; taking it out of the scene waits for the
    // loader.
    item->setScale(0.0);
    item->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
    queueRemoval(item);
}

void CVGPageViewScene::queueRemoval(CVGGraphicsItem *item)
{
    // An item already queued is not added twice, so the published count always equals the list's
    // size.
    if (!item || itemsToRemove.contains(item))
        return;
    itemsToRemove.append(item);
    // A release store, so a reader that loads the count with acquire also sees the list entries it
    // counts.
    m_removals.store(itemsToRemove.size(), std::memory_order_release);
    // A resting loader takes them out on its next turn.
    CVGGraphicsItem::wakeLoader();
}

void CVGPageViewScene::clearItemsToRemove()
{
    itemsToRemove.clear();
    m_removals.store(0, std::memory_order_release);
}

void CVGPageViewScene::applyMakeup(CVGGraphicsItem *page)
{
    // Only makeup items not yet removed are counted, in child order.
    auto makeupChildren = [page]() {
        QList<CVGGraphicsItem *> out;
        for (CVGGraphicsItem *c : itemChildren(page)) {
            if (c->kind == CVGGraphicsItem::VGGI_KIND_MAKEUP && c->stateDel != CVGGraphicsItem::VGGI_REMOVED)
                out.append(c);
        }
        return out;
    };
    // A template's attributes replace an item's pictures and their keys: the
    // uses of the old keys go, those of the new ones are counted. A style
    // picture of the template without a key gets the one a read gives it.
    CVGXMLFactoryOld keys(storage);
    auto take = [&keys](const CVGGIProxyItem &from, CVGGraphicsItem *into) {
        into->delHashUseSrc();
        into->delHashUseContent();
        from.equalize(into);
        into->addHashUseSrc();
        into->addHashUseContent();
        keys.giveStyleUseKey(into, 2);
        keys.giveStyleUseKey(into, 3);
    };
    bool matched = false;
    // Every template whose type text matches the page's type, ignoring case, is applied in list
    // order.
    for (const CVGGIProxyItem &t : qAsConst(makeupPages)) {
        if (t.typeText.compare(page->pageType, Qt::CaseInsensitive) != 0)
            continue;
        matched = true;
        t.equalizePageAttr(page);
        const QList<CVGGraphicsItem *> own = makeupChildren();
        // Example: 3 own makeup items and 2 template children pair 2 and drop the third; 1 own
        // item and 3 template children pair 1 and create 2.
        const int paired = std::min(own.size(), t.children.size());
        for (int i = 0; i < paired; ++i)
            take(t.children.at(i), own.at(i));
        for (int i = paired; i < own.size(); ++i)
            dropItem(own.at(i));
        for (int i = paired; i < t.children.size(); ++i)
            take(t.children.at(i), createItem(page));
    }
    // A page whose type matches no template loses all its makeup items.
    if (!matched) {
        for (CVGGraphicsItem *c : makeupChildren())
            dropItem(c);
    }
}

void CVGPageViewScene::deleteItem(CVGGraphicsItem *item)
{
    if (!item)
        return;
    // The items under it go with it: their uses too.
    releaseUses(item);
    delete item;
}

void CVGPageViewScene::hibernateItem(CVGGraphicsItem *item, int depth)
{
    if (!item)
        return;
    item->hibernate();
    if (!destroying && depth == 0 && !itemsHibernated.contains(item))
        itemsHibernated.append(item);
    // A spread's uses are not touched here, in either direction.
    if (!item->hashUseReleased && item->type != CVGGraphicsItem::VGGI_CONTAINER) {
        item->hashUseReleased = true;
        item->delHashUseSrc();
        item->delHashUseContent();
    }
    for (CVGGraphicsItem *c : itemChildren(item))
        hibernateItem(c, depth + 1);
}

void CVGPageViewScene::unhibernateItem(CVGGraphicsItem *item, QGraphicsItem *parent, int depth)
{
    if (!item)
        return;
    // The parent is passed down so each child goes back under its own item.
    item->unhibernate(parent);
    if (!destroying && depth == 0)
        itemsHibernated.removeAll(item);
    if (item->hashUseReleased && item->type != CVGGraphicsItem::VGGI_CONTAINER) {
        item->hashUseReleased = false;
        item->addHashUseSrc();
        item->addHashUseContent();
    }
    for (CVGGraphicsItem *c : itemChildren(item))
        unhibernateItem(c, item, depth + 1);
}

void CVGPageViewScene::finallyDeleteItem(CVGGraphicsItem *item)
{
    // Takes the item off the hibernated list, so the destructor does not delete it a second time.
    if (item && !destroying)
        itemsHibernated.removeAll(item);
}

void CVGPageViewScene::beginUndo()
{
    // The engine is made on first use.
    if (!undoEngine) {
        undoEngine = std::make_unique<CVGPGUndoEngine>();
        // Page-structure steps and the pages' item steps are one history.
        undoEngine->setHistory(CVGUndoHistory::of(this));
    }
    // Each step starts from the current list of spreads.
    undoEngine->begin(containers);
}

void CVGPageViewScene::commitUndo()
{
    if (undoEngine)
        undoEngine->commit();
}

bool CVGPageViewScene::takesBack(const QList<QGraphicsItem *> &pages) const
{
    QSet<QGraphicsItem *> seen;
    for (QGraphicsItem *g : pages) {
        CVGGraphicsItem *p = asItem(g);
        // A duplicate, something that is not a page, or a page of another scene refuses the whole
        // list.
        if (!p || p->type != CVGGraphicsItem::VGGI_PAGE || g->scene() != this || seen.contains(g))
            return false;
        seen.insert(g);
    }
    // The spreads that keep a page refill with as many pages as they hold now.
    int room = 0;
    for (QGraphicsItem *g : containers) {
        CVGGraphicsItem *s = asItem(g);
        if (!s || s->stateDel != CVGGraphicsItem::VGGI_LIVE)
            continue;
        bool allGoing = true;
        for (CVGGraphicsItem *c : itemChildren(s)) {
            // A page leaves if it is in the book, not in the new order and not already removed.
            const bool leaves = pagesAll.contains(c) && !seen.contains(c) && c->stateDel != CVGGraphicsItem::VGGI_REMOVED;
            allGoing = allGoing && (c->stateDel == CVGGraphicsItem::VGGI_REMOVING || leaves);
        }
        // A surviving spread can take back as many pages as it holds live now. Example: surviving
        // spreads with 2 and 1 live pages give room for 3, so a list of 4 is refused.
        if (!allGoing)
            room += s->countLive;
    }
    return pages.size() <= room;
}

void CVGPageViewScene::reorganizePages(QList<QGraphicsItem *> pages)
{
    if (!takesBack(pages)) {
        qCWarning(lcPageView) << "page order refused:" << pages.size() << "pages that the spreads cannot take back";
        return;
    }
    // Pages change parents and makeup items come and go under pages the
    // loader may be checking.
    CVGLoaderPause pause(view);

    // Live pages per spread before the change: the refill keeps them.
    QHash<QGraphicsItem *, int> liveBefore;
    for (QGraphicsItem *g : qAsConst(containers)) {
        if (CVGGraphicsItem *s = asItem(g))
            liveBefore.insert(s, s->countLive);
    }

    QList<CVGGraphicsItem *> removedPages;
    for (QGraphicsItem *g : qAsConst(pagesAll)) {
        CVGGraphicsItem *p = asItem(g);
        // Every page missing from the new order starts leaving.
        if (p && !pages.contains(g)) {
            p->setStateDel(CVGGraphicsItem::VGGI_REMOVING);
            removedPages.append(p);
        }
    }

    QList<CVGGraphicsItem *> removedSpreads;
    for (QGraphicsItem *g : qAsConst(containers)) {
        CVGGraphicsItem *s = asItem(g);
        if (!s)
            continue;
        bool allRemoving = true;
        // A spread whose children are all leaving goes too, and so does a spread with no children.
        for (CVGGraphicsItem *c : itemChildren(s))
            allRemoving = allRemoving && c->stateDel == CVGGraphicsItem::VGGI_REMOVING;
        if (!allRemoving)
            continue;
        s->setStateDel(CVGGraphicsItem::VGGI_REMOVING);
        removedSpreads.append(s);
        // Its pages leave with it.
        for (CVGGraphicsItem *c : itemChildren(s))
            removedPages.removeAll(c);
    }
    for (CVGGraphicsItem *s : qAsConst(removedSpreads)) {
        // The view's layout pass animates the fly-out.
        s->layoutScale = 0.0;
        s->notifyMetricEnd = true;
    }

    for (CVGGraphicsItem *p : qAsConst(removedPages)) {
        // Where its top-left corner stands in the scene now.
        const QPointF topLeft = p->parentItem() ? p->mapToScene(p->rectBounding.topLeft()) : p->rect.topLeft();
        p->setParentItem(nullptr);
        p->setPos(topLeft);
        p->layoutScale = 0.0;
        p->notifyMetricEnd = true;
        // Animates from that spot down to scale 0; notifyMetricEnd asks for the notice that
        // finishes the removal.
        if (p->setAnimMetricValues(topLeft, topLeft, p->scale, 0.0, p->scaleView, p->scaleView, false)) {
            p->startAnimMetric();
        } else {
            // Nothing to animate (already at scale 0): no end notice will come.
            p->notifyMetricEnd = false;
            p->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
            queueRemoval(p);
        }
    }

    // All kept pages are unparented first, so the refill below can place them in the new order.
    for (QGraphicsItem *g : qAsConst(pages))
        g->setParentItem(nullptr);

    int next = 0;
    // Example: live spreads that held 2, 2 and 1 pages take new pages 0–1, 2–3 and 4; with only 3
    // pages the third spread gets none and is dropped below.
    for (QGraphicsItem *g : qAsConst(containers)) {
        CVGGraphicsItem *s = asItem(g);
        if (!s || s->stateDel != CVGGraphicsItem::VGGI_LIVE)
            continue;
        const int k = liveBefore.value(s);
        for (int i = 0; i < k && next < pages.size(); ++i)
            pages.at(next++)->setParentItem(s);
    }

    // Walked over a copy because emptied spreads are taken out of containers inside the loop.
    const QList<QGraphicsItem *> spreads = containers;
    for (QGraphicsItem *g : spreads) {
        CVGGraphicsItem *s = asItem(g);
        if (!s || s->stateDel != CVGGraphicsItem::VGGI_LIVE)
            continue;
        if (s->childItems().isEmpty()) {
            containers.removeAll(s);
            dropItem(s);
        }
        calcContainerProperties(s);
    }

    {
        CVGPagesLock lock(&mutex);
        pagesAll = pages;
        // The cursors restart because the lists they index have changed.
        containersIter = 0;
        pagesIter = 0;
    }
    // Spreads that are leaving stay in containers until they are removed, but they are not
    // counted.
    countContainers = containers.size() - removedSpreads.size();
    countPages = pagesAll.size();
    if (storage && storage->calculator())
        storage->calculator()->setNumPages(countPages);
    calcPagePermission();
    if (view)
        view->calcContainersChanged(CVGPageView::VGPV_CC_PAGES);
}

void CVGPageViewScene::forgetItem(QGraphicsItem *g)
{
    if (!g)
        return;
    // Clears every pointer the scene keeps to the item, as well as its place in the selection, the
    // drop candidates and the controllers.
    for (CVGGraphicsItem **p : {&editedContainer, &focusContainer, &clickedContainer, &clickedPage, &clickedItem})
        if (*p == g)
            *p = nullptr;
    // The selection cursor restarts whenever the list shrank.
    if (pagesSelected.removeAll(g) > 0)
        pagesSelectedIter = 0;
    dropCandidates.removeAll(g);
    for (CVGCtrl *c : {static_cast<CVGCtrl *>(ctrlPage), static_cast<CVGCtrl *>(ctrlGeom)})
        if (c && c->items.contains(g)) {
            // The controller gets a new list through setItems rather than having its list edited
            // in place.
            QList<QGraphicsItem *> kept = c->items;
            kept.removeAll(g);
            c->setItems(kept);
        }
}

CVGGraphicsItem *CVGPageViewScene::getContainerFromIterLoop()
{
    // Round robin: with 3 spreads, successive calls return spreads 0, 1, 2, 0 and so on.
    if (containersIter >= containers.size())
        containersIter = 0;
    if (containers.isEmpty())
        return nullptr;
    return asItem(containers.at(containersIter++));
}

CVGGraphicsItem *CVGPageViewScene::getPageFromIterLoop()
{
    // Visible pages that wait for a preview come first, each looked at once for each list that
    // setPagesVisible sets; after them pages are handed out round robin over the whole book.
    CVGPagesLock lock(&mutex);
    while (pagesVisibleIter < pagesVisible.size()) {
        QGraphicsItem *g = pagesVisible.at(pagesVisibleIter++);
        // Only pages still in the book are looked at (the list may be stale).
        if (!pagesAll.contains(g))
            continue;
        CVGGraphicsItem *page = asItem(g);
        if (page && page->waitsForPreview())
            return page;
    }
    if (pagesIter >= pagesAll.size())
        pagesIter = 0;
    if (pagesAll.isEmpty())
        return nullptr;
    return asItem(pagesAll.at(pagesIter++));
}

void CVGPageViewScene::update(const QRectF &rect)
{
    // A null rect, meaning the whole scene, is ignored unless a page in view shows a wait sign.
    if (rect.isNull() && !waitSignInView())
        return;
    QGraphicsScene::update(rect);
}

QList<CVGGraphicsItem *> CVGPageViewScene::pagesInView() const
{
    QList<CVGGraphicsItem *> pages;
    for (QGraphicsItem *g : containers) {
        const CVGGraphicsItem *spread = asItem(g);
        // Only live pages of spreads that are marked visible in the view and are not removed are
        // counted.
        if (!spread || !spread->visibleInView || spread->stateDel == CVGGraphicsItem::VGGI_REMOVED)
            continue;
        for (QGraphicsItem *child : spread->childItems()) {
            CVGGraphicsItem *page = asItem(child);
            if (page && page->type == CVGGraphicsItem::VGGI_PAGE && page->stateDel == CVGGraphicsItem::VGGI_LIVE)
                pages.append(page);
        }
    }
    return pages;
}

bool CVGPageViewScene::waitSignInView() const
{
    const QList<CVGGraphicsItem *> pages = pagesInView();
    return std::any_of(pages.begin(), pages.end(), [](const CVGGraphicsItem *p) { return p->showsWaitSign(); });
}

void CVGPageViewScene::setPagesVisible(const QList<QGraphicsItem *> &pages)
{
    {
        CVGPagesLock lock(&mutex);
        pagesVisible = pages;
        // The cursor restarts so the new list is checked from its head, and the loader is woken to
        // look at it.
        pagesVisibleIter = 0;
    }
    CVGGraphicsItem::wakeLoader();
}

void CVGPageViewScene::revisitPage(CVGGraphicsItem *page)
{
    CVGPagesLock lock(&mutex);
    const int at = pagesVisible.indexOf(page);
    // The cursor moves back only if the page was already passed; a page ahead of it, or not in the
    // list, changes nothing.
    if (at >= 0 && at < pagesVisibleIter)
        pagesVisibleIter = at;
}

CVGGraphicsItem *CVGPageViewScene::getPageSelectedFromIterLoop()
{
    if (pagesSelectedIter >= pagesSelected.size())
        pagesSelectedIter = 0;
    if (pagesSelected.isEmpty())
        return nullptr;
    return asItem(pagesSelected.at(pagesSelectedIter++));
}

void CVGPageViewScene::clearPagesSelected()
{
    pagesSelected.clear();
    pagesSelectedIter = 0;
}

void CVGPageViewScene::setIterFromItem(CVGGraphicsItem *item)
{
    if (!item)
        return;
    // The next loop call returns this item; an item not found parks the cursor at the end, which
    // then wraps to 0.
    if (item->type == CVGGraphicsItem::VGGI_PAGE) {
        CVGPagesLock lock(&mutex);
        const int i = pagesAll.indexOf(item);
        pagesIter = i < 0 ? pagesAll.size() : i;
    } else if (item->type == CVGGraphicsItem::VGGI_CONTAINER) {
        const int i = containers.indexOf(item);
        containersIter = i < 0 ? containers.size() : i;
    }
}
