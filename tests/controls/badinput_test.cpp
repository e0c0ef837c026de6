// Bad input to the geometry control: unknown snap modes, mirror values and
// resize modes, and the region of zero width resized, turned, moved and
// snapped. Geometry stays finite and nothing else changes.
#include "controls_harness.h"

#include <controls/cvgctrlanchor.h>
#include <controls/cvgctrlgeomitem.h>
#include <controls/cvgctrlpoint.h>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A rectangle is finite when none of its four numbers is NaN or infinite.
bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

::testing::AssertionResult sane(CVGGraphicsItem *item)
{
    // Both rectangles and both rotations must be finite, and the frame may not turn inside out: a
    // zero width passes, a negative one fails.
    if (!finite(item->rect) || !finite(item->rectContent) || !std::isfinite(item->rotation())
        || !std::isfinite(item->rotationContent) || item->rect.width() < 0 || item->rect.height() < 0)
        return ::testing::AssertionFailure() << item->name.toStdString() << " not finite or negative";
    return ::testing::AssertionSuccess();
}

// Gives a point inside the item, left of and below its centre by offsets taken from its size and
// kScale; the tests press here to drag the whole item.
QPointF grabPoint(CVGGraphicsItem *item)
{
    const QSizeF s = item->rect.size() * ControlsHarness::kScale / 2;
    return item->mapToScene(QPointF(-s.width() * 0.6 - 4, s.height() * 0.5));
}

// Counts the frame's snap markers that are shown; a drag with no snapping must leave all of them
// hidden.
int shownMarkers(CVGCtrlGeomItem *f)
{
    int n = 0;
    for (CVGCtrlPoint *p : f->snapLines)
        n += p->isVisible() ? 1 : 0;
    return n;
}

} // namespace

TEST(BadInput, UnknownSnapModeActsAsNone)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *item = h.region(0, "photo");
    // Mode 7 matches no known mode, so the drag below must show no marker and move the item by
    // exactly the pointer's distance.
    h.geom->snapMode = 7;
    h.select({item});
    CVGCtrlGeomItem *f = h.frameOf(item);
    const QPointF p = grabPoint(item);
    const QRectF before = item->rect;
    h.press(p);
    h.move(p + QPointF(7, 3));
    EXPECT_EQ(shownMarkers(f), 0);
    h.release(p + QPointF(7, 3));
    // A drag of 7 pixels at 2 pixels a millimetre moves the item 3.5 units, with no snapping.
    EXPECT_NEAR(item->rect.x(), before.x() + 3.5, 1e-6);
    // Rotation falls back to the 45 degree steps.
    const QPointF c = f->mapToScene(QPointF(0, 0));
    h.press(ControlsHarness::at(f->rotateAnchor));
    // The point is 100 pixels from the frame's centre at 43 degrees clockwise from straight up, 2
    // degrees short of the 45 degree step.
    h.move(c + QPointF(100 * std::sin(M_PI * 43 / 180), -100 * std::cos(M_PI * 43 / 180)));
    h.release(c + QPointF(100 * std::sin(M_PI * 43 / 180), -100 * std::cos(M_PI * 43 / 180)));
    EXPECT_NEAR(item->rotation(), 45, 1e-9);
    EXPECT_TRUE(sane(item));
}

TEST(BadInput, UnknownMirrorAndResizeModeChangeNothing)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *item = h.region(0, QStringLiteral("фото 0"));
    ASSERT_EQ(item->mirror, 1);
    h.select({item});
    const QString before = h.bookXml();
    // 9 and -1 are not mirror values: the mirror stays 1 and the saved book text is unchanged.
    h.geom->setMirrorItem(9);
    h.geom->setMirrorItem(-1);
    EXPECT_EQ(item->mirror, 1);
    EXPECT_EQ(h.bookXml(), before);
    // After 9 the mode reads 3. After a valid 1, -4 leaves it at 1, so an out-of-range value is
    // not taken.
    h.geom->setContentResizeMode(9);
    EXPECT_EQ(h.geom->contentResizeMode, 3);
    h.geom->setContentResizeMode(1);
    h.geom->setContentResizeMode(-4);
    EXPECT_EQ(h.geom->contentResizeMode, 1);
}

TEST(BadInput, ZeroWidthRegion)
{
    // Each row pairs a snap mode with a content resize mode and gets a fresh harness, so no row
    // sees another row's changes.
    struct Row { const char *what; int snapMode; int contentMode; } rows[] = {
        {"no snapping", 0, 3}, {"axis-aligned snapping", 1, 1}, {"snapping along the item", 2, 2},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *thin = h.region(0, "thin");
        // The fixture's region named "thin" must start with zero width, or the rows test nothing.
        ASSERT_EQ(thin->rect.width(), 0.0);
        h.geom->snapMode = r.snapMode;
        h.geom->setContentResizeMode(r.contentMode);
        h.select({thin});
        CVGCtrlGeomItem *f = h.frameOf(thin);
        ASSERT_TRUE(f);
        // Resized by each of its handles a little and a lot.
        for (CVGCtrlAnchor *a : {f->rightAnchor, f->bottomAnchor, f->bottomRightAnchor, f->topLeftScaleAnchor}) {
            const QPointF from = ControlsHarness::at(a);
            h.press(from);
            // A small step comes first, then a move far past the opposite side, so the handle
            // crosses zero width and would flip the frame.
            h.move(from + QPointF(3, 2));
            h.move(from + QPointF(-300, -200));
            h.release(from + QPointF(-300, -200));
            EXPECT_TRUE(sane(thin)) << r.what;
            h.settle();
        }
        // Turned, moved, its picture moved and scaled.
        const QPointF c = f->mapToScene(QPointF(0, 0));
        h.press(ControlsHarness::at(f->rotateAnchor));
        h.move(c + QPointF(80, -30));
        h.release(c + QPointF(80, -30));
        EXPECT_TRUE(sane(thin)) << r.what;
        h.drag(c + QPointF(1, 1), c + QPointF(37, 11));
        EXPECT_TRUE(sane(thin)) << r.what;
        for (CVGCtrlAnchor *a : {f->contentMoveAnchor, f->contentScaleAnchor, f->contentRotateAnchor}) {
            const QPointF from = ControlsHarness::at(a);
            h.press(from);
            h.move(from + QPointF(-120, 40));
            h.release(from + QPointF(-120, 40));
            EXPECT_TRUE(sane(thin)) << r.what;
        }
        // The saved book text must hold no NaN or infinite number after all the steps above.
        EXPECT_FALSE(h.bookXml().contains(QLatin1String("nan"), Qt::CaseInsensitive)) << r.what;
        EXPECT_FALSE(h.bookXml().contains(QLatin1String("inf"), Qt::CaseInsensitive)) << r.what;
    }
}

TEST(BadInput, ZeroWidthRegionByHandAndByMetrics)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *thin = h.region(0, "thin");
    h.select({thin});
    // Its picture is empty too: the commands leave it finite.
    h.geom->setOpaqItem(255);
    h.geom->clearItemContent();
    EXPECT_TRUE(sane(thin));
    CVGCtrlGeomItem *f = h.frameOf(thin);
    h.geom->snapMode = 1;
    // One snap record, 2 away, is set in each axis with axis-aligned snapping, so getSnapMetrics
    // has a target to snap to.
    CVGSnapRec rec;
    rec.distance = 2;
    h.geom->snapX = {rec};
    h.geom->snapY = {rec};
    QRectF out;
    // 2 x 2 x 3 handles x 4 markers makes 48 calls on the zero-width frame.
    for (bool proportional : {false, true})
        for (bool symmetric : {false, true})
            for (CVGCtrlAnchor *a : {f->leftAnchor, f->topLeftScaleAnchor, f->bottomRightAnchor}) {
                for (int marker = 0; marker < 4; ++marker) {
                    // `out` is shared between calls, so a false return must also set it back to
                    // the zero rect after an earlier true call filled it.
                    if (h.geom->getSnapMetrics(f, a, f->snapLines[marker], symmetric, proportional, out)) {
                        EXPECT_TRUE(finite(out));
                        EXPECT_GT(out.width(), 0);
                        EXPECT_GT(out.height(), 0);
                    } else {
                        EXPECT_EQ(out, QRectF(0, 0, 0, 0));
                    }
                }
            }
    // Turned by 30 degrees, the top-left scale handle must still give a finite, non-empty rect
    // whenever it snaps.
    f->setRotation(30);
    for (bool proportional : {false, true})
        for (int marker = 0; marker < 4; ++marker)
            if (h.geom->getSnapMetrics(f, f->topLeftScaleAnchor, f->snapLines[marker], false, proportional, out)) {
                EXPECT_TRUE(finite(out) && out.width() > 0 && out.height() > 0);
            }
    h.geom->snapX.clear();
    h.geom->snapY.clear();
}
