// CVGPageView: aligning, distributing and sizing the content items the
// geometry control handles, on the last pressed item (the reference). Each
// command is one undo step of the edited spread (or joins an open external
// bracket), animates the change and waits at most 500 ms for it before it
// hands the selection back. In Preview mode (pages are handled there) the
// commands do nothing: moving pages belongs to the page arrangement control.
// Items without a size or a clip area are left alone. GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewscene.h"

#include <controls/ctrlgeometry.h>
#include <controls/cvgctrl.h>
#include <controls/fitchildrect.h>

#include <algorithm>

using namespace pvitem;

namespace {

// The values an item had before a command changed it, so its animation can start there. The
// QPointer turns null if the item is deleted first, and animateAndWait then skips that entry.
struct Moved
{
    QPointer<CVGGraphicsItem> item;
    QRectF rectBefore;
    double rotationBefore = 0.0;
};

// True only for a positive, finite width and height; a NaN width or height fails the first
// comparisons, so it is excluded too.
bool hasArea(const QRectF &r)
{
    return r.width() > 0.0 && r.height() > 0.0 && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The geometry animation from the recorded values to the item's values now.
bool animateFrom(CVGGraphicsItem *item, const QRectF &rectFrom, double rotationFrom)
{
    // Only the rect and the rotation animate, from the recorded values to the current ones.
    // Content rect, content rotation and the three scales get equal start and end values, so they
    // stay still.
    const double rotation = item->rotation();
    const QRectF c = item->rectContent;
    const double rc = item->rotationContent;
    if (!item->setAnimMetricValues(rectFrom, item->rect, shortTurnStart(rotationFrom, rotation), rotation, c, c, rc, rc,
                                   item->scale, item->scale, item->scaleContent, item->scaleContent, item->scaleView,
                                   item->scaleView, false))
        return false;
    // False when the values are refused or the animation does not start; the caller then does not
    // wait for this item.
    return item->startAnimMetric();
}

// Animates the moved items from their recorded values and waits for the last.
void animateAndWait(const QList<Moved> &moved)
{
    // The last item whose animation started is the one waited for; when none started, waited stays
    // null.
    QPointer<CVGGraphicsItem> waited;
    for (const Moved &m : moved)
        if (m.item && animateFrom(m.item, m.rectBefore, m.rotationBefore))
            waited = m.item;
    waitForItem(waited);
}

// Waits for `waited`, then puts every held item still animating at its end:
// the step records where the items end, also when the wait ran out.
void waitThenEnd(const QPointer<CVGGraphicsItem> &waited, const QList<QPointer<CVGGraphicsItem>> &held)
{
    // held is every item the control had, not only the animated ones. So any of them still in its
    // metric animation after the wait jumps to its end values before the caller commits.
    waitForItem(waited);
    for (const QPointer<CVGGraphicsItem> &it : held)
        if (it && it->inProcessMetric())
            it->setAnimToEnd();
}

} // namespace

// The entry check shared by the commands here. It refuses without a scene and control, outside
// Edit mode, without a live edited spread, or while busy. held gets every item of the control so
// handBack can return them all; items gets only the live regions among them. It returns false when
// there is no region, or when needReference is set and the last pressed item is not live.
bool CVGPageView::alignmentFrame(bool needReference, QList<QPointer<CVGGraphicsItem>> *held,
                                 QList<CVGGraphicsItem *> *items, CVGGraphicsItem **reference)
{
    if (!scene || !scene->ctrl || mode != VGPV_EDIT || !liveOrNull(scene->editedContainer)
        || busyRefuses("alignment"))
        return false;
    held->clear();
    items->clear();
    for (QGraphicsItem *g : scene->ctrl->getItems()) {
        CVGGraphicsItem *it = as(g);
        if (!it)
            continue;
        held->append(it);
        // Non-region items stay in held, so the selection comes back whole, but no command moves
        // them.
        if (live(it) && it->type == CVGGraphicsItem::VGGI_REGION)
            items->append(it);
    }
    if (items->isEmpty())
        return false;
    *reference = liveOrNull(scene->clickedItem);
    return !needReference || *reference;
}

// Items deleted during a command's wait fail live() and drop out of the selection. The survivors
// keep their original order.
void CVGPageView::handBack(const QList<QPointer<CVGGraphicsItem>> &held)
{
    QList<QGraphicsItem *> kept;
    for (const QPointer<CVGGraphicsItem> &g : held)
        if (live(g))
            kept.append(g);
    setItemsToControl(kept);
    controlRefresh(nullptr);
}

void CVGPageView::alignItems(int type)
{
    // The public entry takes types 1 to 6 only; type 7, both centres, is reached through
    // alignItemsCenters, which calls the implementation directly.
    if (type < 1 || type > 6) {
        qCWarning(lcPageView) << "alignment: unknown type" << type;
        return;
    }
    alignItemsImpl(type);
}

// Each region keeps its size and moves along the axis of the chosen type onto the reference's edge
// or centre. Example, type 4 with a reference at x 10 and width 40: right is about 50, so an item
// 20 wide gets a left of about 30 and its right edge meets the reference's.
void CVGPageView::alignItemsImpl(int type)
{
    QList<QPointer<CVGGraphicsItem>> held;
    QList<CVGGraphicsItem *> items;
    CVGGraphicsItem *ref = nullptr;
    if (!alignmentFrame(true, &held, &items, &ref))
        return;
    CVGBusyScope busy(this, "alignment");
    if (!busy.ok())
        return;
    // The targets are read from the reference once, before any item moves, so moving the reference
    // along with the others cannot shift them.
    const QRectF r = ref->rect;
    const double left = r.x() + 0.0001;
    const double top = r.y() + 0.0001;
    const double right = r.x() + r.width() + 0.0001;
    const double bottom = r.y() + r.height() + 0.0001;
    const double cx = r.x() + r.width() / 2 + 0.0001;
    const double cy = r.y() + r.height() / 2 + 0.0001;
    // Every setRect between begin and commit lands in this one step.
    CVGUndoJoin step(this, scene->editedContainer);
    step.begin();
    releaseControls();
    QList<Moved> moved;
    for (CVGGraphicsItem *it : qAsConst(items)) {
        QRectF n = it->rect;
        switch (type) {
        case 1: n.moveTop(cy - n.height() / 2); break;
        case 2: n.moveLeft(cx - n.width() / 2); break;
        case 3: n.moveTop(top); break;
        case 4: n.moveLeft(right - n.width()); break;
        case 5: n.moveTop(bottom - n.height()); break;
        case 6: n.moveLeft(left); break;
        case 7: n.moveTo(cx - n.width() / 2, cy - n.height() / 2); break;
        default: return;
        }
        // Recorded before setRect, so the animation runs from the old place to the new one.
        moved.append({it, it->rect, it->rotation()});
        it->setRect(n);
    }
    // The step is committed before the animation, so it records the final rects; the animation
    // only shows the way there.
    step.commit();
    animateAndWait(moved);
    handBack(held);
}

void CVGPageView::alignItemsCentersHorizontal()
{
    alignItems(1);
}

void CVGPageView::alignItemsCentersVertical()
{
    alignItems(2);
}

void CVGPageView::alignItemsTopSide()
{
    alignItems(3);
}

void CVGPageView::alignItemsRightSide()
{
    alignItems(4);
}

void CVGPageView::alignItemsBottomSide()
{
    alignItems(5);
}

void CVGPageView::alignItemsLeftSide()
{
    alignItems(6);
}

void CVGPageView::alignItemsCenters()
{
    // Both centres: a type of its own that the scripts cannot name.
    alignItemsImpl(7);
}

void CVGPageView::equalItemsIntervalsHorizontal()
{
    equalItemsIntervals(true);
}

void CVGPageView::equalItemsIntervalsVertical()
{
    equalItemsIntervals(false);
}

// Works page by page on each page's selected live children, not on the control's list; the regions
// from alignmentFrame only decide whether the command runs. A page with fewer than three chosen
// items is skipped, since there is no inner item to move.
void CVGPageView::equalItemsIntervals(bool horizontal)
{
    QList<QPointer<CVGGraphicsItem>> held;
    QList<CVGGraphicsItem *> items;
    CVGGraphicsItem *ref = nullptr;
    if (!alignmentFrame(false, &held, &items, &ref))
        return;
    CVGBusyScope busy(this, "equal intervals");
    if (!busy.ok())
        return;
    auto start = [horizontal](const CVGGraphicsItem *i) { return horizontal ? i->rect.x() : i->rect.y(); };
    auto length = [horizontal](const CVGGraphicsItem *i) { return horizontal ? i->rect.width() : i->rect.height(); };
    CVGUndoJoin step(this, scene->editedContainer);
    step.begin();
    QList<Moved> moved;
    for (CVGGraphicsItem *page : childItemsOf(scene->editedContainer)) {
        if (page->type != CVGGraphicsItem::VGGI_PAGE)
            continue;
        QList<CVGGraphicsItem *> chosen;
        for (CVGGraphicsItem *c : childItemsOf(page))
            if (c->selected && live(c))
                chosen.append(c);
        const int n = chosen.size();
        if (n < 3)
            continue;
        // byStart orders by leading edge and byEnd by trailing edge; the first of byStart and the
        // last of byEnd bound the span. stable_sort keeps tied items in child order.
        QList<CVGGraphicsItem *> byStart = chosen;
        QList<CVGGraphicsItem *> byEnd = chosen;
        std::stable_sort(byStart.begin(), byStart.end(),
                         [&](const CVGGraphicsItem *a, const CVGGraphicsItem *b) { return start(a) < start(b); });
        std::stable_sort(byEnd.begin(), byEnd.end(), [&](const CVGGraphicsItem *a, const CVGGraphicsItem *b) {
            return start(a) + length(a) < start(b) + length(b);
        });
        // Exact lengths: whole-number lengths would leave the last gap short.
        double total = 0.0;
        for (const CVGGraphicsItem *c : qAsConst(chosen))
            total += length(c);
        const double span = start(byEnd.last()) + length(byEnd.last()) - start(byStart.first());
        for (CVGGraphicsItem *end : {byStart.first(), byEnd.last()}) {
            if (end == byEnd.last() && end == byStart.first())
                continue;
            end->setRect(end->rect.translated(0.0001, 0.0001));
        }
        // Example, horizontal: items at x 0 (width 10), 30 (width 20) and 100 (width 10). Span is
        // 110 and total is 40, so gap = 70 / 2 = 35. The middle item moves to about 0 + 10 + 35 =
        // 45, which leaves 35 before the item at 100.
        const double gap = (span - total) / (n - 1);
        // Indices 1 to n-2 are the inner items. Each is placed after the previous item in byStart
        // as that item stands now, so each placement builds on the one before.
        for (int i = 1; i < n - 1; ++i) {
            CVGGraphicsItem *c = byStart.at(i);
            const CVGGraphicsItem *prev = byStart.at(i - 1);
            QRectF r = c->rect;
            const double at = start(prev) + length(prev) + gap;
            if (horizontal)
                r.moveLeft(at);
            else
                r.moveTop(at);
            moved.append({c, c->rect, c->rotation()});
            c->setRect(r);
        }
    }
    releaseControls();
    step.commit();
    animateAndWait(moved);
    handBack(held);
}

void CVGPageView::equalItemsRotation()
{
    QList<QPointer<CVGGraphicsItem>> held;
    QList<CVGGraphicsItem *> items;
    CVGGraphicsItem *ref = nullptr;
    if (!alignmentFrame(true, &held, &items, &ref))
        return;
    CVGBusyScope busy(this, "equal rotation");
    if (!busy.ok())
        return;
    // Every region takes the reference's rotation and keeps its rect; animateFrom turns it from
    // the recorded angle.
    const double target = ref->rotation() + 0.0001;
    CVGUndoJoin step(this, scene->editedContainer);
    step.begin();
    releaseControls();
    QList<Moved> moved;
    for (CVGGraphicsItem *it : qAsConst(items)) {
        moved.append({it, it->rect, it->rotation()});
        it->setRotation(target);
    }
    step.commit();
    animateAndWait(moved);
    handBack(held);
}

void CVGPageView::equalItemsHeight()
{
    equalItemsSize(true);
}

void CVGPageView::equalItemsWidth()
{
    equalItemsSize(false);
}

// Gives each region the reference's static height or width and refits the content to the new clip
// area. Rect, rotation, content and scales animate to their static values.
void CVGPageView::equalItemsSize(bool height)
{
    QList<QPointer<CVGGraphicsItem>> held;
    QList<CVGGraphicsItem *> items;
    CVGGraphicsItem *ref = nullptr;
    if (!alignmentFrame(true, &held, &items, &ref))
        return;
    CVGBusyScope busy(this, "equal size");
    if (!busy.ok())
        return;
    const QRectF refRect = ref->getRectStatic();
    CVGUndoJoin step(this, scene->editedContainer);
    step.begin();
    QPointer<CVGGraphicsItem> waited;
    for (CVGGraphicsItem *it : qAsConst(items)) {
        const QRectF from = it->rect;
        QRectF to = it->getRectStatic();
        if (height)
            to.setHeight(refRect.height());
        else
            to.setWidth(refRect.width());
        const QRectF clip = it->rectClipRaw;
        // rectClipRaw holds fractions of the rect, so a and b are the clip area in item units
        // before and after the resize. Example: clip 0.1, 0.1, 0.8, 0.8 on a 100x50 rect gives a =
        // 10, 5, 80, 40.
        const QRectF a(clip.x() * from.width(), clip.y() * from.height(), clip.width() * from.width(),
                       clip.height() * from.height());
        const QRectF b(clip.x() * to.width(), clip.y() * to.height(), clip.width() * to.width(),
                       clip.height() * to.height());
        // A clip with no area would divide by zero in k, so such a region keeps its size.
        if (!hasArea(a) || !hasArea(b))
            continue;
        // The smaller ratio makes content scaled by k fit the new clip on both axes. In the
        // example, a width going from 100 to 200 gives b 160x40 and k = min(2, 1) = 1.
        const double k = std::min(b.width() / a.width(), b.height() / a.height());
        const double rcNow = normAngle(it->rotationContent);
        const double rcTarget = normAngle(it->getRotationContentStatic());
        const QRectF cs = it->getRectContentStatic();
        const QRectF fitted = fitChildRect(a, b, it->rectContent,
                                           QRectF(cs.x() * k, cs.y() * k, cs.width() * k, cs.height() * k),
                                           Trans2D::fromDegrees(rcNow), Trans2D::fromDegrees(rcTarget), a.center(),
                                           1.0, 1.0);
        // The live values are read before setRect, so the animation starts from what is shown now.
        const double rotation = it->rotation();
        const QRectF content = it->rectContent;
        const double rc = it->rotationContent;
        const double scale = it->scale;
        const double view = it->scaleView;
        it->setRect(to);
        if (it->setAnimMetricValues(from, to, rotation, it->getRotationStatic(), content, fitted, rc,
                                    it->getRotationContentStatic(), scale, it->getScaleStatic(), it->scaleContent,
                                    it->scaleContent, view, it->getScaleViewStatic(), false)
            && it->startAnimMetric())
            waited = it;
    }
    // The commit comes after the wait and after setAnimToEnd, so the step records the end values
    // even when the wait ran out.
    waitThenEnd(waited, held);
    step.commit();
    handBack(held);
}

// Resizes each region with content so its clip area takes the content's aspect and keeps the
// region's centre, and turns the content rotation to 0. Regions without content, area or a usable
// aspect are skipped. The control is refreshed, but the selection is not handed back.
void CVGPageView::setItemsByContent()
{
    QList<QPointer<CVGGraphicsItem>> held;
    QList<CVGGraphicsItem *> items;
    CVGGraphicsItem *ref = nullptr;
    if (!alignmentFrame(false, &held, &items, &ref))
        return;
    CVGBusyScope busy(this, "fit to content");
    if (!busy.ok())
        return;
    CVGUndoJoin step(this, scene->editedContainer);
    step.begin();
    QPointer<CVGGraphicsItem> waited;
    for (CVGGraphicsItem *it : qAsConst(items)) {
        if (it->stateContent == CVGGraphicsItem::VGGI_LOAD_NONE)
            continue;
        const QRectF r = it->getRectStatic();
        const QRectF c = it->getRectContentStatic();
        const QRectF clip = it->rectClipRaw;
        if (!hasArea(r) || !hasArea(clip))
            continue;
        // Content of zero height counts as aspect 1; a negative or NaN aspect is caught by the
        // next check.
        const double aspect = c.height() != 0.0 ? c.width() / c.height() : 1.0;
        if (!(aspect > 0.0) || !std::isfinite(aspect))
            continue;
        const double cw = clip.width() * r.width();
        const double ch = clip.height() * r.height();
        // The aspect is fitted to the clip's shorter side. Example: clip 0.5x0.5 on a 200x100 rect
        // gives cw 100 and ch 50; ch is not larger, so aspect 1 gives an area of 50x50.
        const QSizeF area = ch > cw ? QSizeF(cw, cw / aspect) : QSizeF(ch * aspect, ch);
        // Dividing by the clip fractions gives a region whose clip is exactly the area: 50x50 over
        // 0.5 gives 100x100.
        const QSizeF size(area.width() / clip.width(), area.height() / clip.height());
        QRectF n(QPointF(), size);
        n.moveCenter(r.center());
        const QRectF content(clip.x() * size.width(), clip.y() * size.height(), area.width(), area.height());
        const double rc = it->rotationContent;
        if (it->setAnimMetricValues(it->rect, n, it->rotation(), it->getRotationStatic(), it->rectContent, content,
                                    shortTurnStart(rc, 0.0), 0.0, it->scale, it->getScaleStatic(), it->scaleContent,
                                    it->getScaleContentStatic(), it->scaleView, it->getScaleViewStatic(), false)
            && it->startAnimMetric())
            waited = it;
    }
    waitThenEnd(waited, held);
    controlRefresh(nullptr);
    step.commit();
}
