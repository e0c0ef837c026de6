// CVGPageView: copy and paste of items (Edit mode) and pages (Preview mode)
// through the view's two clipboards of page XML. Every picture a pasted
// item or page uses, unless it comes from the product style, is copied to a
// new file of the project, so a copy never shares a file with its source.
// The system clipboard is not used. GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewcanvas.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"

#include <controls/cursorpos.h>
#include <controls/cvgctrlpage.h>
#include <controls/pagesample.h>
#include <document/cvggiproxyitem.h>
#include <document/cvgxmlfactoryold.h>
#include <storage/cvgstorage.h>

#include <cmath>

using namespace pvitem;

namespace {

// Paths that contain this tag are style pictures, and copyLayer leaves them in place.
const QString kStyleTag = QStringLiteral("style:\\\\");

// One picture layer of a record made local: a copy under a new name, or
// empty when the copy fails. Style pictures stay where they are.
void copyLayer(CVGStorage *storage, QString &path, const QString &decoded)
{
    if (path.isEmpty() || path.contains(kStyleTag))
        return;
    // The record's decoded path is used when there is one; otherwise the storage decodes the
    // stored path.
    const QString from = decoded.isEmpty() && storage ? storage->pathDecode(path) : decoded;
    const QString name = newBookFileName();
    // On success the layer points to the new file. On any failure (no storage, no source, a failed
    // copy) the path is cleared, so the pasted item never shares its source's file.
    if (storage && !from.isEmpty() && storage->fileCopy(from, name)) {
        path = name;
        return;
    }
    qCWarning(lcPageView) << "paste: could not copy" << from << "into the project";
    path.clear();
}

bool hasSelectedRegion(const CVGGIProxyItem &page)
{
    // Either the page's counter or a selected direct child is enough; deeper children are not
    // looked at.
    if (page.selectedChilds > 0)
        return true;
    for (const CVGGIProxyItem &c : page.children)
        if (c.selected)
            return true;
    return false;
}

// The first live makeup child and the first live vector-text child.
void stackingAnchors(CVGGraphicsItem *page, CVGGraphicsItem **makeup, CVGGraphicsItem **vectorText)
{
    *makeup = nullptr;
    *vectorText = nullptr;
    // Only the first child of each kind is kept; later ones do not replace it.
    for (CVGGraphicsItem *c : childItemsOf(page)) {
        if (!live(c))
            continue;
        if (!*makeup && c->kind == CVGGraphicsItem::VGGI_KIND_MAKEUP)
            *makeup = c;
        if (!*vectorText && c->kind == CVGGraphicsItem::VGGI_KIND_TEXT && c->text.vector)
            *vectorText = c;
    }
}

} // namespace

void CVGPageView::copyRecordFiles(CVGGIProxyItem &record)
{
    copyLayer(storage, record.src, record.srcDecode);
    copyLayer(storage, record.srcContent, record.srcContentDecode);
    // The decoded paths name the source's files, not the new copies, so they are dropped.
    record.srcDecode.clear();
    record.srcContentDecode.clear();
}

void CVGPageView::applyRecord(const CVGGIProxyItem &record, CVGGraphicsItem *item)
{
    record.equalize(item);
    // Use counts are raised only for a layer that is loading or loaded after the record is
    // applied, so a layer without a picture is not counted.
    if (item->stateSrc == CVGGraphicsItem::VGGI_LOAD_PENDING || item->stateSrc == CVGGraphicsItem::VGGI_LOAD_DONE)
        item->addHashUseSrc();
    if (item->stateContent == CVGGraphicsItem::VGGI_LOAD_PENDING
        || item->stateContent == CVGGraphicsItem::VGGI_LOAD_DONE)
        item->addHashUseContent();
}

// Edit mode copies every page of the edited spread; Preview mode copies only the selected pages.
// The XML goes to the current mode's clipboard, so a copy is pasted only in the mode it was made
// in. With no pages nothing is written and the old clipboard stays.
void CVGPageView::copyItem()
{
    if (!scene)
        return;
    QList<QGraphicsItem *> pages;
    if (mode == VGPV_EDIT) {
        for (CVGGraphicsItem *p : childItemsOf(liveOrNull(scene->editedContainer)))
            if (p->type == CVGGraphicsItem::VGGI_PAGE)
                pages.append(p);
    } else if (mode == VGPV_PREVIEW) {
        for (QGraphicsItem *g : qAsConst(scene->pagesAll))
            if (CVGGraphicsItem *p = as(g); p && p->selected)
                pages.append(p);
    }
    if (pages.isEmpty())
        return;
    CVGXMLFactoryOld writer(storage);
    (mode == VGPV_EDIT ? clipboardEdit : clipboardPreview) = writer.serialize(&pages);
}

void CVGPageView::pasteItemNext()
{
    pasteItem();
}

void CVGPageView::pasteItem()
{
    if (!scene || busyRefuses("paste"))
        return;
    if (mode == VGPV_EDIT)
        pasteEdit();
    else if (mode == VGPV_PREVIEW)
        pastePreview();
}

// Pastes the selected regions of the copied pages onto pages of the edited spread. Items are
// created with stateDel set to removing and only turned live inside the undo step, so the step
// records them appearing.
void CVGPageView::pasteEdit()
{
    CVGGraphicsItem *spread = liveOrNull(scene->editedContainer);
    if (clipboardEdit.isEmpty() || !spread || !liveOrNull(scene->clickedPage))
        return;
    QList<CVGGraphicsItem *> spreadPages;
    for (CVGGraphicsItem *p : childItemsOf(spread))
        if (p->type == CVGGraphicsItem::VGGI_PAGE && live(p))
            spreadPages.append(p);
    CVGGraphicsItem *target = scene->clickedPage;
    if (!spreadPages.contains(target)) {
        // The undo step is the edited spread's: a page elsewhere could not
        // be given back by one undo.
        const QPoint at = paintBox->canvas->viewport()->mapFromGlobal(globalCursorPos());
        // Otherwise the page under the cursor is used; a page outside the spread ends the paste.
        target = itemAt(paintBox->canvas->mapToScene(at), CVGGraphicsItem::VGGI_PAGE);
        if (!spreadPages.contains(target))
            return;
    }
    scene->clickedPage = target;
    CVGXMLFactoryOld reader(storage);
    QList<CVGGIProxyItem> records = reader.deserialize(clipboardEdit);
    if (records.isEmpty())
        return;
    int withSelection = 0;
    for (const CVGGIProxyItem &r : qAsConst(records))
        if (hasSelectedRegion(r))
            ++withSelection;
    // Page by page only when at least two records hold a selection and the spread has a page for
    // each. Example: three such records and a two-page spread put everything on the target page.
    const bool pageWise = withSelection >= 2 && spreadPages.size() >= withSelection;
    CVGBusyScope busy(this, "paste");
    if (!busy.ok())
        return;

    QList<CVGGraphicsItem *> made;
    {
        CVGLoaderPause pause(this);
        double offset = 0.0;
        bool seenSelection = false;
        int nextPage = 0;
        for (int i = 0; i < records.size(); ++i) {
            CVGGIProxyItem &r = records[i];
            CVGGraphicsItem *page = target;
            if (pageWise) {
                if (nextPage >= spreadPages.size())
                    break;
                page = spreadPages.at(nextPage++);
            } else if (i > 0 && seenSelection) {
                // Example: two records 100 wide, both with selections, on one page: the second
                // record's items are shifted right by 100.
                offset += records.at(i - 1).rect.width();
            }
            seenSelection = seenSelection || hasSelectedRegion(r);
            // A locked page takes nothing, but in page-by-page mode it still uses up its slot.
            if (page->lock != 0)
                continue;
            CVGGraphicsItem *makeupAnchor = nullptr;
            CVGGraphicsItem *textAnchor = nullptr;
            stackingAnchors(page, &makeupAnchor, &textAnchor);
            const QRectF pageRect(0, 0, page->rect.width(), page->rect.height());
            for (CVGGIProxyItem &g : r.children) {
                if (!g.selected)
                    continue;
                g.rect.translate(offset, 0);
                // Items that lie wholly outside the page after the shift are dropped.
                if (!g.rect.intersects(pageRect))
                    continue;
                CVGGraphicsItem *item = scene->createItem(page);
                // Vector text goes below the first makeup child; other items go below the first
                // vector text, or below the makeup when there is no vector text.
                CVGGraphicsItem *below = g.vectorText ? makeupAnchor : (textAnchor ? textAnchor : makeupAnchor);
                if (below)
                    item->stackBefore(below);
                copyRecordFiles(g);
                applyRecord(g, item);
                item->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
                item->setScale(1.0, scaleViewEdit);
                item->setScaleContent(1.0);
                item->stateDel = CVGGraphicsItem::VGGI_REMOVING;
                made.append(item);
            }
        }
        if (!made.isEmpty()) {
            CVGUndoJoin step(this, spread);
            step.begin();
            for (CVGGraphicsItem *item : qAsConst(made))
                item->stateDel = CVGGraphicsItem::VGGI_LIVE;
            step.commit();
        }
        spread->updateScaleChild(true);
        spread->update();
        QList<QGraphicsItem *> selection;
        for (CVGGraphicsItem *item : qAsConst(made))
            selection.append(item);
        setItemsToControl(selection);
        controlRefresh(nullptr);
    }
}

// Inserts new spreads after the clicked spread. Each spread has as many pages as the sample's
// spread, all copied from the sample page, and these pages are filled from the unlocked copied
// pages. Makeup children are not pasted.
void CVGPageView::pastePreview()
{
    CVGGraphicsItem *clickedPage = liveOrNull(scene->clickedPage);
    CVGGraphicsItem *clickedSpread = liveOrNull(scene->clickedContainer);
    if (!clickedPage || !clickedSpread || clipboardPreview.isEmpty() || !clickedPage->allowAddAfter)
        return;
    if (!scene->ctrlPage || scene->ctrlPage->inAnimMetric() || scene->ctrlPage->dragState == 1)
        return;
    CVGXMLFactoryOld reader(storage);
    QList<CVGGIProxyItem> unlocked;
    for (const CVGGIProxyItem &r : reader.deserialize(clipboardPreview))
        if (r.lock == 0)
            unlocked.append(r);
    const int n = scene->pagesAll.size();
    const int k = scene->newPageSampleNumber;
    // The sample number must name a page, and there must be room for at least one more page.
    if (k < 0 || !(k < n && n < scene->pagesMaxCount))
        return;
    CVGGraphicsItem *sample = as(scene->pagesAll.at(k));
    CVGGraphicsItem *sampleSpread = sample ? sample->getParent(CVGGraphicsItem::VGGI_CONTAINER) : nullptr;
    int m = 0;
    for (CVGGraphicsItem *p : childItemsOf(sampleSpread))
        if (p->type == CVGGraphicsItem::VGGI_PAGE && live(p))
            ++m;
    if (m < 1)
        return;
    const int room = scene->pagesMaxCount - n;
    if (room <= 0)
        return;
    const int count = std::min(int(unlocked.size()), room);
    // count / m is rounded to the nearest whole number, with at least 1. Example: 5 pages at 2 per
    // spread give 3 spreads, so 5 filled pages and 1 extra; 5 pages at 4 per spread give 1 spread,
    // and only 4 records are pasted.
    const int spreads = std::max(1, int(std::floor(double(count) / m + 0.5)));
    CVGBusyScope busy(this, "page paste");
    if (!busy.ok())
        return;

    CVGLoaderPause pause(this);
    const int at = scene->pagesAll.indexOf(clickedPage);
    QList<QGraphicsItem *> before, middle, tail;
    // before runs up to the clicked page. middle holds the pages after it that allow adding, up to
    // the first page that does not; tail holds the rest. The new pages go between these groups in
    // the final order.
    for (int i = 0; i < scene->pagesAll.size(); ++i) {
        QGraphicsItem *g = scene->pagesAll.at(i);
        if (i <= at) {
            before.append(g);
        } else if (tail.isEmpty()) {
            CVGGraphicsItem *p = as(g);
            if (p && p->allowAddAfter)
                middle.append(g);
            else
                tail.append(g);
        } else {
            tail.append(g);
        }
    }
    scene->beginUndo();
    QList<QGraphicsItem *> filled, extra;
    QList<CVGGraphicsItem *> newSpreads;
    for (int s = 0; s < spreads; ++s) {
        CVGGraphicsItem *spread = scene->createItem(nullptr);
        for (int i = 0; i < m; ++i) {
            CVGGraphicsItem *page = scene->createItem(spread);
            copySamplePage(page, sample, false);
            (filled.size() < unlocked.size() ? filled : extra).append(page);
        }
        spread->setScale(1.0, scaleViewPreview, 1.0);
        spread->setRect(clickedSpread->rect);
        scene->addItem(spread, 0);
        newSpreads.append(spread);
    }
    setItemsToControl(filled + extra);
    controlRefresh(nullptr);
    // The new spreads are taken out of containers and put back right after the clicked spread, in
    // creation order.
    for (CVGGraphicsItem *spread : qAsConst(newSpreads))
        scene->containers.removeAll(spread);
    const int c = scene->containers.indexOf(clickedSpread);
    for (int s = 0; s < newSpreads.size(); ++s)
        scene->containers.insert(c + 1 + s, newSpreads.at(s));
    for (int i = 0; i < filled.size() && i < unlocked.size(); ++i) {
        CVGGraphicsItem *page = as(filled.at(i));
        CVGGIProxyItem &r = unlocked[i];
        copyRecordFiles(r);
        applyRecord(r, page);
        for (CVGGIProxyItem &g : r.children) {
            if (g.kind == CVGGraphicsItem::VGGI_KIND_MAKEUP)
                continue;
            CVGGraphicsItem *item = scene->createItem(page);
            copyRecordFiles(g);
            applyRecord(g, item);
        }
    }
    scene->reorganizePages(before + filled + middle + extra + tail);
    scene->commitUndo();
}
