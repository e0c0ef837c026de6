// Snapping through QTest drags: a table per mode for moves, rotation onto
// neighbours, and the snapped resize. Other items are taken out of the way
// (deletion state 2: never snap targets) so each row sees the targets it
// names and the pages. Canvas pixels: 2 per millimetre.
#include "controls_harness.h"

#include <controls/ctrlgeometry.h>
#include <controls/cvgctrlanchor.h>
#include <controls/cvgctrlgeomitem.h>
#include <controls/cvgctrlgeomprivaceitem.h>

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr double kMm = 1e-6;       // millimetres through item transforms
constexpr double kAngle = 1e-9;

// Every content item but `keep` leaves the snap targets.
void isolate(ControlsHarness &h, const QList<CVGGraphicsItem *> &keep)
{
    for (int p = 0; p < 2; ++p)
        for (QGraphicsItem *g : h.page(p)->childItems()) {
            auto *c = dynamic_cast<CVGGraphicsItem *>(g);
            if (c && !keep.contains(c))
                c->stateDel = CVGGraphicsItem::VGGI_REMOVED;
        }
}

QPointF centreOf(CVGGraphicsItem *item)
{
    return item->mapToScene(QPointF(0, 0));
}

// Puts `item` (on `page`) with its centre at a scene point, in millimetres.
void placeCentre(CVGGraphicsItem *item, const QPointF &scene, const QSizeF &mm, double rotation)
{
    const QRectF page = CVGCtrl::mapItemToScene(item->getParent(), ControlsHarness::kScale);
    const QPointF c = (scene - page.topLeft()) / ControlsHarness::kScale;
    item->setRotation(rotation);
    item->setRect(QRectF(c.x() - mm.width() / 2, c.y() - mm.height() / 2, mm.width(), mm.height()));
}

// A point on the frame away from every handle.
QPointF grabPoint(CVGGraphicsItem *item)
{
    const QSizeF s = item->rect.size() * ControlsHarness::kScale / 2;
    return item->mapToScene(QPointF(-s.width() * 0.6, s.height() * 0.5));
}

QPointF axis(double degrees, bool y)
{
    const double a = degrees * M_PI / 180;
    return y ? QPointF(-std::sin(a), std::cos(a)) : QPointF(std::cos(a), std::sin(a));
}

} // namespace

TEST(Snapping, AxisAlignedMove)
{
    struct Row {
        const char *what;
        double x0;                  // the moving item's left, mm (its top is 240, 50 x 30)
        QPointF by;                 // pointer, canvas pixels
        int pagesPerSpread;
        double expectX;             // left after the move, mm
        double expectY = 240;       // top after the move, mm
    } rows[] = {
        {"left extreme 4 from a target's centre column snaps", 150, {-56, 0}, 2, 120},
        {"4.5 from it does not", 150.25, {-56, 0}, 2, 122.25},
        {"own page's left edge", 10, {-23, 0}, 2, 0},
        {"centre on the page's quarter line (spread of one page)", 150, {-33, 0}, 1, 132.5},
        {"no quarter line in a spread of two pages", 150, {-33, 0}, 2, 133.5},
        {"the other page's columns never", 150, {177, 0}, 2, 238.5},
        {"ties: two targets on one column", 150, {-116, 0}, 2, 90},
        {"top extreme 4 below a target's bottom row", 150, {0, -16}, 2, 150, 230},
        {"centre row 3 from the page's centre row", 150, {0, -216}, 2, 150, 133.5},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *m = h.region(0, "small 0");
        CVGGraphicsItem *t = h.region(0, "small 1");
        CVGGraphicsItem *t2 = h.region(0, "calendar");
        isolate(h, {m, t, t2});
        m->setRect(QRectF(r.x0, 240, 50, 30));
        t->setRect(QRectF(100, 200, 40, 30));     // columns 200, 240, 280 px; rows 400, 430, 460
        t2->setRect(QRectF(80, 100, 20, 20));     // columns 160, 180, 200 px
        h.spread->pagesPerContainer = r.pagesPerSpread;
        h.geom->snapMode = 1;
        h.select({m});
        const QPointF p = grabPoint(m);
        h.drag(p, p + r.by);
        EXPECT_NEAR(m->rect.x(), r.expectX, kMm) << r.what;
        EXPECT_NEAR(m->rect.y(), r.expectY, kMm) << r.what;
        EXPECT_TRUE(h.geom->snapX.isEmpty()) << "cleared at the release";
    }
}

TEST(Snapping, TiesAreBothShown)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *m = h.region(0, "small 0");
    CVGGraphicsItem *t = h.region(0, "small 1");
    CVGGraphicsItem *t2 = h.region(0, "calendar");
    isolate(h, {m, t, t2});
    m->setRect(QRectF(150, 240, 50, 30));
    t->setRect(QRectF(100, 200, 40, 30));   // left column 200 px
    t2->setRect(QRectF(80, 100, 20, 20));   // right column 200 px
    h.geom->snapMode = 1;
    h.select({m});
    const QPointF p = grabPoint(m);
    h.press(p);
    for (int i = 1; i <= 10; ++i)
        h.move(p + QPointF(-96.0 * i / 10, 0));   // left extreme to 204
    ASSERT_EQ(h.geom->snapX.size(), 2);
    int highlighted = 0;
    for (const CVGSnapRec &rec : h.geom->snapX) {
        ASSERT_TRUE(rec.target);
        EXPECT_NEAR(rec.distance, -4, 1e-9);
        highlighted += rec.target->highlighted ? 1 : 0;
    }
    EXPECT_EQ(highlighted, 2);
    h.release(p + QPointF(-96, 0));
    EXPECT_NEAR(m->rect.x(), 100, kMm);
    EXPECT_TRUE(h.geom->snapShown.isEmpty());
}

TEST(Snapping, AlongTheItemMove)
{
    struct Row { const char *what; double across; double targetRotation; bool snaps; } rows[] = {
        {"own left edge 3 from a target's edge", 3, 30, true},
        {"4.5 from it does not", 4.5, 30, false},
        {"a target turned 2 degrees more does not", 3, 32, false},
        {"a target turned a quarter more does", 3, 120, true},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *m = h.region(1, "tilted");   // 50 x 30 mm at 30 degrees
        CVGGraphicsItem *t = h.region(1, "small 0");
        isolate(h, {m, t});
        h.geom->snapMode = 2;
        h.select({m});
        const QPointF by(10, 0);
        const QPointF moved = centreOf(m) + by;
        // The target, 40 x 40 mm, with one of its edges `across` pixels to the
        // right of the moving item's left edge and far below along its axis.
        const double hw = 50, half = 40;   // pixels
        const QPointF tc = moved + axis(30, false) * (-hw + r.across + half) + axis(30, true) * 200;
        placeCentre(t, tc, QSizeF(40, 40), r.targetRotation);
        h.select({m});
        const QPointF p = grabPoint(m);
        h.drag(p, p + by);
        const QPointF expect = moved + (r.snaps ? axis(30, false) * r.across : QPointF());
        EXPECT_NEAR(centreOf(m).x(), expect.x(), 1e-6) << r.what;
        EXPECT_NEAR(centreOf(m).y(), expect.y(), 1e-6) << r.what;
        EXPECT_NEAR(m->rotation(), 30, kAngle) << r.what;
    }
}

TEST(Snapping, RotationOntoNeighboursNeverPages)
{
    struct Row { const char *what; int mode; double towards; double neighbour; double expect; double tolerance; } rows[] = {
        {"within 3 degrees of a neighbour", 1, 48, 50, 50, kAngle},
        {"modulo 90", 2, 48, 140, 50, kAngle},
        {"4 degrees away: no snap", 1, 54, 50, 54, 0.6},
        {"never onto a page", 1, 1.5, -1, 1.5, 0.6},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *m = h.region(1, "tilted");
        CVGGraphicsItem *t = h.region(1, "calendar");
        isolate(h, r.neighbour >= 0 ? QList<CVGGraphicsItem *>{m, t} : QList<CVGGraphicsItem *>{m});
        if (r.neighbour >= 0)
            t->setRotation(r.neighbour);
        h.geom->snapMode = r.mode;
        h.select({m});
        CVGCtrlGeomItem *f = h.frameOf(m);
        const QPointF c = centreOf(m);
        const QPointF from = ControlsHarness::at(f->rotateAnchor);
        const double a = r.towards * M_PI / 180;
        const QPointF to = c + QPointF(150 * std::sin(a), -150 * std::cos(a));
        h.press(from);
        h.move(to);
        h.release(to);
        EXPECT_NEAR(m->rotation(), r.expect, r.tolerance) << r.what;
    }
}

TEST(Snapping, ResizeOntoAMatch)
{
    struct Row {
        const char *what;
        int mode;
        const char *handle;
        QPointF by;
        Qt::KeyboardModifiers mods;
        QRectF expect;   // mm
    } rows[] = {
        // Pre-snap right edge 440 px; the target's left column at 443.
        {"right edge grows by the match, left edge in place", 1, "right", {40, 0}, Qt::NoModifier, {150, 240, 71.5, 30}},
        // Pre-snap right edge 430 px (Command doubles about the centre); match 3: grows by 6.
        {"with Command twice the match about the centre", 1, "right", {30, 0}, Qt::ControlModifier, {133.5, 240, 83, 30}},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *m = h.region(0, "small 0");
        CVGGraphicsItem *t = h.region(0, "small 1");
        isolate(h, {m, t});
        m->setRect(QRectF(150, 240, 50, 30));
        t->setRect(r.mods & Qt::ControlModifier ? QRectF(216.5, 100, 20, 20) : QRectF(221.5, 100, 20, 20));
        h.geom->snapMode = r.mode;
        h.select({m});
        CVGCtrlGeomItem *f = h.frameOf(m);
        const QPointF from = ControlsHarness::at(f->rightAnchor);
        h.drag(from, from + r.by, r.mods);
        EXPECT_NEAR(m->rect.x(), r.expect.x(), kMm) << r.what;
        EXPECT_NEAR(m->rect.y(), r.expect.y(), kMm) << r.what;
        EXPECT_NEAR(m->rect.width(), r.expect.width(), kMm) << r.what;
        EXPECT_NEAR(m->rect.height(), r.expect.height(), kMm) << r.what;
    }
}

TEST(Snapping, ResizeAtAQuarterTurnChangesTheWidth)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *m = h.region(0, "small 0");
    CVGGraphicsItem *t = h.region(0, "small 1");
    isolate(h, {m, t});
    m->setRect(QRectF(150, 240, 50, 30));
    m->setRotation(90);
    h.geom->snapMode = 1;
    h.select({m});
    CVGCtrlGeomItem *f = h.frameOf(m);
    // The left side faces the scene's top at 90 degrees; its top extreme is at 555 - 50 px.
    const double top = centreOf(m).y() - 50;
    t->setRect(QRectF(20, (top - 20 - 3) / 2 - 10, 20, 20));   // bottom row 3 px above the dragged top
    h.select({m});
    const QPointF from = ControlsHarness::at(f->leftAnchor);
    h.drag(from, from + QPointF(0, -20));
    EXPECT_NEAR(m->rect.height(), 30, kMm);
    EXPECT_NEAR(m->rect.width(), 50 + 11.5, kMm);
    EXPECT_NEAR(centreOf(m).y() - m->rect.width(), top - 23, 1e-6);
}

TEST(Snapping, ProportionalCornerOfATurnedItemAlongItsEdge)
{
    // The same one-step drag twice: first without a target to learn where it
    // ends, then with a target's edge 3 px beyond the dragged bottom edge.
    QPointF centre;
    QSizeF free;   // millimetres
    for (int pass = 0; pass < 2; ++pass) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *m = h.region(1, "tilted");
        CVGGraphicsItem *t = h.region(1, "small 0");
        isolate(h, pass ? QList<CVGGraphicsItem *>{m, t} : QList<CVGGraphicsItem *>{m});
        h.geom->snapMode = 2;
        if (pass == 1) {
            const QPointF tc = centre + axis(30, true) * (free.height() + 3 + 40) + axis(30, false) * 300;
            placeCentre(t, tc, QSizeF(40, 40), 30);
        }
        h.select({m});
        CVGCtrlGeomItem *f = h.frameOf(m);
        const QSizeF s = m->rect.size() * ControlsHarness::kScale / 2;
        const QPointF topLeftBefore = m->mapToScene(QPointF(-s.width(), -s.height()));
        const QPointF from = ControlsHarness::at(f->bottomRightScaleAnchor);
        h.press(from);
        h.move(from + QPointF(12, 10));
        h.release(from + QPointF(12, 10));
        const QSizeF now = m->rect.size() * ControlsHarness::kScale / 2;
        const QPointF topLeft = m->mapToScene(QPointF(-now.width(), -now.height()));
        EXPECT_NEAR(topLeft.x(), topLeftBefore.x(), 1e-6) << pass;
        EXPECT_NEAR(topLeft.y(), topLeftBefore.y(), 1e-6) << pass;
        EXPECT_NEAR(m->rect.width() / m->rect.height(), 50.0 / 30.0, 1e-9) << pass;
        if (pass == 0) {
            centre = centreOf(m);
            free = m->rect.size();
            EXPECT_GT(free.width(), 50);
        } else {
            // Grown by the 3 px match along the bottom edge's normal.
            EXPECT_NEAR(m->rect.height(), free.height() + 1.5, kMm);
        }
    }
}

TEST(Snapping, SnapMetricsRefusals)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *m = h.region(0, "small 0");
    h.geom->snapMode = 1;
    h.select({m});
    CVGCtrlGeomItem *f = h.frameOf(m);
    QRectF out(1, 1, 1, 1);
    // An empty list.
    EXPECT_FALSE(h.geom->getSnapMetrics(f, f->rightAnchor, f->snapLines[1], false, false, out));
    EXPECT_EQ(out, QRectF(0, 0, 0, 0));
    // A handle without an opposite in mode 1.
    CVGSnapRec rec;
    rec.distance = 3;
    h.geom->snapX = {rec};
    EXPECT_FALSE(h.geom->getSnapMetrics(f, f->rotateAnchor, f->snapLines[1], false, false, out));
    EXPECT_EQ(out, QRectF(0, 0, 0, 0));
    EXPECT_TRUE(h.geom->getSnapMetrics(f, f->rightAnchor, f->snapLines[1], false, false, out));
    EXPECT_NEAR(out.width(), f->rect.width() + 3, 1e-9);
    // Height 0 in mode 2: the aspect factor is 1, and a zero side is no result.
    h.geom->snapMode = 2;
    f->setRotation(30);
    f->setRect(QRectF(f->rect.x(), f->rect.y(), 100, 0));
    h.geom->snapX = {rec};
    EXPECT_TRUE(h.geom->getSnapMetrics(f, f->rightAnchor, f->snapLines[7], false, true, out));
    EXPECT_NEAR(out.width(), 103, 1e-9);
    EXPECT_NEAR(out.height(), 103, 1e-9);
    h.geom->snapY = {rec};
    EXPECT_FALSE(h.geom->getSnapMetrics(f, f->topAnchor, f->snapLines[6], false, false, out)) << "height -3";
    h.geom->snapX.clear();
    h.geom->snapY.clear();
}
