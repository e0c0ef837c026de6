// The page view's interactive paths against Qt's scene doing the bare work:
// - a Preview drag of 10 selected pages over a 100-page book (50 spreads of
//   2 A4 pages), timed per handled move (the page control's move handler:
//   carrying the frames and finding the drop slot under the cursor), beside
//   moving 10 of 100 QGraphicsRectItems and asking the scene for the items
//   at the cursor, which is the least a drag must do;
// - a press selection on a page of 40 content items in Edit mode (the
//   view's selection rules and the control refresh), beside
//   QGraphicsScene::items at the same point.
// Bars: 3 ms per move, 1 ms per press (median). Run under Xvfb
// (xvfb-run -a), as the canvas needs GL.
#include <controls/cvgctrlpage.h>
#include <controls/cvgctrlpageitem.h>
#include <controls/cvgdrag.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

struct Book
{
    explicit Book(int spreads)
        : drag(std::make_unique<CVGDrag>()), view(std::make_unique<CVGPageView>(nullptr, drag.get(), nullptr))
    {
        view->resize(1200, 800);
        view->show();
        CVGPageViewScene *s = view->createScene();
        for (int i = 0; i < spreads; ++i) {
            CVGGraphicsItem *spread = s->createItem(nullptr);
            for (int k = 0; k < 2; ++k) {
                CVGGraphicsItem *p = s->createItem(spread);
                p->setRect(QRectF(0, 0, 210, 297));
                p->dpi = 300;
            }
            s->addItem(spread, 0);
        }
        view->setScene(s);
        for (QGraphicsItem *g : s->pagesAll) {
            auto *p = dynamic_cast<CVGGraphicsItem *>(g);
            p->allowMove = p->allowDelete = p->allowAddAfter = true;
        }
        pump(200);
    }
    ~Book()
    {
        view.reset();
        drag.reset();
    }

    std::unique_ptr<CVGDrag> drag;
    std::unique_ptr<CVGPageView> view;
};

void BM_PreviewDragTenPages(benchmark::State &state)
{
    Book book(50);
    CVGPageViewScene *s = book.view->scene;
    QList<QGraphicsItem *> chosen;
    for (int i = 10; i < 20; ++i)
        chosen.append(s->pagesAll.at(i));
    book.view->setItemsToControl(chosen);
    book.view->calcControls(nullptr);
    pump(600);
    CVGCtrlPage *ctrl = s->ctrlPage;
    CVGCtrlPageItem *grabbed = ctrl->pageControls().value(0);
    if (!grabbed) {
        state.SkipWithError("no page control");
        return;
    }
    ctrl->mouseState.left = ctrl->mouseState.leftOnly = true;
    QPointF at = grabbed->rect.center();
    const QRectF span = s->itemsBoundingRect();
    double dx = 3.0;
    for (auto _ : state) {
        const QPointF before = at;
        at += QPointF(dx, 1.0);
        if (at.x() > span.right() - 50 || at.x() < span.left() + 50)
            dx = -dx;
        if (at.y() > span.bottom() - 50)
            at.setY(span.top() + 50);
        QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMouseMove);
        e.setScenePos(at);
        e.setLastScenePos(before);
        e.setButtons(Qt::LeftButton);
        ctrl->mouseControlMoveEvent(grabbed, &e);
    }
    ctrl->dragState = 0;
    state.counters["pages"] = s->pagesAll.size();
}
BENCHMARK(BM_PreviewDragTenPages)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainSceneMoveTenRects(benchmark::State &state)
{
    QGraphicsScene scene;
    QList<QGraphicsRectItem *> rects;
    for (int i = 0; i < 100; ++i) {
        auto *r = scene.addRect(QRectF(0, 0, 105, 148));
        r->setPos((i % 25) * 140, (i / 25) * 190);
        rects.append(r);
    }
    QPointF at(50, 50);
    for (auto _ : state) {
        at += QPointF(3, 1);
        if (at.x() > 3000)
            at = QPointF(50, 50);
        for (int i = 10; i < 20; ++i)
            rects.at(i)->setPos(at + QPointF(4 * (i - 10), 4 * (i - 10)));
        benchmark::DoNotOptimize(scene.items(at + QPointF(1, 1)));
    }
}
BENCHMARK(BM_PlainSceneMoveTenRects)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

struct EditPage
{
    EditPage() : book(2)
    {
        CVGPageViewScene *s = book.view->scene;
        page = dynamic_cast<CVGGraphicsItem *>(s->pagesAll.at(0));
        for (int i = 0; i < 40; ++i) {
            CVGGraphicsItem *r = s->createItem(page);
            r->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
            r->setRect(QRectF(5 + (i % 5) * 40, 5 + (i / 5) * 36, 35, 30));
            regions.append(r);
        }
        book.view->setMode(CVGPageView::VGPV_EDIT, dynamic_cast<CVGGraphicsItem *>(s->containers.at(0)));
        QElapsedTimer clock;
        clock.start();
        while (!book.view->modeComplite && clock.elapsed() < 5000)
            pump(10);
        pump(600);
    }
    Book book;
    CVGGraphicsItem *page = nullptr;
    QList<CVGGraphicsItem *> regions;
};

void BM_PressOnFortyItemPage(benchmark::State &state)
{
    EditPage e;
    CVGPageView *view = e.book.view.get();
    int i = 0;
    for (auto _ : state) {
        // Alternate between two items, so every press changes the selection.
        CVGGraphicsItem *r = e.regions.at(i++ % 2 == 0 ? 7 : 31);
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setScenePos(r->sceneBoundingRect().center());
        press.setButton(Qt::LeftButton);
        press.setButtons(Qt::LeftButton);
        view->mouseState.update(&press);
        benchmark::DoNotOptimize(view->mousePressEventPriv(&press));
    }
}
BENCHMARK(BM_PressOnFortyItemPage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PeerSceneItemsAtPoint(benchmark::State &state)
{
    EditPage e;
    QGraphicsScene *scene = e.book.view->scene;
    int i = 0;
    for (auto _ : state) {
        CVGGraphicsItem *r = e.regions.at(i++ % 2 == 0 ? 7 : 31);
        benchmark::DoNotOptimize(scene->items(r->sceneBoundingRect().center()));
    }
}
BENCHMARK(BM_PeerSceneItemsAtPoint)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
