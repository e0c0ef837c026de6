// CVGCtrlGeom::getSnapMetrics: the rect of a resize step that puts the
// dragged side (mode 2, the item's own edges) or the dragged corner along an
// axis-aligned marker (mode 1) exactly on the first snap match.
#include "cvgctrlgeom.h"

#include "ctrlgeometry.h"
#include "cvgctrlanchor.h"
#include "cvgctrlgeomitem.h"
#include "cvgctrlpoint.h"

#include <QTransform>

#include <cmath>

namespace {

// True when q equals either a or b; it tests whether the rotation quadrant is one of a pair.
bool in(int q, int a, int b)
{
    return q == a || q == b;
}

// Gives a / b, or 1 when b is zero or the quotient is not finite, so a zero width or height leaves
// the other side unscaled. For example, ratioOr1(30, 20) is 1.5 and ratioOr1(30, 0) is 1.
double ratioOr1(double a, double b)
{
    return b != 0.0 && std::isfinite(a / b) ? a / b : 1.0;
}

} // namespace

bool CVGCtrlGeom::getSnapMetrics(CVGCtrlGeomItem *c, CVGCtrlAnchor *anchor, CVGCtrlPoint *line, bool symmetric,
                                 bool proportional, QRectF &out)
{
    // Cleared first, so every false return leaves an empty rect.
    out = QRectF(0, 0, 0, 0);
    if (!line)
        return false;
    // Odd marker indexes are the tall markers and match against snapX; even ones are the wide
    // markers and match against snapY.
    const QList<CVGSnapRec> &list = line->index % 2 ? snapX : snapY;
    if (list.isEmpty() || !c)
        return false;
    const int mode = checkSnapmode(c);
    if (mode != 1 && mode != 2)
        return false;
    const int marker = line->index;
    // Mode 2 accepts only markers 6 to 11, and of those only 6 to 9 reach a result.
    if (mode == 2 && (marker < 6 || marker > 11))
        return false;
    // Mode 1 keeps the opposite anchor fixed unless the step is symmetric, so it needs one.
    CVGCtrlAnchor *opposite = c->anhorAnti(anchor);
    if (mode == 1 && !opposite)
        return false;

    // Only the first match's distance is used.
    const double d = list.first().distance;
    // A symmetric step moves both sides, so the size changes by twice the distance while the
    // centre stays put. With d = 5, the size changes by 10.
    const double dd = symmetric ? 2 * d : d;
    const QRectF r = c->rect;
    const double W = r.width();
    const double H = r.height();
    const QPointF centre = r.center();
    double w2 = W;
    double h2 = H;
    QPointF centre2 = centre;
    const double rot = c->rotation();

    if (mode == 2) {
        const QTransform t = QTransform().rotate(rot);
        // The width-to-height ratio used to keep proportions; it is 1 when the height is zero.
        const double k = proportional && H != 0.0 ? W / H : 1.0;
        double s = 1.0;
        // s flips the across component of the proportional offset when the dragged anchor lies on
        // the side named for each marker.
        if (marker == 6)
            s = c->anhorIsRight(anchor) ? -1.0 : 1.0;
        else if (marker == 8)
            s = c->anhorIsLeft(anchor) ? -1.0 : 1.0;
        else if (marker == 7)
            s = c->anhorIsTop(anchor) ? -1.0 : 1.0;
        else if (marker == 9)
            s = c->anhorIsBottom(anchor) ? -1.0 : 1.0;
        QPointF offset;
        if (marker == 6 || marker == 8) {
            // Marker 6 shrinks the height by dd and marker 8 grows it. With H = 100 and d = 5, not
            // symmetric, the height becomes 95 or 105.
            h2 = marker == 6 ? H - dd : H + dd;
            w2 = proportional ? k * h2 : W;
            // The centre moves by half the change, turned into page orientation by the item's
            // rotation, so that only the dragged side moves.
            offset = t.map(proportional ? QPointF(s * k * d, d) : QPointF(0, d)) / 2;
        } else if (marker == 7 || marker == 9) {
            w2 = marker == 7 ? W + dd : W - dd;
            h2 = proportional ? w2 / k : H;
            offset = t.map(proportional ? QPointF(d, s * d / k) : QPointF(d, 0)) / 2;
        } else {
            return false;
        }
        if (!symmetric)
            centre2 = centre + offset;
    } else {
        // Mode 1 handles only markers 0 to 3.
        if (marker > 3)
            return false;
        // f is the fixed point. It is the centre when the step is symmetric; otherwise it is the
        // opposite anchor's position, which is local to the centre, added to the centre.
        const QPointF f = symmetric ? centre : opposite->pos() + centre;
        const double rad = rot * 0.017453292519943295;
        const double sn = std::sin(rad);
        const double cs = std::cos(rad);
        const int cls = fuzzyRotate90(rot);
        const int q = rotationQuadrant(rot);
        bool negate = false, negSin = false, swap = false;
        // The three flags pick which of width and height takes cos and which takes sin, whether
        // the distance is negated, and whether sin is negated. A non-zero class depends only on
        // the marker and on whether the class is at most 2.
        if (cls != 0) {
            const bool low = cls <= 2;
            switch (marker) {
            case 0: negate = low; break;
            case 1: swap = true; negate = !low; break;
            case 2: negate = !low; break;
            default: swap = true; negate = low; break;
            }
        } else if (!proportional) {
            negSin = in(q, 2, 4);
            swap = marker == 1 || marker == 3;
            negate = marker == 0 || marker == 3 ? in(q, 1, 4) : in(q, 2, 3);
        } else {
            swap = in(q, 2, 4);
            negate = marker == 0 || marker == 3;
            negSin = marker == 0 || marker == 2 ? in(q, 1, 3) : in(q, 2, 4);
        }
        // Each side changes by dd times sin or cos of the rotation. For example, with swap off, sn
        // = 0, cs = 1 and dd = 5 not negated, w2 stays W and h2 becomes H + 5.
        if (!(cls == 0 && proportional)) {
            const double d1 = negate ? -dd : dd;
            const double s1 = negSin ? -sn : sn;
            if (swap) {
                w2 = W + d1 * cs;
                h2 = H + d1 * s1;
            } else {
                w2 = W + d1 * s1;
                h2 = H + d1 * cs;
            }
            if (proportional) {
                // Both sides are scaled by one factor, taken from the height when the width did
                // not change. For W = 200 and H = 100, with w2 = 200 and h2 = 110, the factor is
                // 1.1, giving 220 × 110.
                const double factor = ctrlFuzzyEqual(w2, W) ? ratioOr1(h2, H) : ratioOr1(w2, W);
                w2 = factor * W;
                h2 = factor * H;
            }
        } else {
            // The diagonal is lengthened by the length of off. l2/l grows the rect and l/l2
            // shrinks it. For W = 3 and H = 4, l is 5; if off has length 5, the factor is 2 or
            // 0.5.
            const double l = std::hypot(W, H);
            double factor = 1.0;
            if (l > 0.0) {
                const double phi = negSin ? std::acos(W / l) : std::asin(W / l);
                const double alpha = rad + phi;
                const double ta = std::tan(alpha);
                const QPointF off = swap ? QPointF(dd * ta, dd) : QPointF(dd, ta != 0.0 ? dd / ta : 0.0);
                const double l2 = l + std::hypot(off.x(), off.y());
                factor = (!negate && dd > 0) || (negate && dd < 0) ? l2 / l : l / l2;
            }
            w2 = factor * W;
            h2 = factor * H;
        }
        // turn rotates a vector by the item's rotation, about the origin.
        auto turn = [sn, cs](const QPointF &v) { return QPointF(cs * v.x() - sn * v.y(), sn * v.x() + cs * v.y()); };
        // a is where the fixed point now sits on the page, turned about the old centre.
        const QPointF a = centre + turn(f - centre);
        // f2 is the same fixed point scaled into the new size, with the rect's top-left held.
        const QPointF f2(r.x() + (f.x() - r.x()) * ratioOr1(w2, W), r.y() + (f.y() - r.y()) * ratioOr1(h2, H));
        const QPointF c0(r.x() + w2 / 2, r.y() + h2 / 2);
        const QPointF b = c0 + turn(f2 - c0);
        // The new centre is shifted so that, after resizing and rotating, the fixed point lands on
        // the same page point as before.
        centre2 = c0 + (a - b);
    }
    const QRectF result(centre2.x() - w2 / 2, centre2.y() - h2 / 2, w2, h2);
    // A match that would turn the item inside out or out of range is not applied.
    if (!std::isfinite(result.x()) || !std::isfinite(result.y()) || !std::isfinite(w2) || !std::isfinite(h2)
        || !(w2 > 0.0) || !(h2 > 0.0))
        return false;
    // out is written only for a finite rect with positive width and height.
    out = result;
    return true;
}
