// The picture inside an item: its move, rotate and scale handles never
// uncover the clip (also turned), rotation steps with Command and Shift,
// and the refit after a frame resize in each content resize mode.
#include "controls_harness.h"

#include <controls/ctrlgeometry.h>
#include <controls/cvgctrlanchor.h>
#include <controls/cvgctrlgeomitem.h>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The tolerance of the coverage checks, in item units (millimetres).
constexpr double kMm = 1e-6;

// Every corner of the item's clip lies inside its picture (in the picture's
// turned frame), to 1e-6 mm.
::testing::AssertionResult covers(CVGGraphicsItem *item)
{
    const QRectF raw = item->rectClipRaw;
    // The clip is stored as fractions of the item's rect: for a 90 x 60 item, fractions (0.1, 0.1,
    // 0.8, 0.8) give (9, 6, 72, 48).
    const QRectF k(raw.x() * item->rect.width(), raw.y() * item->rect.height(), raw.width() * item->rect.width(),
                   raw.height() * item->rect.height());
    const QRectF img = item->rectContent.adjusted(-kMm, -kMm, kMm, kMm);
    for (const QPointF &c : {k.topLeft(), k.topRight(), k.bottomLeft(), k.bottomRight()}) {
        // Each corner is turned back by the picture's rotation about the picture's centre, so it
        // can be tested against the unturned picture rect widened by kMm.
        const QPointF p = turnPoint(c, -item->rotationContent, item->rectContent.center());
        if (!img.contains(p))
            return ::testing::AssertionFailure() << "corner " << c.x() << "," << c.y() << " uncovered by "
                                                 << item->rectContent.x() << "," << item->rectContent.y() << " "
                                                 << item->rectContent.width() << "x" << item->rectContent.height()
                                                 << " at " << item->rotationContent;
    }
    return ::testing::AssertionSuccess();
}

void setPicture(ControlsHarness &h, CVGGraphicsItem *item, const QRectF &r, double rotation)
{
    // The picture is set directly. The item is then deselected and selected again, so the
    // selection is made with the new picture in place.
    item->setRectContent(r);
    item->setRotationContent(rotation);
    h.select({});
    h.select({item});
}

} // namespace

TEST(Content, MoveNeverUncoversTheClip)
{
    // Unturned, the 130 x 80 picture at (-20, -10) overhangs the 90 x 60 clip by 20 mm left and
    // right and 10 mm top and bottom. Turned by 20 degrees, a 170 x 140 picture at (-40, -40) is
    // used so the turned picture still covers the clip.
    struct Row { const char *what; double rotation; QPointF by; } rows[] = {
        {"far left", 0, {-200, 0}}, {"far right", 0, {200, 0}}, {"far up", 0, {0, -150}},
        {"turned, far left", 20, {-200, 0}}, {"turned, diagonal", 20, {120, 90}}, {"a little", 0, {-6, 4}},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *item = h.region(0, "photo");   // 90 x 60 mm, clip the whole item
        setPicture(h, item, r.rotation ? QRectF(-40, -40, 170, 140) : QRectF(-20, -10, 130, 80), r.rotation);
        ASSERT_TRUE(covers(item)) << r.what;
        CVGCtrlGeomItem *f = h.frameOf(item);
        ASSERT_TRUE(f->contentMoveAnchor->isVisible());
        const QRectF before = item->rectContent;
        const QPointF from = ControlsHarness::at(f->contentMoveAnchor);
        h.drag(from, from + r.by);
        EXPECT_TRUE(covers(item)) << r.what;
        // A move may clamp the picture's place but never change its size.
        EXPECT_EQ(item->rectContent.size(), before.size()) << r.what;
        if (r.rotation == 0 && r.by == QPointF(-200, 0)) {
            EXPECT_NEAR(item->rectContent.right(), 90, kMm) << "slid until its right edge met the clip's";
        }
        // A small drag is not clamped: -6, 4 pixels move the picture -3, 2 mm at the harness's 2
        // pixels a millimetre.
        if (r.by == QPointF(-6, 4)) {
            EXPECT_NEAR(item->rectContent.x(), before.x() - 3, kMm);
            EXPECT_NEAR(item->rectContent.y(), before.y() + 2, kMm);
        }
    }
}

TEST(Content, SmallPictureGrowsToTheClip)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *item = h.region(0, "photo");
    // A 45 x 30 picture covers only part of the 90 x 60 clip. Any move must grow it by 2 in both
    // axes to exactly the clip's size, since both share the 3:2 shape.
    setPicture(h, item, QRectF(10, 10, 45, 30), 0);
    CVGCtrlGeomItem *f = h.frameOf(item);
    const QPointF from = ControlsHarness::at(f->contentMoveAnchor);
    h.drag(from, from + QPointF(4, 0));
    EXPECT_TRUE(covers(item));
    EXPECT_NEAR(item->rectContent.width(), 90, kMm);
    EXPECT_NEAR(item->rectContent.height(), 60, kMm);
}

TEST(Content, RotationStepsAndCover)
{
    // Each row drags the rotate handle to a point 100 pixels from the clip's centre, at `towards`
    // degrees clockwise from up. A snap happens only near a step: 43 and 29 are 2 and 1 degrees
    // away and snap, while 40 is 5 away from 45 and stays. The 0.6 tolerance covers pixel
    // rounding, since one pixel at 100 pixels is about 0.57 degrees.
    struct Row { const char *what; double towards; Qt::KeyboardModifiers mods; double expect; double tolerance; } rows[] = {
        {"Shift: 15 degree steps", 43, Qt::ShiftModifier, 45, 1e-9},
        {"Shift: 40 stays", 40, Qt::ShiftModifier, 40, 0.6},
        {"Shift: 29 to 30", 29, Qt::ShiftModifier, 30, 1e-9},
        {"Command: 45 degree steps", 47, Qt::ControlModifier, 45, 1e-9},
        {"Command: 40 stays", 40, Qt::ControlModifier, 40, 0.6},
        {"no modifier, no snap", 43, Qt::NoModifier, 43, 0.6},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *item = h.region(0, "photo");
        CVGCtrlGeomItem *f = h.frameOf(item);
        h.select({item});
        f = h.frameOf(item);
        const QPointF c = f->mapToScene(f->rectClipLocal.center());
        const QPointF from = ControlsHarness::at(f->contentRotateAnchor);
        const double a = r.towards * M_PI / 180;
        const QPointF to = c + QPointF(100 * std::sin(a), -100 * std::cos(a));
        h.press(from, r.mods);
        h.move(to, r.mods);
        h.release(to, r.mods);
        EXPECT_NEAR(item->rotationContent, r.expect, r.tolerance) << r.what;
        EXPECT_TRUE(covers(item)) << r.what;
    }
}

TEST(Content, RotationBackRestoresThePressSize)
{
    // Each row gives a content resize mode and whether a turn to 30 degrees and back, within one
    // drag, returns the picture to its size at the press.
    struct Row { int mode; bool restored; } rows[] = {{2, true}, {3, true}, {1, false}};
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *item = h.region(0, "photo");
        h.geom->setContentResizeMode(r.mode == 3 ? 0 : r.mode);
        h.select({item});
        CVGCtrlGeomItem *f = h.frameOf(item);
        const QRectF before = item->rectContent;
        const QPointF c = f->mapToScene(f->rectClipLocal.center());
        const QPointF from = ControlsHarness::at(f->contentRotateAnchor);
        h.press(from, Qt::ShiftModifier);
        // With Shift at 30 degrees, the picture must grow to cover the turned clip.
        h.move(c + QPointF(100 * std::sin(M_PI / 6), -100 * std::cos(M_PI / 6)), Qt::ShiftModifier);
        EXPECT_NEAR(item->rotationContent, 30, 1e-9);
        EXPECT_GT(item->rectContent.width(), before.width());
        // 1 pixel off straight up is about 0.57 degrees, which Shift snaps back to 0.
        h.move(c + QPointF(1, -100), Qt::ShiftModifier);
        h.release(c + QPointF(1, -100), Qt::ShiftModifier);
        EXPECT_NEAR(item->rotationContent, 0, 1e-9);
        if (r.restored) {
            EXPECT_NEAR(item->rectContent.width(), before.width(), kMm) << r.mode;
            EXPECT_NEAR(item->rectContent.x(), before.x(), kMm) << r.mode;
        } else {
            EXPECT_GT(item->rectContent.width(), before.width() + 1) << "mode 1 keeps what it grew";
        }
        EXPECT_TRUE(covers(item));
    }
}

TEST(Content, ScaleHandle)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *item = h.region(0, "photo");
    setPicture(h, item, QRectF(-10, -10, 110, 80), 0);
    CVGCtrlGeomItem *f = h.frameOf(item);
    // 25 canvas pixels right at 2 pixels a millimetre: 12.5 item units, a factor of 1.25.
    const QPointF from = ControlsHarness::at(f->contentScaleAnchor);
    h.press(from);
    h.move(from + QPointF(25, 0));
    EXPECT_NEAR(item->rectContent.width(), 110 * 1.25, kMm);
    EXPECT_NEAR(item->rectContent.height(), 80 * 1.25, kMm);
    EXPECT_TRUE(covers(item));
    // Shrinking far stops at the clip's box; a long drag never turns it inside out.
    h.move(from + QPointF(-400, 0));
    h.release(from + QPointF(-400, 0));
    EXPECT_TRUE(covers(item));
    EXPECT_GT(item->rectContent.width(), 0);
    // For the 110 x 80 picture over the 90 x 60 clip, 110/90 is the smaller ratio, so shrinking
    // stops at a width of 90 and a height of about 65.45.
    EXPECT_NEAR(std::min(item->rectContent.width() / 90, item->rectContent.height() / 60), 1.0, 1e-9);
}

TEST(Content, RefitAfterAFrameResize)
{
    // In each row the frame is pulled by its right handle along `path`, in canvas pixels, and the
    // picture must end at `expect`. 20 pixels widen the 90 mm frame to 100 mm; 40 pixels widen it
    // to 110 mm. In mode 3 the picture moves from -10 to -5, which is half the 10 mm the frame
    // grew by.
    struct Row {
        const char *what;
        int mode;
        const char *handle;
        QList<QPointF> path;    // pointer steps from the handle, canvas pixels
        QRectF picture;         // before
        QRectF expect;          // after, mm; an empty rect: only coverage is checked
    } rows[] = {
        // The pinned point sits 0.1 mm inside the fixed side and is carried
        // with the clip's proportions: 0.1 x (100 / 90 - 1) to the right.
        {"mode 1: wider by the right edge keeps the picture", 1, "right", {{20, 0}}, {-10, -10, 130, 80},
         {-10 + 0.1 * (100.0 / 90 - 1), -10, 130, 80}},
        // Worked by hand from the refit rule: grown about the pinned point
        // until the 110 mm clip is covered.
        {"mode 1: the picture grows only where the clip outgrows it", 1, "right", {{40, 0}}, {-10, -10, 110, 80},
         {-10.98654209765321, -13.995106217328441, 120.98654209765321, 87.990212434656883}},
        // The size at the press comes back; the place follows the clip's centre.
        {"mode 2: back to the press size within one drag", 2, "right", {{-40, 0}, {-20, 0}, {0, 0}},
         {-10, -10, 110, 80}, {-5, -10, 110, 80}},
        {"mode 3: an edge drag keeps the size while the picture covers", 3, "right", {{20, 0}}, {-10, -10, 110, 80},
         {-5, -10, 110, 80}},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *item = h.region(0, "photo");
        h.geom->setContentResizeMode(r.mode);
        setPicture(h, item, r.picture, 0);
        CVGCtrlGeomItem *f = h.frameOf(item);
        // Every row names "right"; any other name would take the bottom-right scale handle.
        const QPointF from = ControlsHarness::at(r.handle == QLatin1String("right") ? f->rightAnchor : f->bottomRightScaleAnchor);
        h.press(from);
        for (const QPointF &p : r.path)
            h.move(from + p + QPointF(0.0, 0.0));
        // The release is at the path's last point; every row has at least one point.
        h.release(from + r.path.last());
        EXPECT_TRUE(covers(item)) << r.what;
        // An empty `expect` would check coverage alone; each row here gives a rect.
        if (!r.expect.isEmpty()) {
            EXPECT_NEAR(item->rectContent.x(), r.expect.x(), 1e-6) << r.what;
            EXPECT_NEAR(item->rectContent.y(), r.expect.y(), 1e-6) << r.what;
            EXPECT_NEAR(item->rectContent.width(), r.expect.width(), 1e-6) << r.what;
            EXPECT_NEAR(item->rectContent.height(), r.expect.height(), 1e-6) << r.what;
        }
    }
}

TEST(Content, ProportionalDragScalesThePictureInMode3)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *item = h.region(0, "photo");
    setPicture(h, item, QRectF(-10, -10, 110, 80), 0);
    CVGCtrlGeomItem *f = h.frameOf(item);
    const QSizeF frameBefore = item->rect.size();
    const QPointF from = ControlsHarness::at(f->bottomRightScaleAnchor);
    h.press(from);
    h.move(from + QPointF(60, 40));
    h.release(from + QPointF(60, 40));
    // m is the frame's width ratio after the drag. 60 pixels right is 30 mm at 2 pixels a
    // millimetre, and the test checks m above 1.2. The picture must scale by the same m in both
    // axes, keeping its 110 : 80 shape.
    const double m = item->rect.width() / frameBefore.width();
    EXPECT_GT(m, 1.2);
    EXPECT_NEAR(item->rectContent.width(), 110 * m, 1e-6);
    EXPECT_NEAR(item->rectContent.height(), 80 * m, 1e-6);
    EXPECT_TRUE(covers(item));
}
