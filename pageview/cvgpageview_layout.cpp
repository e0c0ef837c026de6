// CVGPageView: the layout arithmetic of both modes: zoom to scale, the
// Preview grid, the placement of spreads with or without animation, the
// visibility flags, the scroll bookkeeping and the relayout after the spread
// list changed. GUI thread. Scales that would come from a division by zero
// (no spread height, a view smaller than its margins, a zero view scale)
// leave the scales as they were, so no NaN reaches an item.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewcanvas.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"
#include "cvgpageviewtoolbox.h"

#include <controls/cursorpos.h>
#include <controls/cvgctrl.h>

#include "pageslock_p.h"
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace pvitem;

namespace {

// Marks the pages of the spreads in view, and of those up to half a screen
// (at least two spreads) before and after them, near the view: only they
// hold their previews decoded. With none in view every page is near.
void markNearView(const QList<QGraphicsItem *> &spreads)
{
    int first = -1, last = -1;
    for (int i = 0; i < spreads.size(); ++i) {
        const CVGGraphicsItem *s = as(spreads.at(i));
        if (s && s->visibleInView && s->stateDel != CVGGraphicsItem::VGGI_REMOVED) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    const int margin = std::max(2, (last - first + 1) / 2);
    for (int i = 0; i < spreads.size(); ++i) {
        CVGGraphicsItem *s = as(spreads.at(i));
        if (!s)
            continue;
        const bool near = first < 0 || (i >= first - margin && i <= last + margin);
        for (CVGGraphicsItem *page : childItemsOf(s))
            if (page->type == CVGGraphicsItem::VGGI_PAGE)
                page->setNearView(near);
    }
}

// Walks the live and leaving spreads of a copy of the list through the grid
// cells (removed ones are skipped; one on its way out shares its cell with
// the next), giving each its grid position (top-left, centred in its cell)
// and the live ones their index.
void walkGrid(const CVGPageView &v, const QList<QGraphicsItem *> &spreads,
              const std::function<void(CVGGraphicsItem *, const QPointF &)> &visit)
{
    double x = v.gap;
    double y = v.gap;
    int c = 1;
    int r = 1;
    int i = 0;
    for (QGraphicsItem *g : spreads) {
        CVGGraphicsItem *s = as(g);
        if (!s || s->stateDel == CVGGraphicsItem::VGGI_REMOVED)
            continue;
        if (v.viewMode == CVGPageView::VGPV_COLUMNS) {
            if (c > v.columns) {
                ++r;
                x = v.gap;
                y += v.gap + v.cellHeight;
                c = 1;
            }
        } else if (r > v.rows) {
            ++c;
            y = v.gap;
            x += v.gap + v.cellWidth;
            r = 1;
        }
        const QPointF grid(x + v.cellWidth / 2 - s->rect.width() * v.scaleViewPreview / 2,
                           y + v.cellHeight / 2 - s->rect.height() * v.scaleViewPreview / 2);
        if (s->stateDel != CVGGraphicsItem::VGGI_REMOVING) {
            s->orderLocal = i++;
            if (v.viewMode == CVGPageView::VGPV_COLUMNS) {
                x += v.gap + v.cellWidth;
                ++c;
            } else {
                y += v.gap + v.cellHeight;
                ++r;
            }
        }
        visit(s, grid);
    }
}

} // namespace

void CVGPageView::setPrevFromCurent()
{
    if (!scene)
        return;
    rectViewPrev = rectView;
    rectScenePrev = rectScene;
    if (mode == VGPV_PREVIEW) {
        scrollH = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
        scrollV = hasScroll ? paintBox->getPosScroll(Qt::Vertical) : 0;
    } else if (mode == VGPV_EDIT) {
        scrollH = paintBox->getPosMasterScroll(Qt::Horizontal);
        scrollV = paintBox->getPosMasterScroll(Qt::Vertical);
    }
    scrollHPrev = scrollH;
    scrollVPrev = scrollV;
    scrollHDelta = 0;
}

// Preview fits spread heights to baseSize and multiplies by zoom, so with baseSize 200, tallest
// spread 400 and zoom 2 the view scale is 0.5 × 2 = 1.0. Edit fits the spread into the view minus
// its margins and, when the cursor is over a spread, scrolls so that the scene point under the
// cursor stays put.
void CVGPageView::calcScale(double zoom)
{
    if (!scene || !std::isfinite(zoom))
        return;
    if (mode == VGPV_PREVIEW) {
        const double maxW = scene->maxContainerWidth;
        const double maxH = scene->maxContainerHeight;
        // Nothing to fit the view scale to: it stays as it was.
        if (!(maxH > 0.0) || !std::isfinite(maxH) || !std::isfinite(maxW))
            return;
        // A zero widest spread gives a zero width fit rather than a division by zero; only the
        // height fit feeds the scales.
        const double fw = maxW > 0 ? baseSize / maxW : 0.0;
        const double fh = baseSize / maxH;
        // Unchanged zoom and fits return early, so repeated calls do not relayout or move the
        // scroll.
        if (fuzzyEqual(zoom, scalePreview) && fuzzyEqual(fw, fitWidth) && fuzzyEqual(fh, fitHeight))
            return;
        scalePreview = zoom;
        fitWidth = fw;
        fitHeight = fh;
        scaleViewPreview = zoom * fh;
        scaleViewPreviewMax = fh * toolBox->maximum;
        // Each grid cell is as large as the widest and the tallest spread at the view scale, so
        // every spread fits in any cell.
        cellWidth = maxW * scaleViewPreview;
        cellHeight = maxH * scaleViewPreview;
        scrollHPrev = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
        calcViewMetrics();
        // The focused spread stays centred horizontally: with posLayout.x 1000, a view 800 wide
        // and a spread 100 wide at scale 2 the scroll becomes 1000 - (400 - 100) = 700.
        if (CVGGraphicsItem *f = scene->focusContainer) {
            calcContainersPos();
            setPosScroll(Qt::Horizontal,
                         truncInt(f->posLayout.x() - (rectView.width() / 2 - f->rect.width() * scaleViewPreview / 2)),
                         false);
        }
        return;
    }
    if (mode != VGPV_EDIT)
        return;

    // The spread under the cursor anchors the zoom; else it is centred.
    QWidget *port = paintBox->canvas->viewport();
    const QPoint local = port->mapFromGlobal(globalCursorPos());
    CVGGraphicsItem *anchor = nullptr;
    QPointF p;
    // The anchor is looked for only while the cursor is inside the viewport; otherwise the edited
    // spread and the canvas centre are used.
    if (port->rect().contains(local)) {
        p = paintBox->canvas->mapToScene(local);
        anchor = itemAt(p, CVGGraphicsItem::VGGI_CONTAINER);
    }
    CVGGraphicsItem *s = anchor;
    if (!s) {
        s = scene->editedContainer;
        const QRect r = paintBox->canvas->rect();
        p = paintBox->canvas->mapToScene(QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2));
    }
    if (!s)
        return;
    const int aw = truncInt(rectView.width() - marginEdit.x());
    const int ah = truncInt(rectView.height() - marginEdit.y());
    // Fitting uses the bounds of the spread turned by rotateME, so a quarter turn swaps width and
    // height in the fit.
    const QRectF turned = QTransform().rotate(rotateME).mapRect(QRectF(QPointF(0, 0), s->rect.size()));
    const double bw = turned.width();
    const double bh = turned.height();
    // A view smaller than its margins, or a spread without size, gives no scale.
    if (aw <= 0 || ah <= 0 || !(bw > 0.0) || !(bh > 0.0))
        return;
    const double viewFrom = s->getScaleViewStatic();
    // At the minimum zoom no anchoring happens, and both scroll positions fall back to zero, which
    // recentres the spread.
    const bool anchored = anchor && !fuzzyEqual(zoom, scaleMinEdit);
    if (anchored && !(std::fabs(viewFrom) > 0.0))
        return;  // a zero view scale cannot anchor the zoom
    // Example: available 800×600, turned spread 400×400 gives min(2, 1.5) = 1.5, times zoom 2
    // gives a view scale of 3.
    const double sve = std::min(aw / bw, ah / bh) * zoom;
    if (!std::isfinite(sve))
        return;
    scaleEdit = zoom;
    scaleViewEdit = sve;
    const int sw = qRound(bw * scaleViewEdit);
    const int sh = qRound(bh * scaleViewEdit);
    s->stopAnimMetric();
    // Excess is how far the scaled spread overflows the available area in pixels; zero or less
    // means it fits.
    const int ew = sw - aw;
    const int eh = sh - ah;
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        const int excess = o == Qt::Horizontal ? ew : eh;
        // The range is symmetric around zero so position 0 centres the spread; an excess of 101
        // gives -50..50 with integer halving.
        if (excess > 0) {
            paintBox->setMinimumScroll(o, -(excess / 2));
            paintBox->setMaximumScroll(o, excess / 2);
            paintBox->setPageStepScroll(o, 50);
            paintBox->setSingleStepScroll(o, 50);
        } else {
            paintBox->setMinimumScroll(o, 0);
            paintBox->setMaximumScroll(o, 0);
            paintBox->setPageStepScroll(o, 0);
            paintBox->setSingleStepScroll(o, 0);
        }
    }
    // Without a cursor anchor the scroll is not moved; the pan takes the current position on axes
    // that have a range and zero on the others.
    if (!anchor) {
        panH = ew > 0 && hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
        panV = eh > 0 && hasScroll ? paintBox->getPosScroll(Qt::Vertical) : 0;
        return;
    }
    int nh = 0;
    int nv = 0;
    if (anchored) {
        const QPointF q = s->mapFromScene(p);
        // k is the share of the anchor point's offset within the spread that shifts when the scale
        // goes from viewFrom to the new one: 1 to 2 gives k = -1, so the offset doubles. d turns
        // that shift by the spread's rotation into scene axes.
        const double k = 1.0 - scaleViewEdit / viewFrom;
        const QPointF d = QTransform().rotate(s->rotation()).map(QPointF(q.x() * k, q.y() * k));
        const QPointF pos = s->getPosStatic();
        const QSizeF size = s->getRectStatic().size();
        const double hm = paintBox->getPosMasterScroll(Qt::Horizontal);
        const double vm = paintBox->getPosMasterScroll(Qt::Vertical);
        const QPointF c = rectView.center();
        // The new position puts the spread's old centre, taken relative to the master scroll and
        // the view centre, where the shift d keeps the anchor point still.
        nh = truncInt(-d.x() - (size.width() * viewFrom / 2 + pos.x() - hm - c.x()));
        nv = truncInt(-d.y() - (size.height() * viewFrom / 2 + pos.y() - vm - c.y()));
    }
    setPosScroll(Qt::Horizontal, nh, false);
    setPosScroll(Qt::Vertical, nv, false);
    // The snapshot after scrolling keeps the next scroll delta from counting this zoom jump.
    setPrevFromCurent();
    panH = nh;
    panV = nv;
}

void CVGPageView::calcViewMetrics()
{
    if (!scene)
        return;
    rectViewPrev = rectView;
    rectScenePrev = rectScene;
    rectView = paintBox->getRectView();
    const int count = scene->countContainers;
    if (viewMode == VGPV_COLUMNS) {
        // Columns that fit in the view width, at least one; width 1000, gap 10, cell 190 gives 999
        // / 200 = 4 columns, and 10 spreads then need 3 rows.
        columns = std::max(1, truncInt((rectView.width() - 1) / (gap + cellWidth)));
        rows = (count + columns - 1) / columns;
        // Continuing the example: the scene is 4 × 10 + 4 × 190 = 800 wide and (3 + 1) × 10 + 3 ×
        // 190 = 610 high.
        rectScene = QRectF(0, 0, truncInt(columns * gap + columns * cellWidth),
                           truncInt((rows + 1) * gap + rows * cellHeight));
        // Edit always counts as scrolling; Preview scrolls only when the grid is taller than the
        // view.
        hasScroll = mode == VGPV_EDIT || rectScene.height() > rectView.height();
    } else {
        // Rows mode mirrors the columns case with the axes swapped: rows fit the view height and
        // the grid grows to the right.
        rows = std::max(1, truncInt((rectView.height() - 1) / (gap + cellHeight)));
        columns = (count + rows - 1) / rows;
        rectScene = QRectF(0, 0, truncInt((columns + 1) * gap + columns * cellWidth),
                           truncInt(rows * gap + rows * cellHeight));
        hasScroll = mode == VGPV_EDIT || rectScene.width() > rectView.width();
    }
    paintBox->setRectScene(rectScene);
}

void CVGPageView::calcContainersPos()
{
    if (!scene)
        return;
    walkGrid(*this, scene->containers, [](CVGGraphicsItem *s, const QPointF &grid) { s->posLayout = grid; });
}

// Scroll and pan values are reread from the paint box after setting, so they hold whatever
// position it actually took.
void CVGPageView::setPosScroll(Qt::Orientation orientation, int position, bool passOn)
{
    if (!scene)
        return;
    paintBox->setPosScroll(orientation, position, passOn);
    calcScroll(orientation, false);
    scrolling = false;
}

void CVGPageView::calcScroll(Qt::Orientation orientation, bool fromMaster)
{
    // Only the horizontal axis keeps a delta against the previous scroll; the vertical axis has
    // none.
    if (orientation == Qt::Horizontal) {
        panH = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
        // fromMaster chooses the master scroll over the own scroll for the logical position, while
        // the pan always follows the own scroll.
        scrollH = fromMaster ? paintBox->getPosMasterScroll(Qt::Horizontal) : panH;
        scrollHDelta = scrollH - scrollHPrev;
    } else if (orientation == Qt::Vertical) {
        panV = hasScroll ? paintBox->getPosScroll(Qt::Vertical) : 0;
        scrollV = fromMaster ? paintBox->getPosMasterScroll(Qt::Vertical) : panV;
    }
}

void CVGPageView::calcItemsMetrics(VGPVCalcContext context, CVGGraphicsItem *)
{
    // Edit mode without an edited spread has nothing to lay out.
    if (!scene || (mode == VGPV_EDIT && !scene->editedContainer))
        return;
    bool controls = true, loaderStart = true, place = true, animated = animate;
    // A scroll only refreshes visibility and focus (and controls in Edit); a scene change places
    // without animation; an edit-container change does not restart the loader.
    switch (context) {
    case VGPV_CC_SCROLL:
        controls = mode == VGPV_EDIT;
        place = false;
        break;
    case VGPV_CC_SCENE:
        controls = false;
        animated = false;
        break;
    case VGPV_CC_VIEW_MODE:
        controls = false;
        break;
    case VGPV_CC_EDIT_CONTAINER:
        controls = false;
        loaderStart = false;
        break;
    default:
        break;
    }
    if (mode == VGPV_EDIT && modeComplite)
        animated = false;

    bool firstVisible = true;
    QList<QGraphicsItem *> pagesVisible;
    const QPointF centre = rectView.center();
    // A square 2·gap wide around the view centre; the last visible spread overlapping it in grid
    // order becomes the focus.
    const QRectF middle(centre - QPointF(gap, gap), QSizeF(2 * gap, 2 * gap));
    walkGrid(*this, scene->containers, [&](CVGGraphicsItem *s, const QPointF &target) {
        const QSizeF size = s->rectTotal.size();
        // Visibility before uses the old item position minus the old scroll against the old view
        // rectangle, and visibility now uses the grid target minus the current scroll, so a spread
        // can enter and leave in one call.
        const bool before = rectViewPrev.intersects(
            QRectF(QPointF(s->rect.x() - scrollHPrev, s->rect.y() - scrollVPrev), size));
        const QRectF shifted(QPointF(target.x() - scrollH, target.y() - scrollV), size);
        const bool now = rectView.intersects(shifted);
        s->setVisibleInView(now, before);
        if (now && loaderStart) {
            const QList<CVGGraphicsItem *> pages = childItemsOf(s);
            for (CVGGraphicsItem *p : pages)
                pagesVisible.append(p);
            // Under the pages lock, the loader iterator starts at the first page of the first
            // visible spread, or at the end of the page list when that page is not found.
            if (firstVisible) {
                firstVisible = false;
                CVGPagesLock lock(&scene->mutex);
                const int at = pages.isEmpty() ? -1 : scene->pagesAll.indexOf(pages.first());
                scene->pagesIter = at < 0 ? scene->pagesAll.size() : at;
            }
        }
        if (now && shifted.intersects(middle))
            scene->focusContainer = s;

        const bool leaving = s->stateDel == CVGGraphicsItem::VGGI_REMOVING;
        // In Edit mode the edited spread is centred in the view at the edit scale; its start point
        // is shifted by how far the master scroll moved since the previous call.
        if (mode == VGPV_EDIT && s == scene->editedContainer) {
            const int hm = paintBox->getPosMasterScroll(Qt::Horizontal);
            const QPointF from(s->rect.x() - (masterHPrev - hm), s->rect.y());
            masterHPrev = hm;
            QPointF to(scrollH + rectView.width() / 2 - s->rect.width() * scaleViewEdit / 2,
                       scrollV + rectView.height() / 2 - s->rect.height() * scaleViewEdit / 2);
            if (modeComplite)
                to -= QPointF(panH, panV);
            if (animate) {
                if (s->setAnimMetricValues(from, to, s->scale, s->layoutScale, s->scaleView, scaleViewEdit,
                                           s->rotation(), rotateME, false))
                    s->startAnimMetric();
            } else {
                s->stopAnimMetric();
                s->setRotation(rotateME);
                s->setPosAndScale(to, s->layoutScale, scaleViewEdit);
            }
            // The edited spread skips the grid placement below.
            return;
        }
        // Scroll-only calls stop here: spreads keep their positions.
        if (!place)
            return;
        // Only spreads seen before or now are animated; the others jump straight to their cell.
        if (animated && (before || now)) {
            const QPointF from(s->rect.x() + scrollHDelta, s->rect.y());
            // A leaving spread animates to where it is, not to the cell it shares with the next
            // spread.
            if (s->setAnimMetricValues(from, leaving ? from : target, s->scale, s->layoutScale, s->scaleView,
                                       scaleViewPreview, s->rotation(), rotateMP, scrollHDelta != 0)) {
                s->startAnimMetric();
                return;
            }
        } else {
            s->stopAnimMetric();
            s->setRotation(rotateMP);
            s->setPosAndScale(target, s->layoutScale, scaleViewPreview);
        }
        // A spread on its way out that no animation carries reports no end:
        // it is removed now.
        if (leaving) {
            s->notifyMetricEnd = false;
            s->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
            scene->queueRemoval(s);
        }
    });

    // The loader serves the pages in view that wait for their previews first.
    if (loaderStart) {
        // Marks near-view pages only after the walk, so every spread has its new visibility flag.
        markNearView(scene->containers);
        scene->setPagesVisible(pagesVisible);
    }

    // The controls get the current view scale and, in Preview, the horizontal scroll delta; the
    // snapshot afterwards makes the next delta start from here.
    if (controls && scene->ctrl) {
        if (mode == VGPV_EDIT)
            scene->ctrl->updateControls(scaleViewEdit, 0);
        else
            scene->ctrl->updateControls(scaleViewPreview, scrollHDelta);
        setPrevFromCurent();
    }
}

// Relayout after spreads were added or removed: snapshot, rescale to the current zoom, rebuild the
// grid for the new count, restore the horizontal scroll, then place the spreads.
void CVGPageView::calcContainersChanged(VGPVCalcContext context)
{
    if (!scene)
        return;
    setPrevFromCurent();
    calcScale(mode == VGPV_EDIT ? scaleEdit : scalePreview);
    // The scroll is read before the scene rectangle changes, so the same position is set again
    // once the new grid exists.
    const int h = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
    calcViewMetrics();
    calcContainersPos();
    setPosScroll(Qt::Horizontal, h, false);
    calcItemsMetrics(context);
}
