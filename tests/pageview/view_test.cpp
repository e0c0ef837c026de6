// The page view on a shown window: what it owns, showing a scene, the two
// modes and when a switch completes, item notices, the synchronisation of
// removed items, zoom ranges, resetting, the tool box and the scroll
// animation, and the canvas' pixels in both modes.
#include "viewfixture.h"

#include "../common/bookfixture.h"

#include <controls/cvgctrlgeom.h>
#include <controls/cvgctrlpage.h>
#include <controls/cvgdrag.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewdrivenscroll.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <pageview/cvgpageviewscene.h>
#include <pageview/cvgpageviewscrollanim.h>
#include <pageview/cvgpageviewtoolbox.h>
#include <pageview/cvgpageviewtoolboxscaleslider.h>
#include <pageview/cvgpageviewcanvas.h>
#include <render/cvggipreview.h>
#include <render/cvggraphicsitem.h>
#include <render/cvgmakeup.h>
#include <storage/cvgstorage.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

const QList<QSizeF> kPage{QSizeF(210, 297)};
const QList<QSizeF> kTwoPages{QSizeF(210, 297), QSizeF(210, 297)};

// Checks ownership: with null storage and makeup the view creates and owns both, and destroys them
// with itself; with given ones it owns neither and leaves them alive.
TEST(PageView, OwnsOnlyWhatItMade)
{
    CVGDrag drag;
    QPointer<CVGStorage> made;
    {
        CVGPageView v(nullptr, &drag, nullptr);
        EXPECT_TRUE(v.ownStorage);
        EXPECT_TRUE(v.ownMakeup);
        made = v.storage;
        ASSERT_TRUE(made);
    }
    // The QPointer is null, so the storage the view made went with the view when the block closed.
    EXPECT_FALSE(made);
    CVGStorage storage;
    CVGMakeup makeup;
    QPointer<CVGStorage> given = &storage;
    {
        CVGPageView v(&storage, &drag, &makeup);
        EXPECT_FALSE(v.ownStorage);
        EXPECT_FALSE(v.ownMakeup);
        EXPECT_EQ(v.makeup, &makeup);
    }
    // The given storage outlives the view, which did not own it.
    EXPECT_TRUE(given);
    // The view registered itself with the drag window and left it again.
    EXPECT_TRUE(drag.targets.isEmpty());
}

// A new scene emits signalOpenProduct once and opens in preview at zoom 0.3, scrolled to 0, with
// the loader thread running. Setting the same scene again emits nothing. Opening another scene
// deletes the old scene's items.
TEST(PageView, ShowsAScene)
{
    View v;
    QSignalSpy opened(v.view.get(), &CVGPageView::signalOpenProduct);
    CVGPageViewScene *first = v.openSpreads({kPage, kTwoPages, kTwoPages});
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(v.view->scene, first);
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_PREVIEW);
    EXPECT_DOUBLE_EQ(v.view->scalePreview, 0.3);
    EXPECT_EQ(v.view->paintBox->getPosScroll(Qt::Horizontal), 0);
    EXPECT_FALSE(v.view->empty);
    EXPECT_TRUE(v.view->thread.isRunning());
    EXPECT_EQ(item(first->containers[0])->scaleView, v.view->scaleViewPreview);
    // The scene is already the current one, so the open count stays at 1.
    v.view->setScene(first);
    EXPECT_EQ(opened.count(), 1);

    // The QPointer goes null once this page is deleted along with its scene by the next open.
    QPointer<CVGGraphicsItem> old = item(first->pagesAll[0]);
    v.openSpreads({kPage});
    EXPECT_FALSE(old);
    EXPECT_EQ(opened.count(), 2);
}

// A switch to edit emits signalChangeMode at once, but modeComplite stays false until the pages
// have their textures. Until then the horizontal scroll, the zoom slider and the geometry control
// are disabled.
TEST(PageView, EditCompletesWhenThePagesAreLoaded)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages});
    QSignalSpy modes(v.view.get(), &CVGPageView::signalChangeMode);
    CVGGraphicsItem *spread = item(s->containers[1]);
    // The switch is asked with a page of the second spread; editedContainer below shows that the
    // spread containing it is the one edited.
    v.view->setMode(CVGPageView::VGPV_EDIT, item(spread->childItems()[0]));
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes[0][0].toString(), "Edit");
    EXPECT_FALSE(v.view->modeComplite);
    EXPECT_FALSE(v.view->paintBox->drivenH->isEnabled());
    EXPECT_FALSE(v.view->toolBox->slider->isEnabled());
    EXPECT_FALSE(s->ctrlGeom->isEnabled());
    EXPECT_EQ(s->ctrl, s->ctrlGeom);
    EXPECT_EQ(s->editedContainer, spread);
    // Both pages of the edited two-page spread are selected.
    EXPECT_EQ(s->pagesSelected.size(), 2);
    // The spreads not being edited are hidden by scaling them to 0.
    EXPECT_EQ(item(s->containers[0])->scale, 0.0);
    // Within two seconds the pages have their textures and the switch is done.
    EXPECT_TRUE(waitUntil([&]() { return v.view->modeComplite; }, 2000));
    EXPECT_EQ(spread->mode, int(CVGGraphicsItem::VGGI_MODE_EDIT));
    EXPECT_TRUE(s->ctrlGeom->isEnabled());
    EXPECT_TRUE(v.view->paintBox->drivenH->isEnabled());
    // Once edit completes, the tool box takes the edit zoom range with 10 steps.
    EXPECT_EQ(v.view->toolBox->minimum, v.view->scaleMinEdit);
    EXPECT_EQ(v.view->toolBox->maximum, v.view->scaleMaxEdit);
    EXPECT_EQ(v.view->toolBox->stepCount, 10);

    // Back to Preview, animated: done when the spread's animation ends.
    v.view->setMode(CVGPageView::VGPV_PREVIEW, spread);
    EXPECT_EQ(modes.last()[0].toString(), "Preview");
    EXPECT_TRUE(waitUntil([&]() { return v.view->modeComplite; }, 2000));
    // In preview again the page control is active, nothing is edited or selected, and the other
    // spreads are back at scale 1.
    EXPECT_EQ(s->ctrl, s->ctrlPage);
    EXPECT_EQ(s->editedContainer, nullptr);
    EXPECT_TRUE(s->pagesSelected.isEmpty());
    EXPECT_EQ(item(s->containers[0])->scale, 1.0);
}

// With animate off, the switch back to preview is finished before signalChangeMode fires. A
// listener therefore sees modeComplite already true.
TEST(PageView, PreviewWithoutAnimationIsCompleteBeforeTheSignal)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages});
    ASSERT_TRUE(v.edit(item(s->containers[0])));
    v.view->animate = false;
    bool completeAtSignal = false;
    QObject::connect(v.view.get(), &CVGPageView::signalChangeMode,
                     [&](const QString &m) { completeAtSignal = m == "Preview" && v.view->modeComplite; });
    v.view->setMode(CVGPageView::VGPV_PREVIEW, s->editedContainer);
    EXPECT_TRUE(completeAtSignal);
    // The same mode again, or a switch without an item: nothing more.
    QSignalSpy modes(v.view.get(), &CVGPageView::signalChangeMode);
    // The view is already in preview, so asking for preview again emits no signal.
    v.view->setMode(CVGPageView::VGPV_PREVIEW, item(s->containers[1]));
    EXPECT_EQ(modes.count(), 0);
}

// A switch whose item has no spread above it leaves the view in preview. The loader keeps running
// and the page control stays in place.
TEST(PageView, ASwitchToAnItemOutsideAnySpreadChangesNothing)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages});
    // A page on its way out stands alone, outside any spread.
    CVGGraphicsItem *loose = s->createItem(nullptr);
    loose->setType(CVGGraphicsItem::VGGI_PAGE);
    QSignalSpy modes(v.view.get(), &CVGPageView::signalChangeMode);
    // The new item sits under the loose page, which has no spread, so the switch finds no spread.
    v.view->setMode(CVGPageView::VGPV_EDIT, s->createItem(loose));
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_PREVIEW);
    // No spread at all (a script's toggle before any click): the same.
    v.view->setMode(QString());
    v.view->setMode(CVGPageView::VGPV_EDIT, nullptr);
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_PREVIEW);
    EXPECT_EQ(modes.count(), 0);
    EXPECT_TRUE(v.view->thread.isRunning());
    EXPECT_EQ(s->ctrl, s->ctrlPage);
}

// Twelve two-page spreads: the first is in view and the last is not. Reordering the pages without
// either spread's pages removes both spreads, each by its own route.
TEST(PageView, ASpreadRemovedOutOfViewGoesAtOnce)
{
    View v;
    QList<QList<QSizeF>> spreads;
    for (int i = 0; i < 12; ++i)
        spreads.append(kTwoPages);
    CVGPageViewScene *s = v.openSpreads(spreads);
    QPointer<CVGGraphicsItem> last = item(s->containers.last());
    ASSERT_FALSE(last->visibleInView);
    QPointer<CVGGraphicsItem> first = item(s->containers.first());
    ASSERT_TRUE(first->visibleInView);
    // Before the removals pagesAll holds 24 pages. Dropping the last two (indices 22 and 23), then
    // index 1 and index 0, leaves out both pages of spread 11 and both pages of spread 0.
    QList<QGraphicsItem *> order = s->pagesAll;
    order.removeLast();
    order.removeLast();
    order.removeAt(1);
    order.removeAt(0);
    s->reorganizePages(order);
    // Out of view: no fly-out, straight to removal.
    EXPECT_TRUE(!last || last->stateDel == CVGGraphicsItem::VGGI_REMOVED);
    // In view: it flies out and is removed when its animation ends.
    EXPECT_EQ(first->stateDel, int(CVGGraphicsItem::VGGI_REMOVING));
    EXPECT_TRUE(first->inProcessMetric());
    // Both spreads are deleted within three seconds, which takes the container count from 12 to
    // 10.
    EXPECT_TRUE(waitUntil([&]() { return !last && !first; }, 3000));
    EXPECT_EQ(s->containers.size(), 10);
    EXPECT_EQ(s->countContainers, 10);
}

// One slotChangeItem call: the item's stateDel before the call, the code passed, the stateDel
// expected after, and whether the item ends up in itemsToRemove.
struct NoticeRow
{
    const char *what;
    int stateBefore;
    int code;
    int stateAfter;
    bool queued;
};

// The loader is stopped so that only the notice changes the items. Each row uses a fresh item
// under the first page, and the queue is cleared after each row so `queued` reflects that row
// alone.
TEST(PageView, RemovalNotices)
{
    const NoticeRow rows[] = {
        {"fly-out ended", CVGGraphicsItem::VGGI_REMOVING, 3, CVGGraphicsItem::VGGI_REMOVED, true},
        {"fly-out end of a live item", CVGGraphicsItem::VGGI_LIVE, 3, CVGGraphicsItem::VGGI_LIVE, false},
        {"code 5", CVGGraphicsItem::VGGI_REMOVING, 5, CVGGraphicsItem::VGGI_REMOVING, false},
        {"code 6", CVGGraphicsItem::VGGI_REMOVING, 6, CVGGraphicsItem::VGGI_REMOVING, false},
        {"code 7", CVGGraphicsItem::VGGI_REMOVING, 7, CVGGraphicsItem::VGGI_REMOVING, false},
        {"code 10", CVGGraphicsItem::VGGI_REMOVING, 10, CVGGraphicsItem::VGGI_REMOVING, false},
    };
    View v;
    CVGPageViewScene *s = v.openSpreads({kTwoPages});
    v.view->thread.stop();
    for (const NoticeRow &row : rows) {
        SCOPED_TRACE(row.what);
        CVGGraphicsItem *r = s->createItem(s->pagesAll[0]);
        r->stateDel = row.stateBefore;
        v.view->slotChangeItem(r, row.code);
        EXPECT_EQ(r->stateDel, row.stateAfter);
        EXPECT_EQ(s->itemsToRemove.contains(r), row.queued);
        s->clearItemsToRemove();
    }
    // A notice with a null item is sent as well; the test only needs it to return.
    v.view->slotChangeItem(nullptr, 3);
}

// Synchronisation empties the removal queue. A removed item with undo uses, `kept`, is hibernated
// off the scene. A removed item without them, `gone`, is deleted. A removed region releases its
// content-hash use. Every reference to these items, in the drop candidates, the control and the
// clicked page, is cleared.
TEST(PageView, SynchronisationKeepsWhatUndoUsesAndForgetsEverywhere)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages, kTwoPages});
    ASSERT_TRUE(v.edit(item(s->containers[1])));
    v.view->thread.stop();
    CVGGraphicsItem *kept = item(s->pagesAll[1]);
    QPointer<CVGGraphicsItem> gone = item(s->pagesAll[2]);
    CVGGraphicsItem *region = s->createItem(s->pagesAll[3]);
    // The region registers one use of the content hash "SYNC". The use count reads 0 after
    // synchronisation, so it was released.
    region->hashUseContent = "SYNC";
    region->addHashUseContent();
    kept->undoUses = 1;
    s->dropCandidates = {kept, gone.data()};
    v.view->setItemsToControl({kept, gone.data()});
    s->clickedPage = gone;
    for (CVGGraphicsItem *i : {kept, gone.data(), region}) {
        i->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
        s->queueRemoval(i);
    }
    s->queueRemoval(item(s->pagesAll[0]));  // live: skipped, the list still empties
    v.view->slotSynhronize();
    EXPECT_TRUE(s->itemsToRemove.isEmpty());
    EXPECT_FALSE(s->hasItemsToRemove());
    EXPECT_TRUE(s->itemsHibernated.contains(kept));
    EXPECT_EQ(kept->scene(), nullptr);
    EXPECT_FALSE(gone);
    EXPECT_EQ(bookfixture::storage().valieHashBookUse("SYNC"), 0);
    // The scene starts with 1 + 2 + 2 = 5 pages. `kept` and `gone` leave pagesAll, which leaves 3.
    EXPECT_EQ(s->pagesAll.size(), 3);
    EXPECT_EQ(s->countPages, 3);
    EXPECT_FALSE(s->pagesSelected.contains(kept));
    EXPECT_TRUE(s->dropCandidates.isEmpty());
    EXPECT_TRUE(s->ctrl->getItems().isEmpty());
    EXPECT_EQ(s->clickedPage, nullptr);
    kept->undoUses = 0;
}

// A zoom limit set for edit while in preview is only stored: the tool box keeps the preview
// maximum of 1.0 until edit is entered. An unknown mode value leaves scaleMaxEdit at 3.
TEST(PageView, ZoomRangesOfTheOtherModeAreOnlyStored)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages});
    v.view->setScaleMax(3, CVGPageView::VGPV_EDIT);
    v.view->setScaleMax(4, CVGPageView::VGPVMode(7));  // no such mode: nothing
    EXPECT_EQ(v.view->scaleMaxEdit, 3);
    EXPECT_EQ(v.view->toolBox->maximum, 1.0);
    ASSERT_TRUE(v.edit(item(s->containers[0])));
    EXPECT_EQ(v.view->toolBox->maximum, 3.0);
}

// reset returns the view to empty, with the loader stopped, the preview zoom back at 1.0, the
// preview slider range of 0.3 in 5 steps, and the canvas hidden. It keeps the grid mode (1 is
// columns) and the scene pointer.
TEST(PageView, ResetKeepsTheGridModeAndTheScene)
{
    View v;
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages});
    v.view->setViewMode(1);
    v.view->scalePreview = 0.7;
    v.view->reset();
    EXPECT_EQ(v.view->viewMode, CVGPageView::VGPV_COLUMNS);
    EXPECT_EQ(v.view->scene, s);
    EXPECT_TRUE(v.view->empty);
    EXPECT_FALSE(v.view->thread.isRunning());
    EXPECT_EQ(v.view->scalePreview, 1.0);
    EXPECT_EQ(v.view->toolBox->minimum, 0.3);
    EXPECT_EQ(v.view->toolBox->stepCount, 5);
    EXPECT_FALSE(v.view->paintBox->canvas->isVisible());
}

// One slider case: the zoom range, the number of positions, a zoom value, and the 1-based slider
// position expected for it.
struct SliderRow
{
    const char *what;
    double minimum, maximum, steps, value;
    int position;
};

// Positions are spread evenly over the range. For 0.3 to 1.0 in 5 positions the step is 0.7 / 4 =
// 0.175, and 0.65 gives 1 + 0.35 / 0.175 = 3. Values outside the range clamp to the end positions.
// For 1.0 to 2.0 in 3 positions the positions sit at 1.0, 1.5 and 2.0, and 1.25 rounds up to 2.
TEST(PageViewWidgets, SliderPositionOfAZoom)
{
    const SliderRow rows[] = {
        {"a middle position", 0.3, 1.0, 5, 0.65, 3},
        {"below the minimum", 0.3, 1.0, 5, 0.1, 1},
        {"above the maximum", 0.3, 1.0, 5, 7.0, 5},
        {"ten positions at the maximum", 1.0, 5.0, 10, 5.0, 10},
        {"halfway between two positions goes up", 1.0, 2.0, 3, 1.25, 2},
    };
    View v;
    v.openSpreads({kPage});
    const double scale = v.view->scaleViewPreview;
    for (const SliderRow &row : rows) {
        SCOPED_TRACE(row.what);
        CVGPageViewToolBox *box = v.view->toolBox;
        box->setSliderMinValue(row.minimum);
        box->setSliderMaxValue(row.maximum);
        box->setSliderStep(row.steps);
        box->setSliderValue(row.value);
        EXPECT_EQ(box->slider->value(), row.position);
        // setSliderValue only moves the slider; the preview zoom is unchanged.
        EXPECT_EQ(v.view->scaleViewPreview, scale);  // moving the slider is no zoom request
    }
    // The slider's own move is one: position 3 of 0.3..1 in 5 is 0.65.
    CVGPageViewToolBox *box = v.view->toolBox;
    box->setSliderMinValue(0.3);
    box->setSliderMaxValue(1.0);
    box->setSliderStep(5);
    box->setSliderValue(0.3);
    // A move of the slider itself is a zoom request: position 3 maps back to 0.65, and the view
    // turns busy.
    box->slider->setValue(3);
    EXPECT_NEAR(box->value, 0.65, 1e-12);
    EXPECT_NEAR(v.view->scalePreview, 0.65, 1e-12);
    EXPECT_EQ(v.view->idle, CVGPageView::VGPV_IDLE_BUSY);
}

// A start with the same arguments as the one running does not restart it (the time stays 150).
// Once the animation has finished, those arguments do not start it again. Different arguments do.
TEST(PageViewWidgets, ScrollAnimationTowardsTheSameTargetOnce)
{
    View v;
    CVGPageViewScrollAnim *anim = v.view->paintBox->drivenH->anim.get();
    anim->start(0, 100, 200);
    EXPECT_EQ(anim->state(), QAbstractAnimation::Running);
    anim->setCurrentTime(150);
    anim->start(0, 100, 200);
    EXPECT_EQ(anim->currentTime(), 150);
    anim->setCurrentTime(200);
    EXPECT_EQ(anim->state(), QAbstractAnimation::Stopped);
    anim->start(0, 100, 200);
    EXPECT_EQ(anim->state(), QAbstractAnimation::Stopped);
    anim->start(0, 50, 200);
    EXPECT_EQ(anim->state(), QAbstractAnimation::Running);
    anim->stop();
}

// resizeViewEvent without a book leaves the view idle. In edit, scrollEndEvent clears the
// scrolling flag and sets rectViewPrev to rectView, without moving the edited spread.
TEST(PageViewWidgets, HandlersWithoutABookOrInEdit)
{
    View v;
    v.view->resizeViewEvent();
    EXPECT_EQ(v.view->idle, CVGPageView::VGPV_IDLE_NORMAL);
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages});
    ASSERT_TRUE(v.edit(item(s->containers[0])));
    v.view->scrolling = true;
    v.view->rectViewPrev = QRectF();
    const QPointF at = item(s->containers[0])->rect.topLeft();
    v.view->scrollEndEvent(Qt::Horizontal);
    EXPECT_FALSE(v.view->scrolling);
    EXPECT_EQ(v.view->rectViewPrev, v.view->rectView);
    EXPECT_EQ(item(s->containers[0])->rect.topLeft(), at);
}

// The colour of a viewport pixel against a page colour; 10 per channel covers
// the preview's scaling and the canvas' blending at page edges (samples are
// taken well inside the pages).
::testing::AssertionResult near(const QColor &got, const QColor &want)
{
    if (std::abs(got.red() - want.red()) <= 10 && std::abs(got.green() - want.green()) <= 10
        && std::abs(got.blue() - want.blue()) <= 10)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << got.name().toStdString() << " for page colour "
                                         << want.name().toStdString();
}

// True only when every page has a non-null preview image whose opacity animation is over and whose
// fade has reached 1.
bool previewsShown(CVGPageViewScene *s)
{
    for (QGraphicsItem *g : s->pagesAll) {
        CVGGraphicsItem *p = item(g);
        if (!p->preview || p->preview->image.isNull() || p->inProcessOpaqPreview() || p->fadePreview < 1.0)
            return false;
    }
    return true;
}

// Each spread's pages get their own colour. The test samples each visible page on the grabbed
// canvas, first in preview and then in edit. It waits first until every preview has faded in and
// the view's idle value is 1.
TEST(PageView, CanvasShowsEachPageColourWhereItIsLaidOut)
{
    const QList<QColor> colours{QColor(200, 30, 30), QColor(30, 160, 40), QColor(40, 60, 210)};
    View v;
    CVGPageViewScene *s = v.openSpreads({kPage, kTwoPages, kTwoPages}, colours);
    ASSERT_TRUE(waitUntil([&]() { return previewsShown(s) && v.view->idle == 1; }, 5000));
    auto check = [&](const char *mode) {
        SCOPED_TRACE(mode);
        pump(50);
        const QImage canvas = v.grabCanvas();
        QGraphicsView *gv = v.view->paintBox->canvas;
        int seen = 0;
        for (int i = 0; i < s->containers.size(); ++i) {
            CVGGraphicsItem *spread = item(s->containers[i]);
            // In edit, the spreads scaled to 0 are hidden and are not sampled.
            if (spread->scale == 0.0)
                continue;
            for (QGraphicsItem *g : spread->childItems()) {
                // The page's centre, a quarter of the way up: clear of labels and gutters.
                const QRectF r = g->sceneBoundingRect();
                const QPoint at = gv->mapFromScene(QPointF(r.center().x(), r.top() + r.height() / 4));
                // Pages scrolled outside the viewport are skipped. `seen` makes sure at least one
                // sample was taken.
                if (!canvas.rect().contains(at))
                    continue;
                // openSpreads colours by spread index cycled over the list, and there are three
                // spreads and three colours, so spread i expects colours[i].
                EXPECT_TRUE(near(canvas.pixelColor(at), colours[i])) << "spread " << i;
                ++seen;
            }
        }
        EXPECT_GT(seen, 0);
    };
    check("Preview");
    // After entering edit on the third spread, only its pages keep a non-zero scale.
    ASSERT_TRUE(v.edit(item(s->containers[2])));
    settle(v.view.get());  // the fit animation
    check("Edit");
}

} // namespace

namespace {

// Before a save the previews of the edited spread are drawn and every page's
// preview is written under "pages:\\" by the name the page loader reads back:
// a GUID of 32 hex digits as it is, anything else as its MD5.
TEST(PageView, PrepareToSaveNamesPreviewsAsTheLoaderReadsThem)
{
    // Maps "pages:\\" to the fixture's pages folder, which is where prepareToSave writes and where
    // checkPreview reads.
    CVGStorage &storage = bookfixture::storage();
    const QString folder = bookfixture::bookFolder() + QStringLiteral("/pages/");
    ASSERT_TRUE(storage.addPathInEncoder(QStringLiteral("pages:\\\\"), folder, true));
    struct Row
    {
        const char *what;
        QString guid;
        QString file;
    };
    // A GUID of 32 hex digits in mixed case is used as the file name unchanged.
    const QString hex = QStringLiteral("0123456789ABCDEF0123456789abcdef");
    const Row rows[] = {
        {"32 hex digits name the file", hex, hex},
        {"a path names no path", QStringLiteral("../escaped"),
         QString::fromLatin1(QCryptographicHash::hash("../escaped", QCryptographicHash::Md5).toHex().toUpper())},
    };
    View v;
    // The scene is built by hand, not with openSpreads, so that each page carries a chosen GUID.
    CVGPageViewScene *s = v.view->createScene();
    CVGGraphicsItem *spread = s->createItem(nullptr);
    QList<CVGGraphicsItem *> pages;
    for (const Row &r : rows) {
        CVGGraphicsItem *p = s->createItem(spread);
        p->guid = r.guid;
        p->setRect(QRectF(0, 0, 210, 297));
        p->bgColor = QColor(40, 60, 210);
        pages.append(p);
    }
    s->addItem(spread, 0);
    v.view->setScene(s);
    ASSERT_TRUE(v.edit(spread));
    v.view->prepareToSave();
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        const QString path = folder + rows[i].file;
        EXPECT_EQ(pages[i]->previewPath, path);
        const QImage saved = CVGGIPreview::readFile(path);
        ASSERT_FALSE(saved.isNull());
        // The written preview has exactly the page's sizePreview.
        EXPECT_EQ(saved.size(), pages[i]->sizePreview);
        // JPEG at quality 85: the page colour within a few levels.
        const QColor c = saved.pixelColor(saved.width() / 2, saved.height() / 2);
        EXPECT_NEAR(c.blue(), 210, 6);
        EXPECT_NEAR(c.red(), 40, 6);
        // A page item of the same GUID finds it where the loader looks.
        CVGGraphicsItem reader(nullptr, nullptr);
        reader.setType(CVGGraphicsItem::VGGI_PAGE);
        reader.storage = &storage;
        reader.guid = rows[i].guid;
        ASSERT_TRUE(reader.checkPreview());
        EXPECT_EQ(reader.previewPath, path);
        // Each file is removed here, so the empty folder at the end shows that prepareToSave wrote
        // nothing else.
        QFile::remove(path);
    }
    EXPECT_FALSE(QFile::exists(bookfixture::bookFolder() + QStringLiteral("/escaped")));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << "no other file written";
}

} // namespace
