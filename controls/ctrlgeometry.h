// Plane geometry shared by the editing controls: the angle normalisation into
// [0, 360), the smallest rectangle around a point set under rotation, rotation
// snapping, the quarter-turn angle difference the snapping compares, and the
// turn of a point. Angles in degrees, turning clockwise on screen (y down) as
// QGraphicsItem rotation does. No state; any thread.
#ifndef CTRLGEOMETRY_H
#define CTRLGEOMETRY_H

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

// Qt's relative fuzzy compare: |a - b| <= 1e-12 x min(|a|, |b|); a zero
// equals only an exact zero.
bool ctrlFuzzyEqual(double a, double b);
bool ctrlFuzzyEqual(const QRectF &a, const QRectF &b);

// Into [0, 360); a value within 1e-12 (relative) of 360 gives 0; a value that
// is not finite gives 0.
double normAngle(double v);

// `p` turned by `degrees` about `o`.
QPointF turnPoint(const QPointF &p, double degrees, const QPointF &o = QPointF());

// One search pass from `from` to `to` in `step`s: the rectangle (unrotated)
// and the angle that turns it about its centre onto the smallest box found.
void minBoundingRect(const QPolygonF &points, double from, double to, double step, QRectF &rect, double &angle);
// The full three-pass search; `angle` in [0, 360).
void minBoundingRect(const QPolygonF &points, QRectF &rect, double &angle);

// `angle` snapped to a multiple of `step` when within `tolerance` of it.
double getRotateSnap(double angle, int step, int tolerance);
// The difference of two angles' positions within their quarter turns, in (-90, 45).
double getSnapAngleDelta(double a, double b);
// How far a top-left corner moves when the centre of a rotation by `angle`
// moves from `a`'s centre to `b`'s (both with that corner at the origin).
QPointF getRotateShift(const QRectF &a, const QRectF &b, double angle);

// 1 about 0, 2 about 90, 3 about 180, 4 about 270 (within half a degree), else 0.
int fuzzyRotate90(double angle);
// 1 for (0, 90), 2 for (90, 180), 3 for (180, 270), 4 for (270, 360), else 0.
int rotationQuadrant(double angle);

#endif // CTRLGEOMETRY_H
