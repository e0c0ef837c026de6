// CVGCtrlPage: deleting the selected pages. The pages after them move up,
// spreads left without pages go, the last partly filled spread gets pages
// made from the product's sample page, and pages without MOVE keep their
// numbers. Refused silently during a flight or a drag, without a deletable
// selected page, or when the book would drop below its minimum page count.
// GUI thread.
#include "cvgctrlpage.h"

#include "cvgctrlpageitem.h"
#include "cvgctrlpageprivace.h"
#include "cvgpagearrangehost.h"
#include "pagesample.h"

#include <render/cvggraphicsitem.h>

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

CVGGraphicsItem *asItem(QGraphicsItem *g)
{
    return dynamic_cast<CVGGraphicsItem *>(g);
}

} // namespace

void CVGCtrlPage::delItem()
{
    CVGPageArrangeHost *book = host();
    if (!book || inAnimMetric() || dragState == 1)
        return;
    const QList<QGraphicsItem *> pages = book->arrangePages();
    QList<QGraphicsItem *> doomed, movable, fixed;
    for (int i = 0; i < pages.size(); ++i) {
        CVGGraphicsItem *p = asItem(pages.at(i));
        if (!p)
            continue;
        p->setOrderGlobal(i);
        if (p->selected && p->allowDelete)
            doomed.append(p);
        else if (p->allowMove)
            movable.append(p);
        else
            fixed.append(p);
    }
    if (doomed.isEmpty())
        return;
    if (movable.size() + fixed.size() < book->arrangePagesMinCount())
        return;
    book->beginUndo();

    const int k = book->arrangeSampleNumber();
    CVGGraphicsItem *sample = asItem(k >= 0 && k < pages.size() ? pages.at(k) : pages.first());
    const QSet<QGraphicsItem *> doomedSet(doomed.begin(), doomed.end());
    const QList<QGraphicsItem *> containers = book->arrangeContainers();
    const QList<QGraphicsItem *> remaining = movable + fixed;
    int cursor = 0;
    for (QGraphicsItem *g : containers) {
        CVGGraphicsItem *spread = asItem(g);
        if (!spread)
            continue;
        bool allGone = true;
        for (QGraphicsItem *c : spread->childItems()) {
            CVGGraphicsItem *p = asItem(c);
            if (p && p->type == CVGGraphicsItem::VGGI_PAGE && !doomedSet.contains(c))
                allGone = false;
        }
        if (allGone)
            continue;
        const int n = spread->countLive;
        if (n == 0 || cursor >= remaining.size())
            continue;
        const int passed = std::min(n, int(remaining.size()) - cursor);
        cursor += passed;
        for (int i = passed; i < n; ++i) {
            CVGGraphicsItem *page = book->createItem(spread);
            if (!page)
                continue;
            copySamplePage(page, sample, false);
            movable.append(page);
        }
    }

    QList<QGraphicsItem *> order = movable;
    for (QGraphicsItem *g : qAsConst(fixed))
        order.insert(std::clamp(asItem(g)->orderGlobal, 0, int(order.size())), g);

    // The reorder stops the loader, which delivers events meanwhile: frames
    // are held guarded across it.
    QList<QPointer<CVGCtrlPageItem>> controls;
    for (CVGCtrlPageItem *c : pageControls())
        controls.append(c);
    for (CVGCtrlPageItem *c : qAsConst(controls)) {
        if (!c->item)
            continue;
        c->homeParent = c->item->getParent();
        c->homeIndex = c->item->orderLocal;
    }
    book->reorganizePages(order);
    book->commitUndo();

    for (const QPointer<CVGCtrlPageItem> &c : qAsConst(controls)) {
        CVGGraphicsItem *page = c ? c->item.data() : nullptr;
        if (!page)
            continue;
        if (page->stateDel != CVGGraphicsItem::VGGI_LIVE) {
            page->selected = false;
            items.removeAll(page);
            c->removeState = 2;
            delete c.data();
            continue;
        }
        if (page->getParent() != c->homeParent || page->orderLocal != c->homeIndex) {
            c->lift();
        }
    }
    CVGCtrl::updateControls(scaleView, 0);
    if (slotLayer)
        slotLayer->updateControls(scaleView, 0);
    equalizeChilds();
    if (slotLayer)
        slotLayer->equalizeChilds();
}
