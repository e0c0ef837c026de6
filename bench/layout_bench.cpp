// One Preview layout pass over a 200-spread book (a one-page cover and 199
// spreads of two pages, A4 pages; the largest book the product allows is far
// smaller): the pass a scroll step runs (visibility and loader start only)
// and the one a zoom step runs (every spread placed, animations started for
// those in view). The loader is stopped so only the pass is timed. The pass
// must stay well under a frame: 2 ms.
//   taskset -c 3,4 build/bench/layout_bench
#include <controls/cvgdrag.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Book
{
    Book()
    {
        view = std::make_unique<CVGPageView>(&storage, &drag, nullptr);
        view->resize(1280, 800);
        view->show();
        QApplication::processEvents();
        CVGPageViewScene *scene = view->createScene();
        for (int s = 0; s < 200; ++s) {
            CVGGraphicsItem *spread = scene->createItem(nullptr);
            for (int p = 0; p < (s == 0 ? 1 : 2); ++p)
                scene->createItem(spread)->setRect(QRectF(0, 0, 210, 297));
            scene->addItem(spread, 0);
        }
        view->setScene(scene);
        view->thread.stop();
    }

    CVGStorage storage;
    CVGDrag drag;
    std::unique_ptr<CVGPageView> view;
};

Book &book()
{
    static Book b;
    return b;
}

void BM_PreviewPassScroll(benchmark::State &state)
{
    CVGPageView &v = *book().view;
    for (auto _ : state) {
        v.setPrevFromCurent();
        v.calcItemsMetrics(CVGPageView::VGPV_CC_SCROLL);
    }
}

// A zoom step between two slider positions: the scale, the grid and a pass
// that moves and rescales every spread (with its pages), animating those in
// view.
void BM_PreviewPassZoom(benchmark::State &state)
{
    CVGPageView &v = *book().view;
    bool in = false;
    for (auto _ : state) {
        in = !in;
        v.setScale(in ? 0.475 : 0.3);
    }
}

// The same pass with nothing moving (the pass's own cost).
void BM_PreviewPassSettled(benchmark::State &state)
{
    CVGPageView &v = *book().view;
    for (auto _ : state) {
        v.setPrevFromCurent();
        v.calcItemsMetrics(CVGPageView::VGPV_CC_SCALE);
    }
}

} // namespace

BENCHMARK(BM_PreviewPassScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewPassZoom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewPassSettled)->Unit(benchmark::kMicrosecond);
