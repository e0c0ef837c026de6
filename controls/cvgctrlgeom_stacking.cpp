// CVGCtrlGeom: stacking order of the selected content items within their
// pages. Plain items and vector texts are reordered apart (makeup is never
// moved or passed); an item that is passed while it overlaps the passing
// items slides out of their way, the order changes, and it slides back.
// The whole change, the group ordering of the to-top and to-bottom forms
// included, is one undo step.
#include "cvgctrlgeom.h"

#include "ctrlgeometry.h"
#include "uiwait.h"

#include <render/cvggraphicsitem.h>

#include <QLineF>
#include <QPointer>
#include <QPolygonF>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Plain and vector-text items are reordered separately; each command runs its passes Plain first,
// then Vector.
enum class Group { Plain, Vector };

bool isMakeup(const CVGGraphicsItem *i)
{
    return i->kind == CVGGraphicsItem::VGGI_KIND_MAKEUP;
}

bool isLive(const CVGGraphicsItem *i)
{
    return i->stateDel == CVGGraphicsItem::VGGI_LIVE;
}

// An item takes part when it is live and not makeup.
bool takesPart(const CVGGraphicsItem *i)
{
    return isLive(i) && !isMakeup(i);
}

Group groupOf(const CVGGraphicsItem *i)
{
    // Only a text item with text.vector set is Vector. Every other kind is Plain, makeup included,
    // so callers filter makeup separately.
    return i->kind == CVGGraphicsItem::VGGI_KIND_TEXT && i->text.vector ? Group::Vector : Group::Plain;
}

QList<CVGGraphicsItem *> pageChildren(CVGGraphicsItem *page)
{
    QList<CVGGraphicsItem *> out;
    // QGraphicsItem::childItems lists children in stacking order, so index 0 is the bottom-most
    // child.
    for (QGraphicsItem *g : page->childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(g))
            out.append(c);
    return out;
}

// The item's rect at view scale, turned as it stands in its page (page pixels).
QPolygonF outline(CVGGraphicsItem *i)
{
    // Maps the view-scale rect into the parent page's coordinates, so it carries the item's
    // rotation.
    return i->mapToParent(QPolygonF(i->rectViewCentered));
}

// up applies second->stackBefore(first); down and down-force apply first->stackBefore(second).
struct tItemPair
{
    QPointer<CVGGraphicsItem> first;    // the handled item that moves
    QPointer<CVGGraphicsItem> second;   // the item it passes
};

struct tItemPairAnim
{
    QPointer<CVGGraphicsItem> item;
    QPointF start;                      // the rect's top-left before it slid away
};

// The record of one unhandled item passed in a to-top step. moved is set only when the item slid.
struct tItemPairF
{
    QPointer<CVGGraphicsItem> reference;
    QPointer<CVGGraphicsItem> passed;
    QPointF start;
    QPointF moved;
    bool slid = false;
};

} // namespace

namespace {

// The box of a united outline: the oriented rectangle's corners.
QPolygonF boxOf(CVGCtrl *layer, const QPolygonF &points)
{
    QRectF r;
    double from = 0.0, to = 0.0;
    // calcBoundingRect yields the rect and its angle `to`. The rect's corners are turned by `to`
    // about its centre in TL, TR, BR, BL order, so box[0] and box[2] are opposite corners.
    layer->calcBoundingRect(points, r, from, to);
    QPolygonF box;
    const QPointF c = r.center();
    for (const QPointF &p : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()})
        box.append(turnPoint(p, to, c));
    return box;
}

// How far `k` must move along the unit vector `dir` to leave the box.
double slideDistance(const QPolygonF &box, const QPolygonF &k, const QPointF &centre, const QPointF &dir)
{
    // A segment long enough to leave the box. The first box edge it crosses within both segments
    // is the edge k must get past.
    const QLineF ray(centre, centre + dir * 999999.0);
    QLineF exit;
    bool found = false;
    for (int i = 0; i < 4 && !found; ++i) {
        const QLineF edge(box[i], box[(i + 1) % 4]);
        QPointF at;
        if (ray.intersects(edge, &at) == QLineF::BoundedIntersection) {
            exit = edge;
            found = true;
        }
    }
    // When no edge is crossed, k does not slide.
    if (!found)
        return 0.0;
    double distance = 0.0;
    // Measures the distance from `from` along d to the line through target, projected on d and
    // clamped at 0. When bounded is set, the meeting point must lie on the target segment. Callers
    // pass unit vectors, so the projection is a length.
    auto along = [](const QPointF &from, const QPointF &d, const QLineF &target, bool bounded) -> double {
        const QLineF line(from, from + d);
        QPointF at;
        const QLineF::IntersectionType t = line.intersects(target, &at);
        if (t == QLineF::NoIntersection)
            return 0.0;
        if (bounded) {
            // On the target segment itself.
            const double len = target.length();
            if (QLineF(target.p1(), at).length() > len + 1e-9 || QLineF(target.p2(), at).length() > len + 1e-9)
                return 0.0;
        }
        const QPointF v = at - from;
        const double s = v.x() * d.x() + v.y() * d.y();
        return std::max(s, 0.0);
    };
    // Every corner of k must pass the exit edge's line. For example, with the exit line at x = 100
    // and dir = (1, 0), corners at x = 80 need 20 and corners at x = 120 need 0, so the far side
    // of k reaches x = 100.
    for (int i = 0; i < 4; ++i)
        distance = std::max(distance, along(k[i], dir, exit, false));
    // Each end of the exit edge is traced back against k's edges, which covers a box corner that
    // pokes into k. The largest distance wins.
    for (const QPointF &end : {exit.p1(), exit.p2()})
        for (int i = 0; i < 4; ++i)
            distance = std::max(distance, along(end, -dir, QLineF(k[i], k[(i + 1) % 4]), true));
    return distance;
}

} // namespace

namespace {

// Holds the state of one stacking command: the handled items, each slid item with its start
// position, and the last item that slid.
struct StackRun
{
    // The command's selection is what it handles.
    StackRun(CVGCtrlGeom *g, const QList<QGraphicsItem *> &items)
        : geom(g)
    {
        // Entries that are not CVGGraphicsItem are ignored.
        for (QGraphicsItem *i : items)
            if (auto *c = dynamic_cast<CVGGraphicsItem *>(i))
                handled.insert(c);
    }

    CVGCtrlGeom *geom;
    QSet<CVGGraphicsItem *> handled;
    QList<tItemPairAnim> slid;
    QPointer<CVGGraphicsItem> lastSlid;

    bool isHandled(CVGGraphicsItem *i) const { return handled.contains(i); }

    // Slides `k` out of the way of the outlines; false when it stays.
    bool slideAway(CVGGraphicsItem *k, const QList<CVGGraphicsItem *> &obstacles)
    {
        QPolygonF points;
        for (CVGGraphicsItem *o : obstacles)
            points += outline(o);
        // No slide happens without obstacles or without geom->bboxControl.
        if (points.isEmpty() || !geom->bboxControl)
            return false;
        const QPolygonF box = boxOf(geom, points);
        const QPolygonF mine = outline(k);
        // Each centre is the midpoint of a pair of opposite corners.
        const QPointF boxCentre = (box[0] + box[2]) / 2;
        const QPointF kCentre = (mine[0] + mine[2]) / 2;
        const QPointF d = kCentre - boxCentre;
        const double len = std::hypot(d.x(), d.y());
        // When the centres coincide there is no direction, so k stays.
        if (!(len > 0.0))
            return false;
        const QPointF dir = d / len;
        const double dist = slideDistance(box, mine, boxCentre, dir);
        if (!(dist > 0.0) || !(geom->scaleView > 0.0))
            return false;
        // The distance is in page pixels at view scale, so it is divided by scaleView to get rect
        // units. A distance of 30 at scaleView 1.5 gives a shift of 20.
        const QPointF shift = dir * (dist / geom->scaleView);
        const QRectF r = k->rect;
        const QRectF to = r.translated(shift);
        if (!std::isfinite(to.x()) || !std::isfinite(to.y()))
            return false;
        moveTo(k, to);
        // slideBack uses the start position; waitKeeps waits on lastSlid.
        slid.append(tItemPairAnim{k, r.topLeft()});
        lastSlid = k;
        return true;
    }

    bool collides(CVGGraphicsItem *k, const QList<CVGGraphicsItem *> &others) const
    {
        for (CVGGraphicsItem *o : others)
            if (k->collidesWithItem(o, Qt::IntersectsItemShape))
                return true;
        return false;
    }

    void slideBack()
    {
        // Animation is stopped before each item is animated back to its recorded top-left, keeping
        // its current size.
        for (const tItemPairAnim &a : qAsConst(slid)) {
            CVGGraphicsItem *k = a.item;
            if (!k)
                continue;
            k->stopAnimMetric();
            moveTo(k, QRectF(a.start, k->rect.size()));
        }
    }

    // Animates `k` to `to`, nothing else of it changing.
    static void moveTo(CVGGraphicsItem *k, const QRectF &to)
    {
        const double rot = k->rotation();
        // Every from/to pair is equal except the rect. The animation starts only when
        // setAnimMetricValues returns true.
        if (k->setAnimMetricValues(k->rect, to, rot, rot, k->rectContent, k->rectContent, k->rotationContent,
                                   k->rotationContent, k->scale, k->scale, k->scaleContent, k->scaleContent,
                                   k->scaleView, k->scaleView, false))
            k->startAnimMetric();
    }

    // Waits for the slides to end; false when `spread` went meanwhile (the
    // wait delivers events, and a spread that goes takes its pages with it).
    bool waitKeeps(CVGGraphicsItem *spread)
    {
        const QPointer<CVGGraphicsItem> alive = spread;
        if (!slid.isEmpty()) {
            const QPointer<CVGGraphicsItem> last = lastSlid;
            // Waits while the last item to slide is still translating; a deleted item ends the
            // wait.
            uiWaitWhile([&] { return last && last->inProcessTranslate(); }, 300);
        }
        // Reports whether the spread still exists, even when nothing slid.
        return !alive.isNull();
    }
};

// Plain, then vector text, then makeup, keeping each group's order.
void orderGroups(CVGGraphicsItem *page)
{
    QList<CVGGraphicsItem *> vectors, makeups, rest;
    for (CVGGraphicsItem *c : pageChildren(page)) {
        if (!isLive(c))
            continue;
        if (isMakeup(c))
            makeups.append(c);
        else if (groupOf(c) == Group::Vector)
            vectors.append(c);
        else
            rest.append(c);
    }
    // stackBefore puts an item directly below the given sibling. Calling it in list order on the
    // same sibling keeps each group's own order: v1 and then v2 before m leaves v1, v2, m.
    if (!makeups.isEmpty() && !vectors.isEmpty())
        for (CVGGraphicsItem *v : qAsConst(vectors))
            v->stackBefore(makeups.first());
    // When there are no vector texts, plain items are not moved against makeup.
    if (!vectors.isEmpty() && !rest.isEmpty())
        for (CVGGraphicsItem *r : qAsConst(rest))
            r->stackBefore(vectors.first());
}

} // namespace

// Shared by the four commands: the spread and pages to work on, or none.
static CVGGraphicsItem *stackSpread(const QList<QGraphicsItem *> &items, QList<CVGGraphicsItem *> &pages)
{
    pages.clear();
    auto *first = items.isEmpty() ? nullptr : dynamic_cast<CVGGraphicsItem *>(items.first());
    // Only the first selected item picks the spread, which is its VGGI_CONTAINER ancestor.
    CVGGraphicsItem *spread = first ? first->getParent(CVGGraphicsItem::VGGI_CONTAINER) : nullptr;
    if (!spread)
        return nullptr;
    for (CVGGraphicsItem *p : pageChildren(spread))
        pages.append(p);
    // Returns null when the selection is empty, its first item is not a CVGGraphicsItem, there is
    // no container, or the container has no pages.
    return pages.isEmpty() ? nullptr : spread;
}

void CVGCtrlGeom::upItemZLevel()
{
    QList<CVGGraphicsItem *> pages;
    CVGGraphicsItem *spread = stackSpread(items, pages);
    if (!spread)
        return;
    beginUndo();
    StackRun run(this, items);
    QList<tItemPair> pairs[2];
    for (Group g : {Group::Plain, Group::Vector}) {
        QList<tItemPair> &list = pairs[g == Group::Plain ? 0 : 1];
        for (CVGGraphicsItem *page : qAsConst(pages)) {
            const QList<CVGGraphicsItem *> ch = pageChildren(page);
            int i = ch.size() - 1;
            // Scans top-down for a handled item l directly below an unhandled item k. Both must be
            // live, of group g and not makeup.
            while (i >= 1) {
                CVGGraphicsItem *k = ch[i];
                CVGGraphicsItem *l = ch[i - 1];
                if (isMakeup(l) || isMakeup(k) || groupOf(l) != g || groupOf(k) != g || !isLive(l) || !isLive(k)
                    || !run.isHandled(l) || run.isHandled(k)) {
                    --i;
                    continue;
                }
                QList<CVGGraphicsItem *> runItems;
                int j = i - 1;
                // Gathers the whole run of handled group-g items that lies directly below k.
                while (j >= 0 && run.isHandled(ch[j]) && groupOf(ch[j]) == g)
                    runItems.append(ch[j--]);
                for (CVGGraphicsItem *r : qAsConst(runItems))
                    list.append(tItemPair{r, k});
                if (run.collides(k, runItems))
                    run.slideAway(k, runItems);
                // The scan continues below the run.
                i = j;
            }
        }
    }
    // When the spread goes during the wait, the bracket is closed with no reordering.
    if (!run.waitKeeps(spread)) {
        commitUndo();
        return;
    }
    intermediateUndo();
    // Plain pairs are applied before vector pairs. The QPointers skip items deleted during the
    // wait.
    for (const QList<tItemPair> &list : pairs)
        for (const tItemPair &p : list)
            if (p.first && p.second)
                p.second->stackBefore(p.first);
    // Items slide back only after the order has changed.
    run.slideBack();
    spread->update();
    commitUndo();
}

void CVGCtrlGeom::downItemZLevel()
{
    QList<CVGGraphicsItem *> pages;
    CVGGraphicsItem *spread = stackSpread(items, pages);
    if (!spread)
        return;
    beginUndo();
    StackRun run(this, items);
    QList<tItemPair> pairs[2];
    for (Group g : {Group::Plain, Group::Vector}) {
        QList<tItemPair> &list = pairs[g == Group::Plain ? 0 : 1];
        for (CVGGraphicsItem *page : qAsConst(pages)) {
            const QList<CVGGraphicsItem *> ch = pageChildren(page);
            int i = 1;
            // Scans bottom-up for an unhandled item l directly below a handled item u.
            while (i < ch.size()) {
                CVGGraphicsItem *l = ch[i - 1];
                CVGGraphicsItem *u = ch[i];
                if (isMakeup(l) || isMakeup(u) || groupOf(l) != g || groupOf(u) != g || !isLive(l) || !isLive(u)
                    || !run.isHandled(u) || run.isHandled(l)) {
                    ++i;
                    continue;
                }
                QList<CVGGraphicsItem *> runItems;
                int j = i;
                while (j < ch.size() && run.isHandled(ch[j]) && groupOf(ch[j]) == g)
                    runItems.append(ch[j++]);
                for (CVGGraphicsItem *r : qAsConst(runItems))
                    list.append(tItemPair{r, l});
                if (run.collides(l, runItems))
                    run.slideAway(l, runItems);
                // ch[j] is the unhandled item just above the run, so the next pair starts with it
                // as the lower item.
                i = j + 1;
            }
        }
    }
    if (!run.waitKeeps(spread)) {
        commitUndo();
        return;
    }
    intermediateUndo();
    for (const QList<tItemPair> &list : pairs)
        for (const tItemPair &p : list)
            if (p.first && p.second)
                p.first->stackBefore(p.second);
    run.slideBack();
    spread->update();
    commitUndo();
}

void CVGCtrlGeom::upItemZLevelForce(int flag)
{
    QList<CVGGraphicsItem *> pages;
    CVGGraphicsItem *spread = stackSpread(items, pages);
    if (!spread)
        return;
    // The group order is part of the step: undo gives the page back as it was.
    beginUndo();
    for (CVGGraphicsItem *page : qAsConst(pages))
        orderGroups(page);
    StackRun run(this, items);
    QList<tItemPairF> records[2];
    QList<QPointer<CVGGraphicsItem>> collected;
    for (Group g : {Group::Plain, Group::Vector}) {
        QList<tItemPairF> &list = records[g == Group::Plain ? 0 : 1];
        for (CVGGraphicsItem *page : qAsConst(pages)) {
            const QList<CVGGraphicsItem *> ch = pageChildren(page);
            CVGGraphicsItem *ref = nullptr;
            // ref is the lowest handled item of the group on this page.
            for (CVGGraphicsItem *c : ch)
                if (takesPart(c) && run.isHandled(c) && groupOf(c) == g) {
                    ref = c;
                    break;
                }
            if (!ref)
                continue;
            for (int i = 0; i < ch.size(); ++i) {
                CVGGraphicsItem *x = ch[i];
                if (!takesPart(x))
                    continue;
                if (run.isHandled(x)) {
                    // Handled items of both groups are collected once each, for the flag-1 pass.
                    if (!collected.contains(x))
                        collected.append(x);
                    continue;
                }
                if (groupOf(x) != g)
                    continue;
                // Every unhandled group-g item, including those already below ref, will be stacked
                // before ref. This puts them all below the handled items and keeps their order.
                tItemPairF rec{ref, x, x->rect.topLeft(), x->rect.topLeft(), false};
                if (i > 0) {
                    QList<CVGGraphicsItem *> below;
                    // The obstacles are the handled items below x of any group, not only group g.
                    for (int j = 0; j < i; ++j)
                        if (run.isHandled(ch[j]))
                            below.append(ch[j]);
                    if (run.collides(x, below) && run.slideAway(x, below)) {
                        rec.slid = true;
                        rec.moved = x->getRectStatic().topLeft();
                    }
                }
                list.append(rec);
            }
        }
    }
    if (!run.waitKeeps(spread)) {
        commitUndo();
        return;
    }
    intermediateUndo();
    for (const QList<tItemPairF> &list : records)
        for (const tItemPairF &r : list)
            if (r.reference && r.passed)
                r.passed->stackBefore(r.reference);
    run.slideBack();
    if (flag == 1) {
        // Each collected text item is made vector, fully opaque, with all colour channels set to
        // 1.0.
        for (const QPointer<CVGGraphicsItem> &t : qAsConst(collected)) {
            if (!t || t->kind != CVGGraphicsItem::VGGI_KIND_TEXT)
                continue;
            t->setVectorText(true);
            t->update();
            t->opacity = 1.0;
            t->update();
            t->colorR = t->colorG = t->colorB = 1.0;
            t->update();
        }
    }
    spread->update();
    commitUndo();
}

void CVGCtrlGeom::downItemZLevelForce(int flag)
{
    QList<CVGGraphicsItem *> pages;
    CVGGraphicsItem *spread = stackSpread(items, pages);
    if (!spread)
        return;
    beginUndo();
    for (CVGGraphicsItem *page : qAsConst(pages))
        orderGroups(page);
    StackRun run(this, items);
    QList<tItemPair> pairs[2];
    for (Group g : {Group::Plain, Group::Vector}) {
        QList<tItemPair> &list = pairs[g == Group::Plain ? 0 : 1];
        for (CVGGraphicsItem *page : qAsConst(pages)) {
            const QList<CVGGraphicsItem *> ch = pageChildren(page);
            CVGGraphicsItem *bottom = nullptr;
            // bottom is the lowest unhandled item of the group on this page.
            for (CVGGraphicsItem *c : ch)
                if (takesPart(c) && !run.isHandled(c) && groupOf(c) == g) {
                    bottom = c;
                    break;
                }
            if (!bottom)
                continue;
            // Every handled group-g item is stacked before bottom, in list order, so the handled
            // items go below it and keep their order.
            for (CVGGraphicsItem *c : ch)
                if (takesPart(c) && run.isHandled(c) && groupOf(c) == g)
                    list.append(tItemPair{c, bottom});
            for (int i = 0; i < ch.size(); ++i) {
                CVGGraphicsItem *x = ch[i];
                if (!takesPart(x) || run.isHandled(x) || groupOf(x) != g)
                    continue;
                QList<CVGGraphicsItem *> above;
                // An unhandled item slides away from the handled group-g items above it that it
                // touches.
                for (int j = i + 1; j < ch.size(); ++j)
                    if (run.isHandled(ch[j]) && groupOf(ch[j]) == g && takesPart(ch[j]))
                        above.append(ch[j]);
                if (run.collides(x, above))
                    run.slideAway(x, above);
            }
        }
    }
    if (!run.waitKeeps(spread)) {
        commitUndo();
        return;
    }
    intermediateUndo();
    for (const QList<tItemPair> &list : pairs)
        for (const tItemPair &p : list)
            if (p.first && p.second)
                p.first->stackBefore(p.second);
    run.slideBack();
    // Each handled vector text on the pages is turned back into a non-vector text.
    if (flag == 1) {
        for (CVGGraphicsItem *page : qAsConst(pages))
            for (CVGGraphicsItem *c : pageChildren(page))
                if (isLive(c) && run.isHandled(c) && c->kind == CVGGraphicsItem::VGGI_KIND_TEXT && c->text.vector)
                    c->setVectorText(false);
    }
    spread->update();
    commitUndo();
}
