// Frames over the fixture book: where they stand, which handles each kind
// and load state shows, the multiple selection's box, and a frame's life
// (deleted only when both its animations have ended).
#include "controls_harness.h"

#include <controls/cvgctrlanchor.h>
#include <controls/cvgctrlgeomitem.h>
#include <controls/cvgctrlmetricanim.h>
#include <controls/cvgctrlopaqanim.h>

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Scene pixels computed through item transforms: 1e-6.
constexpr double kPx = 1e-6;

// Names each visible anchor by its position in anchors(), so the result keeps the order of the
// list below. The expectations only mean something while anchors() returns the handles in exactly
// this order.
QStringList shown(CVGCtrlGeomItem *f)
{
    const QStringList names = {"rotate",        "top",           "right",          "bottom",
                               "left",          "topLeftScale",  "topRightScale",  "bottomLeftScale",
                               "bottomRightScale", "topLeft",    "topRight",       "bottomLeft",
                               "bottomRight",   "contentMove",   "contentRotate",  "contentScale"};
    QStringList out;
    const QList<CVGCtrlAnchor *> all = f->anchors();
    for (int i = 0; i < all.size(); ++i)
        if (all[i]->isVisible())
            out << names[i];
    return out;
}

// These are the thirteen frame handles without the three picture handles. The rows in
// HandlesPerKindAndLoadState add the picture handles only where the content is loaded or pending.
const QStringList kFrameHandles = {"rotate",           "top",     "right",    "bottom",     "left",
                                   "topLeftScale",     "topRightScale", "bottomLeftScale",
                                   "bottomRightScale", "topLeft", "topRight", "bottomLeft", "bottomRight"};

} // namespace

// Each item is selected alone, and its frame must sit over it: same scene centre, width scaled to
// canvas units, the item's total rotation, and full opacity.
TEST(Frames, StandOverTheirItems)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    for (const char *name : {"photo", "tilted", "thin", "caption", "star"}) {
        CVGGraphicsItem *item = h.region(1, QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        h.select({item});
        CVGCtrlGeomItem *f = h.frameOf(item);
        ASSERT_TRUE(f) << name;
        // The frame's centre is the item's rotated centre, as the scene places the item.
        const QPointF itemCentre = item->mapToScene(QPointF(0, 0));
        const QPointF frameCentre = f->mapToScene(QPointF(0, 0));
        EXPECT_NEAR(frameCentre.x(), itemCentre.x(), kPx) << name;
        EXPECT_NEAR(frameCentre.y(), itemCentre.y(), kPx) << name;
        // The frame is measured in canvas units, the item in book millimetres. With a scale of 2,
        // a 90 mm wide photo gives a frame 180 wide.
        EXPECT_NEAR(f->rect.width(), item->rect.width() * ControlsHarness::kScale, kPx);
        EXPECT_NEAR(f->rotation(), item->getRotationTotalStatic(), 1e-9);
        EXPECT_TRUE(item->selected);
        EXPECT_DOUBLE_EQ(f->opacity(), 1.0);
    }
    // The item named "tilted" really is turned, so the centre check above covers a rotated item
    // and not only upright ones.
    EXPECT_NEAR(h.region(1, "tilted")->rotation(), 30.0, 1e-9);
}

TEST(Frames, HandlesPerKindAndLoadState)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    // The rows cover each load state. The photo gets its three picture handles when done or
    // pending, but not when none or failed. The caption gets only the frame handles. The star and
    // calendar get just the rotation handle and the four proportional corners.
    struct Row { const char *name; int load; QStringList expect; } rows[] = {
        {"photo", CVGGraphicsItem::VGGI_LOAD_DONE, kFrameHandles + QStringList{"contentMove", "contentRotate", "contentScale"}},
        {"photo", CVGGraphicsItem::VGGI_LOAD_PENDING, kFrameHandles + QStringList{"contentMove", "contentRotate", "contentScale"}},
        {"photo", CVGGraphicsItem::VGGI_LOAD_NONE, kFrameHandles},
        {"photo", CVGGraphicsItem::VGGI_LOAD_FAILED, kFrameHandles},
        {"caption", CVGGraphicsItem::VGGI_LOAD_NONE, kFrameHandles},
        {"star", CVGGraphicsItem::VGGI_LOAD_DONE, {"rotate", "topLeftScale", "topRightScale", "bottomLeftScale", "bottomRightScale"}},
        {"calendar", CVGGraphicsItem::VGGI_LOAD_NONE, {"rotate", "topLeftScale", "topRightScale", "bottomLeftScale", "bottomRightScale"}},
    };
    // The load states are set by hand: the loader, which writes them, stays away.
    h.pauseLoader();
    for (const auto &r : rows) {
        CVGGraphicsItem *item = h.region(0, r.name);
        ASSERT_TRUE(item) << r.name;
        // The load state is written straight into the item. Selecting nothing first makes every
        // row start from an empty selection, so the previous row's frame does not carry over.
        item->stateContent = r.load;
        h.select({});
        h.select({item});
        CVGCtrlGeomItem *f = h.frameOf(item);
        ASSERT_TRUE(f);
        EXPECT_EQ(shown(f), r.expect) << r.name << " load " << r.load;
    }
}

// With two items selected, a shared box takes over. It is visible at full opacity, while each
// member's frame is half transparent, takes no mouse button and shows no handles.
TEST(Frames, MultipleSelectionBox)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *a = h.region(0, "photo");
    CVGGraphicsItem *b = h.region(0, "calendar");
    h.select({a, b});
    ASSERT_TRUE(h.geom->multiSelection);
    auto *box = dynamic_cast<CVGCtrlGeomItem *>(h.geom->bboxControl);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_DOUBLE_EQ(box->opacity(), 1.0);
    // The box holds both items' outlines (the search is good to 0.2 degrees).
    const QRectF united = h.geom->mapItemToScene(a, 2).united(h.geom->mapItemToScene(b, 2));
    EXPECT_NEAR(box->rect.width(), united.width(), 1.0);
    EXPECT_NEAR(box->rect.height(), united.height(), 1.0);
    // No item control takes the mouse or shows handles until one is picked.
    for (CVGGraphicsItem *i : {a, b}) {
        CVGCtrlGeomItem *f = h.frameOf(i);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->acceptedMouseButtons(), Qt::NoButton);
        EXPECT_TRUE(shown(f).isEmpty());
        EXPECT_DOUBLE_EQ(f->opacity(), 0.5);
    }
    // After setSelInMultisel(true), the first member's frame takes the left button and shows
    // handles. Only a is checked here.
    h.geom->setSelInMultisel(true);
    EXPECT_EQ(h.frameOf(a)->acceptedMouseButtons(), Qt::LeftButton);
    EXPECT_FALSE(shown(h.frameOf(a)).isEmpty());
    // Back to one item: the box fades out and hides.
    h.select({a});
    EXPECT_FALSE(h.geom->multiSelection);
    EXPECT_FALSE(box->isVisible());
    EXPECT_DOUBLE_EQ(box->opacity(), 0.0);
}

// Each row runs a flight and a fade together and lets a different one end first. Only the second
// end may free the frame.
TEST(Frames, DeletedOnlyAfterBothAnimationsEnd)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *a = h.region(0, "photo");
    CVGGraphicsItem *b = h.region(0, "small 0");
    struct Row { const char *what; bool metricLonger; } rows[] = {{"fade ends first", true}, {"flight ends first", false}};
    for (const auto &r : rows) {
        h.select({a});
        QPointer<CVGCtrlGeomItem> f = h.frameOf(a);
        ASSERT_TRUE(f);
        // A flight and a fade out at once.
        f->startAnimMetric(f->rect, f->rect.translated(50, 0), f->rotation(), f->rotation());
        h.geom->setItems({b});
        // Selecting b alone through setItems and updateItems drops a. Its frame is marked with
        // removeState 1 and starts fading while the flight still runs.
        h.geom->updateItems(2, 0, nullptr);
        ASSERT_EQ(f->removeState, 1) << r.what;
        ASSERT_TRUE(f->inAnimMetric() && f->inAnimOpaq()) << r.what;
        EXPECT_FALSE(a->selected);
        if (r.metricLonger) {
            // The test takes 300 as the end of the fade and 500 as the end of the flight.
            f->animOpaq->setCurrentTime(300);
            // This flushes pending deleteLater calls. If the frame were freed, the QPointer would
            // become null and the assertion would fail.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(f) << "deleted while its flight runs";
            EXPECT_EQ(f->removeState, 1);
            f->animMetric->setCurrentTime(500);
        } else {
            f->animMetric->setCurrentTime(500);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(f) << "deleted while it fades";
            f->animOpaq->setCurrentTime(300);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Once both animations have ended, the flushed deletion frees the frame, and the geometry
        // control's count of running flights is back to 0.
        EXPECT_FALSE(f) << r.what;
        EXPECT_EQ(h.geom->animMetricCount, 0);
        // Settling leaves nothing running before the next row selects a again.
        h.settle();
    }
}

// A frame that is fading out and is reselected before it ends is kept. The same object comes back
// with removeState 0 and returns to full opacity.
TEST(Frames, ReselectedWhileFadingIsRestored)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *a = h.region(0, "photo");
    CVGGraphicsItem *b = h.region(0, "small 0");
    h.select({a});
    QPointer<CVGCtrlGeomItem> f = h.frameOf(a);
    h.geom->setItems({b});
    h.geom->updateItems(2, 0, nullptr);
    f->animOpaq->setCurrentTime(150);
    // At 150 the fade is partway, so the opacity lies strictly between 0 and 1.
    const double half = f->opacity();
    EXPECT_GT(half, 0.0);
    EXPECT_LT(half, 1.0);
    h.geom->setItems({a});
    h.geom->updateItems(2, 0, nullptr);
    EXPECT_EQ(f->removeState, 0);
    // No new frame is made: frameOf(a) returns the very frame that was fading.
    EXPECT_EQ(h.frameOf(a), f.data());
    h.settle();
    EXPECT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->opacity(), 1.0);
}

// A press held on one member of a multiple selection picks that member. The picked frame then
// carries on with the same drag.
TEST(Frames, LongPressOnTheBoxPicksOneItem)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *a = h.region(0, "small 0");
    CVGGraphicsItem *b = h.region(0, "small 1");
    h.select({a, b});
    auto *box = dynamic_cast<CVGCtrlGeomItem *>(h.geom->bboxControl);
    ASSERT_TRUE(box && box->tapEnabled);
    // Held on b without moving: the tap timer's second (run here at once) picks b.
    const QPointF onB = b->mapToScene(QPointF(-10, 12));
    h.press(onB);
    ASSERT_TRUE(box->timerTap) << "the press on the box started the tap wait";
    // Invoking the slot by name runs the tap timer's handler at once instead of waiting for the
    // timer.
    QMetaObject::invokeMethod(box, "timerTapEvent");
    CVGCtrlGeomItem *fb = h.frameOf(b);
    EXPECT_EQ(h.geom->multiselControl.data(), fb);
    EXPECT_EQ(fb->acceptedMouseButtons(), Qt::LeftButton);
    EXPECT_FALSE(shown(fb).isEmpty());
    EXPECT_EQ(h.frameOf(a)->acceptedMouseButtons(), Qt::NoButton);
    // The picked control goes on with the gesture: b alone follows the pointer.
    const QRectF ra = a->rect, rb = b->rect;
    // Counting starts at the first move (onB + 3). The way is therefore 20 by 10 canvas pixels,
    // which at 0.5 mm per pixel moves b by 10 by 5 mm and leaves a where it was.
    h.move(onB + QPointF(3, 0));
    h.move(onB + QPointF(23, 10));
    h.release(onB + QPointF(23, 10));
    EXPECT_NEAR(b->rect.x(), rb.x() + 10, 1e-6);
    EXPECT_NEAR(b->rect.y(), rb.y() + 5, 1e-6);
    EXPECT_EQ(a->rect, ra);
}
