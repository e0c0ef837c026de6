// Page item animations, driven by setting their time: the three forms of the
// geometry animation, the stop rule, removal ends, end notices, the position
// path, exact last frames, and the five fades.
#include "itemtest_helpers.h"

#include "render/cvggimetricanim.h"
#include "render/cvggiopaqanim.h"

#include <gtest/gtest.h>

using namespace itemtest;

namespace {

// A spread with one page and one region, the region's changes recorded.
struct Scene
{
    // A wrapper with no context, so the items are built and animated without any GL.
    CVGGL gl{nullptr};
    Book book{&gl, nullptr, 1, 1};
    CVGGraphicsItem *page() { return book.page(0); }
    CVGGraphicsItem *region() { return book.region(0, 0); }
};

// Drives the metric animation by setting its time directly, so each frame is computed at once with
// no event loop; the tests take 500 ms as the point where it ends.
void at(CVGGraphicsItem *item, int ms)
{
    item->animMetric->setCurrentTime(ms);
}

} // namespace

TEST(ItemAnim, PositionFormSettlesWhatDoesNotMove)
{
    Scene s;
    CVGGraphicsItem *page = s.page();
    // Equal from and to in the position form (positions, scale pair, view pair, flag) answers
    // false and applies the values at once.
    EXPECT_FALSE(page->setAnimMetricValues(QPointF(5, 6), QPointF(5, 6), 2, 2, 1, 1, false));
    EXPECT_EQ(page->rect.topLeft(), QPointF(5, 6));
    EXPECT_EQ(page->scale, 2.0);

    // Scale 1 -> 2 with view 2 -> 1 keeps the total: set at once, no animation.
    CVGGraphicsItem *other = s.region();
    // Scale times view is 2 either way, so nothing animates; in overview mode the region keeps its
    // scale.
    EXPECT_FALSE(other->setAnimMetricValues(QPointF(10, 10), QPointF(10, 10), 1, 2, 2, 1, false));
    // Region elements in overview ignore scale changes; in editing they take them.
    s.book.spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
    // In edit mode the same call still answers false, as the total is unchanged, but now stores
    // scale 2 and view 1.
    EXPECT_FALSE(other->setAnimMetricValues(QPointF(10, 10), QPointF(10, 10), 1, 2, 2, 1, false));
    EXPECT_EQ(other->scale, 2.0);
    EXPECT_EQ(other->scaleView, 1.0);

    // Equal from and to stop a running animation.
    ASSERT_TRUE(page->setAnimMetricValues(QPointF(5, 6), QPointF(50, 6), 2, 2, 1, 1, false));
    ASSERT_TRUE(page->startAnimMetric());
    EXPECT_TRUE(page->inProcessMetric());
    EXPECT_FALSE(page->setAnimMetricValues(QPointF(7, 7), QPointF(7, 7), 2, 2, 1, 1, false));
    EXPECT_FALSE(page->inProcessMetric());
    EXPECT_EQ(page->rect.topLeft(), QPointF(7, 7));
}

TEST(ItemAnim, SameTargetAndForce)
{
    Scene s;
    CVGGraphicsItem *page = s.page();
    EXPECT_FALSE(page->startAnimMetric()) << "no animation yet";
    ASSERT_TRUE(page->setAnimMetricValues(QPointF(0, 0), QPointF(100, 0), 1, 1, 1, 1, false));
    ASSERT_TRUE(page->startAnimMetric());
    // At 200 of 500 ms the page is partway along, so midway.x lies between 0 and 100.
    at(page, 200);
    const QPointF midway = page->rect.topLeft();
    EXPECT_GT(midway.x(), 0.0);

    struct Row {
        const char *what;
        bool rotationForm, force, result;
    } rows[] = {
        {"position form, same target", false, false, false},
        {"rotation form, same target", true, false, false},
        {"position form, forced", false, true, true},
        {"rotation form, forced", true, true, true},
    };
    // Each row restates the running target from the current position: without force the call
    // answers false, with force true, and in every case the animation keeps running; the rotation
    // form takes two extra rotation values before force.
    for (const Row &r : rows) {
        const bool result = r.rotationForm
            ? page->setAnimMetricValues(page->rect.topLeft(), QPointF(100, 0), 1, 1, 1, 1, 0, 0, r.force)
            : page->setAnimMetricValues(page->rect.topLeft(), QPointF(100, 0), 1, 1, 1, 1, r.force);
        EXPECT_EQ(result, r.result) << r.what;
        EXPECT_TRUE(page->inProcessMetric()) << r.what << ": goes on";
    }
    // The rectangle form ignores force: same targets, no new values.
    const QRectF now = page->rect;
    const QRectF to(QPointF(100, 0), now.size());
    // The rectangle form's last argument is force, given as true here, yet the call still answers
    // false.
    EXPECT_FALSE(page->setAnimMetricValues(now, to, 0, 0, QRectF(), QRectF(), 0, 0, 1, 1, 1, 1, 1, 1, true));
}

TEST(ItemAnim, StartNeedsAChange)
{
    Scene s;
    CVGGraphicsItem *page = s.page();
    CVGGIMetricAnim anim(page);
    // A fresh animation with no stored values cannot start, and a frame it is given leaves the
    // page at its built rectangle of 200 by 100.
    EXPECT_FALSE(anim.start()) << "never stored a changing component";
    anim.frame(0.5);  // frames before the first values change nothing
    EXPECT_EQ(page->rect, QRectF(0, 0, 200, 100));
}

TEST(ItemAnim, LastFrameTakesExactlyTheTargets)
{
    Scene s;
    CVGGraphicsItem *page = s.page();
    const QRectF from(0.1, 0.7, 200, 100);
    // Uneven fractions make EXPECT_EQ show that the end copies each target exactly, not a value
    // near it.
    const QRectF to(0.3, 123.456789, 170.1, 99.7);
    // Arguments run rectangle from and to, rotation, content rectangle, content rotation, then
    // four scale pairs, the third (0.7 to 1.3) being the content scale, and force last.
    ASSERT_TRUE(page->setAnimMetricValues(from, to, 0.3, 91.7, QRectF(1.1, 2.2, 3.3, 4.4),
                                          QRectF(5.5, 6.6, 7.7, 8.8), 0.1, 33.3, 1, 1, 0.7, 1.3, 1, 1, false));
    ASSERT_TRUE(page->startAnimMetric());
    for (int t : {1, 100, 333, 499})
        at(page, t);
    // The times before 500 leave it running; 500 is the end and must land on the targets.
    at(page, 500);
    EXPECT_FALSE(page->inProcessMetric());
    EXPECT_EQ(page->rect, to);
    EXPECT_EQ(page->rotation(), 91.7);
    EXPECT_EQ(page->rectContent, QRectF(5.5, 6.6, 7.7, 8.8));
    EXPECT_EQ(page->rotationContent, 33.3);
    EXPECT_EQ(page->scaleContent, 1.3);
}

TEST(ItemAnim, PositionPath)
{
    struct Row {
        const char *what;
        QPointF from, to;
        // xMajor is true only when x changes more than y; equal changes, as in the first row,
        // choose y.
        bool xMajor;
    } rows[] = {
        {"equal changes: y is major", QPointF(0, 0), QPointF(10, 10), false},
        {"wider than high: x is major", QPointF(0, 0), QPointF(10, 3), true},
        {"pure horizontal", QPointF(3, 7.25), QPointF(90, 7.25), true},
        {"pure vertical", QPointF(1.5, 0), QPointF(1.5, 50), false},
    };
    for (const Row &r : rows) {
        Scene s;
        CVGGraphicsItem *page = s.page();
        ASSERT_TRUE(page->setAnimMetricValues(r.from, r.to, 1, 1, 1, 1, false)) << r.what;
        EXPECT_EQ(page->animMetric->xMajor, r.xMajor) << r.what;
        ASSERT_TRUE(page->startAnimMetric());
        // Times up to 499 stay inside the run, so every checked frame is interpolated.
        for (int t : {0, 50, 100, 250, 400, 499}) {
            at(page, t);
            const QPointF p = page->rect.topLeft();
            // The item stays on the straight line between the two.
            const double cross = (p.x() - r.from.x()) * (r.to.y() - r.from.y())
                - (p.y() - r.from.y()) * (r.to.x() - r.from.x());
            EXPECT_NEAR(cross, 0.0, 1e-9) << r.what << " at " << t;
            // A purely axial move must keep the other coordinate exactly, not merely within the
            // tolerance.
            if (r.from.y() == r.to.y()) {
                EXPECT_EQ(p.y(), r.from.y()) << r.what << " at " << t;
            }
            if (r.from.x() == r.to.x()) {
                EXPECT_EQ(p.x(), r.from.x()) << r.what << " at " << t;
            }
        }
    }
}

TEST(ItemAnim, EndNotices)
{
    Scene s;
    CVGGraphicsItem *page = s.page();
    page->notifyMetricEnd = true;
    page->notifyScaleEnd = true;
    // The position stays put but scale goes 1 to 2 and view 1 to 3, which is enough for the
    // animation to start.
    ASSERT_TRUE(page->setAnimMetricValues(QPointF(0, 0), QPointF(0, 0), 1, 2, 1, 3, false));
    ASSERT_TRUE(page->startAnimMetric());
    EXPECT_TRUE(page->inProcessScale());
    // While running, the static getters answer the targets, not the current frame.
    EXPECT_EQ(page->getScaleStatic(), 2.0);
    EXPECT_EQ(page->getScaleViewStatic(), 3.0);
    at(page, 250);
    EXPECT_TRUE(s.book.log.events.isEmpty());
    at(page, 500);
    // At the end both notices arrive, metric end before scale end, and both request flags are
    // cleared, so a repeated end frame sends nothing more.
    ASSERT_EQ(s.book.log.events.size(), 2);
    EXPECT_EQ(s.book.log.events.at(0).second, CVGGraphicsItem::VGGI_CC_METRIC_END) << "3 first";
    EXPECT_EQ(s.book.log.events.at(1).second, CVGGraphicsItem::VGGI_CC_SCALE_END);
    EXPECT_FALSE(page->notifyMetricEnd);
    EXPECT_FALSE(page->notifyScaleEnd);
    EXPECT_EQ(page->getScaleStatic(), 2.0);
    at(page, 500);
    EXPECT_EQ(s.book.log.events.size(), 2) << "once";
}

TEST(ItemAnim, DelChildEndsTheRemovalOnce)
{
    Scene s;
    CVGGraphicsItem *region = s.region();
    s.book.spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
    // Deleting a child in edit mode marks it removing and starts a shrink with the position
    // unchanged, so its static rectangle equals its rectangle.
    ASSERT_TRUE(s.page()->delChild(region));
    EXPECT_EQ(region->stateDel, CVGGraphicsItem::VGGI_REMOVING);
    EXPECT_TRUE(region->inProcessScale());
    EXPECT_EQ(region->getRectStatic(), region->rect);
    at(region, 250);
    EXPECT_EQ(s.book.log.count(region, CVGGraphicsItem::VGGI_CC_METRIC_END), 0);
    at(region, 500);
    EXPECT_EQ(s.book.log.count(region, CVGGraphicsItem::VGGI_CC_METRIC_END), 1);
    // After the end the region has shrunk to scale 0, with a single metric end notice even when
    // the last frame repeats.
    EXPECT_EQ(region->scale, 0.0);
    at(region, 500);
    EXPECT_EQ(s.book.log.count(region, CVGGraphicsItem::VGGI_CC_METRIC_END), 1);

    // An item already removed stays removed and still gets its shrink.
    Scene t;
    t.book.spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
    t.region()->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
    ASSERT_TRUE(t.page()->delChild(t.region()));
    EXPECT_EQ(t.region()->stateDel, CVGGraphicsItem::VGGI_REMOVED);
    EXPECT_TRUE(t.region()->inProcessScale());
    // A null child answers false.
    EXPECT_FALSE(t.page()->delChild(nullptr));
}

// No item stays removing: a shrink that cannot run, or stops early other
// than by revival, still ends the removal.
TEST(ItemAnim, RemovalAlwaysEnds)
{
    struct Row {
        const char *what;
        // code3 is the expected count of metric end notices for the region.
        int code3;
        bool removing;  // still removing afterwards (revived: live)
    } rows[] = {
        {"nothing to animate: already at scale 0", 1, true},
        {"shrink stopped by stopAnimMetric", 1, true},
        {"shrink stopped by new values", 1, true},
        {"revived by unhibernate", 0, false},
    };
    // Rows are walked by index because each needs a different step after delChild.
    for (int i = 0; i < 4; ++i) {
        const Row &r = rows[i];
        Scene s;
        s.book.spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
        CVGGraphicsItem *region = s.region();
        // At scale 0 already, the shrink has nothing to animate.
        if (i == 0)
            region->setScale(0);
        s.page()->delChild(region);
        if (i == 1)
            region->stopAnimMetric();
        if (i == 2)
            region->setAnimMetricValues(QPointF(0, 0), QPointF(0, 0), 1, 1, 1, 1, false);
        if (i == 3)
            region->unhibernate(s.page());
        // The first three rows expect one metric end notice and revival none; no row leaves the
        // metric animation running.
        EXPECT_EQ(s.book.log.count(region, CVGGraphicsItem::VGGI_CC_METRIC_END), r.code3) << r.what;
        EXPECT_FALSE(region->inProcessMetric()) << r.what;
        EXPECT_EQ(region->stateDel == CVGGraphicsItem::VGGI_REMOVING, r.removing) << r.what;
    }
}

TEST(ItemAnim, StopRule)
{
    struct Row {
        const char *what;
        int stateDel;
        double scaleTo;
        // Which of the three calls is made at 100 ms to try to stop the run.
        int stopBy;  // 0 stopAnimMetric, 1 start, 2 setValues
        bool keepsRunning;
    } rows[] = {
        {"live move: stopped", 0, 1.5, 0, false},
        {"removing item growing: kept by stopAnimMetric", 1, 1.5, 0, true},
        {"removing item growing: kept by start", 1, 1.5, 1, true},
        {"removing item growing: kept by setValues", 1, 1.5, 2, true},
        {"removing item shrinking to 0: stopped", 1, 0.0, 0, false},
    };
    for (const Row &r : rows) {
        Scene s;
        CVGGraphicsItem *page = s.page();
        // Going by the row names, stateDel 1 marks an item in removal and 0 a live one.
        page->stateDel = r.stateDel;
        // Only the scale changes, from 1 to scaleTo, which is enough to start.
        ASSERT_TRUE(page->setAnimMetricValues(QPointF(0, 0), QPointF(0, 0), 1, r.scaleTo, 1, 1, false));
        ASSERT_TRUE(page->startAnimMetric());
        at(page, 100);
        if (r.stopBy == 0)
            page->stopAnimMetric();
        else if (r.stopBy == 1)
            page->startAnimMetric();
        else
            page->setAnimMetricValues(QPointF(0, 0), QPointF(0, 0), 1, 1, 1, 1, false);
        // A removing item growing keeps running whichever call is made; shrinking to 0, or a live
        // item, stops.
        EXPECT_EQ(page->inProcessMetric(), r.keepsRunning) << r.what;
    }
}

TEST(ItemAnim, Fades)
{
    Scene s;
    CVGGraphicsItem *page = s.page();
    page->fadeSource = 0.25;
    // Equal from and to refuse the fade and leave the value untouched.
    EXPECT_FALSE(page->startAnimOpaqSource(0.5, 0.5)) << "from equals to";
    EXPECT_EQ(page->fadeSource, 0.25) << "not even the value changes";
    ASSERT_TRUE(page->startAnimOpaqSource(0.2, 0.8));
    EXPECT_EQ(page->fadeSource, 0.2);
    page->animOpaqSource->setCurrentTime(150);
    // At 150 of 300 ms a fade from 0.2 to 0.8 is halfway, at 0.5.
    EXPECT_NEAR(page->fadeSource, 0.5, 1e-9);
    // The same target while running answers false and ignores the new from.
    EXPECT_FALSE(page->startAnimOpaqSource(0.0, 0.8)) << "already running there";
    EXPECT_NEAR(page->fadeSource, 0.5, 1e-9);
    EXPECT_TRUE(page->startAnimOpaqSource(0.9, 0.1)) << "another target restarts";
    EXPECT_EQ(page->fadeSource, 0.9);
    page->stopAnimOpaqSource();
    EXPECT_FALSE(page->inProcessOpaqSource());
    EXPECT_EQ(page->fadeSource, 0.9) << "a stop leaves the value";

    // End notices, each once, each kind with its code.
    struct Row {
        const char *what;
        // Member pointers let one loop run the four fades of the same shape; the red field fade is
        // tested on its own below.
        bool (CVGGraphicsItem::*start)(double, double);
        bool CVGGraphicsItem::*notice;
        double CVGGraphicsItem::*value;
        int code;
    } rows[] = {
        {"source", &CVGGraphicsItem::startAnimOpaqSource, &CVGGraphicsItem::notifyFadeSource,
         &CVGGraphicsItem::fadeSource, CVGGraphicsItem::VGGI_CC_FADE_SOURCE_END},
        {"content", &CVGGraphicsItem::startAnimOpaqContent, &CVGGraphicsItem::notifyFadeContent,
         &CVGGraphicsItem::fadeContent, CVGGraphicsItem::VGGI_CC_FADE_CONTENT_END},
        {"text", &CVGGraphicsItem::startAnimOpaqText, &CVGGraphicsItem::notifyFadeText, &CVGGraphicsItem::fadeText,
         CVGGraphicsItem::VGGI_CC_FADE_TEXT_END},
        {"preview", &CVGGraphicsItem::startAnimOpaqPreview, &CVGGraphicsItem::notifyFadePreview,
         &CVGGraphicsItem::fadePreview, CVGGraphicsItem::VGGI_CC_FADE_PREVIEW_END},
    };
    for (const Row &r : rows) {
        Scene t;
        CVGGraphicsItem *item = t.page();
        item->*(r.notice) = true;
        ASSERT_TRUE((item->*(r.start))(0.0, 0.3)) << r.what;
        // Fades that were never started are null and skipped; setting 100 then 300 takes the
        // started one past its 300 ms end.
        for (CVGGIOpaqAnim *fade : {item->animOpaqSource, item->animOpaqContent, item->animOpaqText,
                                    item->animOpaqPreview})
            if (fade) {
                fade->setCurrentTime(100);
                fade->setCurrentTime(300);
            }
        // The last frame must give the target exactly, one notice of the kind's own code, and a
        // cleared request flag.
        EXPECT_EQ(item->*(r.value), 0.3) << r.what << ": the last frame takes the target";
        EXPECT_EQ(t.book.log.count(item, r.code), 1) << r.what;
        EXPECT_FALSE(item->*(r.notice)) << r.what;
    }
}

TEST(ItemAnim, MarginFieldVisibility)
{
    Scene s;
    CVGGraphicsItem *page = s.page();
    page->fadeRedField = 1.0;
    page->redFieldVisible = true;
    ASSERT_TRUE(page->startAnimOpaqRedField(1.0, 0.0));
    // The red field stays visible throughout a fade to 0, even at 299 ms.
    for (int t : {0, 100, 299}) {
        page->animOpaqRedField->setCurrentTime(t);
        EXPECT_TRUE(page->redFieldVisible) << t;
    }
    page->animOpaqRedField->setCurrentTime(300);
    EXPECT_EQ(page->fadeRedField, 0.0);
    // Only the final frame, reaching 0 at 300 ms, hides it.
    EXPECT_FALSE(page->redFieldVisible);
}

TEST(ItemAnim, SetAnimToEnd)
{
    Scene s;
    s.book.spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
    CVGGraphicsItem *page = s.page();
    CVGGraphicsItem *region = s.region();
    ASSERT_TRUE(page->startAnimOpaqSource(1.0, 0.0));
    page->animOpaqSource->setCurrentTime(100);
    ASSERT_TRUE(region->setAnimMetricValues(QPointF(10, 10), QPointF(30, 40), 1, 1, 1, 1, false));
    ASSERT_TRUE(region->startAnimMetric());
    region->notifyMetricEnd = true;
    ASSERT_TRUE(region->startAnimOpaqPreview(0.0, 1.0));
    // Ends the running animations of the spread's items at once.
    s.book.spread->setAnimToEnd();
    // The source fade from 1 towards 0 was stopped at 100 ms and is expected to end at 1, not at
    // its target.
    EXPECT_EQ(page->fadeSource, 1.0) << "a source fade towards 0 ends at 1";
    EXPECT_FALSE(page->inProcessOpaqSource());
    // The metric animation ends at its target position.
    EXPECT_EQ(region->rect.topLeft(), QPointF(30, 40));
    EXPECT_FALSE(region->inProcessMetric());
    EXPECT_TRUE(region->inProcessOpaqPreview()) << "the preview fade is left alone";
}
