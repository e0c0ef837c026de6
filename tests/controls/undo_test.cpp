// Undo of every gesture and command: one undo of the spread's newest step
// gives the book XML byte for byte as before, one redo as after. Gestures
// cut short (mode switch, lost grab, disabling, a new selection, a release
// over a control being removed) still make exactly one step; an external
// bracket makes one step of everything inside it.
#include "controls_harness.h"

#include <controls/cvgctrlanchor.h>
#include <controls/cvgctrlgeomitem.h>
#include <controls/uiwait.h>
#include <document/cvgxmlfactoryold.h>
#include <pageview/cvgpageview.h>

#include "../common/bookfixture.h"
#include "tools/waituntil.h"

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QRegularExpression>
#include <QGraphicsSceneMouseEvent>
#include <functional>

#include <gtest/gtest.h>

namespace {

struct SettleWaits
{
    explicit SettleWaits(ControlsHarness &h) { setUiWaitStepHookForTest([&h] { h.settle(); }); }
    ~SettleWaits() { setUiWaitStepHookForTest(nullptr); }
};

QPointF grabPoint(CVGGraphicsItem *item)
{
    const QSizeF s = item->rect.size() * ControlsHarness::kScale / 2;
    return item->mapToScene(QPointF(-s.width() * 0.6, s.height() * 0.5));
}

using Act = std::function<void(ControlsHarness &, CVGGraphicsItem *)>;

struct Row
{
    const char *what;
    Act act;
    Act setup = nullptr;   // before the book is read as "before"
    // A picture set again by undo has no pixel size until the page loader
    // decodes it (the writer's sw and sh); this bench runs no loader.
    bool withoutPixelSizes = false;
};

QString book(ControlsHarness &h, bool withoutPixelSizes)
{
    QString text = h.bookXml();
    if (withoutPixelSizes)
        text.remove(QRegularExpression(QStringLiteral(" sw=\"[0-9]+\" sh=\"[0-9]+\"")));
    return text;
}

// The first line where two books differ, for a readable failure.
std::string firstDifference(const QString &a, const QString &b)
{
    const QStringList la = a.split(QLatin1Char('\n')), lb = b.split(QLatin1Char('\n'));
    for (int i = 0; i < std::max(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i))
            return QStringLiteral("line %1:\n  %2\n  %3").arg(i + 1).arg(la.value(i), lb.value(i)).toStdString();
    return "same";
}

void checkOneStep(const Row &r, const char *itemName = "photo", int page = 0)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    SettleWaits waits(h);
    CVGGraphicsItem *item = h.region(page, QString::fromUtf8(itemName));
    ASSERT_TRUE(item);
    if (r.setup) {
        r.setup(h, item);
        h.select({});
    }
    h.select({item});
    const QString before = book(h, r.withoutPixelSizes);
    r.act(h, item);
    h.settle();
    const QString after = book(h, r.withoutPixelSizes);
    ASSERT_NE(after, before) << r.what << ": nothing changed";
    ASSERT_TRUE(h.undo()) << r.what;
    EXPECT_TRUE(book(h, r.withoutPixelSizes) == before)
        << r.what << ": " << firstDifference(book(h, r.withoutPixelSizes), before);
    ASSERT_TRUE(h.redo()) << r.what;
    EXPECT_TRUE(book(h, r.withoutPixelSizes) == after)
        << r.what << " (redo): " << firstDifference(book(h, r.withoutPixelSizes), after);
    ASSERT_TRUE(h.undo()) << r.what;
    EXPECT_TRUE(book(h, r.withoutPixelSizes) == before) << r.what << ": one step only";
}

} // namespace

TEST(Undo, EachGestureAndCommandIsOneStep)
{
    const Row rows[] = {
        {"move", [](ControlsHarness &h, CVGGraphicsItem *i) { h.drag(grabPoint(i), grabPoint(i) + QPointF(33, -17)); }},
        {"resize", [](ControlsHarness &h, CVGGraphicsItem *i) {
             const QPointF p = ControlsHarness::at(h.frameOf(i)->bottomRightAnchor);
             h.drag(p, p + QPointF(21, 13));
         }},
        {"rotate", [](ControlsHarness &h, CVGGraphicsItem *i) {
             const QPointF p = ControlsHarness::at(h.frameOf(i)->rotateAnchor);
             h.drag(p, p + QPointF(60, 20));
         }},
        {"picture move",
         [](ControlsHarness &h, CVGGraphicsItem *i) {
             const QPointF p = ControlsHarness::at(h.frameOf(i)->contentMoveAnchor);
             h.drag(p, p + QPointF(-12, 7));
         },
         [](ControlsHarness &, CVGGraphicsItem *i) { i->setRectContent(QRectF(-20, -10, 130, 80)); }},
        {"arrow key", [](ControlsHarness &h, CVGGraphicsItem *) { h.key(Qt::Key_Up, Qt::ShiftModifier); }},
        {"opacity", [](ControlsHarness &h, CVGGraphicsItem *) { h.geom->setOpaqItem(77); }},
        {"mirror", [](ControlsHarness &h, CVGGraphicsItem *) { h.geom->setMirrorItem(3); }},
        {"clear picture", [](ControlsHarness &h, CVGGraphicsItem *) { h.geom->clearItemContent(); }, nullptr, true},
        {"clear both", [](ControlsHarness &h, CVGGraphicsItem *) { h.geom->clearItem(); }, nullptr, true},
        {"delete key", [](ControlsHarness &h, CVGGraphicsItem *) { h.key(Qt::Key_Delete); }},
        {"one step up", [](ControlsHarness &h, CVGGraphicsItem *) { h.geom->upItemZLevel(); },
         [](ControlsHarness &h, CVGGraphicsItem *i) { i->stackBefore(h.region(0, "small 1")); }},
        {"to the bottom", [](ControlsHarness &h, CVGGraphicsItem *) { h.geom->downItemZLevelForce(0); }},
    };
    for (const Row &r : rows)
        checkOneStep(r);
}

TEST(Undo, ToTopWithGroupOrderRestoresThePage)
{
    // The vector text goes above the pictures and below the makeup inside the step.
    checkOneStep({"to the top", [](ControlsHarness &h, CVGGraphicsItem *) { h.geom->upItemZLevelForce(0); },
                  [](ControlsHarness &h, CVGGraphicsItem *) {
                      h.region(0, "caption")->setVectorText(true);
                      h.region(0, "spine")->stackBefore(h.region(0, "photo"));
                  }});
}

TEST(Undo, CutGesturesStillMakeOneStep)
{
    const Row rows[] = {
        {"mode switch", [](ControlsHarness &h, CVGGraphicsItem *i) {
             const QPointF p = grabPoint(i);
             h.press(p);
             h.move(p + QPointF(15, 5));
             h.geom->setMode(1);
             h.move(p + QPointF(40, 5));   // frozen: ignored
             h.release(p + QPointF(40, 5));
             h.geom->setMode(0);
         }},
        {"lost grab", [](ControlsHarness &h, CVGGraphicsItem *i) {
             const QPointF p = grabPoint(i);
             h.press(p);
             h.move(p + QPointF(15, 5));
             auto *other = new QGraphicsRectItem(0, 0, 10, 10);
             h.scene->addItem(other);
             other->grabMouse();
             other->ungrabMouse();
             delete other;
         }},
        {"disabled", [](ControlsHarness &h, CVGGraphicsItem *i) {
             const QPointF p = grabPoint(i);
             h.press(p);
             h.move(p + QPointF(15, 5));
             h.geom->setEnabled(false);
             h.release(p + QPointF(15, 5));
             h.geom->setEnabled(true);
         }},
        {"new selection", [](ControlsHarness &h, CVGGraphicsItem *i) {
             const QPointF p = grabPoint(i);
             h.press(p);
             h.move(p + QPointF(15, 5));
             h.geom->setItems({});
             h.geom->updateItems(ControlsHarness::kScale, 0, nullptr);
             h.release(p + QPointF(15, 5));
         }},
        {"release over a control being removed", [](ControlsHarness &h, CVGGraphicsItem *i) {
             const QPointF p = grabPoint(i);
             h.press(p);
             h.move(p + QPointF(15, 5));
             h.geom->removeControl(h.frameOf(i));
             h.release(p + QPointF(15, 5));
         }},
    };
    for (const Row &r : rows) {
        checkOneStep(r);
    }
}

TEST(Undo, HandleReleaseCommitsOnlyWhatItOpened)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *item = h.region(0, "photo");
    h.select({item});
    const QString before = h.bookXml();
    // A drag, then a stray handle release with no gesture open.
    const QPointF p = ControlsHarness::at(h.frameOf(item)->rightAnchor);
    h.drag(p, p + QPointF(20, 0));
    const QString after = h.bookXml();
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    h.geom->mouseAnhorReleaseEvent(h.frameOf(item), h.frameOf(item)->rightAnchor, &release);
    h.geom->setOpaqItem(10);
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.bookXml(), after);
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.bookXml(), before);
}

TEST(Undo, ExternalBracketIsOneStep)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    SettleWaits waits(h);
    CVGGraphicsItem *item = h.region(0, "photo");
    h.select({item});
    const QString before = h.bookXml();
    h.geom->beginUndoExternal();
    h.drag(grabPoint(item), grabPoint(item) + QPointF(25, 10));
    h.geom->setOpaqItem(40);
    h.geom->beginUndoExternal();   // ignored: it would drop what came before
    h.geom->setMirrorItem(1);
    h.geom->setRItem(100);
    h.geom->commitUndoExternal();
    const QString after = h.bookXml();
    ASSERT_NE(after, before);
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.bookXml(), before);
    EXPECT_FALSE(h.undo()) << "nothing older";
    ASSERT_TRUE(h.redo());
    EXPECT_EQ(h.bookXml(), after);
}

TEST(Undo, ExternalBracketActsOnItsOwnSpread)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *item = h.region(0, "photo");
    h.select({item});
    const QString before = h.bookXml();
    h.geom->beginUndoExternal();
    h.geom->setOpaqItem(40);
    h.select({});   // no container any more
    h.geom->commitUndoExternal();
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.bookXml(), before);
    EXPECT_FALSE(h.geom->undoExternal);
}

// A new book in the page view comes with a closed bracket: a bracket left
// open on the old scene neither swallows the new book's edits nor closes a
// step on it, and the old spread it pointed at is gone with its scene.
TEST(Undo, ReplacingTheSceneClearsTheExternalBracket)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    SettleWaits waits(h);
    h.select({h.region(0, "photo")});
    const QString text = h.bookXml();
    h.view->beginUndo();
    h.geom->setOpaqItem(40);
    ASSERT_TRUE(h.geom->undoExternal);

    // The same book again, opened as the shell opens a project (reset, a new
    // scene filled by the reader, shown), while the bracket is open.
    h.view->reset();
    CVGPageViewScene *next = h.view->createScene();
    {
        CVGXMLFactoryOld reader(&bookfixture::storage());
        ASSERT_TRUE(reader.deserialize(text, next));
    }
    h.view->setScene(next);
    h.scene = next;
    h.geom = next->ctrlGeom;
    h.spread = dynamic_cast<CVGGraphicsItem *>(next->containers.value(0));
    ASSERT_TRUE(h.spread);
    h.view->setMode(CVGPageView::VGPV_EDIT, h.spread);
    waitUntil([&] { return h.view->modeComplite && h.view->mode == CVGPageView::VGPV_EDIT; }, 6000);
    ASSERT_EQ(h.view->mode, CVGPageView::VGPV_EDIT);
    h.idle();
    ASSERT_TRUE(h.geom);
    EXPECT_FALSE(h.geom->undoExternal);

    CVGGraphicsItem *item = h.region(0, "photo");
    h.select({item});
    const QString before = h.bookXml();
    EXPECT_EQ(before, text) << "the old bracket's edit stayed in the old book";
    h.drag(grabPoint(item), grabPoint(item) + QPointF(25, 10));
    h.settle();
    const QString after = h.bookXml();
    ASSERT_NE(after, before);
    // The script closing its old bracket: no step of the new book is touched.
    h.view->commitUndo();
    h.view->setItemOpaq(90);
    h.settle();
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.bookXml(), after) << "the opacity was its own step";
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.bookXml(), before) << "the drag was its own step";
    EXPECT_FALSE(h.undo()) << "nothing older";
}

// One history per book: a new step ends the redo of every page, the page it
// touched or not, and redo replays only the step undone last. Keys as the
// user presses them.
TEST(Undo, NewStepEndsTheRedoOfEveryPage)
{
    using Step = std::function<void(ControlsHarness &)>;
    struct HistoryRow
    {
        const char *what;
        Step undone;       // a step, undone at once
        Step newer;        // the step after that undo
        bool undoNewer;    // the newer step is undone too before the redo
    };
    const HistoryRow rows[] = {
        {"right page's region, then a photo of the left page",
         [](ControlsHarness &h) {
             h.select({h.region(1, "photo")});
             h.geom->setOpaqItem(77);
         },
         [](ControlsHarness &h) {
             h.select({h.region(0, "small 1")});
             h.geom->setMirrorItem(3);
         },
         true},
        {"a drag over both pages, then an arrow key on the right page",
         [](ControlsHarness &h) {
             CVGGraphicsItem *left = h.region(0, "photo");
             h.select({left, h.region(1, "photo")});
             h.drag(grabPoint(left), grabPoint(left) + QPointF(33, -17));
         },
         [](ControlsHarness &h) {
             h.select({h.region(1, "small 1")});
             h.key(Qt::Key_Up);
         },
         false},
    };
    for (const HistoryRow &r : rows) {
        SCOPED_TRACE(r.what);
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        SettleWaits waits(h);
        const QString before = h.bookXml();
        r.undone(h);
        h.settle();
        ASSERT_NE(h.bookXml(), before) << "the first step changed nothing";
        h.key(Qt::Key_Z, Qt::ControlModifier);
        h.idle();
        ASSERT_TRUE(h.bookXml() == before) << firstDifference(h.bookXml(), before);
        r.newer(h);
        h.settle();
        const QString after = h.bookXml();
        ASSERT_NE(after, before) << "the newer step changed nothing";
        if (r.undoNewer) {
            h.key(Qt::Key_Z, Qt::ControlModifier);
            h.idle();
            ASSERT_TRUE(h.bookXml() == before) << firstDifference(h.bookXml(), before);
        }
        h.key(Qt::Key_Y, Qt::ControlModifier);
        h.idle();
        EXPECT_TRUE(h.bookXml() == after) << "redo: " << firstDifference(h.bookXml(), after);
        // Nothing older is left to redo: the book stays as it is.
        h.key(Qt::Key_Y, Qt::ControlModifier);
        h.idle();
        EXPECT_TRUE(h.bookXml() == after) << "second redo: " << firstDifference(h.bookXml(), after);
        h.key(Qt::Key_Z, Qt::ControlModifier);
        h.idle();
        EXPECT_TRUE(h.bookXml() == before) << "undo of the newer step: " << firstDifference(h.bookXml(), before);
    }
}
