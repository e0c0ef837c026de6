// The order and amount of the loader's work: the pages in view that wait for
// their previews come first, a page showing its saved preview counts as
// loaded, and a book whose pages show their previews is not redrawn on the
// root window's tick.
#include "viewfixture.h"

#include "../common/bookfixture.h"

#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <pageview/cvgpageviewthread.h>
#include <render/cvggipreview.h>
#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QEvent>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

const QList<QSizeF> kTwoPages{QSizeF(210, 297), QSizeF(210, 297)};

QList<QList<QSizeF>> manySpreads(int count)
{
    QList<QList<QSizeF>> spreads;
    for (int i = 0; i < count; ++i)
        spreads << kTwoPages;
    return spreads;
}

// The pages of the spreads the last layout pass found in view, in book order.
QList<QGraphicsItem *> pagesInView(CVGPageViewScene *s)
{
    QList<QGraphicsItem *> pages;
    for (QGraphicsItem *g : s->containers)
        if (item(g)->visibleInView)
            pages += g->childItems();
    return pages;
}

// Stops the loader, takes every page's preview away and scrolls the book so
// that the spreads in view are in its middle; the round robin is left at the
// book's first page (as a loader busy elsewhere leaves it). The pages in view.
QList<QGraphicsItem *> middleInViewWithoutPreviews(View &v, CVGPageViewScene *s)
{
    v.view->thread.stop();
    for (QGraphicsItem *g : s->pagesAll)
        item(g)->delPreview();
    v.view->setPrevFromCurent();
    v.view->setPosScroll(Qt::Horizontal, 1200, false);
    v.view->calcItemsMetrics(CVGPageView::VGPV_CC_SCROLL);
    s->pagesIter = 0;
    return pagesInView(s);
}

TEST(LoadOrder, PagesInViewWaitingForPreviewsAreChosenFirst)
{
    View v(QSize(700, 400));
    CVGPageViewScene *s = v.openSpreads(manySpreads(12));
    const QList<QGraphicsItem *> inView = middleInViewWithoutPreviews(v, s);
    ASSERT_GE(inView.size(), 4);
    ASSERT_FALSE(inView.contains(s->pagesAll[0]));
    // One page in view shows its preview already: it has no turn up front.
    item(inView[1])->paintToPreview();
    ASSERT_FALSE(item(inView[1])->waitsForPreview());

    QList<QGraphicsItem *> expected = inView;
    expected.removeAt(1);
    expected << s->pagesAll[0] << s->pagesAll[1];
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(s->getPageFromIterLoop(), expected[i]) << "pick " << i;

    // A page whose check was broken off comes first again; one out of view
    // is left to the round robin.
    s->setPagesVisible(inView);
    EXPECT_EQ(s->getPageFromIterLoop(), inView[0]);
    EXPECT_EQ(s->getPageFromIterLoop(), inView[2]);
    s->revisitPage(item(inView[2]));
    s->revisitPage(item(s->pagesAll[0]));
    EXPECT_EQ(s->getPageFromIterLoop(), inView[2]);
    EXPECT_EQ(s->getPageFromIterLoop(), inView[3]);

    // Pages gone from the book are passed over (the list may be stale).
    QList<QGraphicsItem *> stale{s->pagesAll[5]};
    s->pagesAll.removeAt(5);
    s->setPagesVisible(stale);
    s->pagesIter = 7;
    EXPECT_EQ(s->getPageFromIterLoop(), s->pagesAll[7]);
    s->pagesAll.insert(5, stale[0]);
}

TEST(LoadOrder, PagesInViewGetTheirPreviewsBeforeTheRest)
{
    View v(QSize(700, 400));
    CVGPageViewScene *s = v.openSpreads(manySpreads(12));
    const QList<QGraphicsItem *> inView = middleInViewWithoutPreviews(v, s);
    ASSERT_FALSE(inView.isEmpty());
    QList<QGraphicsItem *> ready;
    QObject receiver;  // goes before `ready`: no notice reaches it after the test
    for (QGraphicsItem *g : s->pagesAll)
        QObject::connect(item(g), &CVGGraphicsItem::signalChangeItem, &receiver,
                         [&ready](CVGGraphicsItem *page, int code) {
                             if (code == CVGGraphicsItem::VGGI_CC_PREVIEW_READY && !ready.contains(page))
                                 ready << page;
                         });
    v.view->thread.start();
    ASSERT_TRUE(waitUntil([&]() { return ready.size() >= inView.size() + 2; }, 5000));
    EXPECT_EQ(ready.mid(0, inView.size()), inView);
    EXPECT_FALSE(inView.contains(ready[inView.size()]));
}

TEST(LoadOrder, APageShowingItsSavedPreviewCountsAsLoaded)
{
    QTemporaryDir pages;
    ASSERT_TRUE(bookfixture::storage().addPathInEncoder(QStringLiteral("pages:\\\\"), pages.path()));
    View v;
    // Saved previews in a colour no page would render (pages are white).
    CVGPageViewScene *s = v.view->createScene();
    QList<CVGGraphicsItem *> all;
    for (int i = 0; i < 2; ++i) {
        CVGGraphicsItem *spread = s->createItem(nullptr);
        for (int p = 0; p < 2; ++p) {
            CVGGraphicsItem *page = s->createItem(spread);
            page->setRect(QRectF(0, 0, 210, 297));
            page->guid = QStringLiteral("%1").arg(all.size() + 1, 32, 10, QLatin1Char('0'));
            QImage saved(210, 297, QImage::Format_RGB32);
            saved.fill(QColor(200, 20, 20));
            ASSERT_TRUE(saved.save(pages.path() + QLatin1Char('/') + page->guid, "JPG"));
            all << page;
        }
        s->addItem(spread, 0);
    }
    int texturesLoaded = 0;
    QObject receiver;  // goes before the count: no notice reaches it after the test
    for (CVGGraphicsItem *page : all)
        QObject::connect(page, &CVGGraphicsItem::signalChangeItem, &receiver,
                         [&texturesLoaded](CVGGraphicsItem *, int code) {
                             texturesLoaded += code == CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED ? 1 : 0;
                         });
    v.view->setScene(s);
    auto allLoaded = [&]() {
        return std::all_of(all.begin(), all.end(), [&](CVGGraphicsItem *p) { return v.view->isPageLoaded(p); });
    };
    ASSERT_TRUE(waitUntil(allLoaded, 3000));
    EXPECT_EQ(texturesLoaded, 0) << "shown from their files, not drawn from textures";
    for (CVGGraphicsItem *page : all)
        EXPECT_GT(page->preview->image.pixelColor(50, 50).red(), 150);

    // A page waiting for Edit shows no more than a preview: loaded once its
    // textures are.
    CVGGraphicsItem *spread = item(s->containers[1]);
    v.view->setMode(CVGPageView::VGPV_EDIT, spread);
    EXPECT_FALSE(v.view->isPageLoaded(spread->childItems()[0]));
    ASSERT_TRUE(waitUntil([&]() { return v.view->modeComplite; }, 3000));
    EXPECT_TRUE(v.view->isPageLoaded(spread->childItems()[0]));
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

TEST(LoadOrder, AnIdleBookIsNotRedrawnOnTheTick)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kTwoPages, kTwoPages, kTwoPages});
    ASSERT_TRUE(waitUntil([&]() { return !s->waitSignInView() && v.view->idle == 1; }, 5000));
    pump(200);
    PaintCounter counter;
    v.viewport()->installEventFilter(&counter);
    // The root window's tick: the whole scene, then the view's own step.
    auto ticks = [&](int count) {
        counter.paints = 0;
        for (int i = 0; i < count; ++i) {
            s->update();
            v.view->parentTimerEvent();
            pump(120);
        }
        return counter.paints;
    };
    EXPECT_EQ(ticks(5), 0);

    // A page without its preview turns the wait sign: every tick redraws.
    {
        CVGLoaderPause pause(v.view.get());
        item(s->pagesAll[2])->delPreview();
        EXPECT_TRUE(s->waitSignInView());
        EXPECT_GE(ticks(3), 3);
    }
    ASSERT_TRUE(waitUntil([&]() { return !s->waitSignInView(); }, 3000));
    pump(200);
    EXPECT_EQ(ticks(3), 0);

    // An update of a part of the scene always goes through.
    counter.paints = 0;
    s->update(QRectF(0, 0, 50, 50));
    pump(120);
    EXPECT_GE(counter.paints, 1);
}

} // namespace
