// The loader thread: its pauses by idle state, breaking a page's loading,
// stopping while it waits for the synchronisation, nested stops and starts,
// and a long run of scene, mode, page-order and undo changes while it loads.
#include "viewfixture.h"

#include "../common/bookfixture.h"
#include "../common/testtime.h"

#include <controls/uiwait.h>
#include <document/cvgxmlfactoryold.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <pageview/cvgpageviewthread.h>
#include <render/cvggraphicsitem.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

const QList<QSizeF> kTwoPages{QSizeF(210, 297), QSizeF(210, 297)};

TEST(Loader, PausesFollowTheIdleState)
{
    View v(QSize(400, 300), false);
    CVGPageViewThread &t = v.view->thread;
    struct Row
    {
        int idle, loop, callback;
    } rows[] = {{0, 0, 0}, {1, 10, 1}, {2, 100, 100}, {7, 1, 1}, {-1, 1, 1}};
    for (const Row &row : rows) {
        v.view->idle = row.idle;
        EXPECT_EQ(t.getSleepLoop(), row.loop) << row.idle;
        EXPECT_EQ(t.getSleepCallback(), row.callback) << row.idle;
    }
    v.view->idle = 1;
    EXPECT_TRUE(CVGPageViewThread::callLoadStatic(&t, nullptr));
    t.loopBreak();
    EXPECT_FALSE(CVGPageViewThread::callLoadStatic(&t, nullptr));
    // A start clears both flags; a stop of a thread not running does nothing.
    t.stop();
    t.start();
    EXPECT_TRUE(t.isRunning());
    EXPECT_FALSE(t.breakFlag);
    EXPECT_FALSE(t.stopFlag);
    t.stop();
    EXPECT_FALSE(t.isRunning());
    EXPECT_FALSE(t.running);
    EXPECT_FALSE(t.stopFlag);
}

TEST(Loader, StopDeliversTheSynchronisationItWaitsFor)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kTwoPages, kTwoPages});
    QPointer<CVGGraphicsItem> removed;
    {
        // Items come and go under a page only while the loader is stopped.
        CVGLoaderPause pause(v.view.get());
        removed = s->createItem(s->pagesAll[0]);
        removed->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
        s->queueRemoval(removed);
    }
    // The loop asks for the synchronisation after its next page; the stop
    // delivers it while it waits for the loop to end.
    const int limit = scaledMs(2000);
    QElapsedTimer clock;
    clock.start();
    while (removed && clock.elapsed() < limit && v.view->thread.isRunning()) {
        v.view->thread.stop();
        if (removed)
            v.view->thread.start();
    }
    EXPECT_FALSE(removed);
    EXPECT_FALSE(s->hasItemsToRemove());
}

TEST(Loader, NestedStopsAndStartsNeitherHangNorDoubleTheLoop)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kTwoPages, kTwoPages});
    CVGPageViewThread &t = v.view->thread;
    // A synchronisation nobody delivers: the loop waits for it until a stop.
    QObject::disconnect(&t, &CVGPageViewThread::signalSynhronize, v.view.get(), &CVGPageView::slotSynhronize);
    // A stop and a start from a slot of the synchronisation itself.
    int inside = 0;
    QObject::connect(
        &t, &CVGPageViewThread::signalSynhronize, v.view.get(),
        [&]() {
            if (inside++ > 0)
                return;
            t.stop();
            t.start();
        },
        Qt::QueuedConnection);
    QPointer<CVGGraphicsItem> removed;
    {
        CVGLoaderPause pause(v.view.get());
        removed = s->createItem(s->pagesAll[1]);
        removed->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
        s->queueRemoval(removed);
    }
    EXPECT_TRUE(waitUntil([&]() { return inside > 0; }, 3000));
    EXPECT_TRUE(t.isRunning());
    EXPECT_FALSE(t.stopFlag);
    // The new loop asks again and waits; a plain stop ends that wait too.
    EXPECT_TRUE(waitUntil([&]() { return t.syncWanted(); }, 3000));
    QElapsedTimer clock;
    clock.start();
    t.stop();
    // The request is given up after about 500 ms (the limit, scaled, only
    // tells that from a stop that hangs).
    EXPECT_LT(clock.elapsed(), scaledMs(3000));
    EXPECT_FALSE(t.isRunning());
    // A request given up is stale: the view's slot leaves the lists alone
    // while a loop runs that does not wait for it.
    t.start();
    v.view->slotSynhronize();
    EXPECT_TRUE(removed);
    t.stop();
    v.view->slotSynhronize();  // stopped: the synchronisation may run
    EXPECT_FALSE(removed);

    // From inside a stop's own wait (a call posted to the GUI thread, which
    // the stop delivers): a nested stop and start change nothing and the
    // outer stop still ends the loop.
    t.start();
    int steps = 0;
    QMetaObject::invokeMethod(
        v.view.get(),
        [&]() {
            if (steps++ == 0) {
                t.stop();
                t.start();
            }
        },
        Qt::QueuedConnection);
    t.stop();
    EXPECT_GE(steps, 1);
    EXPECT_FALSE(t.isRunning());
    EXPECT_FALSE(t.running);
}

// A book of one page crowded with `frames` empty photo frames, with a
// background picture of the style: the loader asks the page's load callback
// before it decodes that, then reports every frame to the GUI thread.
QString crowdedPageBook(int frames)
{
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<STAGE type=\"BOOK\" version=\"2.0.0a\" style=\"books\\a4\">\n"
        "<PAGE guid=\"PA00C0000000000000000000000000D1\" width=\"210.000\" height=\"297.000\" dpi=\"300\" "
        "bgcolor=\"FFFFFF\" lock=\"0\" view=\"1\" name=\"crowded\">\n"
        "<IMAGE left=\"0.000\" top=\"0.000\" width=\"210.000\" height=\"297.000\" "
        "src=\"style:\\\\backgrounds/bg1.jpg\"/>\n");
    for (int i = 0; i < frames; ++i)
        text += QStringLiteral("<REGION guid=\"RE00C%1\" type=\"image\" name=\"frame\" left=\"%2\" top=\"%3\" "
                               "width=\"3.000\" height=\"3.000\"></REGION>\n")
                    .arg(i, 27, 16, QLatin1Char('0'))
                    .arg((i % 50) * 4)
                    .arg((i / 50) * 4 % 280);
    return text + QStringLiteral("</PAGE>\n</STAGE>\n");
}

// Answers the loader as the view's thread does and notes that it answered
// "go on".
struct NotingCallback
{
    CVGPageViewThread *thread = nullptr;
    std::atomic<bool> goesOn{false};
    static bool call(void *self, CVGGraphicsItem *item)
    {
        auto *n = static_cast<NotingCallback *>(self);
        const bool on = CVGPageViewThread::callLoadStatic(n->thread, item);
        if (on)
            n->goesOn = true;
        return on;
    }
};

// Counts the paint events a widget gets.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// The save that follows an open stops the loader while it is in its first
// pass over a crowded page. That stop hands the loader only what was posted
// to the GUI thread: it neither repaints the view nor turns the event loop
// once per frame (one repaint per frame was how such a book hung). The page
// is saved whole.
TEST(Loader, SaveAfterOpeningACrowdedPageStopsItWithoutRepaints)
{
    const int kFrames = 3000;
    View v;
    CVGPageViewScene *s = v.view->createScene();
    CVGXMLFactoryOld reader(&bookfixture::storage());
    ASSERT_TRUE(reader.deserialize(crowdedPageBook(kFrames), s));
    ASSERT_EQ(s->pagesAll.size(), 1);
    CVGGraphicsItem *page = item(s->pagesAll[0]);
    NotingCallback noting;
    noting.thread = &v.view->thread;
    page->setLoadCallback(&noting, &NotingCallback::call);
    v.view->setScene(s);
    v.view->idle = CVGPageView::VGPV_IDLE_NONE;
    // The loader goes on into the page's pass; the GUI thread delivers
    // nothing before the save, as when the save follows the open at once.
    QElapsedTimer clock;
    clock.start();
    while (!noting.goesOn && clock.elapsed() < scaledMs(10000))
        QThread::msleep(1);
    ASSERT_TRUE(noting.goesOn);

    PaintCounter counter;
    v.viewport()->installEventFilter(&counter);
    // A stop that turns the event loop more than this often is the fault;
    // it is then handed what the loader waits for until it ends, so that the
    // test ends.
    const int kTurns = 50;
    int turns = 0;
    bool gaveUp = false;
    setUiWaitStepHookForTest([&]() {
        if (++turns <= kTurns || gaveUp)
            return;
        gaveUp = true;
        while (v.view->thread.running) {
            QCoreApplication::sendPostedEvents();
            QThread::msleep(1);
        }
    });
    v.view->prepareToSave();
    setUiWaitStepHookForTest({});
    v.viewport()->removeEventFilter(&counter);
    EXPECT_FALSE(gaveUp) << "the stop turned the event loop " << turns << " times";
    EXPECT_EQ(counter.paints, 0) << "the stop repainted the view";
    EXPECT_TRUE(v.view->thread.isRunning()) << "the loader goes on after the save";

    CVGXMLFactoryOld writer(&bookfixture::storage());
    EXPECT_EQ(writer.serialize(s).count(QStringLiteral("<REGION ")), kFrames);
}

// Every listed page is live under a listed spread; counts match the lists.
::testing::AssertionResult consistent(CVGPageViewScene *s)
{
    int liveSpreads = 0;
    for (QGraphicsItem *g : s->containers)
        liveSpreads += item(g)->stateDel == CVGGraphicsItem::VGGI_LIVE ? 1 : 0;
    if (s->countContainers != liveSpreads)
        return ::testing::AssertionFailure() << "countContainers " << s->countContainers << " for " << liveSpreads;
    if (s->countPages != s->pagesAll.size())
        return ::testing::AssertionFailure() << "countPages " << s->countPages;
    for (QGraphicsItem *g : s->pagesAll) {
        CVGGraphicsItem *p = item(g);
        if (!p || p->stateDel != CVGGraphicsItem::VGGI_LIVE || !s->containers.contains(p->parentItem()))
            return ::testing::AssertionFailure() << "a listed page out of the book";
    }
    return ::testing::AssertionSuccess();
}

TEST(Loader, ThousandRoundsOfChangesWhileItLoads)
{
    QTemporaryDir dir;
    const QString book = bookfixture::makeBook(bookfixture::bookFolder(), 4);
    ASSERT_FALSE(book.isEmpty());
    View v;
    CVGPageViewScene *s = v.openBook(book);
    ASSERT_TRUE(s);
    v.view->idle = CVGPageView::VGPV_IDLE_NONE;
    int reorganised = 0, undone = 0;
    for (int round = 0; round < 1000; ++round) {
        SCOPED_TRACE(round);
        if (round % 100 == 99) {
            s = v.openBook(book);
            ASSERT_TRUE(s);
        }
        switch (round % 5) {
        case 0:
            v.view->setMode(CVGPageView::VGPV_EDIT, item(s->containers[(round / 5) % s->containers.size()]));
            break;
        case 1:
            v.view->setMode(CVGPageView::VGPV_PREVIEW, s->editedContainer);
            break;
        case 2:
            if (v.view->mode == CVGPageView::VGPV_PREVIEW && s->pagesAll.size() > 3) {
                // The two pages of the last spread change places.
                QList<QGraphicsItem *> order = s->pagesAll;
                std::swap(order[order.size() - 1], order[order.size() - 2]);
                s->beginUndo();
                s->reorganizePages(order);
                s->commitUndo();
                ++reorganised;
            }
            break;
        case 3:
            if (v.view->mode == CVGPageView::VGPV_PREVIEW) {
                v.view->undo();
                ++undone;
            }
            break;
        default:
            v.view->redo();
            break;
        }
        pump(round % 7);
        ASSERT_TRUE(consistent(s));
    }
    EXPECT_GT(reorganised, 100);
    EXPECT_GT(undone, 100);
    EXPECT_TRUE(v.view->thread.isRunning());
}

// A book whose pages all show their previews gives the loader nothing to
// do: it rests instead of walking the pages again and again (which kept an
// idle editor busy in proportion to the book), and a change wakes it.
TEST(Loader, RestsOnceTheBookIsLoadedAndWakesForAChange)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kTwoPages, kTwoPages, kTwoPages}, {QColor(200, 60, 60), QColor(60, 60, 200)});
    CVGPageViewThread &t = v.view->thread;
    QList<CVGGraphicsItem *> pages;
    for (QGraphicsItem *g : s->pagesAll)
        pages.append(item(g));
    auto previewed = [&] {
        return std::all_of(pages.begin(), pages.end(), [](CVGGraphicsItem *p) { return p->previewImage(); });
    };
    ASSERT_TRUE(waitUntil(previewed, 10000));
    ASSERT_TRUE(waitUntil([&] { return t.resting.load(); }, 10000)) << t.checks << " checks, still walking";
    const quint64 checks = t.checks;
    pump(300);
    EXPECT_EQ(t.checks, checks) << "pages checked while nothing changed";

    // A page that lost its preview gets a new one.
    pages[3]->delPreview();
    ASSERT_TRUE(waitUntil([&] { return pages[3]->previewImage() != nullptr; }, 10000));
    EXPECT_GT(t.checks, checks);
    EXPECT_TRUE(waitUntil([&] { return t.resting.load(); }, 10000));
}

} // namespace
