// The layout arithmetic on a shown view: the Preview scale and grid, the
// placement inside a cell, the Edit fit and its scroll ranges, and the
// inputs that would divide by zero, as one table.
#include "viewfixture.h"

#include <controls/cursorpos.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <pageview/cvgpageviewscene.h>
#include <pageview/cvgpageviewtoolbox.h>
#include <render/cvggraphicsitem.h>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

const double kAny = std::nan("");

struct LayoutRow
{
    const char *what;
    QList<QList<QSizeF>> spreads;
    QSize viewport;
    int viewMode;      // the Preview grid
    int edit;          // -1 Preview, else the spread edited
    double zoom;       // kAny: none given after showing
    // Expected; kAny (or -1) skips.
    double scaleView;  // scaleViewPreview, or scaleViewEdit when editing
    int rows;
    int columns;
    QSizeF sceneSize;
    QList<double> spreadX;  // laid-out x of each spread (Preview, no animation)
    QList<int> hRange;      // min, max, page step of the visible horizontal bar
    QList<int> vRange;
    std::function<void(View &)> before;  // runs before the zoom
};

QList<QSizeF> one(double w, double h)
{
    return {QSizeF(w, h)};
}

TEST(ViewLayout, Table)
{
    // With no spread moving the checks read the values a pass leaves; a
    // relative tolerance of 1e-9 covers the sums of doubles.
    const LayoutRow rows[] = {
        {"tallest spread 512 px at zoom 1", {one(100, 200), one(100, 250), one(100, 256)}, QSize(900, 700), 0, -1, 1.0,
         2.0, -1, -1, QSizeF(), {}, {}, {}, {}},
        {"... 153.6 px at zoom 0.3", {one(100, 200), one(100, 250), one(100, 256)}, QSize(900, 700), 0, -1, 0.3,
         0.6, -1, -1, QSizeF(), {}, {}, {}, {}},
        {"rows fitted to a height of 601", {one(300, 240), one(300, 240), one(300, 240), one(300, 240), one(300, 240)},
         QSize(900, 601), 0, -1, 240.0 / 512, 1.0, 2, 3, QSizeF(4 * 60 + 3 * 300, 600), {}, {}, {}, {}},
        {"one column when a cell is wider than the view", {one(300, 240), one(300, 240)}, QSize(200, 700), 1, -1,
         240.0 / 512, 1.0, -1, 1, QSizeF(), {}, {}, {}, {}},
        {"a narrower spread centred in its cell", {one(400, 240), one(300, 240)}, QSize(900, 700), 0, -1, 240.0 / 512,
         1.0, 2, 1, QSizeF(), {60, 110}, {}, {}, {}},
        {"Edit fit of 400 x 200 in 1050 x 650", {one(400, 200)}, QSize(1050, 650), 0, 0, 1.0, 2.5, -1, -1, QSizeF(), {},
         {0, 0, 0}, {0, 0, 0}, {}},
        {"... at zoom 2", {one(400, 200)}, QSize(1050, 650), 0, 0, 2.0, 5.0, -1, -1, QSizeF(), {}, {-500, 500, 50},
         {-200, 200, 50}, {}},
        {"spreads without size keep the scale", {one(0, 0), one(0, 0)}, QSize(900, 700), 0, -1, 0.5, 1.0, -1, -1,
         QSizeF(), {}, {}, {}, {}},
        {"a view smaller than its margins keeps the Edit scale", {one(400, 200)}, QSize(1050, 650), 0, 0, 2.0, 2.5, -1,
         -1, QSizeF(), {}, {}, {}, [](View &v) { v.view->marginEdit = QPoint(2000, 2000); }},
        {"a zero view scale does not anchor the zoom", {one(400, 200)}, QSize(1050, 650), 0, 0, 2.0, 2.5, -1, -1,
         QSizeF(), {}, {}, {},
         [](View &v) {
             CVGGraphicsItem *s = item(v.view->scene->containers[0]);
             // The cursor over the spread, whose scale animation heads for 0.
             const QPoint centre = v.viewport()->mapToGlobal(v.viewport()->rect().center());
             setCursorPosForTest(centre);
             const QPointF at = s->rect.topLeft();
             ASSERT_TRUE(s->setAnimMetricValues(at, at, 1.0, 1.0, s->scaleView, 0.0, false));
             s->startAnimMetric();
         }},
    };
    for (const LayoutRow &row : rows) {
        SCOPED_TRACE(row.what);
        setCursorPosForTest(QPoint(-1000, -1000));  // outside the canvas: no anchor
        View v;
        v.view->animate = false;
        v.view->viewMode = CVGPageView::VGPVViewMode(row.viewMode);
        CVGPageViewScene *s = v.openSpreads(row.spreads);
        ASSERT_TRUE(v.setViewportSize(row.viewport));
        if (row.edit >= 0) {
            ASSERT_TRUE(v.edit(item(s->containers[row.edit])));
        }
        if (row.before)
            row.before(v);
        if (!std::isnan(row.zoom))
            v.view->setScale(row.zoom);
        const double sv = row.edit >= 0 ? v.view->scaleViewEdit : v.view->scaleViewPreview;
        if (!std::isnan(row.scaleView)) {
            EXPECT_NEAR(sv, row.scaleView, 1e-9 * row.scaleView);
        }
        EXPECT_TRUE(std::isfinite(sv));
        if (row.rows >= 0) {
            EXPECT_EQ(v.view->rows, row.rows);
        }
        if (row.columns >= 0) {
            EXPECT_EQ(v.view->columns, row.columns);
        }
        if (!row.sceneSize.isEmpty()) {
            EXPECT_EQ(v.view->rectScene.size(), row.sceneSize);
        }
        for (int i = 0; i < row.spreadX.size(); ++i) {
            EXPECT_NEAR(item(s->containers[i])->rect.x(), row.spreadX[i], 1e-9);
        }
        CVGPageViewPaintBox *box = v.view->paintBox;
        if (!row.hRange.isEmpty()) {
            EXPECT_EQ((QList<int>{box->getMinimumScroll(Qt::Horizontal), box->getMaximumScroll(Qt::Horizontal),
                                  box->getPageStepScroll(Qt::Horizontal)}),
                      row.hRange);
        }
        if (!row.vRange.isEmpty()) {
            EXPECT_EQ((QList<int>{box->getMinimumScroll(Qt::Vertical), box->getMaximumScroll(Qt::Vertical),
                                  box->getPageStepScroll(Qt::Vertical)}),
                      row.vRange);
        }
        for (QGraphicsItem *g : s->containers) {
            const CVGGraphicsItem *c = item(g);
            EXPECT_TRUE(std::isfinite(c->scaleView) && std::isfinite(c->rect.x()) && std::isfinite(c->rect.y()));
        }
    }
    clearCursorPosForTest();
}

// Zoom settings that give no slider step leave the zoom as it was.
TEST(ViewLayout, ZoomWithoutAStep)
{
    struct Row
    {
        const char *what;
        double minimum, maximum, steps;
    } rows[] = {{"one position", 0.3, 1.0, 1}, {"no positions", 0.3, 1.0, 0}, {"maximum at the minimum", 0.5, 0.5, 5},
                {"maximum below the minimum", 1.0, 0.3, 5}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        View v;
        v.openSpreads({one(200, 300), one(200, 300)});
        v.view->setScaleMin(row.minimum, CVGPageView::VGPV_PREVIEW);
        v.view->setScaleMax(row.maximum, CVGPageView::VGPV_PREVIEW);
        v.view->setScaleStep(row.steps, CVGPageView::VGPV_PREVIEW);
        const double before = v.view->scaleViewPreview;
        const double zoom = v.view->scalePreview;
        v.view->toolBox->sliderEvent(3);
        double s = 0;
        EXPECT_FALSE(v.view->toolBox->stepScale(1, &s));
        EXPECT_FALSE(v.view->toolBox->stepScale(-1, &s));
        EXPECT_EQ(v.view->scaleViewPreview, before);
        EXPECT_EQ(v.view->scalePreview, zoom);
    }
}

} // namespace
