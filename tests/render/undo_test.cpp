// The two undo engines: item-property steps (with intermediate records)
// applied back reproduce the item trees byte for byte; page-structure
// snapshots give back the spreads' pages; the use counts balance and removed
// items go with their last entry.
#include "itemtest_helpers.h"

#include "render/cvggiundoapply.h"
#include "render/cvggiundoengine.h"
#include "render/cvggimetricanim.h"
#include "render/cvgpgundoengine.h"
#include "render/cvgundohistory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace itemtest;

namespace {

// What the page view does with code 3: the removal ends.
class RemovalSink : public QObject
{
    Q_OBJECT
public slots:
    void slotChangeItem(CVGGraphicsItem *item, int code)
    {
        if (code == CVGGraphicsItem::VGGI_CC_METRIC_END && item->stateDel == CVGGraphicsItem::VGGI_REMOVING)
            item->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
    }
};

struct UndoScene
{
    explicit UndoScene(int pages = 1, int regions = 3)
        : book(&gl, &storage.storage, pages, regions)
    {
        book.spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
        for (CVGGraphicsItem *page : book.pages)
            for (QGraphicsItem *child : page->childItems())
                QObject::connect(dynamic_cast<CVGGraphicsItem *>(child),
                                 SIGNAL(signalChangeItem(CVGGraphicsItem *, int)), &sink,
                                 SLOT(slotChangeItem(CVGGraphicsItem *, int)));
    }
    CVGGraphicsItem *region(int i, int page = 0) { return book.region(page, i); }
    CVGGIUndoEngine *engine(int page = 0) { return book.page(page)->undoEngine; }
    // Runs every removal shrink to its end.
    void finishAnimations()
    {
        for (CVGGraphicsItem *page : book.pages)
            for (QGraphicsItem *child : page->childItems()) {
                auto *c = dynamic_cast<CVGGraphicsItem *>(child);
                if (c->animMetric && c->animMetric->running)
                    c->animMetric->setCurrentTime(500);
            }
    }
    QString text() { return dumpTree(book.spread); }

    CVGGL gl{nullptr};
    TempBook storage;
    RemovalSink sink;
    Book book;
};

void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(ItemUndo, StepsWithIntermediatesReproduceTheirTexts)
{
    UndoScene s;
    const QString before = s.text();
    s.book.spread->beginUndo();
    s.region(0)->setRect(QRectF(20, 20, 50, 40));
    s.region(1)->opacity = 0.5;
    ASSERT_TRUE(s.book.page(0)->undoEngine->intermediate());
    const QString middle = s.text();
    s.region(0)->setRect(QRectF(30, 25, 50, 40));
    s.region(1)->opacity = 0.2;
    s.book.spread->commitUndo();
    const QString after = s.text();

    QList<CVGGIUndoRecord> step = s.engine()->undo();
    ASSERT_EQ(step.size(), 2);
    EXPECT_TRUE(step.at(0).intermediate);
    EXPECT_FALSE(step.at(1).intermediate);
    applyUndoRecords({step.at(0)});
    EXPECT_EQ(str(s.text()), str(middle)) << "the intermediate record";
    applyUndoRecords({step.at(1)});
    EXPECT_EQ(str(s.text()), str(before)) << "the main record";

    step = s.engine()->redo();
    ASSERT_EQ(step.size(), 2);
    applyUndoRecords({step.at(0)});
    EXPECT_EQ(str(s.text()), str(middle));
    applyUndoRecords({step.at(1)});
    EXPECT_EQ(str(s.text()), str(after));
}

TEST(ItemUndo, EveryKindOfEditComesBack)
{
    UndoScene s(1, 4);
    TempBook &files = s.storage;
    const QString photo = writeImage(files.path("book/a.png"), plain(8, 8, Qt::red));
    s.region(2)->setSourceText(QStringLiteral("old"));
    s.region(3)->setSourceContent(photo);
    s.region(3)->hashUseContent = "A1";
    const QString before = s.text();

    s.book.page(0)->beginUndo();
    s.region(0)->setRotation(33);
    s.region(0)->setRectContent(QRectF(1, 2, 3, 4));
    s.region(0)->setRotationContent(12);
    s.region(1)->mirror = 3;
    s.region(1)->colorG = 0.25;
    s.region(1)->bgColor = Qt::red;
    s.region(1)->opacitySource = 0.1;
    s.region(1)->opacityExtra = 0.3;
    s.region(2)->setSourceText(QStringLiteral("new"));
    s.region(2)->setAlignText(Qt::AlignRight);
    s.region(2)->setColorText(0x123456);
    s.region(2)->setVectorText(true);
    s.region(3)->setSourceContent(QString());
    s.region(1)->stackBefore(s.region(0));  // stacking
    s.book.page(0)->delChild(s.region(2));  // removal
    s.finishAnimations();
    ASSERT_EQ(s.region(0)->stateDel, CVGGraphicsItem::VGGI_LIVE);
    s.book.page(0)->commitUndo();
    const QString after = s.text();
    ASSERT_NE(str(before), str(after));

    applyUndoRecords(s.engine()->undo());
    EXPECT_EQ(str(s.text()), str(before));
    applyUndoRecords(s.engine()->redo());
    s.finishAnimations();
    EXPECT_EQ(str(s.text()), str(after));
    applyUndoRecords(s.engine()->undo());
    EXPECT_EQ(str(s.text()), str(before));
}

TEST(ItemUndo, OnlyWhatChangedIsRecorded)
{
    UndoScene s;
    s.region(1)->kind = CVGGraphicsItem::VGGI_KIND_MAKEUP;
    s.book.page(0)->beginUndo();
    EXPECT_EQ(s.engine()->pending.items.size(), 3) << "the page and its two non-makeup items";
    EXPECT_FALSE(s.engine()->commit(CVGGraphicsItem::nextUndoStamp())) << "nothing changed";

    s.book.page(0)->beginUndo();
    s.region(2)->setX(s.region(2)->rect.x() + 0.00005);  // within the tolerance
    EXPECT_FALSE(s.engine()->commit(CVGGraphicsItem::nextUndoStamp()));

    s.book.page(0)->beginUndo();
    s.region(2)->setX(s.region(2)->rect.x() + 0.0002);
    s.region(1)->setY(50);  // makeup: not recorded
    ASSERT_TRUE(s.engine()->commit(CVGGraphicsItem::nextUndoStamp()));
    const CVGGIUndoRecord &record = s.engine()->undoRecords.first();
    ASSERT_EQ(record.items.size(), 1);
    EXPECT_EQ(record.items.first().item.data(), s.region(2));
    for (int f = 0; f < CVGGIUndoItem::ChangeFlagCount; ++f)
        EXPECT_EQ(record.items.first().changes[f], f == CVGGIUndoItem::RectChanged) << "flag " << f;

    // A commit that finds nothing keeps the redo records; undo then takes the step before.
    s.engine()->undo();
    ASSERT_EQ(s.engine()->redoRecords.size(), 1);
    s.book.page(0)->beginUndo();
    EXPECT_FALSE(s.engine()->commit(CVGGraphicsItem::nextUndoStamp()));
    EXPECT_EQ(s.engine()->redoRecords.size(), 1);
    EXPECT_EQ(CVGGIUndoEngine().undoTime(), 0);
    EXPECT_EQ(CVGGIUndoEngine().redoTime(), 0);
}

TEST(ItemUndo, StackingFlags)
{
    UndoScene s(1, 4);
    s.region(1)->setStateDel(CVGGraphicsItem::VGGI_REMOVED);  // not counted among the live
    CVGGraphicsItem *a = s.region(0);
    CVGGraphicsItem *c = s.region(2);
    s.book.page(0)->beginUndo();
    c->stackBefore(a);  // live order a, c, d becomes c, a, d: a passed c only
    ASSERT_TRUE(s.engine()->commit(CVGGraphicsItem::nextUndoStamp()));
    const CVGGIUndoRecord &record = s.engine()->undoRecords.first();
    ASSERT_EQ(record.items.size(), 2);
    for (const CVGGIUndoItem &e : record.items) {
        EXPECT_TRUE(e.item == a || e.item == c) << str(e.item->guid) << " " << e.siblingIndex;
        for (int f = 0; f < CVGGIUndoItem::ChangeFlagCount; ++f)
            EXPECT_EQ(e.changes[f], f == CVGGIUndoItem::StackingChanged) << "flag " << f;
    }
}

TEST(ItemUndo, StackingComesBack)
{
    struct Row {
        const char *what;
        int move, below;  // the item at `move` goes under the one at `below` (-1: on top)
    } rows[] = {
        {"top to bottom", 4, 0},
        {"bottom to top", 0, -1},
        {"neighbours swapped", 2, 1},
        {"middle to bottom", 2, 0},
    };
    for (const Row &r : rows) {
        UndoScene s(1, 5);
        const QString before = s.text();
        CVGGraphicsItem *moved = s.region(r.move);
        s.book.page(0)->beginUndo();
        if (r.below >= 0) {
            moved->stackBefore(s.region(r.below));
        } else {
            for (int i = 4; i > r.move; --i)
                s.region(r.move + 1)->stackBefore(moved);
        }
        s.book.page(0)->commitUndo();
        const QString after = s.text();
        ASSERT_NE(str(before), str(after)) << r.what;
        applyUndoRecords(s.engine()->undo());
        EXPECT_EQ(str(s.text()), str(before)) << r.what;
        applyUndoRecords(s.engine()->redo());
        EXPECT_EQ(str(s.text()), str(after)) << r.what;
    }
}

TEST(ItemUndo, LimitDropsTheOldestStepWhole)
{
    UndoScene s;
    for (int i = 0; i < 101; ++i) {
        s.book.page(0)->beginUndo();
        s.region(0)->setX(i + 1);
        if (i == 0) {
            s.book.page(0)->intermediateUndo();
            s.region(0)->setX(1000);
            s.book.page(0)->intermediateUndo();
            s.region(0)->setX(1);
        }
        s.book.page(0)->commitUndo();
    }
    EXPECT_EQ(s.engine()->steps, 100);
    EXPECT_EQ(s.engine()->undoRecords.size(), 100) << "the first step went with its two intermediates";
    for (const CVGGIUndoRecord &r : s.engine()->undoRecords)
        EXPECT_FALSE(r.intermediate);
}

TEST(ItemUndo, StampsStrictlyIncrease)
{
    qint64 last = CVGGraphicsItem::nextUndoStamp();
    for (int i = 0; i < 1000; ++i) {
        const qint64 next = CVGGraphicsItem::nextUndoStamp();
        ASSERT_GT(next, last) << "two edits in one millisecond stay two steps";
        last = next;
    }
    // A spread's commit stamps all its pages alike, later than any before.
    UndoScene s(2, 1);
    s.book.spread->beginUndo();
    s.region(0, 0)->setX(77);
    s.region(0, 1)->setX(78);
    s.book.spread->commitUndo();
    EXPECT_EQ(s.engine(0)->undoTime(), s.engine(1)->undoTime());
    EXPECT_GT(s.engine(0)->undoTime(), last);
}

TEST(ItemUndo, UseCountsBalanceAndRemovedItemsGo)
{
    QPointer<CVGGraphicsItem> removed;
    QList<QPointer<CVGGraphicsItem>> all;
    {
        UndoScene s(1, 3);
        auto engine = std::make_unique<CVGPGUndoEngine>();
        // Fixed names: stacking changes the child order.
        CVGGraphicsItem *r0 = s.region(0), *r1 = s.region(1), *r2 = s.region(2);
        for (CVGGraphicsItem *item : {s.book.spread, s.book.page(0), r0, r1, r2})
            all.append(item);
        s.book.page(0)->beginUndo();
        r0->setX(3);
        r2->stackBefore(r0);
        s.book.page(0)->delChild(r1);
        s.finishAnimations();
        s.book.page(0)->commitUndo();
        // Entries were sorted (exchanged) on the way: the counts stay whole.
        applyUndoRecords(s.engine()->undo());
        EXPECT_EQ(r1->stateDel, CVGGraphicsItem::VGGI_LIVE);
        applyUndoRecords(s.engine()->redo());
        EXPECT_EQ(r1->stateDel, CVGGraphicsItem::VGGI_REMOVING);
        s.finishAnimations();
        engine->begin({s.book.spread});
        engine->commit();
        EXPECT_GT(r1->undoUses, 0);
        removed = r1;
        ASSERT_EQ(removed->stateDel, CVGGraphicsItem::VGGI_REMOVED);
        // The page view's synchronisation: the removed item leaves the tree, kept for undo.
        removed->setParentItem(nullptr);
        removed->hibernate();

        engine.reset();
        delete s.book.page(0)->undoEngine;
        s.book.page(0)->undoEngine = nullptr;
        for (const QPointer<CVGGraphicsItem> &item : all) {
            if (item) {
                EXPECT_EQ(item->undoUses, 0) << str(item->guid);
            }
        }
        deleteLaterNow();
        EXPECT_TRUE(removed.isNull()) << "the last entry let the removed item go";
    }
    deleteLaterNow();
}

// An item made while a step is open (a command inside a script's bracket)
// joins the step: its undo takes the item out again with the earlier edits;
// without an open step joining records nothing.
TEST(ItemUndo, ItemsMadeInsideAnOpenStepJoinIt)
{
    UndoScene s(1, 1);
    CVGGraphicsItem *page = s.book.page(0);
    const QString before = s.text();
    EXPECT_FALSE(s.engine()) << "no step yet";
    page->joinUndo();
    EXPECT_FALSE(s.engine());

    s.book.spread->beginUndo();
    s.region(0)->opacity = 0.25;   // the bracket's first part
    auto *made = new CVGGraphicsItem(&s.gl, page);
    made->depth = 2;
    made->setType(CVGGraphicsItem::VGGI_REGION);
    made->setRect(QRectF(100, 10, 40, 40));
    made->stateDel = CVGGraphicsItem::VGGI_REMOVING;   // on its way in, as the commands make them
    s.book.spread->joinUndo();
    s.book.spread->joinUndo();   // a second join adds no second entry
    made->stateDel = CVGGraphicsItem::VGGI_LIVE;
    s.book.spread->commitUndo();
    const QString after = s.text();
    ASSERT_EQ(s.engine()->undoRecords.size(), 1);
    EXPECT_EQ(s.engine()->undoRecords.first().items.size(), 2) << "the edited region and the made one";

    applyUndoRecords(s.engine()->undo());
    EXPECT_EQ(made->stateDel, CVGGraphicsItem::VGGI_REMOVING) << "taken out again";
    EXPECT_EQ(s.region(0)->opacity, 1.0) << "the first part undone too";
    s.finishAnimations();
    made->stateDel = CVGGraphicsItem::VGGI_REMOVED;
    // The tree as before, and the made item's line (two levels down) listed
    // after the live ones as removed.
    const QString expected = before + QStringLiteral("    ") + dumpTree(made);
    EXPECT_EQ(str(s.text()), str(expected));
    applyUndoRecords(s.engine()->redo());
    EXPECT_EQ(str(s.text()), str(after));
}

// A removed item still under its page waits for the page view's
// synchronisation (the loader walks it until then): its last entry letting go
// must not delete it there.
TEST(ItemUndo, RemovedItemStillInTheTreeOutlivesItsLastEntry)
{
    CVGGL gl(nullptr);
    CVGGraphicsItem page(&gl, nullptr);
    QPointer<CVGGraphicsItem> child = new CVGGraphicsItem(&gl, &page);
    child->stateDel = CVGGraphicsItem::VGGI_REMOVED;
    { CVGGIUndoItem entry(child); }
    deleteLaterNow();
    ASSERT_FALSE(child.isNull()) << "deleted while under its page";
    EXPECT_EQ(page.childItems().size(), 1);

    // Out of the tree (as the synchronisation hibernates it), the last entry lets it go.
    child->setParentItem(nullptr);
    { CVGGIUndoItem entry(child); }
    deleteLaterNow();
    EXPECT_TRUE(child.isNull());
}

TEST(ItemUndo, EntryAssignmentKeepsCountsWhole)
{
    CVGGL gl(nullptr);
    CVGGraphicsItem one(&gl, nullptr), two(&gl, nullptr);
    {
        CVGGIUndoItem a(&one), b(&two);
        CVGPGUndoItem c(&one), d(&two);
        EXPECT_EQ(one.undoUses, 2);
        a = b;
        c = d;
        EXPECT_EQ(one.undoUses, 0) << "the old item lowered";
        EXPECT_EQ(two.undoUses, 4) << "the new one raised";
        CVGGIUndoItem copy(a);
        EXPECT_EQ(two.undoUses, 5);
    }
    EXPECT_EQ(one.undoUses, 0);
    EXPECT_EQ(two.undoUses, 0);
}

namespace {

// The spreads of a list as "spread: page page ..." lines of GUIDs.
QString guids(const QList<CVGPGUndoItem> &entries)
{
    QString out;
    for (const CVGPGUndoItem &spread : entries) {
        out += spread.item ? spread.item->guid : QStringLiteral("-");
        out += QLatin1Char(':');
        for (const CVGPGUndoItem &page : spread.children)
            out += QLatin1Char(' ') + (page.item ? page.item->guid : QStringLiteral("-"));
        out += QLatin1Char('\n');
    }
    return out;
}

QString guids(const QList<QGraphicsItem *> &spreads)
{
    QString out;
    for (QGraphicsItem *g : spreads) {
        auto *spread = dynamic_cast<CVGGraphicsItem *>(g);
        out += spread->guid + QLatin1Char(':');
        for (QGraphicsItem *child : spread->childItems()) {
            auto *page = dynamic_cast<CVGGraphicsItem *>(child);
            if (page->stateDel == CVGGraphicsItem::VGGI_LIVE)
                out += QLatin1Char(' ') + page->guid;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace

TEST(PageUndo, SnapshotsGiveBackTheSpreadsPages)
{
    CVGGL gl(nullptr);
    Book first(&gl, nullptr, 2, 0);
    Book second(&gl, nullptr, 1, 0);
    Book third(&gl, nullptr, 1, 0);
    QList<QGraphicsItem *> spreads{first.spread, second.spread};
    CVGPGUndoEngine engine;
    EXPECT_FALSE(engine.commit()) << "no begin";
    engine.begin({first.page(0)});
    EXPECT_FALSE(engine.commit()) << "no spread in the list";

    const QString before = guids(spreads);
    engine.begin(spreads);
    first.page(1)->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
    spreads = {third.spread, first.spread, second.spread};
    ASSERT_TRUE(engine.commit());
    const QString after = guids(spreads);

    {
        const QList<CVGPGUndoItem> undone = engine.undo(spreads);
        EXPECT_EQ(str(guids(undone)), str(before));
        EXPECT_EQ(undone.first().children.at(1).parent.data(), first.spread);
    }
    // The page view rebuilds the book from it.
    first.page(1)->stateDel = CVGGraphicsItem::VGGI_LIVE;
    spreads = {first.spread, second.spread};
    EXPECT_EQ(str(guids(engine.redo(spreads))), str(after));
    EXPECT_TRUE(engine.redo(spreads).isEmpty());
    EXPECT_EQ(engine.undoRecords.size(), 1);

    // A new commit after an undo clears the redo records.
    engine.undo(spreads);
    ASSERT_EQ(engine.redoRecords.size(), 1);
    engine.begin(spreads);
    engine.begin(spreads);  // the second begin replaces the first
    ASSERT_TRUE(engine.commit());
    EXPECT_TRUE(engine.redoRecords.isEmpty());
    EXPECT_EQ(first.spread->undoUses, 1) << "held by the one record left";
}

TEST(PageUndo, RemovedItemsGoWithTheirLastEntry)
{
    CVGGL gl(nullptr);
    auto *spread = new CVGGraphicsItem(&gl, nullptr);
    spread->setType(CVGGraphicsItem::VGGI_CONTAINER);
    auto *page = new CVGGraphicsItem(&gl, spread);
    page->setType(CVGGraphicsItem::VGGI_PAGE);
    QPointer<CVGGraphicsItem> watched(page);

    CVGPGUndoEngine engine;
    engine.limit = 2;
    engine.begin({spread});
    ASSERT_TRUE(engine.commit());
    engine.begin({spread});
    ASSERT_TRUE(engine.commit());
    EXPECT_EQ(page->undoUses, 2);
    page->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
    page->setParentItem(nullptr);

    auto *other = new CVGGraphicsItem(&gl, nullptr);
    other->setType(CVGGraphicsItem::VGGI_CONTAINER);
    engine.begin({other});
    ASSERT_TRUE(engine.commit());  // the oldest record goes: one entry of the page left
    deleteLaterNow();
    EXPECT_FALSE(watched.isNull()) << "a second entry still holds it";
    engine.begin({other});
    ASSERT_TRUE(engine.commit());
    deleteLaterNow();
    EXPECT_TRUE(watched.isNull()) << "the last entry scheduled its deletion";

    // An entry whose item is destroyed by other means releases nothing.
    CVGPGUndoItem orphan(other);
    delete other;
    EXPECT_TRUE(orphan.item.isNull());
    engine.undoRecords.clear();
    engine.redoRecords.clear();
    delete spread;
    deleteLaterNow();
}

// One history per book: the item engines of a scene's pages and its
// page-structure engine share it. A step any of them records ends the redo
// of all of them; a bracket that records nothing ends none; another scene's
// book keeps its own.
TEST(BookHistory, AStepOfAnyEngineEndsEveryRedoOfTheBook)
{
    using Step = std::function<void(UndoScene &, CVGPGUndoEngine &)>;
    struct Row
    {
        const char *what;
        Step step;
        bool ends;
    };
    const Row rows[] = {
        {"an item step on the other page",
         [](UndoScene &s, CVGPGUndoEngine &) {
             s.book.page(1)->beginUndo();
             s.region(0, 1)->setRect(QRectF(5, 5, 30, 30));
             s.book.page(1)->commitUndo();
         },
         true},
        {"a bracket over the spread that changed nothing",
         [](UndoScene &s, CVGPGUndoEngine &) {
             s.book.spread->beginUndo();
             s.book.spread->commitUndo();
         },
         false},
        {"a page-structure step",
         [](UndoScene &s, CVGPGUndoEngine &pages) {
             pages.begin({s.book.spread});
             pages.commit();
         },
         true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The scenes outlive the books, which delete their spreads.
        QGraphicsScene scene;
        QGraphicsScene otherScene;
        UndoScene s(2, 2);
        UndoScene other(1, 1);
        scene.addItem(s.book.spread);
        otherScene.addItem(other.book.spread);
        CVGPGUndoEngine pages;
        pages.setHistory(CVGUndoHistory::of(&scene));

        // A page-structure step and an item step, both undone (a step ends
        // the redo of the steps before it, an undo none), and an undone step
        // of the other book.
        pages.begin({s.book.spread});
        ASSERT_TRUE(pages.commit());
        s.book.page(0)->beginUndo();
        s.region(0)->setRect(QRectF(20, 20, 50, 40));
        s.book.page(0)->commitUndo();
        ASSERT_EQ(s.engine(0)->undo().size(), 1);
        ASSERT_EQ(pages.undo({s.book.spread}).size(), 1);
        other.book.page(0)->beginUndo();
        other.region(0)->setRect(QRectF(20, 20, 50, 40));
        other.book.page(0)->commitUndo();
        ASSERT_EQ(other.engine()->undo().size(), 1);

        r.step(s, pages);
        const int left = r.ends ? 0 : 1;
        EXPECT_EQ(s.engine(0)->redoRecords.size(), left) << "the item step undone before";
        EXPECT_EQ(pages.redoRecords.size(), left) << "the page-structure step undone before";
        EXPECT_EQ(other.engine()->redoRecords.size(), 1) << "another book's step";
    }
}

#include "undo_test.moc"
