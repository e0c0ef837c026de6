// The pool view's pointer, key, drag-and-drop and tick handling.
#include "cvgitem.h"
#include "cvgitemview.h"
#include "cvgitemviewpaintbox.h"
#include "cvgitemviewscene.h"
#include "cvgitemviewscroll.h"
#include "cvgtooltip.h"
#include "poollog.h"

#include "controls/cvgdrag.h"
#include "controls/cursorpos.h"
#include "storage/cvgstorage.h"

#include <QApplication>
#include <QGraphicsSceneDragDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <cmath>

namespace {
// Gives a widget's rectangle in screen coordinates, so callers can test it against global pointer
// positions and against the drag's geometry, which they compare in the same coordinates.
QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Returns the topmost CVGItem at a scene point and passes over any other kind of graphics item
// stacked above it. The base QGraphicsScene::items() is called by name, and by default it lists
// items in descending stacking order. Returns null when no CVGItem is there.
CVGItem *topItemAt(const CVGItemViewScene *sheet, const QPointF &scenePos)
{
    for (QGraphicsItem *g : sheet->QGraphicsScene::items(scenePos)) {
        if (auto *item = dynamic_cast<CVGItem *>(g))
            return item;
    }
    return nullptr;
}

// The photo of the current sheet under the pointer at `global`, while the
// pointer is inside the pool; null otherwise.
CVGItem *photoAtPointer(const CVGItemView *view, const QPoint &global)
{
    // Outside the pool's screen rectangle the result is null, even if the mapped scene point would
    // land on a photo.
    if (!view->currentScene || !globalRect(view).contains(global))
        return nullptr;
    const QGraphicsView *canvas = view->paintBox->canvas;
    // The global point is mapped to viewport coordinates and then, through the canvas's current
    // scroll, into scene coordinates.
    return topItemAt(view->currentScene, canvas->mapToScene(canvas->viewport()->mapFromGlobal(global)));
}

// The file the preview shows for a photo: a style element's downloaded copy.
QString previewPath(const CVGItem *item)
{
    return item->isStyle && item->useWebCache ? item->webCachePath : item->srcPath;
}
} // namespace

// Ends only the in-pool drag state: the marks and list of dragged items, poolDrag and dragSheet.
// dragGap and the scene's markers are left for the caller to reset as its case needs. dragItems
// holds QPointers, so an item deleted during the drag reads as null and is skipped.
void CVGItemView::endPoolDrag()
{
    poolDrag = false;
    dragSheet = nullptr;
    for (const QPointer<CVGItem> &item : qAsConst(dragItems)) {
        if (item)
            item->dragMark = false;
    }
    dragItems.clear();
}

CVGItem *CVGItemView::itemUnder(const QPointF &scenePos) const
{
    return currentScene ? topItemAt(currentScene, scenePos) : nullptr;
}

// Scans the items whose shape intersects a grid cell and returns the first CVGItem other than
// `except`, or null. currentScene is used without a check, so callers must already have a scene;
// dragMoveEvent tests for it first.
CVGItem *CVGItemView::firstItemIn(const QRectF &cell, const CVGItem *except) const
{
    for (QGraphicsItem *g : currentScene->QGraphicsScene::items(cell, Qt::IntersectsItemShape)) {
        auto *item = dynamic_cast<CVGItem *>(g);
        if (item && item != except)
            return item;
    }
    return nullptr;
}

// A left press records its positions and buttons in mouseEvent and restarts the tick counter,
// which parentTimerEvent counts up to clear `pressed` after ten ticks. hovering is cleared so no
// preview opens under a pressed button.
void CVGItemView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    mouseState.update(event);
    hovering = false;
    if (event->button() == Qt::LeftButton) {
        pressed = true;
        tickCount = 0;
        mouseEvent.setScenePos(event->scenePos());
        mouseEvent.setScreenPos(event->screenPos());
        mouseEvent.setButton(event->button());
        mouseEvent.setButtons(event->buttons());
    }
    if (CVGToolTip *tip = storage ? storage->toolTip() : nullptr)
        tip->hide();
}

void CVGItemView::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!currentScene)
        return;
    // Every move restarts the tick counter, so the preview only opens after the pointer has rested
    // for ten ticks. hovering is true only while no button is held.
    pressed = false;
    tickCount = 0;
    hovering = event->buttons() == Qt::NoButton;
    mouseEvent.setScenePos(event->scenePos());
    mouseEvent.setScreenPos(event->screenPos());
    if (CVGToolTip *tip = storage ? storage->toolTip() : nullptr)
        tip->hide();
    if (!(event->buttons() & Qt::LeftButton) || !drag)
        return;

    // A drag of files from another program is never taken for our own; a
    // gesture whose drag was called off starts none again.
    if (!poolDrag && !platformDrag && !drag->isCalledOff()) {
        // The drag starts only once the pointer has moved the platform's start distance, measured
        // as |dx|+|dy|, from where the left button went down. With a distance of 10, a move of (6,
        // 5) gives 11 and starts it, while (4, 5) gives 9 and does not.
        const QPointF moved = event->scenePos() - event->buttonDownScenePos(Qt::LeftButton);
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return;
        // Any item holding the mouse grab lets go, so the scene stops routing this gesture to it
        // once the drag takes over.
        if (QGraphicsItem *grabber = currentScene->mouseGrabberItem())
            grabber->ungrabMouse();
        // The photo under the pointer supplies the drag image and grab point. With no photo there,
        // no drag starts, even when items are selected.
        CVGItem *item = itemUnder(event->scenePos());
        if (!item)
            return;
        drag->sourcePaths.clear();
        // The grab point is the pointer's offset from the image's top-left inside the item,
        // rounded. A pointer at (30.4, 12.6) in item coordinates over an image starting at (10, 5)
        // gives (20, 8).
        const QPointF inItem = item->mapFromScene(event->scenePos()) - item->imageRect.topLeft();
        drag->grabOffset = QPoint(qRound(inItem.x()), qRound(inItem.y()));
        drag->setImage(item->thumbnail.get());
        drag->setImageGeometry(item->imageRect.toRect());
        drag->sourceItems.clear();
        dragItems.clear();
        // The dragged set is the scene's selection, not the item under the pointer. Each selected
        // photo gets dragMark, which dropEvent uses to step the insertion point past the photos
        // being moved.
        for (QGraphicsItem *g : currentScene->selectedItems()) {
            auto *selected = dynamic_cast<CVGItem *>(g);
            if (!selected)
                continue;
            drag->sourceItems.append(selected);
            dragItems.append(selected);
            selected->dragMark = true;
            drag->sourcePaths.append(selected->srcPath);
        }
        drag->imageMode = currentScene->mode;
        drag->styleSource = currentScene->isStyle;
        // dragSheet remembers the sheet the drag began on; dropEvent moves nothing when the drop
        // lands on a different sheet.
        dragSheet = currentScene;
        drag->exec(currentScene);
        // From here on poolDrag marks the drag as ours, so later moves skip the start block.
        // dragGap makes calcItemsMetrics open a gap at the markers.
        poolDrag = true;
        dragGap = true;
    }
    // A drag called off is ended by the next release or tick.
    if (!poolDrag || !drag->isRunning())
        return;
    drag->process();
    const QRect pool = globalRect(this);
    // x is the screen x of the grab point. The direction is 1 within 20 pixels of the pool's left
    // edge or past it, 2 near the right edge, and 0 otherwise. With the pool's left at 100, x =
    // 115 gives 95 < 100, so 1. parentTimerEvent scrolls by autoScroll on each tick.
    const int x = drag->geometry().x() + drag->grabOffset.x();
    const int direction = x - 20 < pool.left() ? 1 : (x + 20 > pool.right() ? 2 : 0);
    // The drag counts as inside only when its image lies wholly inside the pool. A synthetic
    // drag-move then updates the insertion markers, just as a drag from outside would.
    if (pool.contains(drag->geometry())) {
        drag->outside = false;
        QGraphicsSceneDragDropEvent move(QEvent::GraphicsSceneDragMove);
        move.setScenePos(event->scenePos());
        dragMoveEvent(&move);
        autoScroll = direction;
    } else {
        autoScroll = direction;
        // The outside flag makes the leave fire once per exit rather than on every move; the next
        // move back inside resets it.
        if (!drag->outside) {
            drag->outside = true;
            QGraphicsSceneDragDropEvent leave(QEvent::GraphicsSceneDragLeave);
            dragLeaveEvent(&leave);
        }
    }
}

// Finds the grid cell under the pointer and the pair of photos a drop would go between. It stores
// them as markerBefore and markerAfter and relays out only when that pair changes.
void CVGItemView::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    if (!currentScene)
        return;
    // Mime data arriving with no drag of ours under way marks a drag from another program;
    // dragLeaveEvent and dropEvent clear the flag.
    if (event->mimeData() && !poolDrag)
        platformDrag = true;
    dragGap = true;
    const double px = event->scenePos().x();
    const double py = event->scenePos().y();
    const double colPitch = itemSize + columnSpacing;
    const double rowPitch = itemSize + rowSpacing;
    // Cells are pitch-sized and start half a spacing in. With itemSize 100, both spacings 10 and 3
    // rows, the point (230, 130) gives column floor(225/110) = 2 and row floor(125/110) = 1, so
    // the cell is (225, 115, 110, 110). Row is clamped to 0..rows-1 but column only from below, so
    // a point past the last column finds an empty cell.
    const int row = qBound(0, int(std::floor((py - rowSpacing / 2) / rowPitch)), rows - 1);
    const int column = std::max(0, int(std::floor((px - columnSpacing / 2) / colPitch)));
    const QRectF cell(column * colPitch + columnSpacing / 2, row * rowPitch + rowSpacing / 2, colPitch, rowPitch);
    CVGItem *q = firstItemIn(cell, nullptr);
    CVGItem *before = nullptr;
    CVGItem *after = nullptr;
    // With no photo in the cell, any markers are dropped. When none were set, the relayout is
    // skipped.
    if (!q) {
        if (currentScene->markerBefore || currentScene->markerAfter) {
            currentScene->markerBefore = nullptr;
            currentScene->markerAfter = nullptr;
            setPrevFromCurent();
            calcItemsMetrics(orderDrag);
        }
        return;
    }
    // In a single row the neighbours lie left and right. With several rows they lie above and
    // below in the same column, because the grid is filled column by column.
    const QPointF step = rows == 1 ? QPointF(colPitch, 0) : QPointF(0, rowPitch);
    // An item's position is its slot centre, where calcItemsMetrics places it. Which side of that
    // centre the pointer is on decides whether the gap opens before or after the photo.
    const bool beforeCentre = rows == 1 ? px < q->pos().x() : py < q->pos().y();
    if (beforeCentre) {
        before = firstItemIn(cell.translated(-step), q);
        after = q;
    } else {
        before = q;
        after = firstItemIn(cell.translated(step), q);
    }
    if (before != currentScene->markerBefore || after != currentScene->markerAfter) {
        currentScene->markerBefore = before;
        currentScene->markerAfter = after;
        setPrevFromCurent();
        calcItemsMetrics(orderDrag);
    }
}

// Drops the markers and relays out. With no marker set, calcItemsMetrics opens no gap, so the gap
// closes even while dragGap stays set for an in-pool drag.
void CVGItemView::dragLeaveEvent(QGraphicsSceneDragDropEvent *)
{
    if (!currentScene)
        return;
    // A drag from another program that leaves without a drop ends here; an
    // in-pool drag that leaves keeps running (it may come back).
    if (platformDrag) {
        platformDrag = false;
        if (!poolDrag)
            dragGap = false;
    }
    currentScene->markerBefore = nullptr;
    currentScene->markerAfter = nullptr;
    setPrevFromCurent();
    calcItemsMetrics(orderDrag);
}

void CVGItemView::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    pressed = hovering = false;
    tickCount = 0;
    autoScroll = 0;
    platformDrag = false;
    if (CVGToolTip *tip = storage ? storage->toolTip() : nullptr)
        tip->hide();
    if (poolDrag && drag) {
        // A drag called off drops nothing and releases nothing.
        const bool running = drag->isRunning();
        // With no scene to drop into, the drag just ends.
        if (!currentScene) {
            endPoolDrag();
            dragGap = false;
            if (running)
                drag->release();
            return;
        }
        // A running drag whose image lies wholly inside the pool becomes a drop through dropEvent,
        // which ends the pool drag itself. Otherwise, whether outside the pool or called off, the
        // photos stay where they were and the gap closes.
        if (running && globalRect(this).contains(drag->geometry())) {
            QGraphicsSceneDragDropEvent dropped(QEvent::GraphicsSceneDrop);
            dropped.setScenePos(event->scenePos());
            dropEvent(&dropped);
            drag->release();
        } else {
            dragGap = false;
            currentScene->markerBefore = nullptr;
            currentScene->markerAfter = nullptr;
            endPoolDrag();
            if (running)
                drag->release();
            setPrevFromCurent();
            calcItemsMetrics(orderDrag);
        }
        return;
    }
    dragGap = false;
    // A release that ends no pool drag opens the context menu at the release's screen position,
    // but only when the right button alone was used.
    if (mouseState.rightOnly) {
        mouseState.update(event);
        queryMenu(event->screenPos());
    }
}

void CVGItemView::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    if (!currentScene)
        return;
    CVGItemViewScene *s = currentScene;
    platformDrag = false;

    // The insertion point, past the dragged items themselves.
    CVGItem *second = s->markerAfter;
    // With only a before marker, the insertion point is the photo after it in the list, or the end
    // of the list.
    if (s->markerBefore && !second) {
        const int at = s->items.indexOf(s->markerBefore);
        second = at >= 0 && at + 1 < s->items.size() ? s->items.at(at + 1) : nullptr;
    }
    int insertAt = second ? s->items.indexOf(second) : s->items.size();
    if (insertAt < 0)
        insertAt = s->items.size();
    // The insertion point moves past photos being dragged, since those are removed below. Take
    // items A B C D with B and C dragged and markerAfter on B: the index goes from 1 to 3, so D is
    // the anchor. After B and C are removed the list is A D, and inserting at D's index gives A B
    // C D.
    while (insertAt < s->items.size() && s->items.at(insertAt)->dragMark)
        ++insertAt;
    s->markerBefore = nullptr;
    s->markerAfter = nullptr;
    dragGap = false;

    if (poolDrag) {
        // Items deleted meanwhile are skipped; a drop on another sheet than
        // the drag's own cancels the move.
        QList<CVGItem *> moving;
        // A photo moves only if it is still alive and still in this sheet's list. All of them are
        // skipped when the drop lands on a different sheet.
        if (dragSheet == s) {
            for (const QPointer<CVGItem> &item : qAsConst(dragItems)) {
                const int st = item ? item->getState() : CVGItem::stDeleted;
                if (item && st != CVGItem::stDeleting && st != CVGItem::stDeleted && s->items.contains(item))
                    moving.append(item);
            }
        }
        endPoolDrag();
        if (moving.isEmpty()) {
            setPrevFromCurent();
            calcItemsMetrics(orderDrag);
            return;
        }
        {
            // The list is reordered under thread.itemMutex, the same lock sort() holds. The anchor
            // is taken before removal, because removing earlier items shifts the indexes; a null
            // anchor means the end. iterThread is set to the first moved photo's new index.
            std::lock_guard<std::mutex> lock(thread.itemMutex);
            CVGItem *anchor = insertAt < s->items.size() ? s->items.at(insertAt) : nullptr;
            for (CVGItem *item : qAsConst(moving))
                s->items.removeOne(item);
            int at = anchor ? s->items.indexOf(anchor) : s->items.size();
            s->iterThread = at;
            for (CVGItem *item : qAsConst(moving))
                s->items.insert(at++, item);
        }
        setPrevFromCurent();
        calcItemsMetrics(orderAfterAdd);
        s->save();
        return;
    }

    const QMimeData *mime = event->mimeData();
    // On a layout sheet only the first URL is used, and only if it is a local file. This path
    // returns before the relayout and save below.
    if (mime && s->mode == imdLayout) {
        const QList<QUrl> urls = mime->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile())
            addLayoutsFromXML(urls.first().toLocalFile(), false, event->scenePos(), insertAt);
        return;
    }
    // On a sheet whose isStyle is not set, local files become records inserted at insertAt. The
    // right edge is read before the insert, so keepRightEdgeScroll can keep it in proportion once
    // the scene has grown.
    if (mime && !s->isStyle) {
        const int edge = getScrollViewPos();
        QList<CVGItemRec> recs;
        for (const QUrl &url : mime->urls()) {
            // Only local files; other addresses are skipped.
            if (!url.isLocalFile()) {
                qCInfo(lcPool) << "Dropped address skipped (not a local file):" << url.toString();
                continue;
            }
            CVGItemRec rec;
            rec.src = url.toLocalFile();
            recs.append(rec);
        }
        if (s->insertItems(recs, insertAt, event->scenePos())) {
            calcViewMetrics(-1);
            keepRightEdgeScroll(edge, 0);
        }
    }
    calcItemsMetrics(orderAfterAdd);
    s->save();
}

// Auto-repeat is ignored, so a held arrow sets autoScroll once and keyReleaseEvent clears it; in
// between, parentTimerEvent scrolls on each tick.
void CVGItemView::keyPressEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Left:
        autoScroll = 1;
        break;
    case Qt::Key_Right:
        autoScroll = 2;
        break;
    case Qt::Key_Delete:
        delSelectedItems();
        break;
    default:
        break;
    }
}

void CVGItemView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    autoScroll = 0;
}

void CVGItemView::enterEvent(QEvent *)
{
    paintBox->setFocus(Qt::OtherFocusReason);
}

// Leaving the pool stops both tick timers; a pool drag is not touched here.
void CVGItemView::leaveEvent(QEvent *)
{
    pressed = false;
    hovering = false;
    // The pointer rests on no photo of the pool any more.
    if (CVGToolTip *tip = storage ? storage->toolTip() : nullptr)
        tip->hide();
}

// Runs one tick. It ends a called-off drag, keeps the preview in step with the pointer, and then
// runs auto-scroll or, failing that, the press or hover timer.
void CVGItemView::parentTimerEvent()
{
    // A drag called off in the middle (Escape, the focus lost, a release
    // elsewhere) closes its gap here when no release came to the pool.
    if (poolDrag && drag && !drag->isRunning()) {
        endPoolDrag();
        dragGap = false;
        // The synthetic leave drops the markers and relays out, which closes the gap.
        QGraphicsSceneDragDropEvent leave(QEvent::GraphicsSceneDragLeave);
        dragLeaveEvent(&leave);
    }
    // The preview lasts while the pointer rests on the photo it shows, inside
    // the pool: it goes once the pointer left without a move the pool saw,
    // the pool slid away under it, or another photo came under it.
    if (CVGToolTip *tip = storage ? storage->toolTip() : nullptr) {
        if (tip->isVisible()) {
            // The preview stays open only while the photo under the pointer has the same preview
            // path as the one shown. A different photo with the same file keeps it open.
            const CVGItem *item = photoAtPointer(this, globalCursorPos());
            if (!item || previewPath(item) != tip->path)
                tip->hide();
        }
    }
    // Auto-scroll takes the tick ahead of the timers. Direction 1 moves the driven bar back by 100
    // and direction 2 moves it on by 100, after any glide has been stopped.
    if (autoScroll != 0) {
        qCDebug(lcPool) << "auto-scroll" << autoScroll;
        CVGItemViewDrivenScroll *bar = paintBox->drivenScroll;
        if (bar && bar->master) {
            bar->stopGlide();
            bar->setValue(bar->value() + (autoScroll == 1 ? -100 : 100));
        }
    } else if (pressed) {
        // A press held for ten ticks without a move only clears the press; no preview follows.
        if (++tickCount >= 10) {
            pressed = hovering = false;
            tickCount = 0;
        }
    } else if (hovering) {
        // Ten ticks of rest with no button held open the preview. Every move, press and release
        // resets the counter.
        if (++tickCount >= 10) {
            pressed = hovering = false;
            tickCount = 0;
            mouseToolTipEvent(nullptr, true);
        }
    }
}

// With show false the preview only hides. Otherwise the photo under the pointer gets a preview the
// size of its image, centred on the item's centre on screen.
void CVGItemView::mouseToolTipEvent(QGraphicsSceneMouseEvent *, bool show)
{
    CVGToolTip *tip = storage ? storage->toolTip() : nullptr;
    if (!tip)
        return;
    if (!show) {
        tip->hide();
        return;
    }
    if (!currentScene)
        return;
    CVGItem *item = photoAtPointer(this, globalCursorPos());
    if (item) {
        const int w = qRound(item->imageRect.width());
        const int h = qRound(item->imageRect.height());
        const QGraphicsView *canvas = paintBox->canvas;
        const QPointF centreScene = item->mapToScene(item->boundingRect().center());
        const QPoint centre = canvas->viewport()->mapToGlobal(canvas->mapFromScene(centreScene));
        // For example, a 120×80 image centred at (500, 300) gives the rectangle (440, 260, 120,
        // 80).
        tip->show(QRect(centre.x() - w / 2, centre.y() - h / 2, w, h), previewPath(item));
    } else {
        // With no photo under the pointer, the timers are reset, so the next preview needs a fresh
        // rest.
        pressed = hovering = false;
        tickCount = 0;
        tip->hide();
    }
}
