// Page arrangement in Preview mode: dropping selected pages on another
// page's slot, deleting pages, inserting spreads, with the product's
// permissions and limits, and the page-structure undo of each.
#include "commandfixture.h"

#include <controls/cvgctrlpage.h>
#include <controls/cvgctrlpageitem.h>
#include <controls/cvgctrlpageprivace.h>
#include <controls/cvgctrlpageprivaceitem.h>
#include <controls/cursorpos.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewcanvas.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>

using namespace viewtest;
using namespace cmdtest;

namespace {

// Drives page arrangement through a Preview-mode view and checks the page order, the spread
// contents and the frame geometry that result. Each case opens a fresh View with openNamed, whose
// productMeta arguments are, as the Row fields passed to them show, minimum pages, maximum pages,
// sample page number and whether covers are present. Selection goes through select, which hands
// items to setItemsToControl and then calcControls, and settle runs after each change before the
// scene is read. Undo follows drops, deletions and spread insertions. kABCD holds six names, so
// four-page books use only the first four.
const QStringList kABCD{"A", "B", "C", "D", "E", "F"};

// Selects the pages of the given names through the view (frames and slots made).
void select(CVGPageView *view, const QStringList &names)
{
    // Collects every page whose name is in names; a name shared by several pages selects all of
    // them, and unknown names are ignored.
    QList<QGraphicsItem *> chosen;
    for (CVGGraphicsItem *p : pages(view->scene))
        if (names.contains(p->name))
            chosen.append(p);
    // setItemsToControl must come first so that calcControls builds frames and slots for the new
    // selection, which dropEvent and slotOf rely on.
    view->setItemsToControl(chosen);
    view->calcControls(nullptr);
}

// Returns the first slot-layer frame whose page carries the name. Returns nullptr when no frame
// matches, or when that frame is not a CVGCtrlPagePrivaceItem, since the cast is dynamic.
CVGCtrlPagePrivaceItem *slotOf(CVGPageViewScene *s, const QString &name)
{
    for (CVGCtrlItem *f : s->ctrlPage->slotLayer->frames())
        if (f->item && f->item->name == name)
            return dynamic_cast<CVGCtrlPagePrivaceItem *>(f);
    return nullptr;
}

TEST(PageArrange, DropsReorderTheBook)
{
    // One drop case: covers switches on immovable pages, selected are dropped on the slot of
    // target, and order is the expected page names afterwards.
    struct Row
    {
        const char *what;
        bool covers;
        QStringList selected;
        QString target;   // empty: dropped on nothing
        QStringList order;
    };
    // With covers on, the rows expect A and D to stay put: dropping B on D changes nothing, and A
    // keeps index 0 even when selected. Without covers, A onto C shifts B and C up and puts A at
    // index 2. The A-B block cannot start at D's index 3 in four pages, so it lands at the end.
    const QList<Row> rows{
        {"one page onto a later page", false, {"A"}, "C", {"B", "C", "A", "D"}},
        {"one page onto an earlier page", false, {"C"}, "B", {"A", "C", "B", "D"}},
        {"two pages whose block cannot start at the target", false, {"A", "B"}, "D", {"C", "D", "A", "B"}},
        {"an immovable page keeps its number", true, {"B"}, "C", {"A", "C", "B", "D"}},
        {"an immovable page in the selection stays", true, {"A", "C"}, "B", {"A", "C", "B", "D"}},
        {"the slot of an immovable page refuses", true, {"B"}, "D", {"A", "B", "C", "D"}},
        {"dropped on nothing", false, {"A"}, "", {"A", "B", "C", "D"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        View v;
        // Four pages in two spreads of two.
        CVGPageViewScene *s = openNamed(v, {2, 2}, productMeta(0, 100, 1, row.covers), kABCD);
        ASSERT_NE(s, nullptr);
        select(v.view.get(), row.selected);
        settle(v.view.get());
        // A null slot stands for a drop outside every page slot.
        CVGCtrlPagePrivaceItem *slot = row.target.isEmpty() ? nullptr : slotOf(s, row.target);
        if (!row.target.isEmpty()) {
            ASSERT_NE(slot, nullptr);
        }
        // dropEvent acts on the current selection, so select and settle must come before it.
        s->ctrlPage->dropEvent(slot);
        // Lets the frames finish their flights, so that the geometry checks see their final
        // positions.
        settle(v.view.get());
        EXPECT_EQ(pageNames(s), row.order);
        // Every frame rests on its page as the scene shows it after the flights.
        for (CVGCtrlPageItem *c : s->ctrlPage->pageControls()) {
            const QRectF want = c->item->sceneBoundingRect();
            EXPECT_NEAR(c->rect.x(), want.x(), 1e-3) << c->item->name.toStdString();
            EXPECT_NEAR(c->rect.y(), want.y(), 1e-3) << c->item->name.toStdString();
        }
    }
}

// A left-button drag by synthetic events on the canvas, the cursor seam in step.
void mouseDrag(View &v, const QPointF &from, const QPointF &to)
{
    QWidget *port = v.viewport();
    // Each event is placed by mapping the scene point to canvas coordinates. The cursor seam is
    // set to the same global point, so code that reads the cursor sees where the event happened.
    auto send = [&](QEvent::Type type, const QPointF &scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPoint at = v.view->paintBox->canvas->mapFromScene(scenePos);
        setCursorPosForTest(port->mapToGlobal(at));
        QMouseEvent e(type, at, port->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Ten moves at tenths of the way, for example the fifth at from + (to - from) * 0.5, with
    // pump(5) between them so the view handles each step.
    for (int i = 1; i <= 10; ++i) {
        send(QEvent::MouseMove, from + (to - from) * (i / 10.0), Qt::NoButton, Qt::LeftButton);
        pump(5);
    }
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    // Clearing the seam keeps later tests from inheriting this cursor position.
    clearCursorPosForTest();
}

TEST(PageArrange, MouseDragsAPageAndAnImmovablePageRaisesTheAlarm)
{
    View v;
    // Covers are on, so the first and last pages cannot move.
    CVGPageViewScene *s = openNamed(v, {2, 2}, productMeta(0, 100, 1, true), kABCD);
    ASSERT_NE(s, nullptr);
    const QList<CVGGraphicsItem *> p = pages(s);
    // Dragging the second page onto the third swaps B and C; dragState back at 0 shows the drag
    // has ended.
    mouseDrag(v, centre(p.at(1)), centre(p.at(2)));
    settle(v.view.get());
    EXPECT_EQ(pageNames(s), (QStringList{"A", "C", "B", "D"}));
    EXPECT_EQ(s->ctrlPage->dragState, 0);

    // The cover may not move: its alarm shows during the drag, nothing moves.
    CVGGraphicsItem *cover = pages(s).at(0);
    QWidget *port = v.viewport();
    const QPoint at = v.view->paintBox->canvas->mapFromScene(centre(cover));
    // Raw events are sent instead of mouseDrag, so that the release can wait until the alarm has
    // been checked.
    QMouseEvent pressCover(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
    QApplication::sendEvent(port, &pressCover);
    const QPoint next = at + QPoint(60, 10);
    QMouseEvent moveCover(QEvent::MouseMove, next, port->mapToGlobal(next), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(port, &moveCover);
    // The cover's frame stands once the view has handled the move.
    QPointer<CVGCtrlPageItem> frame;
    waitUntil([&]() {
        frame = s->ctrlPage->pageControls().value(0);
        return frame && frame->item == cover;
    });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->item, cover);
    // Faded in over 300 ms.
    waitUntil([&]() { return !frame || std::abs(frame->alarmOpacity - 1.0) < 1e-9; });
    ASSERT_NE(frame, nullptr);
    EXPECT_NEAR(frame->alarmOpacity, 1.0, 1e-9) << "faded in over 300 ms";
    QMouseEvent releaseCover(QEvent::MouseButtonRelease, next, port->mapToGlobal(next), Qt::LeftButton,
                             Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(port, &releaseCover);
    settle(v.view.get());
    // The alarm fades out; the frame may go with it.
    waitUntil([&]() { return !frame || std::abs(frame->alarmOpacity) < 1e-9; });
    EXPECT_TRUE(!frame || std::abs(frame->alarmOpacity) < 1e-9) << "the alarm faded out";
    // The refused drag leaves the order the first drag produced.
    EXPECT_EQ(pageNames(s), (QStringList{"A", "C", "B", "D"}));
}

TEST(PageArrange, DropIsOneUndoStepAndFramesFollowTheUndo)
{
    View v;
    // Six pages in three spreads of two.
    CVGPageViewScene *s = openNamed(v, {2, 2, 2}, productMeta(0, 100, 1, false), kABCD);
    select(v.view.get(), {"A", "B"});
    settle(v.view.get());
    // A and B land on E's index 4, which leaves room for a block of two in six pages, so the order
    // becomes C D E F A B. As the next check shows, undoRoundTrip leaves the drop applied.
    EXPECT_TRUE(undoRoundTrip(v.view.get(), [&]() { s->ctrlPage->dropEvent(slotOf(s, "E")); }));
    EXPECT_EQ(pageNames(s), (QStringList{"C", "D", "E", "F", "A", "B"}));
    // This undo must restore kABCD, and the frames must follow the pages back.
    v.view->undo();
    settle(v.view.get());
    EXPECT_EQ(pageNames(s), kABCD);
    for (CVGCtrlPageItem *c : s->ctrlPage->pageControls()) {
        // Frames are compared with mapItemToScene at the view's scale, so a width that undo left
        // unchanged would also fail.
        const QRectF want = CVGCtrl::mapItemToScene(c->item, s->ctrlPage->scaleView);
        EXPECT_NEAR(c->rect.x(), want.x(), 1e-3);
        EXPECT_NEAR(c->rect.width(), want.width(), 1e-3);
    }
}

TEST(PageArrange, DeletionRefillsSpreads)
{
    // One deletion case: the spread layout and names, covers, the minimum page count, the sample
    // page number, the names to delete and the expected names per spread.
    struct Row
    {
        const char *what;
        QList<int> spreads;
        QStringList names;
        bool covers;
        int minPages;
        int sample;
        QStringList selected;
        QList<QStringList> result;
    };
    // The same word with and without the endpaper marker; pages made from a marked sample must get
    // the unmarked form.
    const QString marked = QString::fromUtf8("Слово (Форзац)");
    const QString unmarked = QString::fromUtf8("Слово ");
    // First row: deleting P2 leaves five pages for three spreads of two, and the page added before
    // the back cover takes the name P2 of sample page 2. Third row: removing A, C and E leaves B,
    // D and F, and the filler takes sample 1's name, B. Last row: sample 99 lies beyond the book,
    // so the filler copies A.
    const QList<Row> rows{
        {"pages move up and a sample page fills the gap before the back cover", {2, 2, 2},
         {"cover", "P1", "P2", "P3", "P4", "back"}, true, 0, 2, {"P2"},
         {{"cover", "P1"}, {"P3", "P4"}, {"P2", "back"}}},
        {"both pages of the middle spread remove it", {2, 2, 2}, {"cover", "P1", "P2", "P3", "P4", "back"}, true, 0,
         2, {"P2", "P3"}, {{"cover", "P1"}, {"P4", "back"}}},
        {"one page of each of three spreads empties the last", {2, 2, 2}, {"A", "B", "C", "D", "E", "F"}, false, 0,
         1, {"A", "C", "E"}, {{"B", "D"}, {"F", "B"}}},
        {"a selected page without DELETE stays", {2, 2}, {"cover", "P1", "P2", "back"}, true, 0, 1, {"cover"},
         {{"cover", "P1"}, {"P2", "back"}}},
        {"below the minimum page count nothing goes", {2, 2, 2}, {"A", "B", "C", "D", "E", "F"}, false, 6, 1,
         {"B"}, {{"A", "B"}, {"C", "D"}, {"E", "F"}}},
        {"the endpaper marker leaves new pages' names", {2, 2}, {"A", marked, "C", "D"}, false, 0, 1, {"C"},
         {{"A", marked}, {"D", unmarked}}},
        {"a sample number beyond the book takes the first page", {2, 2}, {"A", "B", "C", "D"}, false, 0, 99, {"B"},
         {{"A", "C"}, {"D", "A"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        View v;
        CVGPageViewScene *s = openNamed(v, row.spreads, productMeta(row.minPages, 100, row.sample, row.covers),
                                        row.names);
        ASSERT_NE(s, nullptr);
        // Project XML is kept so that it can be compared after undo.
        const QString before = v.view->getProjectXML();
        select(v.view.get(), row.selected);
        settle(v.view.get());
        v.view->delItem();
        settle(v.view.get());
        EXPECT_EQ(spreadNames(s), row.result);
        // Undo is checked only when the deletion gave the expected result and changed the project,
        // so refusals that leave the XML unchanged are skipped.
        if (row.result == spreadNames(s) && v.view->getProjectXML() != before) {
            v.view->undo();
            settle(v.view.get());
            EXPECT_EQ(v.view->getProjectXML(), before) << "undo of the deletion";
        }
    }
}

TEST(PageArrange, DeleteKeyAndRefusals)
{
    View v;
    // Four pages, no covers, sample page 1.
    CVGPageViewScene *s = openNamed(v, {2, 2}, productMeta(0, 100, 1, false), kABCD);
    select(v.view.get(), {"B"});
    settle(v.view.get());
    // A drag in progress refuses the deletion.
    s->ctrlPage->dragState = 1;
    v.view->delItem();
    EXPECT_EQ(pageNames(s).size(), 4);
    s->ctrlPage->dragState = 0;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The Delete key goes through sceneKeyPressEvent and removes B; the freed fourth place is
    // refilled with a page named B, the sample page.
    s->ctrlPage->sceneKeyPressEvent(&key);
    settle(v.view.get());
    EXPECT_EQ(pageNames(s), (QStringList{"A", "C", "D", "B"}));
}

TEST(PageArrange, SpreadInsertion)
{
    // clicked picks the spread; after chooses addNextContainer over addPrevContainer; edit first
    // opens that spread in Edit mode.
    struct Row
    {
        const char *what;
        QList<int> spreads;
        int maxPages;
        int sample;
        int clicked;      // spread index
        bool after;
        bool edit;
        int pagesAfter;   // -1: unchanged
        int newSpreadAt;  // index of the new spread in the spread list
    };
    // First row: spreads of one and two pages hold three pages, and a spread of two added after
    // spread 0 gives five, at index 1. The 99-page row has 1 + 49 * 2 = 99 pages, and inserting
    // two gives 101 even though the limit passed is 100.
    const QList<Row> rows{
        {"three pages, sample 2: inserted after", {1, 2}, 100, 2, 0, true, false, 5, 1},
        {"two pages, sample 2: nothing", {2}, 100, 2, 0, true, false, -1, -1},
        {"99 pages under a limit of 100 still take a spread of two", QList<int>{1} + repeated(49, 2), 100, 2, 3,
         true, false, 101, 4},
        {"after the last spread: appended", {2, 2, 2}, 100, 2, 2, true, false, 8, 3},
        {"before the clicked spread", {2, 2, 2}, 100, 2, 1, false, false, 8, 1},
        {"Edit mode: nothing", {2, 2, 2}, 100, 2, 1, true, true, -1, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        View v;
        // Only three names are given; the third, at sample number 2, carries the endpaper marker.
        CVGPageViewScene *s = openNamed(v, row.spreads, productMeta(0, row.maxPages, row.sample, false),
                                        {"P0", "P1", QString::fromUtf8("Вкладка (Форзац)")});
        ASSERT_NE(s, nullptr);
        const int before = s->pagesAll.size();
        const QList<QGraphicsItem *> spreadsBefore = s->containers;
        CVGGraphicsItem *clicked = item(s->containers.at(row.clicked));
        if (row.edit) {
            ASSERT_TRUE(v.edit(clicked));
        }
        // The insertion commands read which spread was clicked from clickedContainer.
        s->clickedContainer = clicked;
        if (row.after)
            v.view->addNextContainer();
        else
            v.view->addPrevContainer();
        settle(v.view.get());
        if (row.pagesAfter < 0) {
            EXPECT_EQ(s->pagesAll.size(), before);
            EXPECT_EQ(s->containers, spreadsBefore);
            continue;
        }
        EXPECT_EQ(s->pagesAll.size(), row.pagesAfter);
        ASSERT_EQ(s->containers.size(), spreadsBefore.size() + 1);
        CVGGraphicsItem *made = item(s->containers.at(row.newSpreadAt));
        EXPECT_FALSE(spreadsBefore.contains(made));
        // The new pages sit in the page list where their spread sits.
        const QList<QGraphicsItem *> madePages = made->childItems();
        // The new spread's first page must sit at the total page count of the spreads before it,
        // for example 2 + 2 + 2 = 6 when appending after three spreads.
        const int first = s->pagesAll.indexOf(madePages.first());
        int pagesBefore = 0;
        for (int i = 0; i < row.newSpreadAt; ++i)
            pagesBefore += item(s->containers.at(i))->childItems().size();
        EXPECT_EQ(first, pagesBefore);
        for (QGraphicsItem *g : madePages)
            EXPECT_EQ(item(g)->name, QString::fromUtf8("Вкладка ")) << "the sample's name less the endpaper marker";
        // A single undo must take the whole spread away again.
        v.view->undo();
        settle(v.view.get());
        EXPECT_EQ(s->pagesAll.size(), before) << "one undo removes the spread";
    }
}

} // namespace
