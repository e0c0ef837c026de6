/*
 * Plane geometry in degrees: fuzzy comparison, normalising angles into [0, 360), turning points
 * about a centre, finding the turn whose bounding box has the least area, and snapping or
 * classifying angles by right angles. ctrlFuzzyEqual underlies the range, quarter and normalising
 * tests, turnPoint the search and the shift, and normAngle brings the search's and the snap's
 * results into range.
 */
#include "ctrlgeometry.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegToRad = 0.017453292519943295;

bool within(double v, double lo, double hi)
{
    // Inclusive; a nonzero end also matches when equal up to rounding.
    return (v >= lo && v <= hi) || ctrlFuzzyEqual(v, lo) || ctrlFuzzyEqual(v, hi);
}

QPolygonF turned(const QPolygonF &points, double degrees, const QPointF &o)
{
    QPolygonF out;
    out.reserve(points.size());
    for (const QPointF &p : points)
        out.append(turnPoint(p, degrees, o));
    return out;
}

} // namespace

bool ctrlFuzzyEqual(double a, double b)
{
    // Relative to the smaller magnitude, so against zero only an exact zero matches:
    // ctrlFuzzyEqual(1e-300, 0) is false.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool ctrlFuzzyEqual(const QRectF &a, const QRectF &b)
{
    return ctrlFuzzyEqual(a.x(), b.x()) && ctrlFuzzyEqual(a.y(), b.y()) && ctrlFuzzyEqual(a.width(), b.width())
        && ctrlFuzzyEqual(a.height(), b.height());
}

double normAngle(double v)
{
    if (!std::isfinite(v))
        return 0.0;
    if (ctrlFuzzyEqual(v, 360.0))
        return 0.0;
    if (v == 0.0 || (v > 0.0 && v < 360.0))
        return v;
    if (ctrlFuzzyEqual(v, -360.0) || (v > -360.0 && v < 0.0))
        return v + 360.0;
    // Example: 725 leaves f of about 5; -725 leaves about -5, which is lifted to 355.
    const double q = v / 360.0;
    const double f = 360.0 * (q - std::trunc(q));
    const double r = f < 0.0 ? f + 360.0 : f;
    // The sum may round up to 360 itself.
    return r >= 360.0 ? 0.0 : r;
}

QPointF turnPoint(const QPointF &p, double degrees, const QPointF &o)
{
    const double a = degrees * kDegToRad;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const QPointF d = p - o;
    return o + QPointF(c * d.x() - s * d.y(), s * d.x() + c * d.y());
}

void minBoundingRect(const QPolygonF &points, double from, double to, double step, QRectF &rect, double &angle)
{
    angle = 0.0;
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    rect = points.boundingRect();
    double best = rect.width() * rect.height();
    if (points.isEmpty() || !(step > 0.0) || !std::isfinite(lo) || !std::isfinite(hi)) {
        angle = -angle;
        return;
    }
    for (double c = lo; c < hi; c += step) {
        // The centre shifts once rect is replaced, but the area of a box does not depend on the
        // centre of the turn.
        const QPolygonF t = turned(points, c, rect.center());
        QRectF b = t.boundingRect();
        const double area = b.width() * b.height();
        if (area < best) {
            best = area;
            // The rotated first point is turned back about the new box's centre, and the box is
            // moved by the gap to the original first point. Turned by the returned angle about its
            // own centre, the box then covers the points.
            const QPointF q = turnPoint(t.first(), -c, b.center());
            b.translate(points.first() - q);
            rect = b;
            angle = c;
        }
    }
    angle = -angle;
}

void minBoundingRect(const QPolygonF &points, QRectF &rect, double &angle)
{
    double a = 0.0;
    // A box's area repeats every 90 degrees, and the passes narrow from steps of 5 to 1 to 0.2
    // degrees. Each pass returns the negated turn: a best turn of 32.4 comes back as -32.4 and is
    // normalised to 327.6.
    minBoundingRect(points, 0.0, 90.0, 5.0, rect, a);
    const double c1 = -a;
    minBoundingRect(points, c1 - 5.0, c1 + 5.0, 1.0, rect, a);
    const double c2 = -a;
    minBoundingRect(points, c2 - 1.0, c2 + 1.0, 0.2, rect, a);
    angle = normAngle(a);
}

double getRotateSnap(double angle, int step, int tolerance)
{
    if (step <= 0 || !std::isfinite(angle))
        return angle;
    // With step 45 and tolerance 3: 47.3 snaps down to 45, 88.6 snaps up to 90, and 60 is returned
    // as given, not normalised.
    const int n = qRound(angle);
    const int r = n % step;
    if (tolerance < r && r < step - tolerance)
        return angle;
    int m = n - r;
    if (r >= step - tolerance)
        m += step;
    return normAngle(m);
}

namespace {

double quarter(double x)
{
    // Start of the quarter that holds x; anything outside [0, 360), 360 included, gives -90.
    if ((x > 0.0 && x < 90.0) || x == 0.0)
        return 0.0;
    if ((x > 90.0 && x < 180.0) || ctrlFuzzyEqual(x, 90.0))
        return 90.0;
    if ((x > 180.0 && x < 270.0) || ctrlFuzzyEqual(x, 180.0))
        return 180.0;
    if ((x > 270.0 && x < 360.0) || ctrlFuzzyEqual(x, 270.0))
        return 270.0;
    return -90.0;
}

} // namespace

double getSnapAngleDelta(double a, double b)
{
    const double a1 = ctrlFuzzyEqual(a, 360.0) ? 0.0 : a;
    double ra = a1 - quarter(a1);
    if (ctrlFuzzyEqual(ra, 360.0))
        ra = 0.0;
    const double rb = b - quarter(b);
    const double d = ra - rb;
    // Example: a = 170 (offset 80) and b = 20 (offset 20) give 60, which is folded to -30.
    return d >= 45.0 ? d - 90.0 : d;
}

QPointF getRotateShift(const QRectF &a, const QRectF &b, double angle)
{
    // Uses the sizes only. At 90 degrees, 100 x 50 against 50 x 50 gives (75, -25) minus (50, 0),
    // about (25, -25).
    return turnPoint(QPointF(0, 0), angle, QPointF(a.width() / 2, a.height() / 2))
        - turnPoint(QPointF(0, 0), angle, QPointF(b.width() / 2, b.height() / 2));
}

int fuzzyRotate90(double angle)
{
    // Within half a degree either side of 0 or 360, 90, 180 and 270; every other angle gives 0.
    if (within(angle, 0.0, 0.5) || within(angle, 359.5, 360.0))
        return 1;
    if (within(angle, 89.5, 90.5))
        return 2;
    if (within(angle, 179.5, 180.5))
        return 3;
    if (within(angle, 269.5, 270.5))
        return 4;
    return 0;
}

int rotationQuadrant(double r)
{
    // Exact right angles and values outside (0, 360) give 0.
    if (r > 0.0 && r < 90.0)
        return 1;
    if (r > 90.0 && r < 180.0)
        return 2;
    if (r > 180.0 && r < 270.0)
        return 3;
    if (r > 270.0 && r < 360.0)
        return 4;
    return 0;
}
