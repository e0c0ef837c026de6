// CVGPageView: inserting a new spread after or before the last clicked one
// in Preview mode, made of copies of the product's sample page, as one
// page-structure undo step. The loader is paused while the lists change.
// GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"

#include <controls/cvgctrlpage.h>
#include <controls/pagesample.h>

#include <QMutexLocker>

using namespace pvitem;

namespace {

QList<CVGGraphicsItem *> livePagesOf(CVGGraphicsItem *spread)
{
    QList<CVGGraphicsItem *> out;
    for (CVGGraphicsItem *p : childItemsOf(spread))
        if (p->type == CVGGraphicsItem::VGGI_PAGE && live(p))
            out.append(p);
    return out;
}

} // namespace

void CVGPageView::addNextContainer()
{
    insertContainer(true);
}

void CVGPageView::addPrevContainer()
{
    insertContainer(false);
}

void CVGPageView::insertContainer(bool after)
{
    // Insertion runs only in Preview mode, and not while the page control animates or is in drag
    // state 1. It also stops when the busy check refuses it.
    if (mode != VGPV_PREVIEW || !scene || !scene->ctrlPage || scene->ctrlPage->inAnimMetric()
        || scene->ctrlPage->dragState == 1 || busyRefuses("spread insertion"))
        return;
    CVGGraphicsItem *clicked = liveOrNull(scene->clickedContainer);
    const QList<CVGGraphicsItem *> clickedPages = livePagesOf(clicked);
    // No clicked spread, or one without live pages, leaves no page to anchor the new spread to, so
    // nothing is inserted.
    if (clickedPages.isEmpty())
        return;
    const int n = scene->pagesAll.size();
    const int k = scene->newPageSampleNumber;
    // k indexes the sample page in pagesAll and must lie inside it. The list must also still have
    // room: with pagesMaxCount 10 and 10 pages, the insertion stops.
    if (k < 0 || k >= n || n >= scene->pagesMaxCount)
        return;
    // After the spread, the last clicked page decides through allowAddAfter; before it, the first
    // page decides through allowAddBefore.
    CVGGraphicsItem *anchor = after ? clickedPages.last() : clickedPages.first();
    if (!(after ? anchor->allowAddAfter : anchor->allowAddBefore))
        return;
    CVGGraphicsItem *sample = as(scene->pagesAll.at(k));
    CVGGraphicsItem *sampleSpread = sample ? sample->getParent(CVGGraphicsItem::VGGI_CONTAINER) : nullptr;
    // The new spread gets as many pages as the sample's spread has live pages, each a copy of the
    // sample page: a two-page sample spread gives two copies.
    const int m = livePagesOf(sampleSpread).size();
    if (!sample || sample->type != CVGGraphicsItem::VGGI_PAGE || m < 1)
        return;
    CVGBusyScope busy(this, "spread insertion");
    if (!busy.ok())
        return;

    CVGGraphicsItem *spread = nullptr;
    {
        CVGLoaderPause pause(this);
        // Everything up to commitUndo is one page-structure undo step, so a single undo takes the
        // whole spread out again.
        scene->beginUndo();
        spread = scene->createItem(nullptr);
        QList<QGraphicsItem *> added;
        for (int i = 0; i < m; ++i) {
            CVGGraphicsItem *page = scene->createItem(spread);
            copySamplePage(page, sample, true);
            added.append(page);
        }
        spread->setScale(0.0, scaleViewPreview, 1.0);
        scene->addItem(spread, 0);

        // Removing first leaves the spread in the list exactly once, whatever addItem put there.
        // Then it is placed beside the clicked spread.
        scene->containers.removeAll(spread);
        const int c = scene->containers.indexOf(clicked);
        // With the clicked spread at index 3, after puts the new one at 4; before puts it at 3,
        // which pushes the clicked spread to 4.
        scene->containers.insert(after ? c + 1 : c, spread);
        {
            // pagesAll is changed under the scene mutex, the same one the page lock uses
            // elsewhere.
            QMutexLocker lock(&scene->mutex);
            const int l = scene->pagesAll.indexOf(anchor);
            // Every page goes in at the same index, last one first, so they keep their order. A
            // then B inserted at l+1 as B, then A, ends as A, B.
            for (int i = added.size() - 1; i >= 0; --i) {
                scene->pagesAll.removeAll(added.at(i));
                scene->pagesAll.insert(after ? l + 1 : l, added.at(i));
            }
            scene->pagesIter = scene->pagesAll.size();
        }
        scene->commitUndo();
        scene->containersIter = scene->containers.size();
    }

    // Layout runs only after the pause ends and the undo step is committed, once both lists hold
    // their final order.
    scene->calcPagePermission();
    setPrevFromCurent();
    calcScale(scalePreview);
    calcViewMetrics();
    calcContainersPos();
    spread->setPos(spread->posLayout);
    // The new spread is centred in the view. With posLayout.x 1000, a view 800 wide, a spread 400
    // wide and scaleViewPreview 0.5: 1000 - (400 - 100) = 700.
    const int target =
        truncInt(spread->posLayout.x() - (rectView.width() * 0.5 - spread->rect.width() * scaleViewPreview * 0.5));
    paintBox->setPosScroll(Qt::Horizontal, target, false);
    // The position is read back from the paint box rather than using target, so scrollH holds the
    // value that was actually set. It is 0 without a scroll bar.
    panH = scrollH = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
    scrollHDelta = scrollH - scrollHPrev;
    calcItemsMetrics(VGPV_CC_PAGES);
}
