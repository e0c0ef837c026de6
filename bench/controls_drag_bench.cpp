// Dragging one content item across a page of 40 with the geometry control,
// through the same QTest mouse path the controls' tests use, timing each
// handled move (the event's delivery, the control's move and snap search,
// the item's update), for snap modes 0, 1 and 2. Forty items is a busy page
// of a photo book; every other item is a snap target. The peer drags a
// movable QGraphicsRectItem among 40 in a plain QGraphicsScene the same way.
// Neither view paints: the page items draw with OpenGL, and painting is not
// what is measured. Bar: median <= 2 ms, 95th percentile <= 5 ms per move
// with snapping. Needs a display: xvfb-run -a build/bench/controls_drag_bench
#include "controls/cvgctrlgeom.h"
#include "controls/cvgctrlgeomitem.h"
#include "pageview/cvgpageviewscene.h"
#include "render/cvggraphicsitem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsSceneMouseEvent>

#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 40;
constexpr double kScale = 2.0;   // scene pixels per millimetre
constexpr int kMovesPerRound = 200;

class SilentView : public QGraphicsView
{
public:
    using QGraphicsView::QGraphicsView;

protected:
    void paintEvent(QPaintEvent *) override {}
};

// A press on the selected item's frame reaches the frame, as the page view
// lets it (the page view is not what is measured).
class FrameScene : public CVGPageViewScene
{
public:
    FrameScene() : CVGPageViewScene(nullptr) {}

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override { QGraphicsScene::mousePressEvent(e); }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override { QGraphicsScene::mouseMoveEvent(e); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override { QGraphicsScene::mouseReleaseEvent(e); }
};

void prepareView(QGraphicsView &view)
{
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(1000, 900);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qWarning("controls_drag_bench: the view was not exposed");
}

// A pointer path that sweeps back and forth across the page's middle.
QPoint pathPoint(const QPoint &start, int i)
{
    const double t = i * 0.07;
    return start + QPoint(int(std::lround(150 * std::sin(t))), int(std::lround(90 * std::sin(t * 0.61))));
}

void report(benchmark::State &state, std::vector<double> &ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
    state.counters["moves"] = double(ms.size());
}

// The page of 40: a grid of 30 x 20 mm photos, every fifth one turned.
struct Page
{
    Page()
    {
        scene = std::make_unique<FrameScene>();
        spread = scene->createItem(nullptr);
        page = scene->createItem(spread);
        page->setRect(QRectF(0, 0, 210, 297));
        for (int i = 0; i < kItems; ++i) {
            CVGGraphicsItem *item = scene->createItem(page);
            item->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
            item->setRect(QRectF(8 + (i % 5) * 40, 8 + (i / 5) * 35, 30, 20));
            item->setRectContent(QRectF(0, 0, 30, 20));
            if (i % 5 == 4)
                item->setRotation(30);
            items.append(item);
        }
        scene->addItem(spread, 0);
        spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
        spread->setScale(1.0, kScale);
        scene->setSceneRect(-50, -50, 1000, 900);
        geom = new CVGCtrlGeom(scene.get(), nullptr);
        view = std::make_unique<SilentView>(scene.get());
        prepareView(*view);
    }

    std::unique_ptr<FrameScene> scene;
    std::unique_ptr<SilentView> view;
    CVGGraphicsItem *spread = nullptr;
    CVGGraphicsItem *page = nullptr;
    QList<CVGGraphicsItem *> items;
    CVGCtrlGeom *geom = nullptr;
};

void BM_ControlsDrag(benchmark::State &state)
{
    Page p;
    p.geom->snapMode = int(state.range(0));
    CVGGraphicsItem *moving = p.items.at(12);
    p.geom->setItems({moving});
    p.geom->updateItems(kScale, 0, nullptr);
    // The frame fades in first: a transparent item takes no press.
    QTest::qWait(400);
    // A point on the frame clear of the picture handles.
    const QSizeF half = moving->rect.size() * kScale / 2;
    const QPoint start = p.view->mapFromScene(moving->mapToScene(QPointF(-half.width() * 0.6, half.height() * 0.5)));
    std::vector<double> ms;
    QElapsedTimer timer;
    int i = 0;
    QTest::mousePress(p.view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    for (auto _ : state) {
        const QPoint at = pathPoint(start, ++i);
        timer.start();
        QTest::mouseEvent(QTest::MouseMove, p.view->viewport(), Qt::NoButton, Qt::NoModifier, at);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e3);
    }
    QTest::mouseRelease(p.view->viewport(), Qt::LeftButton, Qt::NoModifier, pathPoint(start, i));
    report(state, ms);
    // The drag really moved the item (millimetres from its place in the grid).
    state.counters["moved_mm"] = std::hypot(moving->rect.x() - 8 - 2 * 40, moving->rect.y() - 8 - 2 * 35);
}
BENCHMARK(BM_ControlsDrag)->Arg(0)->Arg(1)->Arg(2)->Iterations(kMovesPerRound)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_PeerRectItemDrag(benchmark::State &state)
{
    QGraphicsScene scene;
    scene.setSceneRect(-50, -50, 1000, 900);
    QList<QGraphicsRectItem *> rects;
    for (int i = 0; i < kItems; ++i) {
        auto *r = scene.addRect(0, 0, 60, 40);
        r->setPos(16 + (i % 5) * 80, 16 + (i / 5) * 70);
        if (i % 5 == 4)
            r->setRotation(30);
        r->setFlag(QGraphicsItem::ItemIsMovable);
        rects.append(r);
    }
    SilentView view(&scene);
    prepareView(view);
    const QPoint start = view.mapFromScene(rects.at(12)->mapToScene(QPointF(10, 30)));
    std::vector<double> ms;
    QElapsedTimer timer;
    int i = 0;
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    for (auto _ : state) {
        const QPoint at = pathPoint(start, ++i);
        timer.start();
        QTest::mouseEvent(QTest::MouseMove, view.viewport(), Qt::NoButton, Qt::NoModifier, at);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e3);
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, pathPoint(start, i));
    report(state, ms);
    const QPointF was(16 + 2 * 80, 16 + 2 * 70);
    state.counters["moved_px"] = std::hypot(rects.at(12)->pos().x() - was.x(), rects.at(12)->pos().y() - was.y());
}
BENCHMARK(BM_PeerRectItemDrag)->Iterations(kMovesPerRound)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
