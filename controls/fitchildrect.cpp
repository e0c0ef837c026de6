/*
 * Places a child rectangle after its parent, rotation or zoom changed. The anchor is first carried
 * into the new parent by proportion. The child, zoomed about its centre, is then shifted so that
 * the same child point, under the new rotation, sits on it. If the child at its own size no longer
 * reaches every side of the rotated parent's bounding box, it is grown about that point.
 * Degenerate or non-finite input returns the child as given.
 */
#include "fitchildrect.h"

#include "ctrlgeometry.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

bool degenerate(const QRectF &r)
{
    // The negated comparisons also count NaN sizes as degenerate, along with zero and negative
    // ones.
    return !finite(r) || !(r.width() > 0.0) || !(r.height() > 0.0);
}

// Anchor fractions are kept strictly inside the child: on an edge the size
// needed to cover beyond that edge is infinite.
double insideFraction(double f)
{
    constexpr double kInset = 1e-9;
    return std::min(std::max(f, kInset), 1.0 - kInset);
}

} // namespace

QRectF fitChildRect(const QRectF &parentFrom, const QRectF &parentTo, const QRectF &childFrom,
                    const QRectF &childSize, const Trans2D &rotationFrom, const Trans2D &rotationTo,
                    const QPointF &anchor, double scaleFrom, double scaleTo)
{
    const QRectF &A = parentFrom;
    const QRectF &B = parentTo;
    const QRectF &C = childFrom;
    const double Dw = childSize.width();
    const double Dh = childSize.height();
    const QRectF unchanged(C.topLeft(), QSizeF(Dw, Dh));
    // Empty parents or children have no proportions to keep: the input child.
    if (degenerate(A) || degenerate(B) || degenerate(C) || !(Dw > 0.0) || !(Dh > 0.0) || !std::isfinite(Dw)
        || !std::isfinite(Dh) || !std::isfinite(anchor.x()) || !std::isfinite(anchor.y())
        || !std::isfinite(rotationFrom.deg) || !std::isfinite(rotationTo.deg))
        return unchanged;

    // An anchor at A's centre lands at B's centre; at A's top-left it lands at B's top-left.
    const QPointF P((anchor.x() - A.x()) * B.width() / A.width() + B.x(),
                    (anchor.y() - A.y()) * B.height() / A.height() + B.y());

    QRectF S(C.topLeft(), QSizeF(Dw, Dh));
    // The zoom applies only when the relative change exceeds 1e-12. With Dw 100 and k 2, S is 200
    // wide and starts 50 left of C.x.
    if (std::isfinite(scaleFrom) && std::isfinite(scaleTo) && scaleFrom != 0.0
        && std::abs(scaleFrom - scaleTo) > 1e-12 * std::min(std::abs(scaleFrom), std::abs(scaleTo))) {
        const double k = scaleTo / scaleFrom;
        S = QRectF(C.x() + (Dw - k * Dw) / 2, C.y() + (Dh - k * Dh) / 2, k * Dw, k * Dh);
    }

    // The anchor with the old rotation undone, as an offset from the child's top-left.
    const QPointF q = turnPoint(anchor, -rotationFrom.deg, C.center()) - C.topLeft();
    const QPointF T = turnPoint(QPointF(S.x() + q.x() * S.width() / C.width(), S.y() + q.y() * S.height() / C.height()),
                                rotationTo.deg, S.center());
    // cand1 keeps the child's size and moves it by the gap between where that child point now
    // falls (T) and P.
    const QRectF cand1(C.x() + P.x() - T.x(), C.y() + P.y() - T.y(), Dw, Dh);

    const double cf = std::abs(rotationTo.cos);
    const double sf = std::abs(rotationTo.sin);
    // The bounding box of the new parent seen in the rotated frame: at 90 degrees its width and
    // height swap.
    const double bw = cf * B.width() + sf * B.height();
    const double bh = sf * B.width() + cf * B.height();
    const QPointF Bc = B.center();
    const QPointF P1 = turnPoint(P, -rotationTo.deg, Bc);
    const double u = P1.x() - (Bc.x() - bw / 2);
    const double v = P1.y() - (Bc.y() - bh / 2);
    const QPointF L1 = turnPoint(cand1.center(), -rotationTo.deg, Bc);
    const double fx = insideFraction((P1.x() - (L1.x() - Dw / 2)) / Dw);
    const double fy = insideFraction((P1.y() - (L1.y() - Dh / 2)) / Dh);
    // This is the width the child needs so that, with P at fraction fx, it still reaches both
    // sides. With u 30 of bw 100 and fx 0.5, the right side needs (100 - 30) / 0.5 = 140.
    const double needW = u / bw <= fx ? (bw - u) / (1 - fx) : u / fx;
    const double needH = v / bh <= fy ? (bh - v) / (1 - fy) : v / fy;
    const double m = std::max(needW / Dw, needH / Dh);
    // An infinite or NaN factor falls back to the shifted child.
    if (!std::isfinite(m))
        return cand1;

    const double mw = m * Dw;
    const double mh = m * Dh;
    // A factor clearly below 1 means cand1 already covers the parent, and the child is never
    // shrunk.
    if (mw < Dw && Dw - mw > 1e-12 * mw && mh < Dh && Dh - mh > 1e-12 * mh)
        return cand1;

    // Grown m times about P: the point at (fx, fy) of the grown rect, turned
    // about its centre, lands back on P.
    QRectF grown(cand1.topLeft(), QSizeF(mw, mh));
    const QPointF at = turnPoint(QPointF(grown.x() + fx * mw, grown.y() + fy * mh), rotationTo.deg, grown.center());
    grown.translate(P - at);
    return grown;
}
