// The pool view's metrics: scene size, the column-major grid, scale, scroll
// positions, sorting and filtering.
#include "cvgitem.h"
#include "cvgitemview.h"
#include "cvgitemviewpaintbox.h"
#include "cvgitemviewscene.h"
#include "cvgitemviewscroll.h"
#include "cvgitemviewtoolbox.h"

#include <algorithm>
#include <cmath>

// Stores the lower scale bound and passes it on to the tool box slider; the max and step setters
// below work the same way.
void CVGItemView::setScaleMin(double value)
{
    scaleMin = value;
    toolBox->setSliderMinValue(value);
}

void CVGItemView::setScaleMax(double value)
{
    scaleMax = value;
    toolBox->setSliderMaxValue(value);
}

void CVGItemView::setScaleStep(double value)
{
    scaleStep = value;
    toolBox->setSliderStep(value);
}

// calcScale returns early when there is no scene or the value is unchanged. The slider then gets
// `scale`, the value actually in effect.
void CVGItemView::setScale(double value)
{
    calcScale(value);
    toolBox->setSliderValue(scale);
}

// The value comes from the slider itself, so it is not written back to the slider.
void CVGItemView::scaleSliderEvent(double value)
{
    calcScale(value);
}

int CVGItemView::getScrollPos()
{
    return scrollable ? paintBox->getScrollPos() : 0;
}

// The position is read back from the paint box rather than taken from `value`. scrollDelta
// measures it from prevScrollPos for the next calcItemsMetrics.
void CVGItemView::setScrollPos(int value)
{
    paintBox->setScrollPos(value);
    scrollPos = scrollable ? paintBox->getScrollPos() : 0;
    scrollDelta = scrollPos - prevScrollPos;
    scrolling = false;
}

// Returns the right edge of the visible part. When the scene is not scrollable, the view width
// stands in.
int CVGItemView::getScrollViewPos()
{
    return scrollable ? paintBox->getScrollViewPos() : int(viewRect.width());
}

// Turns a right edge into a left position by subtracting the visible page.
void CVGItemView::setScrollViewPos(int value)
{
    setScrollPos(value - paintBox->drivenScroll->pageStep());
}

// Makes the current state the previous one. The next calcItemsMetrics then applies no scroll shift
// to its animations and tests visibility against the present rectangles.
void CVGItemView::setPrevFromCurent()
{
    prevScrollPos = scrollPos = getScrollPos();
    scrollDelta = 0;
    prevViewRect = viewRect;
    prevSceneRect = sceneRect;
}

// Moves the view so its old right edge keeps its proportion of the scene width, less shift. A
// right edge of 1000 in a scene that grew from 2000 to 3000 wide becomes 1500. prevScrollPos is
// set to the left position that edge 1000 would have had, so the resulting scrollDelta covers the
// whole move.
void CVGItemView::keepRightEdgeScroll(int before, double shift)
{
    scrollPos = getScrollPos();
    prevScrollPos = scrollPos - (getScrollViewPos() - before);
    // An empty previous scene has no proportion: the position stays.
    if (prevSceneRect.width() > 0)
        setScrollViewPos(int(before * sceneRect.width() / prevSceneRect.width() - shift));
}

void CVGItemView::keepRightEdge(int before, calcItemOrder order)
{
    calcViewMetrics(-1);
    keepRightEdgeScroll(before, 0);
    calcItemsMetrics(order);
}

// Saves the old rectangles, then sizes the grid to the view. With height 341, itemSize 100 and
// spacings of 10, rows = floor(340/110) = 3, never less than 1. Seven live photos then give
// ceil(7/3) = 3 columns, and the scene is 3×100+4×10 = 340 wide by 3×110 = 330 high. A columnCount
// of 0 or more replaces the computed count.
void CVGItemView::calcViewMetrics(int columnCount)
{
    if (!currentScene)
        return;
    prevViewRect = viewRect;
    prevSceneRect = sceneRect;
    viewRect = paintBox->getViewRect();
    rows = std::max(1, int((viewRect.height() - 1) / (itemSize + rowSpacing)));
    columns = columnCount >= 0 ? columnCount : int(std::ceil(double(currentScene->liveCount) / rows));
    const int w = int(columns * itemSize + (columns + 1) * columnSpacing);
    const int h = int(rows * itemSize + rows * rowSpacing);
    sceneRect = QRectF(0, 0, w, h);
    paintBox->setSceneRect(sceneRect);
    scrollable = w - viewRect.width() > 0;
}

// shift is half the change in scaled view width. A width of 800 going from scale 1 to 1.5 gives
// (1200 − 800) × 0.5 = 200.
void CVGItemView::calcScale(double x)
{
    if (!currentScene || x == scale)
        return;
    const int edge = getScrollViewPos();
    const int shift = int((viewRect.width() * x - scale * viewRect.width()) * 0.5);
    scale = x;
    itemSize = itemMetric * x;
    itemHalf = gapShift = itemSize * 0.5;
    calcViewMetrics(-1);
    // Keeps the middle of the view roughly in place.
    keepRightEdgeScroll(edge, shift);
    calcItemsMetrics(orderScale);
}

// Walks the items in list order and gives each live one a slot, column by column. `place` is false
// for scroll-end, before-remove and freed; these only update row, column and visibility.
// `animated` also excludes switch and place. `repoint` is false for before-remove, itemSized and
// place, which leave iterThread alone.
void CVGItemView::calcItemsMetrics(calcItemOrder order)
{
    CVGItemViewScene *s = currentScene;
    if (!s)
        return;
    const bool place = order != orderScrollEnd && order != orderBeforeRemove && order != orderFreed;
    const bool animated = order != orderSwitch && order != orderPlace && place;
    const bool repoint = order != orderBeforeRemove && order != orderItemSized && order != orderPlace;

    const double colPitch = itemSize + columnSpacing;
    const double rowPitch = itemSize + rowSpacing;
    double x = itemHalf + columnSpacing;
    double y = itemHalf + rowSpacing;
    int r = 1;
    int c = 1;

    bool gap = dragGap && order != orderPlace;
    int gapRow = 0;
    int gapColumn = 0;
    CVGItem *second = s->markerAfter;
    if (gap) {
        // The gap uses the marker's row and column from an earlier pass. With neither marker set,
        // no gap opens.
        if (CVGItem *m = s->markerBefore ? s->markerBefore.data() : s->markerAfter.data()) {
            gapRow = m->row;
            gapColumn = m->column;
        } else {
            gap = false;
        }
    }
    // side is -1 until markerAfter is reached and +1 from then on. Items before the insertion
    // point therefore shift back by gapShift and items from it onward shift forward, opening one
    // item's size between them. With several rows, only the marker's column shifts.
    double side = -1;
    bool pointed = !repoint;
    int index = -1;
    const QList<CVGItem *> list = s->items;
    for (CVGItem *item : list) {
        ++index;
        const int st = item->getState();
        if (st == CVGItem::stDeleted)
            continue;
        if (r > rows) {
            ++c;
            x += colPitch;
            y = itemHalf + rowSpacing;
            r = 1;
        }
        const QPointF slot(x, y);
        // Deleting or hidden items are placed at the current slot but do not use it up, so the
        // next live item takes the same slot. They also keep their old row and column.
        const bool occupies = st != CVGItem::stDeleting && !item->hidden;
        if (order == orderPlace) {
            item->setPos(slot);
        } else {
            if (item == second)
                side = 1;
            QPointF offset;
            if (gap) {
                if (rows == 1)
                    offset = QPointF(side * gapShift, 0);
                else if (c == gapColumn)
                    offset = QPointF(0, side * gapShift);
            }
            Q_UNUSED(gapRow);
            if (occupies) {
                item->row = r;
                item->column = c;
            }
            const QRectF bound = item->boundingRect();
            // `before` tests the item's current position against the previous scroll and view;
            // `now` tests the new slot against the current ones.
            const bool before
                = bound.translated(item->pos() - QPointF(prevScrollPos, 0)).intersects(prevViewRect);
            const bool now = bound.translated(slot - QPointF(scrollPos, 0)).intersects(viewRect);
            item->setVisibleInView(now, before);
            // iterThread points at the first item now in view whose state is neither stDeleting
            // nor stLoaded.
            if (!pointed && now && st != CVGItem::stDeleting && st != CVGItem::stLoaded) {
                s->setIterThread(index);
                pointed = true;
            }
            if (place) {
                // Only items in view before or after the change animate. Each starts shifted by
                // scrollDelta, and deleting items animate on the spot.
                if (animated && animate && (before || now)) {
                    const QPointF start(item->pos().x() + scrollDelta, item->pos().y());
                    const QPointF target = st == CVGItem::stDeleting ? start : slot + offset;
                    if (item->setAnimValues(start, target, item->scale, item->scaleTarget, item->scaleParent, scale,
                                            scrollDelta != 0))
                        item->anim.start();
                    else if (item->paintPending)
                        item->update();
                } else {
                    item->anim.stop();
                    item->setPos(slot);
                    item->setScaleGlobal(scale, item->scaleTarget);
                }
            }
        }
        if (occupies) {
            y += rowPitch;
            ++r;
        }
    }
}

// Recomputes the item's slot from its row and column with the same formula calcItemsMetrics uses.
// An item never given a row or column (0) keeps its current position.
void CVGItemView::itemSized(CVGItem *item)
{
    // Slots do not depend on the items' sizes: only this item grows in, on
    // its way to its slot (a move already running keeps its target).
    QPointF slot = item->pos();
    if (item->row > 0 && item->column > 0)
        slot = QPointF(itemHalf + columnSpacing + (item->column - 1) * (itemSize + columnSpacing),
                       itemHalf + rowSpacing + (item->row - 1) * (itemSize + rowSpacing));
    if (item->anim.state() == QAbstractAnimation::Running && item->anim.moving)
        slot = item->anim.targetPos;
    if (animate && item->visibleInView) {
        if (item->setAnimValues(item->pos(), slot, item->scale, item->scaleTarget, item->scaleParent, scale,
                                false))
            item->anim.start();
        else
            item->update();
    } else {
        item->anim.stop();
        item->setPos(slot);
        item->setScaleGlobal(scale, item->scaleTarget);
    }
}

namespace {
bool sort1(const CVGItem *a, const CVGItem *b)
{
    return a->srcPath < b->srcPath;
}
bool sort2(const CVGItem *a, const CVGItem *b)
{
    return a->fileTime < b->fileTime;
}
// No size yet (height 0) counts as ratio 0: never NaN or infinity in a sort.
double ratio(const CVGItem *i)
{
    return i->srcHeight == 0 ? 0.0 : double(i->srcWidth) / i->srcHeight;
}
bool sort3(const CVGItem *a, const CVGItem *b)
{
    return ratio(a) < ratio(b);
}
bool sort4(const CVGItem *a, const CVGItem *b)
{
    // Areas are multiplied in 64 bits, so 50000×50000 fits.
    return qint64(a->srcWidth) * a->srcHeight < qint64(b->srcWidth) * b->srcHeight;
}
// Orders by descending useCount.
bool sort5(const CVGItem *a, const CVGItem *b)
{
    return a->useCount > b->useCount;
}
} // namespace

// Type 1 sorts by path, 2 by file time, 3 by aspect ratio, 4 by area and 5 by use count; any other
// type keeps the order. stable_sort keeps equal items in their previous order. Every type still
// relays out.
void CVGItemView::sort(int type)
{
    if (!currentScene)
        return;
    bool (*less)(const CVGItem *, const CVGItem *) = nullptr;
    switch (type) {
    case 1: less = sort1; break;
    case 2: less = sort2; break;
    case 3: less = sort3; break;
    case 4: less = sort4; break;
    case 5: less = sort5; break;
    default: break;
    }
    if (less) {
        std::lock_guard<std::mutex> lock(thread.itemMutex);
        std::stable_sort(currentScene->items.begin(), currentScene->items.end(), less);
    }
    setPrevFromCurent();
    calcItemsMetrics(orderSort);
}

// Hides each item that fails `match` and relays out. It then sizes the scene for the shown count
// using the current rows: 7 shown in 3 rows gives 3 columns.
void CVGItemView::filterApply(const std::function<bool(const CVGItem *)> &match)
{
    if (!currentScene)
        return;
    int shown = 0;
    for (CVGItem *item : qAsConst(currentScene->items)) {
        const bool ok = match(item);
        item->setHidden(!ok);
        if (ok)
            ++shown;
    }
    setPrevFromCurent();
    calcItemsMetrics(orderSort);
    calcViewMetrics(int(std::ceil(double(shown) / rows)));
}

void CVGItemView::filterItemsByFactor(qreal min, qreal max)
{
    filterApply([=](const CVGItem *i) {
        const double f = ratio(i);
        return min <= f && f < max;
    });
}

void CVGItemView::filterItemsByPixelSize(qreal min, qreal max)
{
    filterApply([=](const CVGItem *i) {
        // Each side is divided by 1000 in integers before multiplying, so 4000×3000 gives 12 and
        // 999×5000 gives 0. Both filter ranges are [min, max).
        const qint64 mp = qint64(i->srcWidth / 1000) * (i->srcHeight / 1000);
        return min <= mp && mp < max;
    });
}

void CVGItemView::filterItemsByUsage(bool used)
{
    filterApply([=](const CVGItem *i) { return (i->useCount != 0) == used; });
}

// Shows every item again. calcViewMetrics(-1) sizes the scene from liveCount once more.
void CVGItemView::filterDrop()
{
    if (!currentScene)
        return;
    for (CVGItem *item : qAsConst(currentScene->items))
        item->setHidden(false);
    setPrevFromCurent();
    calcItemsMetrics(orderSort);
    calcViewMetrics(-1);
}

void CVGItemView::scrollBeginEvent()
{
    scrolling = true;
    prevScrollPos = getScrollPos();
}

void CVGItemView::scrollEndEvent()
{
    scrolling = false;
    scrollPos = getScrollPos();
    prevViewRect = viewRect;
    // scrollDelta covers the whole scroll since scrollBeginEvent. orderScrollEnd updates
    // visibility, row and column without moving items.
    scrollDelta = scrollPos - prevScrollPos;
    calcItemsMetrics(orderScrollEnd);
}

void CVGItemView::resizeViewEvent()
{
    prevScrollPos = getScrollPos();
    calcViewMetrics(-1);
    // Keeps the left position in proportion to the scene width: position 500 of 2000 becomes 750
    // of 3000. When the previous scene was empty, the position stays as it is.
    if (prevSceneRect.width() > 0)
        setScrollPos(int(sceneRect.width() * prevScrollPos / prevSceneRect.width()));
    calcItemsMetrics(orderSort);
}
