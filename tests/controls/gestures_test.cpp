// Moving, resizing and rotating through the handles with QTest events on the
// canvas, multiple selections following their box, and arrow-key nudges.
// Lengths are book millimetres: one canvas pixel is 0.5 mm (scale 2).
#include "controls_harness.h"

#include <controls/cvgctrlanchor.h>
#include <controls/cvgctrlgeomitem.h>
#include <pageview/cvgpageview.h>

#include <QKeyEvent>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Millimetres through a few item transforms: 1e-6.
constexpr double kMm = 1e-6;
constexpr double kAngle = 1e-9;

// A corner of the item in the scene: sx, sy are -1 or 1.
QPointF corner(CVGGraphicsItem *item, int sx, int sy)
{
    const QSizeF s = item->rect.size() * ControlsHarness::kScale / 2;
    return item->mapToScene(QPointF(sx * s.width(), sy * s.height()));
}

// A point on the item's frame away from its picture handles.
QPointF grabPoint(CVGGraphicsItem *item)
{
    const QSizeF s = item->rect.size() * ControlsHarness::kScale / 2;
    return item->mapToScene(QPointF(-s.width() * 0.6, s.height() * 0.5));
}

} // namespace

TEST(Gestures, MoveFollowsThePointer)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *item = h.region(0, "photo");
    const QRectF before = item->rect;
    // Not yet selected: the press selects, the frame takes the drag over and
    // starts counting at the first move.
    // (Qt drops a move to where the press was: the first move is elsewhere.)
    const QPointF p0 = grabPoint(item);
    h.press(p0);
    h.move(p0 + QPointF(2, 0));
    h.move(p0 + QPointF(20, 10));
    h.move(p0 + QPointF(42, 20));
    h.release(p0 + QPointF(42, 20));
    EXPECT_NEAR(item->rect.x(), before.x() + 20, kMm);
    EXPECT_NEAR(item->rect.y(), before.y() + 10, kMm);
    EXPECT_EQ(item->rect.size(), before.size());
    // Selected: the frame gets the press itself.
    h.settle();
    const QPointF p1 = grabPoint(item);
    h.drag(p1, p1 + QPointF(-30, 6));
    EXPECT_NEAR(item->rect.x(), before.x() + 20 - 15, kMm);
    EXPECT_NEAR(item->rect.y(), before.y() + 10 + 3, kMm);
    // The turned item moves along the scene's axes too.
    CVGGraphicsItem *tilted = h.region(1, "tilted");
    h.select({tilted});
    const QPointF c0 = tilted->mapToScene(QPointF(0, 0));
    h.drag(grabPoint(tilted), grabPoint(tilted) + QPointF(10, 20));
    const QPointF c1 = tilted->mapToScene(QPointF(0, 0));
    EXPECT_NEAR(c1.x() - c0.x(), 10, 1e-6);
    EXPECT_NEAR(c1.y() - c0.y(), 20, 1e-6);
    EXPECT_NEAR(tilted->rotation(), 30, kAngle);
}

TEST(Gestures, ResizeByHandles)
{
    struct Row {
        const char *what;
        const char *handle;
        QPointF by;                 // canvas pixels
        Qt::KeyboardModifiers mods;
        QSizeF size;                // expected mm, negative: only the ratio is checked
        int fixedX, fixedY;         // the corner that stays, 0 0 for the centre
    } rows[] = {
        {"right edge", "right", {20, 0}, Qt::NoModifier, {100, 60}, -1, -1},
        {"left edge", "left", {-20, 0}, Qt::NoModifier, {100, 60}, 1, 1},
        {"bottom edge", "bottom", {0, 16}, Qt::NoModifier, {90, 68}, -1, -1},
        {"top edge with Shift stays one side", "top", {0, -16}, Qt::ShiftModifier, {90, 68}, 1, 1},
        {"right edge with Command about the centre", "right", {10, 0}, Qt::ControlModifier, {100, 60}, 0, 0},
        {"bottom-right corner", "bottomRight", {20, 10}, Qt::NoModifier, {100, 65}, -1, -1},
        {"top-left corner", "topLeft", {-20, -10}, Qt::NoModifier, {100, 65}, 1, 1},
        {"corner with Shift keeps the ratio", "bottomRight", {24, 4}, Qt::ShiftModifier, {-1, -1}, -1, -1},
        {"corner with Alt keeps the ratio", "topRight", {24, -4}, Qt::AltModifier, {-1, -1}, -1, 1},
        {"proportional handle keeps the ratio", "bottomLeftScale", {-24, 10}, Qt::NoModifier, {-1, -1}, 1, -1},
        {"right edge to the minimum", "right", {-400, 0}, Qt::NoModifier, {5, 60}, -1, -1},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *item = h.region(0, "photo");
        h.select({item});
        CVGCtrlGeomItem *f = h.frameOf(item);
        ASSERT_TRUE(f);
        const QMap<QString, CVGCtrlAnchor *> handles = {
            {"right", f->rightAnchor},   {"left", f->leftAnchor},         {"bottom", f->bottomAnchor},
            {"top", f->topAnchor},       {"bottomRight", f->bottomRightAnchor}, {"topLeft", f->topLeftAnchor},
            {"topRight", f->topRightAnchor}, {"bottomLeftScale", f->bottomLeftScaleAnchor}};
        const QSizeF before = item->rect.size();
        const QPointF fixedBefore = r.fixedX || r.fixedY ? corner(item, r.fixedX, r.fixedY)
                                                         : item->mapToScene(QPointF(0, 0));
        const QPointF from = ControlsHarness::at(handles.value(r.handle));
        h.drag(from, from + r.by, r.mods);
        const QSizeF after = item->rect.size();
        if (r.size.width() > 0) {
            EXPECT_NEAR(after.width(), r.size.width(), kMm) << r.what;
            EXPECT_NEAR(after.height(), r.size.height(), kMm) << r.what;
        } else {
            EXPECT_NE(after, before) << r.what;
            EXPECT_NEAR(after.width() / after.height(), before.width() / before.height(), 1e-9) << r.what;
        }
        const QPointF fixedAfter = r.fixedX || r.fixedY ? corner(item, r.fixedX, r.fixedY)
                                                        : item->mapToScene(QPointF(0, 0));
        EXPECT_NEAR(fixedAfter.x(), fixedBefore.x(), 2 * kMm) << r.what;
        EXPECT_NEAR(fixedAfter.y(), fixedBefore.y(), 2 * kMm) << r.what;
    }
}

TEST(Gestures, ResizeOfATurnedItemKeepsTheOppositeCorner)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *item = h.region(1, "tilted");
    h.select({item});
    CVGCtrlGeomItem *f = h.frameOf(item);
    const QPointF fixed = corner(item, 1, 1);
    const QSizeF before = item->rect.size();
    const QPointF from = ControlsHarness::at(f->topLeftAnchor);
    h.drag(from, from + QPointF(-30, -12));
    EXPECT_GT(item->rect.width(), before.width());
    const QPointF after = corner(item, 1, 1);
    EXPECT_NEAR(after.x(), fixed.x(), 2 * kMm);
    EXPECT_NEAR(after.y(), fixed.y(), 2 * kMm);
    EXPECT_NEAR(item->rotation(), 30, kAngle);
}

TEST(Gestures, ProportionalMinimumKeepsTheRatio)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *item = h.region(0, "small 0");
    h.select({item});
    // Narrow it first (an edge is never proportional), then pull a
    // proportional corner to the centre with Command.
    CVGCtrlGeomItem *f = h.frameOf(item);
    QPointF from = ControlsHarness::at(f->rightAnchor);
    h.drag(from, from + QPointF(-68, 0));
    ASSERT_NEAR(item->rect.width(), 6, kMm);
    const double ratio = item->rect.width() / item->rect.height();
    from = ControlsHarness::at(f->bottomRightScaleAnchor);
    h.press(from, Qt::ControlModifier);
    h.move(item->mapToScene(QPointF(0, 0)), Qt::ControlModifier);
    h.release(item->mapToScene(QPointF(0, 0)), Qt::ControlModifier);
    EXPECT_NEAR(std::min(item->rect.width(), item->rect.height()), 5, kMm) << "10 canvas pixels";
    EXPECT_NEAR(item->rect.width() / item->rect.height(), ratio, 1e-9);
    EXPECT_GT(item->rect.width(), 0);
}

// A proportional corner dragged on past the opposite corner shrinks the item
// to the minimum and no further, keeping its ratio and the opposite corner:
// measured by the pointer's distance from the centre alone, the drag grew the
// item again once the pointer had crossed the centre.
TEST(Gestures, ProportionalShrinkPastTheOppositeCornerStopsAtTheMinimum)
{
    struct Row {
        const char *what;
        const char *handle;
        int sx, sy;   // the dragged corner; the opposite one stays
        Qt::KeyboardModifiers mods;
    } rows[] = {
        {"bottom-right with Shift", "bottomRight", 1, 1, Qt::ShiftModifier},
        {"top-left with Shift", "topLeft", -1, -1, Qt::ShiftModifier},
        {"top-right with Shift", "topRight", 1, -1, Qt::ShiftModifier},
        {"bottom-left with Shift", "bottomLeft", -1, 1, Qt::ShiftModifier},
        {"bottom-right proportional handle", "bottomRightScale", 1, 1, Qt::NoModifier},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *item = h.region(0, "photo");   // 90 x 60 mm
        h.select({item});
        CVGCtrlGeomItem *f = h.frameOf(item);
        ASSERT_TRUE(f);
        const QMap<QString, CVGCtrlAnchor *> handles = {
            {"bottomRight", f->bottomRightAnchor}, {"topLeft", f->topLeftAnchor},
            {"topRight", f->topRightAnchor},       {"bottomLeft", f->bottomLeftAnchor},
            {"bottomRightScale", f->bottomRightScaleAnchor}};
        const double ratio = item->rect.width() / item->rect.height();
        const QPointF fixed = corner(item, -r.sx, -r.sy);
        // 260 canvas pixels towards and past the opposite corner (180 x 120
        // pixels away) in 8 moves; the item never grows on the way.
        const QPointF from = ControlsHarness::at(handles.value(r.handle));
        const QPointF by(-r.sx * 260.0, -r.sy * 260.0);
        h.press(from, r.mods);
        double width = item->rect.width();
        for (int i = 1; i <= 8; ++i) {
            h.move(from + by * (i / 8.0), r.mods);
            EXPECT_LE(item->rect.width(), width + kMm) << "move " << i;
            width = item->rect.width();
        }
        h.release(from + by, r.mods);
        EXPECT_NEAR(std::min(item->rect.width(), item->rect.height()), 5, kMm) << "10 canvas pixels";
        EXPECT_NEAR(item->rect.width() / item->rect.height(), ratio, 1e-9);
        const QPointF fixedAfter = corner(item, -r.sx, -r.sy);
        EXPECT_NEAR(fixedAfter.x(), fixed.x(), 2 * kMm);
        EXPECT_NEAR(fixedAfter.y(), fixed.y(), 2 * kMm);
    }
}

TEST(Gestures, RotationSnapsToStepsOf45WithoutSnapping)
{
    struct Row { double towards; double expect; double tolerance; } rows[] = {
        {43, 45, kAngle}, {88, 90, kAngle}, {135.5, 135, kAngle}, {20, 20, 0.5}, {358, 0, kAngle},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *item = h.region(0, "photo");
        h.select({item});
        CVGCtrlGeomItem *f = h.frameOf(item);
        const QPointF centre = f->mapToScene(QPointF(0, 0));
        const QPointF from = ControlsHarness::at(f->rotateAnchor);
        const double radius = 120;
        const double a = r.towards * M_PI / 180;
        const QPointF to = centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
        h.press(from);
        h.move(to);
        h.release(to);
        EXPECT_NEAR(item->rotation(), r.expect, r.tolerance) << r.towards;
    }
}

// The finer 15 degree step belongs to the picture's rotation handle with
// Shift, whatever the snap mode (picture handles never snap onto lines); the
// frame's rotation handle keeps its 45 degree step with snapping off, Shift
// or not, and has none with snapping on.
TEST(Gestures, RotationStepsPerHandleModifierAndSnapMode)
{
    // Unsnapped angles: one canvas pixel at a radius of 100 is 0.57 degrees.
    const double kPixel = 0.6;
    struct Row {
        const char *what;
        bool picture;
        Qt::KeyboardModifiers mods;
        int snapMode;
        double towards, expect, tolerance;
        bool alone = false;   // the other items (the star at 45 degrees among them) out of the book
    } rows[] = {
        {"picture, Shift, snapping off: 43 to 45", true, Qt::ShiftModifier, 0, 43, 45, kAngle},
        {"picture, Shift, snap mode 1: 29 to 30", true, Qt::ShiftModifier, 1, 29, 30, kAngle},
        {"picture, Shift, snap mode 2: 62 to 60", true, Qt::ShiftModifier, 2, 62, 60, kAngle},
        {"picture, Shift, snap mode 1: 4 degrees off stays", true, Qt::ShiftModifier, 1, 34, 34, kPixel},
        {"picture, Command, snap mode 1: 15 steps do not attract", true, Qt::ControlModifier, 1, 31, 31, kPixel},
        {"frame, Shift, snapping off: still steps of 45", false, Qt::ShiftModifier, 0, 44, 45, kAngle},
        {"frame, Shift, snapping off: 16 stays", false, Qt::ShiftModifier, 0, 16, 16, kPixel},
        {"frame, snap mode 1: onto the star at 45", false, Qt::NoModifier, 1, 43, 45, kAngle},
        {"frame, snap mode 1, no neighbours: no step of 45", false, Qt::NoModifier, 1, 43, 43, kPixel, true},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *item = h.region(0, "photo");
        if (r.alone)
            for (int p = 0; p < 2; ++p)
                for (QGraphicsItem *g : h.page(p)->childItems()) {
                    auto *other = dynamic_cast<CVGGraphicsItem *>(g);
                    if (other && other != item)
                        other->stateDel = CVGGraphicsItem::VGGI_REMOVED;
                }
        h.view->setSnapMode(r.snapMode);
        h.select({item});
        CVGCtrlGeomItem *f = h.frameOf(item);
        ASSERT_TRUE(f);
        const QPointF centre = r.picture ? f->mapToScene(f->rectClipLocal.center()) : f->mapToScene(QPointF(0, 0));
        const QPointF from = ControlsHarness::at(r.picture ? f->contentRotateAnchor : f->rotateAnchor);
        const double a = r.towards * M_PI / 180;
        const QPointF to = centre + QPointF(100 * std::sin(a), -100 * std::cos(a));
        h.press(from, r.mods);
        h.move(to, r.mods);
        h.release(to, r.mods);
        const double got = r.picture ? item->rotationContent : item->rotation();
        EXPECT_NEAR(got, r.expect, r.tolerance) << r.what;
        EXPECT_NEAR(r.picture ? item->rotation() : item->rotationContent, 0, kAngle) << r.what << ": the other angle";
    }
}

TEST(Gestures, MultipleSelectionFollowsItsBox)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *a = h.region(0, "small 0");
    CVGGraphicsItem *b = h.region(0, "small 1");
    h.select({a, b});
    auto *box = dynamic_cast<CVGCtrlGeomItem *>(h.geom->bboxControl);
    ASSERT_TRUE(box);
    const QRectF ra = a->rect, rb = b->rect;

    // Move: both items by the pointer's way.
    const QPointF grab = box->mapToScene(QPointF(-box->rect.width() / 2 + 25, 0));
    h.drag(grab, grab + QPointF(30, -20));
    EXPECT_NEAR(a->rect.x(), ra.x() + 15, kMm);
    EXPECT_NEAR(a->rect.y(), ra.y() - 10, kMm);
    EXPECT_NEAR(b->rect.x(), rb.x() + 15, kMm);
    EXPECT_NEAR(b->rect.y(), rb.y() - 10, kMm);
    h.settle();

    // A quarter turn about the box's centre.
    const QPointF o = box->mapToScene(QPointF(0, 0));
    const QPointF ca = a->mapToScene(QPointF(0, 0)), cb = b->mapToScene(QPointF(0, 0));
    const double boxBefore = box->rotation();
    const QPointF from = ControlsHarness::at(box->rotateAnchor);
    const double turnTo = (boxBefore + 89) * M_PI / 180;
    const QPointF to = o + QPointF(150 * std::sin(turnTo), -150 * std::cos(turnTo));
    h.press(from);
    h.move(to);
    h.release(to);
    const double delta = std::fmod(box->rotation() - boxBefore + 360, 360);
    EXPECT_NEAR(delta, 90, kAngle);
    for (auto pair : {std::make_pair(a, ca), std::make_pair(b, cb)}) {
        const QPointF now = pair.first->mapToScene(QPointF(0, 0));
        const QPointF v = pair.second - o;
        const QPointF turned = o + QPointF(-v.y(), v.x());
        EXPECT_NEAR(now.x(), turned.x(), 1e-6);
        EXPECT_NEAR(now.y(), turned.y(), 1e-6);
        EXPECT_NEAR(pair.first->rotation(), 90, kAngle);
    }
    h.settle();

    // A resize of the box scales every item by the same factor.
    const QSizeF sa = a->rect.size(), sb = b->rect.size();
    const QPointF corner = ControlsHarness::at(box->bottomRightAnchor);
    h.drag(corner, corner + QPointF(20, 20));
    const double m = a->rect.width() / sa.width();
    EXPECT_GT(m, 1.0);
    EXPECT_NEAR(a->rect.height() / sa.height(), m, 1e-9);
    EXPECT_NEAR(b->rect.width() / sb.width(), m, 1e-9);
    EXPECT_NEAR(b->rect.height() / sb.height(), m, 1e-9);
}

TEST(Gestures, ArrowNudges)
{
    // Up and Down go through the page view; Left and Right also turn the
    // page view's spread there, so they are handed to the control as the
    // page view hands them on.
    struct Row { Qt::Key key; Qt::KeyboardModifiers mods; QPointF by; bool throughView; } rows[] = {
        {Qt::Key_Left, Qt::NoModifier, {-0.5, 0}, false}, {Qt::Key_Right, Qt::ShiftModifier, {5, 0}, false},
        {Qt::Key_Up, Qt::ShiftModifier, {0, -5}, true},   {Qt::Key_Down, Qt::NoModifier, {0, 0.5}, true},
    };
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *a = h.region(0, "photo");
    CVGGraphicsItem *b = h.region(1, "tilted");
    for (const QList<CVGGraphicsItem *> &sel : {QList<CVGGraphicsItem *>{a}, QList<CVGGraphicsItem *>{a, b}}) {
        h.select(sel);
        for (const Row &r : rows) {
            QList<QRectF> before;
            for (CVGGraphicsItem *i : sel)
                before << i->rect;
            if (r.throughView) {
                h.key(r.key, r.mods);
            } else {
                QKeyEvent e(QEvent::KeyPress, r.key, r.mods);
                h.geom->sceneKeyPressEvent(&e);
            }
            for (int i = 0; i < sel.size(); ++i) {
                EXPECT_NEAR(sel[i]->rect.x(), before[i].x() + r.by.x(), kMm) << r.key;
                EXPECT_NEAR(sel[i]->rect.y(), before[i].y() + r.by.y(), kMm) << r.key;
            }
        }
    }
}
