// Alignment, equal intervals, equal rotation and size, and fitting to the
// content, against hand-computed tables (book millimetres, to 1e-6: the
// commands compute in doubles from whole or short decimal inputs).
#include "commandfixture.h"

#include <controls/cvgctrlgeom.h>
#include <controls/uiwait.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewcanvas.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggiundoengine.h>
#include <render/cvggraphicsitem.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace viewtest;
using namespace cmdtest;

namespace {

// The table values come from doubles built from whole or short decimal inputs, so 1e-6 is tight
// enough to catch a wrong formula.
constexpr double kTol = 1e-6;

// A fixture view opened on a book whose first two pages are held as page and other. The a, b and
// xml slots are filled only by the command rows further down.
struct Page
{
    View v;
    CVGPageViewScene *s = nullptr;
    CVGGraphicsItem *page = nullptr;
    CVGGraphicsItem *other = nullptr;
    CVGGraphicsItem *a = nullptr;
    CVGGraphicsItem *b = nullptr;
    QString xml;

    Page()
    {
        // The arguments are passed on as they stand; the tests rely only on pagesAll holding at
        // least two pages.
        s = openNamed(v, {2}, productMeta(0, 100, 0, false));
        page = item(s->pagesAll.at(0));
        other = item(s->pagesAll.at(1));
    }
    CVGGraphicsItem *add(CVGGraphicsItem *on, const QRectF &r, double rotation = 0.0)
    {
        // Each region is created as a child of the given page and made an image region, so the
        // commands act on it.
        CVGGraphicsItem *i = s->createItem(on);
        i->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
        i->setRect(r);
        i->setRotation(rotation);
        return i;
    }
    // Enters edit mode on the first container. Every command test needs this first, and the tests
    // assert that it succeeds.
    bool edit() { return v.edit(item(s->containers.at(0))); }
    // Sets the controlled items, recomputes the controls and makes reference the clicked item.
    // Commands that take a reference measure from clickedItem, and settle lets the pending work
    // finish before the command runs.
    void select(const QList<CVGGraphicsItem *> &items, CVGGraphicsItem *reference)
    {
        QList<QGraphicsItem *> list;
        for (CVGGraphicsItem *i : items)
            list.append(i);
        v.view->setItemsToControl(list);
        v.view->calcControls(nullptr);
        s->clickedItem = reference;
        settle(v.view.get());
    }
};

// Compares the position and size fields one by one within kTol, and names the item on failure.
void expectRect(const QRectF &got, const QRectF &want, const char *what)
{
    EXPECT_NEAR(got.x(), want.x(), kTol) << what;
    EXPECT_NEAR(got.y(), want.y(), kTol) << what;
    EXPECT_NEAR(got.width(), want.width(), kTol) << what;
    EXPECT_NEAR(got.height(), want.height(), kTol) << what;
}

// a is the reference at (10, 10, 20, 30). In every row each coordinate that is aligned, the
// reference's own included, ends 0.0001 past its computed value. For example, right sides put b's
// x at 30 + 0.0001 - 40 = -9.9999, and the horizontal centre of a is at 20, so b's x is 20 +
// 0.0001 - 20.
TEST(Alignment, SidesAndCentresOnTheReference)
{
    struct Row
    {
        const char *what;
        std::function<void(CVGPageView *)> command;
        QRectF a, b, c;   // a is the reference: (10, 10, 20, 30)
    };
    const double e = 0.0001;
    const QList<Row> rows{
        {"left sides", [](CVGPageView *v) { v->alignItemsLeftSide(); },
         {10 + e, 10, 20, 30}, {10 + e, 40, 40, 10}, {10 + e, 80, 10, 10}},
        {"right sides", [](CVGPageView *v) { v->alignItemsRightSide(); },
         {10 + e, 10, 20, 30}, {30 + e - 40, 40, 40, 10}, {30 + e - 10, 80, 10, 10}},
        {"top sides", [](CVGPageView *v) { v->alignItemsTopSide(); },
         {10, 10 + e, 20, 30}, {50, 10 + e, 40, 10}, {100, 10 + e, 10, 10}},
        {"bottom sides", [](CVGPageView *v) { v->alignItemsBottomSide(); },
         {10, 10 + e, 20, 30}, {50, 40 + e - 10, 40, 10}, {100, 40 + e - 10, 10, 10}},
        {"vertical centres on the horizontal centre line", [](CVGPageView *v) { v->alignItemsCentersHorizontal(); },
         {10, 10 + e, 20, 30}, {50, 25 + e - 5, 40, 10}, {100, 25 + e - 5, 10, 10}},
        {"horizontal centres on the vertical centre line", [](CVGPageView *v) { v->alignItemsCentersVertical(); },
         {10 + e, 10, 20, 30}, {20 + e - 20, 40, 40, 10}, {20 + e - 5, 80, 10, 10}},
        {"both centres", [](CVGPageView *v) { v->alignItemsCenters(); },
         {10 + e, 10 + e, 20, 30}, {20 + e - 20, 25 + e - 5, 40, 10}, {20 + e - 5, 25 + e - 5, 10, 10}},
        {"type 7 moves nothing", [](CVGPageView *v) { v->alignItems(7); },
         {10, 10, 20, 30}, {50, 40, 40, 10}, {100, 80, 10, 10}},
    };
    // A fresh Page per row, so each command starts from the same three rectangles.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        CVGGraphicsItem *a = p.add(p.page, {10, 10, 20, 30});
        CVGGraphicsItem *b = p.add(p.page, {50, 40, 40, 10});
        CVGGraphicsItem *c = p.add(p.page, {100, 80, 10, 10});
        ASSERT_TRUE(p.edit());
        p.select({a, b, c}, a);
        row.command(p.v.view.get());
        settle(p.v.view.get());
        expectRect(a->rect, row.a, "reference");
        expectRect(b->rect, row.b, "b");
        expectRect(c->rect, row.c, "c");
    }
}

// The first and last items keep their places, and the middle one is spaced so both gaps match. The
// span is 0 to 70 + 30.9 = 100.9 and the widths add to 10.7 + 20.6 + 30.9 = 62.2, so each gap is
// 19.35 and b goes to 30.0501. The two items on the other page are too few for this and stay where
// they are.
TEST(Alignment, EqualIntervalsUseExactWidths)
{
    Page p;
    CVGGraphicsItem *a = p.add(p.page, {0, 0, 10.7, 5});
    CVGGraphicsItem *b = p.add(p.page, {20, 0, 20.6, 5});
    CVGGraphicsItem *c = p.add(p.page, {70, 0, 30.9, 5});
    // Two on the other page: too few, left alone.
    CVGGraphicsItem *d = p.add(p.other, {0, 0, 10, 10});
    CVGGraphicsItem *f = p.add(p.other, {50, 0, 10, 10});
    ASSERT_TRUE(p.edit());
    p.select({a, b, c, d, f}, a);
    p.v.view->equalItemsIntervalsHorizontal();
    settle(p.v.view.get());
    const double gap = (100.9 - 62.2) / 2;
    // The first and last items gain 0.0001 on both x and y, while the middle one keeps y at 0.
    expectRect(a->rect, {0.0001, 0.0001, 10.7, 5}, "first");
    expectRect(b->rect, {0.0001 + 10.7 + gap, 0, 20.6, 5}, "middle");
    expectRect(c->rect, {70.0001, 0.0001, 30.9, 5}, "last");
    EXPECT_NEAR(b->rect.x() - (a->rect.x() + a->rect.width()), c->rect.x() - (b->rect.x() + b->rect.width()), kTol)
        << "equal gaps";
    expectRect(d->rect, {0, 0, 10, 10}, "two on a page");
    expectRect(f->rect, {50, 0, 10, 10}, "two on a page");
}

// All three left edges are equal at 5, and they are selected in reverse, so creation order must
// decide the sequence. a stays first and c last. The span is 5 to 35, which is 30 against 60 of
// widths, so each gap is -15 and b lands at 5.0001 + 10 - 15 = 0.0001.
TEST(Alignment, TiedEdgesKeepChildOrder)
{
    Page p;
    CVGGraphicsItem *a = p.add(p.page, {5, 0, 10, 5});
    CVGGraphicsItem *b = p.add(p.page, {5, 10, 20, 5});
    CVGGraphicsItem *c = p.add(p.page, {5, 20, 30, 5});
    ASSERT_TRUE(p.edit());
    p.select({c, b, a}, a);
    p.v.view->equalItemsIntervalsHorizontal();
    settle(p.v.view.get());
    // a first, c last: b at 5.0001 + 10 + (30 - 60) / 2.
    EXPECT_NEAR(b->rect.x(), 0.0001, kTol);
    EXPECT_NEAR(a->rect.x(), 5.0001, kTol);
}

// The reference is at 10 degrees and the turned item at 350. equalItemsRotation animates the turn,
// so the loop samples the angle every 10 ms while inProcessMetric reports it still moving, up to
// 40 samples.
TEST(Alignment, RotationTakesTheShortWay)
{
    Page p;
    CVGGraphicsItem *ref = p.add(p.page, {0, 0, 10, 10}, 10);
    CVGGraphicsItem *turned = p.add(p.page, {50, 50, 10, 10}, 350);
    ASSERT_TRUE(p.edit());
    p.select({turned}, ref);
    double lowest = 1000;
    double highest = -1000;
    p.v.view->equalItemsRotation();
    for (int i = 0; i < 40 && turned->inProcessMetric(); ++i) {
        lowest = std::min(lowest, turned->rotation());
        highest = std::max(highest, turned->rotation());
        pump(10);
    }
    settle(p.v.view.get());
    EXPECT_NEAR(CVGGraphicsItem::normalizeRotation(turned->rotation()), 10.0001, kTol);
    // The range is checked only if at least one sample was taken. A turn through 0, from -10 to
    // 10, passes; one that ran back through 180 would show angles far outside the range.
    if (highest > -1000) {
        EXPECT_GE(lowest, -10.0 - kTol) << "the turn runs from -10, not back from 350";
        EXPECT_LE(highest, 10.0001 + kTol);
    }
}

// Width and then height are copied from the reference ref (40 by 25). The zero-width region is
// skipped by both.
TEST(Alignment, SizeAndFitToContent)
{
    Page p;
    CVGGraphicsItem *ref = p.add(p.page, {0, 0, 40, 25});
    CVGGraphicsItem *wide = p.add(p.page, {50, 50, 100, 60});
    CVGGraphicsItem *flat = p.add(p.page, {10, 150, 0, 20});   // no size: left alone
    ASSERT_TRUE(p.edit());
    p.select({wide, flat}, ref);
    p.v.view->equalItemsWidth();
    settle(p.v.view.get());
    expectRect(wide->rect, {50, 50, 40, 60}, "width of the reference");
    expectRect(flat->rect, {10, 150, 0, 20}, "no size");
    p.v.view->equalItemsHeight();
    settle(p.v.view.get());
    expectRect(wide->rect, {50, 50, 40, 25}, "height of the reference");

    // The content is 400 by 300, which is 4:3. Keeping the height of 60 gives a width of 80,
    // centred on the old centre x of 150, so x becomes 110, and the content rect is reset to fill
    // the clip.
    CVGGraphicsItem *photo = p.add(p.page, {100, 100, 100, 60});
    photo->setSourceContent(QStringLiteral("book:\\\\0123456789ABCDEF0123456789ABCDEF"));
    photo->setRectContent(QRectF(-150, -120, 400, 300));
    CVGGraphicsItem *empty = p.add(p.page, {10, 10, 30, 30});
    // No reference is needed for fitting to the content. The region without content must stay
    // unchanged.
    p.select({photo, empty}, nullptr);
    p.v.view->setItemsByContent();
    settle(p.v.view.get());
    expectRect(photo->rect, {110, 100, 80, 60}, "content's aspect around the old centre");
    expectRect(photo->rectContent, {0, 0, 80, 60}, "content fills the clip");
    expectRect(empty->rect, {10, 10, 30, 30}, "without content");
}

// Left alignment must round-trip through undo. Type 7 and a missing reference must neither change
// the project XML nor add undo records.
TEST(Alignment, UndoAndRefusals)
{
    Page p;
    CVGGraphicsItem *a = p.add(p.page, {10, 10, 20, 30});
    CVGGraphicsItem *b = p.add(p.page, {50, 40, 40, 10});
    ASSERT_TRUE(p.edit());
    p.select({a, b}, a);
    EXPECT_TRUE(undoRoundTrip(p.v.view.get(), [&]() { p.v.view->alignItemsLeftSide(); }));
    // Type 7 and a missing reference: no change, no undo step.
    const QString before = p.v.view->getProjectXML();
    // A page without an undo engine counts as zero records.
    const int steps = p.page->undoEngine ? p.page->undoEngine->undoRecords.size() : 0;
    p.v.view->alignItems(7);
    p.s->clickedItem = nullptr;
    p.v.view->alignItemsTopSide();
    settle(p.v.view.get());
    EXPECT_EQ(p.v.view->getProjectXML(), before);
    EXPECT_EQ(p.page->undoEngine ? p.page->undoEngine->undoRecords.size() : 0, steps);
    // Preview: pages are handled there, and alignment leaves them alone.
    ASSERT_TRUE(p.v.preview());
    p.v.view->setItemsToControl({p.page, p.other});
    p.v.view->calcControls(nullptr);
    p.s->clickedItem = p.page;
    p.v.view->alignItemsTopSide();
    settle(p.v.view.get());
    EXPECT_EQ(p.v.view->getProjectXML(), before);
}

} // namespace

namespace {

// A new region is a square whose side is a third of the page's shorter bounding side, divided by
// the edit scale. A click on the page centres it on the point; a click on the page label centres
// it on the page.
TEST(Commands, NewRegionsAreSquaresOfAThirdOfThePage)
{
    Page p;
    ASSERT_TRUE(p.edit());
    CVGPageView *view = p.v.view.get();
    const QRectF bounds = p.page->boundingRect();
    const double s = view->scaleViewEdit;
    const double side = std::min(bounds.width(), bounds.height()) / s / 3.0;
    // Maps a scene point to the global screen coordinates that the addItem commands take: first to
    // the viewport, then to the screen.
    auto screenOf = [&](const QPointF &scenePos) {
        return view->paintBox->canvas->viewport()->mapToGlobal(view->paintBox->canvas->mapFromScene(scenePos));
    };
    // On the page: centred on the point (whole viewport pixels, so within a pixel).
    const QPoint at = screenOf(p.page->mapToScene(QPointF(0, 0)));
    EXPECT_TRUE(undoRoundTrip(view, [&]() { view->addItemImage(at.x(), at.y()); }));
    ASSERT_EQ(regions(p.page).size(), 1);
    CVGGraphicsItem *made = regions(p.page).first();
    EXPECT_EQ(made->kind, int(CVGGraphicsItem::VGGI_KIND_IMAGE));
    EXPECT_NEAR(made->rect.width(), side, kTol);
    // The screen point is rounded to whole pixels, so the centre may be off by one viewport pixel,
    // which is 1/s book units.
    EXPECT_NEAR(made->rect.center().x(), p.page->rect.width() / 2, 1.0 / s) << "one viewport pixel";
    // On the page label: centred on the page.
    const QPoint label = screenOf(p.other->mapToScene(p.other->rectLabel.center()));
    view->addItemText(label.x(), label.y());
    settle(view);
    ASSERT_EQ(regions(p.other).size(), 1);
    CVGGraphicsItem *text = regions(p.other).first();
    EXPECT_EQ(text->kind, int(CVGGraphicsItem::VGGI_KIND_TEXT));
    EXPECT_NEAR(text->rect.center().x(), p.other->rect.width() / 2, kTol);
    EXPECT_NEAR(text->rect.center().y(), p.other->rect.height() / 2, kTol);
    // A view scale that is not positive: nothing, and no NaN.
    const QString before = view->getProjectXML();
    // A zero scale would make the side formula divide by zero. The command must then do nothing,
    // and the scale is restored right after.
    view->scaleViewEdit = 0.0;
    view->addItemImage(at.x(), at.y());
    view->scaleViewEdit = s;
    EXPECT_EQ(view->getProjectXML(), before);
}

// A command inside a script's open bracket adds to the bracket's one step:
// beginning its own step on the spread would drop what the bracket recorded
// before it (here an opacity change of the selection).
TEST(Commands, JoinAnOpenExternalBracket)
{
    // One command run inside a script's bracket, with the count of regions expected on the edited
    // page at the end.
    struct Row
    {
        const char *what;
        std::function<void(Page &)> prepare;   // before the bracket opens
        std::function<void(Page &)> command;
        int regionsAfter;                      // on the edited page
    };
    // The page starts with a and b. Paste copies both, so 4; a new region makes 3. For page XML,
    // setPageXMLByGUID with an empty GUID acts on clickedPage and gives it the other page's XML,
    // which holds one region, so 1.
    const QList<Row> rows{
        {"two alignments", nullptr,
         [](Page &p) {
             p.v.view->alignItemsTopSide();
             p.select({p.a, p.b}, p.a);
             p.v.view->alignItemsLeftSide();
         },
         2},
        {"paste", [](Page &p) { p.v.view->copyItem(); },
         [](Page &p) {
             p.s->clickedPage = p.page;
             p.v.view->pasteItem();
         },
         4},
        {"new region",
         nullptr,
         [](Page &p) {
             CVGPageView *view = p.v.view.get();
             const QPoint at = view->paintBox->canvas->viewport()->mapToGlobal(
                 view->paintBox->canvas->mapFromScene(p.page->mapToScene(QPointF(0, 0))));
             view->addItemImage(at.x(), at.y());
         },
         3},
        {"page XML",
         [](Page &p) {
             p.xml = p.v.view->getPageXMLByGUID(p.other->guid);
             p.s->clickedPage = p.page;
         },
         [](Page &p) { p.v.view->setPageXMLByGUID(QString(), p.xml); },
         1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        Page p;
        p.a = p.add(p.page, {10, 10, 20, 30});
        p.b = p.add(p.page, {50, 40, 40, 10});
        // The rotated region on the other page is the one region that the page XML row copies
        // over.
        p.add(p.other, {20, 60, 30, 30}, 10);
        ASSERT_TRUE(p.edit());
        CVGPageView *view = p.v.view.get();
        p.select({p.a, p.b}, p.a);
        if (r.prepare)
            r.prepare(p);
        // The opacity change is recorded in the open bracket before the command. The command must
        // join that same step, so undoing once reverts both.
        EXPECT_TRUE(undoRoundTrip(view, [&]() {
            view->beginUndo();
            view->setItemOpaq(40);
            r.command(p);
            view->commitUndo();
        }));
        EXPECT_EQ(regions(p.page).size(), r.regionsAfter) << "redone";
    }
}

// The hook runs on each step of the first command's UI wait, standing in for a page script's
// timer. Only its first run issues two more commands. Each of them must be refused with exactly
// one warning.
TEST(Commands, RefusedWhileAnotherCommandWaits)
{
    Page p;
    CVGGraphicsItem *a = p.add(p.page, {10, 10, 20, 30});
    CVGGraphicsItem *b = p.add(p.page, {50, 40, 40, 10});
    ASSERT_TRUE(p.edit());
    CVGPageView *view = p.v.view.get();
    p.select({a, b}, a);
    int tried = 0;
    int warned = 0;
    QRectF bDuring;
    // Only the first call acts; tried keeps counting so the test can see that the wait ran at all.
    setUiWaitStepHookForTest([&]() {
        if (tried++ > 0)
            return;
        // A page script's timer during the wait.
        WarningCount warnings;
        view->alignItemsBottomSide();
        view->delItem();
        warned = warnings.count();
        bDuring = b->getRectStatic();
    });
    view->alignItemsTopSide();
    // The hook is cleared so that later waits in other tests do not call back into this view.
    setUiWaitStepHookForTest(nullptr);
    settle(view);
    EXPECT_GT(tried, 0);
    EXPECT_EQ(warned, 2) << "each refused with one warning";
    // Only the top alignment took effect, putting b's top at a's 10 plus 0.0001. The refused
    // delete leaves both regions.
    EXPECT_NEAR(b->rect.y(), 10.0001, kTol) << "only the first command acted";
    EXPECT_EQ(regions(p.page).size(), 2);
}

// turnOtherContainer while in preview must switch the view to edit mode on that spread. The
// geometry control becomes active and exactly one mode signal carries "Edit".
TEST(Commands, TurningInPreviewIsTheSwitchToEdit)
{
    Page p;
    CVGPageView *view = p.v.view.get();
    // The spy is created before the call, so it counts every mode change the call emits.
    QSignalSpy modes(view, &CVGPageView::signalChangeMode);
    CVGGraphicsItem *spread = item(p.s->containers.at(0));
    view->turnOtherContainer(spread);
    EXPECT_TRUE(waitUntil([&]() { return view->modeComplite; }));
    EXPECT_EQ(view->mode, CVGPageView::VGPV_EDIT);
    EXPECT_EQ(p.s->ctrl, static_cast<CVGCtrl *>(p.s->ctrlGeom));
    EXPECT_EQ(p.s->editedContainer, spread);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.first().first().toString(), QStringLiteral("Edit"));
}

} // namespace
