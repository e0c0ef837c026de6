// The controls' plane geometry: angle normalisation, the smallest bounding
// rectangle, rotation snapping, the quarter-turn difference, the child
// fitting (with its degenerate inputs) and the press record.
#include <controls/ctrlgeometry.h>
#include <controls/fitchildrect.h>
#include <controls/smousestate.h>

#include <QGraphicsSceneMouseEvent>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Angles computed through a few sines and cosines: 1e-9 degrees.
constexpr double kAngle = 1e-9;

// This is true only if all four of x, y, width and height are finite. A NaN or an infinity in any
// one of them fails.
bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Returns the rectangle's corners, in the order top-left, top-right, bottom-right, bottom-left,
// each turned about the centre. The result is the rectangle rotated by degrees.
QPolygonF corners(const QRectF &r, double degrees)
{
    QPolygonF out;
    for (const QPointF &p : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()})
        out.append(turnPoint(p, degrees, r.center()));
    return out;
}

} // namespace

TEST(CtrlGeometry, NormAngle)
{
    // Results fall in 0 up to but not including 360. A value one rounding step below 360 gives 0,
    // not 360, and NaN and infinity also give 0.
    struct Row { double in, out; } rows[] = {
        {360, 0}, {-90, 270}, {450, 90}, {-725, 355}, {359.9999999999999, 0}, {0, 0}, {-360, 0}, {720, 0},
        {std::nan(""), 0}, {HUGE_VAL, 0},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(normAngle(r.in), r.out, kAngle) << r.in;
}

TEST(CtrlGeometry, RotateSnap)
{
    // The limit is 3. The rows place the cut between 3.4 degrees off (18.4 snaps to 15) and 3.5
    // off (48.5 stays). 359 wraps to 0, 22.5 is too far from any step of 45 to move, and a step of
    // 0 leaves the angle as it is.
    struct Row { double angle; int step; double out; } rows[] = {
        {43.4, 45, 45}, {47.6, 45, 45}, {48.5, 45, 48.5}, {359, 45, 0}, {13, 15, 15}, {18.4, 15, 15},
        {18.6, 15, 18.6}, {44.5, 45, 45}, {22.5, 45, 22.5}, {10, 0, 10},
    };
    for (const Row &r : rows)
        EXPECT_DOUBLE_EQ(getRotateSnap(r.angle, r.step, 3), r.out) << r.angle << " step " << r.step;
}

TEST(CtrlGeometry, SnapAngleDelta)
{
    // Angles a whole number of quarter turns apart give 0, as with 90 against 0 and 360 against 0.
    // 272 against 1 is one degree past three quarter turns and gives 1.
    struct Row { double a, b, out; } rows[] = {
        {10, 80, -70}, {80, 10, -20}, {100, 5, 5}, {90, 0, 0}, {360, 0, 0}, {272, 1, 1},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(getSnapAngleDelta(r.a, r.b), r.out, kAngle) << r.a << " against " << r.b;
}

TEST(CtrlGeometry, RightAnglesAndQuadrants)
{
    struct Row { double a; int cls, quadrant; } rows[] = {
        {0, 1, 0}, {0.5, 1, 1}, {0.6, 0, 1}, {359.5, 1, 4}, {89.5, 2, 1}, {90.5, 2, 2}, {180, 3, 0},
        {269.4, 0, 3}, {270.5, 4, 4}, {-1, 0, 0}, {30, 0, 1},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(fuzzyRotate90(r.a), r.cls) << r.a;
        EXPECT_EQ(rotationQuadrant(r.a), r.quadrant) << r.a;
    }
}

TEST(CtrlGeometry, MinBoundingRect)
{
    const QRectF box(10, 20, 100, 40);
    // A 100 by 40 box turned by 30 degrees is the same shape as 40 by 100 at 30 - 90 = -60
    // degrees, that is 300. So the sides come back swapped.
    struct Row { double turned; QSizeF size; double angle; } rows[] = {
        {0, {100, 40}, 0},
        {30, {40, 100}, 300},
    };
    for (const Row &r : rows) {
        QRectF out;
        // Starting at -1 shows that the call writes the angle.
        double angle = -1;
        minBoundingRect(corners(box, r.turned), out, angle);
        // The three passes find the angle to 0.2 degrees; the sizes follow to about 0.2 units.
        EXPECT_NEAR(angle, r.angle, 0.2) << r.turned;
        EXPECT_NEAR(out.width(), r.size.width(), 0.2) << r.turned;
        EXPECT_NEAR(out.height(), r.size.height(), 0.2) << r.turned;
        EXPECT_NEAR(out.center().x(), box.center().x(), 0.2) << r.turned;
        EXPECT_NEAR(out.center().y(), box.center().y(), 0.2) << r.turned;
    }
    // For an empty polygon, the call leaves the rectangle empty and resets the angle from 5 to 0.
    QRectF empty;
    double angle = 5;
    minBoundingRect(QPolygonF(), empty, angle);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(angle, 0.0);
}

TEST(FitChildRect, KeepsTheAnchorAndCovers)
{
    const QRectF parent(0, 0, 100, 60);
    const QRectF child(-10, -10, 120, 80);
    const Trans2D none = Trans2D::fromDegrees(0);
    // A child that covers the parent is returned as it is.
    const QRectF same = fitChildRect(parent, parent, child, child, none, none, parent.center(), 1, 1);
    EXPECT_NEAR(same.x(), child.x(), 1e-9);
    EXPECT_NEAR(same.y(), child.y(), 1e-9);
    EXPECT_NEAR(same.width(), child.width(), 1e-9);
    EXPECT_NEAR(same.height(), child.height(), 1e-9);

    // Turned by 45 degrees about the parent's centre it grows to cover the
    // parent and keeps the point under the anchor.
    const Trans2D turned = Trans2D::fromDegrees(45);
    // Turned by 45 degrees, the result keeps the child's aspect ratio. Every parent corner, turned
    // back by -45 about the result's centre, lies inside it, with 1e-6 slack for rounding.
    const QRectF r = fitChildRect(parent, parent, child, child, none, turned, parent.center(), 1, 1);
    EXPECT_GT(r.width(), child.width());
    EXPECT_NEAR(r.width() / r.height(), child.width() / child.height(), 1e-9);
    for (const QPointF &corner : {parent.topLeft(), parent.topRight(), parent.bottomLeft(), parent.bottomRight()}) {
        const QPointF local = turnPoint(corner, -45, r.center());
        EXPECT_TRUE(r.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(local)) << corner.x() << "," << corner.y();
    }
    // The parent's centre (50, 30) less the child's corner (-10, -10) is (60, 40), the middle of
    // the 120 by 80 child. So the fitted rectangle must keep the anchor at half its width and half
    // its height.
    const QPointF anchorBefore = parent.center() - child.topLeft();
    const QPointF anchorAfter = turnPoint(parent.center(), -45, r.center()) - r.topLeft();
    EXPECT_NEAR(anchorAfter.x() / r.width(), anchorBefore.x() / child.width(), 1e-9);
    EXPECT_NEAR(anchorAfter.y() / r.height(), anchorBefore.y() / child.height(), 1e-9);
}

TEST(FitChildRect, DegenerateInputsStayFinite)
{
    const Trans2D none = Trans2D::fromDegrees(0);
    const QRectF child(0, 0, 50, 30);
    // Each row has a zero-sized parent or child, or an anchor on the child's edge or corner. The
    // output must stay finite and must not have a negative width.
    struct Row { const char *what; QRectF from, to, child; QPointF anchor; } rows[] = {
        {"empty parent before", QRectF(10, 10, 0, 20), QRectF(0, 0, 40, 20), child, QPointF(10, 10)},
        {"empty parent after", QRectF(0, 0, 40, 20), QRectF(0, 0, 0, 0), child, QPointF(10, 10)},
        {"empty child", QRectF(0, 0, 40, 20), QRectF(0, 0, 40, 20), QRectF(0, 0, 0, 30), QPointF(10, 10)},
        {"anchor on the child's left edge", QRectF(0, 0, 40, 20), QRectF(-10, 0, 60, 20), child, QPointF(0, 10)},
        {"anchor on the child's right edge", QRectF(0, 0, 40, 20), QRectF(0, 0, 60, 20), child, QPointF(50, 10)},
        {"anchor at the child's corner", QRectF(0, 0, 40, 20), QRectF(-5, -5, 60, 40), child, QPointF(0, 0)},
    };
    for (const auto &r : rows) {
        const QRectF out = fitChildRect(r.from, r.to, r.child, r.child, none, none, r.anchor, 1, 1);
        EXPECT_TRUE(finite(out)) << r.what;
        EXPECT_GE(out.width(), 0) << r.what;
    }
    // Degenerate: the input child comes back.
    const QRectF back = fitChildRect(QRectF(10, 10, 0, 20), QRectF(0, 0, 40, 20), child, child, none, none,
                                     QPointF(10, 10), 1, 1);
    // With a zero-width parent before the change, the child is returned unchanged.
    EXPECT_EQ(back, child);
}

TEST(MouseState, FromButtonsAndModifiers)
{
    // Each expect array follows the order of got below. For example, left with Shift sets left,
    // leftOnly, shift and shiftOnly and nothing else. Both buttons clear both leftOnly and
    // rightOnly.
    struct Row { Qt::MouseButtons buttons; Qt::KeyboardModifiers mods; bool expect[9]; } rows[] = {
        {Qt::LeftButton, Qt::ShiftModifier, {true, false, true, false, false, false, true, false, true}},
        {Qt::LeftButton | Qt::RightButton, Qt::ControlModifier, {true, true, false, false, true, true, false, true, false}},
        {Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, {false, true, false, true, false, true, true, false, false}},
    };
    for (const auto &r : rows) {
        QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMousePress);
        e.setButtons(r.buttons);
        e.setModifiers(r.mods);
        sMouseState s;
        s.update(&e);
        const bool got[9] = {s.left, s.right, s.leftOnly, s.rightOnly, s.both, s.control, s.shift, s.controlOnly,
                             s.shiftOnly};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(got[i], r.expect[i]) << "field " << i;
    }
}
