// CVGCtrlGeom: snapping. Markers of the moving item control, the search
// for matches among the snap targets, and showing and hiding the result.
// Distances are scene pixels, so snapping works at screen distances.
#include "cvgctrlgeom.h"

#include "ctrlgeometry.h"
#include "cvgctrlanchor.h"
#include "cvgctrlgeomitem.h"
#include "cvgctrlgeomprivace.h"
#include "cvgctrlgeomprivaceitem.h"
#include "cvgctrlpoint.h"

#include <render/cvggraphicsitem.h>

#include <QSet>

#include <cfloat>
#include <cmath>

namespace {

// Tolerance in accept for ties and exact matches.
constexpr double kSlack = 0.001;   // scene pixels or degrees: ties and exact matches

// The markers of one mode: 0 to 5 axis-aligned, 6 to 11 along the item.
QList<CVGCtrlPoint *> markersOf(CVGCtrlGeomItem *c, int mode)
{
    QList<CVGCtrlPoint *> out;
    // Any other mode gives an empty list, so no markers show.
    if (mode == 1)
        for (int i = 0; i < 6; ++i)
            out.append(c->snapLines[i]);
    else if (mode == 2)
        for (int i = 6; i < 12; ++i)
            out.append(c->snapLines[i]);
    return out;
}

// Hides and disables the listed points of target t; used to withdraw the points of matches that a
// nearer match has displaced.
void hidePoints(CVGCtrlGeomPrivaceItem *t, const QSet<int> &points)
{
    for (int i : points) {
        t->snapPoints[i]->setEnabled(false);
        t->snapPoints[i]->setVisible(false);
    }
}

// Shows and enables the listed points; each target gets this once, after its search, with the
// points of the matches that survived.
void showPoints(CVGCtrlGeomPrivaceItem *t, const QSet<int> &points)
{
    for (int i : points) {
        t->snapPoints[i]->setEnabled(true);
        t->snapPoints[i]->setVisible(true);
    }
}

// A match in one orientation: exact only, a strictly better one (which
// clears the list), or a tie within the slack.
enum class Accept { No, Better, Tie };

// Works against the best absolute distance so far. Example with best 3: d = −2 is Better, d =
// 3.0005 is a Tie, and d = 4 is No; with exactOnly only |d| ≤ 0.001 can pass. With best at
// FLT_MAX, the first match is always Better.
Accept accept(double d, double best, bool exactOnly)
{
    const double a = std::abs(d);
    if (exactOnly && a > kSlack)
        return Accept::No;
    if (a < best - kSlack)
        return Accept::Better;
    if (std::abs(a - best) <= kSlack)
        return Accept::Tie;
    return Accept::No;
}

// Takes whole quarter turns off r, as counted by rotationQuadrant; updateSnap compares the control
// and a target through it in mode 2.
double reducedRotation(double r)
{
    return r - (rotationQuadrant(r) - 1) * 90.0;
}

} // namespace

// Markers 0 to 5 are counter-rotated by −r, so they stay axis-aligned in the scene; 4 and 5 sit at
// the centre. Markers 6 to 9 sit on the edges along the item, and 10 and 11 at the centre,
// unrotated.
void CVGCtrlGeomItem::calcSnapLines()
{
    const double r = rotation();
    const double hw = halfSize.width();
    const double hh = halfSize.height();
    const QPointF tl(-hw, -hh), tr(hw, -hh), br(hw, hh), bl(-hw, hh);
    // Markers 0 to 3 on the corners topmost, rightmost, bottommost and leftmost in the scene.
    const QPointF byQuarter[4][4] = {{tl, tr, br, bl}, {bl, tl, tr, br}, {br, bl, tl, tr}, {tr, br, bl, tl}};
    // k is the quarter that r falls in; outside 0 to 360 the corner markers keep their earlier
    // positions.
    if (r >= 0 && r < 360) {
        const int k = r < 90 ? 0 : r < 180 ? 1 : r < 270 ? 2 : 3;
        for (int i = 0; i < 4; ++i)
            snapLines[i]->setPos(byQuarter[k][i]);
    }
    for (int i = 0; i < 6; ++i)
        snapLines[i]->setRotation(-r);
    snapLines[4]->setPos(0, 0);
    snapLines[5]->setPos(0, 0);
    // Only one coordinate of each edge marker is set here; the other keeps its earlier value.
    snapLines[6]->setY(-hh);
    snapLines[7]->setX(hw);
    snapLines[8]->setY(hh);
    snapLines[9]->setX(-hw);
    for (int i = 6; i < 12; ++i)
        snapLines[i]->setRotation(0);
    snapLines[10]->setPos(0, 0);
    snapLines[11]->setPos(0, 0);
}

int CVGCtrlGeom::checkSnapmode(CVGCtrlGeomItem *control)
{
    if (!control)
        return 0;
    // Only 1 and 2 have markers; any other value snaps nothing.
    if (snapMode != 1 && snapMode != 2)
        return 0;
    // Mode 2 falls back to 1 when fuzzyRotate90 gives a nonzero class for the control's rotation.
    if (snapMode == 2 && fuzzyRotate90(control->rotation()) != 0)
        return 1;
    return snapMode;
}

bool CVGCtrlGeom::snapLineCompare(CVGCtrlPoint *line, CVGCtrlPoint *point, QPointF &pos, double &distance)
{
    pos = QPointF();
    distance = 0.0;
    if (!line || !point)
        return false;
    // The target point's centre is read in the marker's coordinates. Odd-indexed markers measure
    // along x, even ones along y, and the distance is signed.
    pos = line->mapFromScene(point->mapToScene(point->rect.center()));
    const bool vertical = line->index % 2;
    distance = vertical ? pos.x() : pos.y();
    // A match must lie within half the marker's thickness, with 0.01 to spare at each edge.
    // Example: a thickness of 8 gives e = 4, so a distance of 3 passes and 5 fails.
    const double e = (vertical ? line->rect.width() : line->rect.height()) / 2;
    const bool low = distance >= -e || std::abs(distance + e) <= 0.01;
    const bool high = distance <= e || std::abs(distance - e) <= 0.01;
    return low && high;
}

bool CVGCtrlGeom::getSnapLineFromAnhor(CVGCtrlGeomItem *c, CVGCtrlAnchor *a, QPointer<CVGCtrlPoint> &lineA,
                                       QPointer<CVGCtrlPoint> &lineB)
{
    // Both are cleared first, so a handle with no markers leaves neither set.
    lineA = nullptr;
    lineB = nullptr;
    if (!c || !a || (snapMode != 1 && snapMode != 2))
        return false;
    auto set = [&](int ia, int ib) {
        if (ia >= 0)
            lineA = c->snapLines[ia];
        if (ib >= 0)
            lineB = c->snapLines[ib];
    };
    const bool top = c->anhorIsTop(a), bottom = c->anhorIsBottom(a), left = c->anhorIsLeft(a),
               right = c->anhorIsRight(a);
    // The rotation handle always uses marker 11, whatever the mode.
    const int mode = a == c->rotateAnchor ? 2 : checkSnapmode(c);
    if (mode == 2) {
        if (a == c->rotateAnchor)
            set(11, -1);
        else if (c->anhorIsContent(a))
            set(-1, -1);
        else
            set(left ? 9 : right ? 7 : -1, top ? 6 : bottom ? 8 : -1);
    } else if (mode == 1) {
        // cls (1 to 4) indexes each table at cls − 1. Example: the top handle in class 1 gets no
        // lineA and marker 0 as lineB.
        const int cls = fuzzyRotate90(c->rotation());
        if (cls != 0) {
            // Per class (about 0, 90, 180, 270): lineA / lineB of each handle.
            struct Row { int a[4]; int b[4]; };
            static const Row rTop = {{-1, 1, -1, 3}, {0, -1, 2, -1}};
            static const Row rBottom = {{-1, 3, -1, 1}, {2, -1, 0, -1}};
            static const Row rLeft = {{3, -1, 1, -1}, {-1, 0, -1, 2}};
            static const Row rRight = {{1, -1, 3, -1}, {-1, 2, -1, 0}};
            static const Row rTopLeft = {{3, 1, 1, 3}, {0, 0, 2, 2}};
            static const Row rTopRight = {{1, 1, 3, 3}, {0, 2, 2, 0}};
            static const Row rBottomLeft = {{3, 3, 1, 1}, {2, 0, 0, 2}};
            static const Row rBottomRight = {{1, 3, 3, 1}, {2, 2, 0, 0}};
            const Row *row = nullptr;
            if (top && left)
                row = &rTopLeft;
            else if (top && right)
                row = &rTopRight;
            else if (bottom && left)
                row = &rBottomLeft;
            else if (bottom && right)
                row = &rBottomRight;
            else if (top)
                row = &rTop;
            else if (bottom)
                row = &rBottom;
            else if (left)
                row = &rLeft;
            else if (right)
                row = &rRight;
            if (row)
                set(row->a[cls - 1], row->b[cls - 1]);
        } else if (c->anhorIsAngular(a)) {
            // The corner marker for an unaligned rotation shifts with the quadrant. Example: q = 2
            // and the top-left handle give marker 1; a quadrant of 0 sets nothing.
            const int q = rotationQuadrant(c->rotation());
            int m = -1;
            if (top && left)
                m = (q - 1) % 4;
            else if (top && right)
                m = q % 4;
            else if (bottom && right)
                m = (q + 1) % 4;
            else if (bottom && left)
                m = (q + 2) % 4;
            if (q > 0)
                set(m, -1);
        }
    }
    return lineA || lineB;
}

bool CVGCtrlGeom::updateSnap(CVGCtrlGeomItem *c, CVGCtrlAnchor *anchor, CVGCtrlPoint *line, bool exactOnly,
                             bool keepPoints)
{
    // snapX collects matches of odd-indexed markers and snapY those of even-indexed ones; both
    // start empty on every call.
    snapX.clear();
    snapY.clear();
    // Without a control, the marker's parent item stands in for it.
    if (!c && line)
        c = dynamic_cast<CVGCtrlGeomItem *>(line->parentItem());
    if (!c || c->removeState != 0 || !snapTargets)
        return false;
    QList<CVGCtrlGeomPrivaceItem *> outlines;
    for (CVGCtrlItem *frame : snapTargets->frames()) {
        auto *t = dynamic_cast<CVGCtrlGeomPrivaceItem *>(frame);
        if (t && t->removeState == 0)
            outlines.append(t);
    }
    if (outlines.isEmpty())
        return false;
    const int mode = checkSnapmode(c);
    if (mode != 1 && mode != 2)
        return false;

    // Clears a target's highlight and hides its points, unless it is always shown or keepPoints
    // holds the points of a previous marker.
    auto reset = [keepPoints](CVGCtrlGeomPrivaceItem *t) {
        t->highlighted = false;
        if (t->alwaysShown || keepPoints)
            return;
        for (CVGCtrlPoint *p : t->snapPoints) {
            p->setVisible(false);
            p->setEnabled(false);
        }
    };

    // Rotation snapping compares only angles, within 3 degrees of each target that is not a page,
    // keeping every tie in snapX.
    if (anchor && anchor == c->rotateAnchor) {
        snapModeUsed = 2;
        double best = 3.0;   // degrees
        for (CVGCtrlGeomPrivaceItem *t : qAsConst(outlines)) {
            if (t->isPage)
                continue;
            reset(t);
            const double d = getSnapAngleDelta(c->rotation(), t->rotation());
            const Accept how = accept(d, best, exactOnly);
            if (how == Accept::No)
                continue;
            if (how == Accept::Better) {
                best = std::abs(d);
                snapX.clear();
            }
            CVGSnapRec rec;
            rec.target = t;
            rec.line = line;
            rec.angle = d;
            snapX.append(rec);
        }
        return !snapX.isEmpty();
    }

    QList<CVGCtrlPoint *> markers;
    // The handle's single marker when one is given, otherwise all markers of the mode.
    if (line)
        markers.append(line);
    else
        markers = markersOf(c, mode);
    snapModeUsed = mode;
    // Starting at FLT_MAX makes the first match in each orientation Better.
    double bestV = FLT_MAX;
    double bestH = FLT_MAX;
    CVGGraphicsItem *ownPage = c->item ? c->item->getParent(CVGGraphicsItem::VGGI_PAGE) : nullptr;

    for (CVGCtrlGeomPrivaceItem *t : qAsConst(outlines)) {
        // In mode 1, pages other than the control's own are skipped, and under snapMode 2 so are
        // targets whose quadrant is nonzero.
        if (mode == 1) {
            if (t->isPage && t->item != ownPage)
                continue;
            if (snapMode == 2 && rotationQuadrant(t->rotation()) != 0)
                continue;
        }
        reset(t);
        QSet<int> shownV, shownH;
        const double redDiff = reducedRotation(c->rotation()) - reducedRotation(t->rotation());
        // In mode 2 a target is considered only if its reduced rotation is within 1 degree of the
        // control's.
        if (mode == 2 && std::abs(redDiff) > 1.0)
            continue;
        for (CVGCtrlPoint *m : qAsConst(markers)) {
            const bool vertical = m->index % 2;
            double &best = vertical ? bestV : bestH;
            QList<CVGSnapRec> &list = vertical ? snapX : snapY;
            QSet<int> &shown = vertical ? shownV : shownH;
            // Keeps a match as near as the best so far; a nearer one drops the others.
            auto keep = [&](CVGCtrlPoint *point, const QPointF &pos, double d, double angle) {
                const Accept how = accept(d, best, exactOnly);
                if (how == Accept::No)
                    return false;
                if (how == Accept::Better) {
                    list.clear();
                    hidePoints(t, shown);
                    shown.clear();
                    best = std::abs(d);
                }
                CVGSnapRec rec;
                rec.target = t;
                rec.line = m;
                rec.point = point;
                rec.x = pos.x();
                rec.y = pos.y();
                rec.distance = d;
                rec.angle = angle;
                list.append(rec);
                return true;
            };
            if (mode == 2) {
                if (!m->isEnabled())
                    continue;
                QPointF pos;
                double d;
                auto on = [&](int i) { return snapLineCompare(m, t->snapPoints[i], pos, d); };
                int a = -1, b = -1, mid = -1;
                // In mode 2 an enabled marker must lie on two of the target's points at once; the
                // point named by mid is then measured for the distance.
                if (on(9)) {
                    if (on(11))
                        a = 9, b = 11, mid = 10;
                    else if (on(15))
                        a = 9, b = 15, mid = 16;
                } else if (on(11)) {
                    if (on(13))
                        a = 11, b = 13, mid = 12;
                } else if (on(13)) {
                    if (on(15))
                        a = 13, b = 15, mid = 14;
                } else if (on(12)) {
                    if (on(16))
                        a = 12, b = 16, mid = 0;
                } else if (on(10)) {
                    if (on(14))
                        a = 10, b = 14, mid = 0;
                }
                if (mid < 0)
                    continue;
                snapLineCompare(m, t->snapPoints[mid], pos, d);
                if (keep(t->snapPoints[mid], pos, d, redDiff))
                    shown << a << b << mid;
            } else {
                // In mode 1 each marker tests three fixed target points, plus 17 and 20 when the
                // target has half lines; anything farther than 4 px is dropped before accept.
                QList<int> points = vertical ? QList<int>{0, 8, 4} : QList<int>{0, 2, 6};
                if (t->hasHalfLines)
                    points << 17 << 20;
                for (int p : qAsConst(points)) {
                    QPointF pos;
                    double d;
                    snapLineCompare(m, t->snapPoints[p], pos, d);
                    if (d < -4.0 - kSlack || d > 4.0 + kSlack)
                        continue;
                    if (!keep(t->snapPoints[p], pos, d, 0.0))
                        continue;
                    // A matched point brings along the fixed companion points listed with it, and
                    // they are shown with it.
                    if (!vertical) {
                        if (p == 0)
                            shown << 0 << 4 << 8;
                        else if (p == 2)
                            shown << 2 << 1 << 3;
                        else if (p == 6)
                            shown << 6 << 7 << 5;
                        else
                            shown << p;
                        if (t->hasHalfLines && p == 2)
                            shown << 18 << 21;
                        if (t->hasHalfLines && p == 6)
                            shown << 19 << 22;
                    } else {
                        if (p == 0)
                            shown << 0 << 2 << 6;
                        else if (p == 4)
                            shown << 4 << 3 << 5;
                        else if (p == 8)
                            shown << 8 << 1 << 7;
                        else if (p == 17)
                            shown << 17 << 18 << 19;
                        else if (p == 20)
                            shown << 20 << 21 << 22;
                    }
                }
            }
        }
        // Shown once per target, after all markers, so points displaced during the search stay
        // hidden.
        showPoints(t, shownV);
        showPoints(t, shownH);
    }
    return !snapX.isEmpty() || !snapY.isEmpty();
}

void CVGCtrlGeom::snapLineState(CVGCtrlPoint *line, int state)
{
    if (!line)
        return;
    // 0 hides the marker, 1 shows it faint at 0.2, and 2 shows it strong at 0.8; other values
    // change nothing.
    if (state == 0) {
        line->setEnabled(false);
        line->setVisible(false);
        line->setOpacity(0.0);
    } else if (state == 1 || state == 2) {
        line->setEnabled(true);
        line->setVisible(true);
        line->setOpacity(state == 1 ? 0.2 : 0.8);
    }
}

// On press, only matches within 1 px are highlighted.
void CVGCtrlGeom::snapShowLists()
{
    if (!snapX.isEmpty() && std::abs(snapX.first().distance) <= 1.0)
        snapShown += snapX;
    if (!snapY.isEmpty() && std::abs(snapY.first().distance) <= 1.0)
        snapShown += snapY;
}

void CVGCtrlGeom::snapLinesOn(CVGCtrlItem *control, CVGCtrlAnchor *anchor)
{
    auto *c = dynamic_cast<CVGCtrlGeomItem *>(control);
    // Only a region item in a single selection gets snap markers.
    if (multiSelection || (snapMode != 1 && snapMode != 2) || !c || c->removeState != 0 || !c->item
        || c->item->type != CVGGraphicsItem::VGGI_REGION)
        return;
    snapShown.clear();
    snapX.clear();
    snapY.clear();
    if (anchor) {
        getSnapLineFromAnhor(c, anchor, snapLineA, snapLineB);
        bool found = false;
        if (snapLineA) {
            snapLineState(snapLineA, 1);
            // The first marker accepts exact matches only; the second uses the full tolerance and
            // keeps the first marker's points when that marker found something.
            found = updateSnap(c, anchor, snapLineA, true, false);
            if (found)
                snapShowLists();
        }
        if (snapLineB) {
            snapLineState(snapLineB, 1);
            if (updateSnap(c, anchor, snapLineB, false, found))
                snapShowLists();
        }
    } else {
        for (CVGCtrlPoint *m : markersOf(c, checkSnapmode(c)))
            snapLineState(m, 1);
        if (updateSnap(c, nullptr, nullptr, true, false))
            snapShowLists();
    }
    snapOn(c);
}

// Faint markers go on, targets in snapShown fade to full opacity with their matched markers
// strong, and the other targets that are neither highlighted nor always shown fade out.
void CVGCtrlGeom::snapOn(CVGCtrlItem *control)
{
    auto *c = dynamic_cast<CVGCtrlGeomItem *>(control);
    if (multiSelection || (snapMode != 1 && snapMode != 2) || !c)
        return;
    if (snapLineA || snapLineB) {
        snapLineState(snapLineA, 1);
        snapLineState(snapLineB, 1);
    } else {
        for (CVGCtrlPoint *m : markersOf(c, checkSnapmode(c)))
            snapLineState(m, 1);
    }
    for (const CVGSnapRec &rec : qAsConst(snapShown)) {
        CVGCtrlGeomPrivaceItem *t = rec.target;
        if (!t)
            continue;
        t->highlighted = true;
        t->QGraphicsItem::setEnabled(true);
        t->QGraphicsItem::setVisible(true);
        // A fade already heading to 1 is not restarted.
        if (!t->alwaysShown && !(t->inAnimOpaq() && std::abs(t->animOpaqEndValue() - 1.0) <= 0.01))
            t->startAnimOpaq(t->opacity(), 1.0);
        snapLineState(rec.line, 2);
    }
    if (!snapTargets)
        return;
    for (CVGCtrlItem *frame : snapTargets->frames()) {
        auto *t = dynamic_cast<CVGCtrlGeomPrivaceItem *>(frame);
        if (!t || t->highlighted || t->alwaysShown)
            continue;
        if (t->inAnimOpaq() || t->opacity() > 0.01)
            t->startAnimOpaq(t->opacity(), 0.0);
    }
}

void CVGCtrlGeom::snapLinesOff(CVGCtrlItem *control)
{
    if (multiSelection)
        return;
    // Hidden whatever the mode is now: the mode may have changed during the drag.
    if (auto *c = dynamic_cast<CVGCtrlGeomItem *>(control))
        for (CVGCtrlPoint *m : c->snapLines)
            snapLineState(m, 0);
    snapLineA = nullptr;
    snapLineB = nullptr;
    for (const CVGSnapRec &rec : qAsConst(snapShown)) {
        CVGCtrlGeomPrivaceItem *t = rec.target;
        if (!t)
            continue;
        t->highlighted = false;
        if (!t->alwaysShown)
            t->startAnimOpaq(t->opacity(), 0.0);
    }
    snapShown.clear();
    snapX.clear();
    snapY.clear();
}
