// The book scene's data side without a page view: lists, sizes, page order,
// round-robin walks and the permission pass with makeup templates.
#include "../common/bookfixture.h"

#include <document/cvgxmlfactoryold.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>
#include <render/cvgpgundoengine.h>
#include <storage/cvgstorage.h>

#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <functional>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Null parents and the fixture's storage. The unique_ptr destroys the scene, and the items it
// owns, at the end of each test.
std::unique_ptr<CVGPageViewScene> newScene()
{
    return std::make_unique<CVGPageViewScene>(nullptr, &bookfixture::storage(), nullptr);
}

// Null for any item that is not a `CVGGraphicsItem`.
CVGGraphicsItem *item(QGraphicsItem *g)
{
    return dynamic_cast<CVGGraphicsItem *>(g);
}

// A spread of pages with the given widths and heights, entered into the scene.
CVGGraphicsItem *addSpread(CVGPageViewScene &s, const QList<QSizeF> &pages)
{
    CVGGraphicsItem *spread = s.createItem(nullptr);
    for (const QSizeF &size : pages) {
        CVGGraphicsItem *p = s.createItem(spread);
        p->setRect(QRectF(QPointF(0, 0), size));
    }
    // The pages are made as children of the spread before it is entered, and the tests below read
    // the spread's size and the page lists as built from them.
    s.addItem(spread, 0);
    return spread;
}

// That many A4 pages, 210 x 297.
CVGGraphicsItem *addSpread(CVGPageViewScene &s, int pages)
{
    return addSpread(s, QVector<QSizeF>(pages, QSizeF(210, 297)).toList());
}

QStringList names(const QList<QGraphicsItem *> &items)
{
    QStringList out;
    for (QGraphicsItem *g : items)
        out << item(g)->name;
    return out;
}

// Names every page p1, p2, ... in book order.
void namePages(CVGPageViewScene &s)
{
    // Names are given by position at the time of the call, so after a reorganisation "p3" still
    // means the page that was third.
    for (int i = 0; i < s.pagesAll.size(); ++i)
        item(s.pagesAll[i])->name = QStringLiteral("p%1").arg(i + 1);
}

// Spreads of 1, 2 and 2 pages give 3 containers and 5 pages. Each page takes its index in
// `pagesAll` as `orderGlobal`, is a page at depth 1 and shares the scene's storage. An item
// created under a page is a region at depth 2.
TEST(BookScene, LevelsAndLists)
{
    auto s = newScene();
    EXPECT_EQ(s->itemIndexMethod(), QGraphicsScene::NoIndex);
    EXPECT_EQ(s->pagesMaxCount, 100);
    for (int n : {1, 2, 2})
        addSpread(*s, n);
    EXPECT_EQ(s->countContainers, 3);
    EXPECT_EQ(s->countPages, 5);
    ASSERT_EQ(s->pagesAll.size(), 5);
    for (int i = 0; i < 5; ++i) {
        CVGGraphicsItem *p = item(s->pagesAll[i]);
        EXPECT_EQ(p->orderGlobal, i);
        EXPECT_EQ(p->type, int(CVGGraphicsItem::VGGI_PAGE));
        EXPECT_EQ(p->depth, 1);
        EXPECT_EQ(p->storage, &bookfixture::storage());
    }
    CVGGraphicsItem *region = s->createItem(s->pagesAll[1]);
    EXPECT_EQ(region->type, int(CVGGraphicsItem::VGGI_REGION));
    EXPECT_EQ(region->depth, 2);
    EXPECT_EQ(region->scene(), s.get());
    // A spread that already has a parent is not entered again.
    CVGGraphicsItem *stray = s->createItem(nullptr);
    s->addItem(item(s->containers[0]), 0);
    EXPECT_EQ(s->containers.size(), 3);
    // The stray spread was never passed to `addItem`, so the test deletes it itself.
    delete stray;
}

// The pages sit side by side: widths 100.7 + 100.7 = 201.4 give a spread width of 201, and the
// height is the larger of 150 and 149.5. The second page starts at x = 100.7 with local order 1.
TEST(BookScene, SpreadSizeAndPlaces)
{
    auto s = newScene();
    CVGGraphicsItem *spread = addSpread(*s, {QSizeF(100.7, 150), QSizeF(100.7, 149.5)});
    EXPECT_EQ(spread->rect.size(), QSizeF(201, 150));
    EXPECT_EQ(spread->countLive, 2);
    EXPECT_EQ(item(s->pagesAll[0])->rect.topLeft(), QPointF(0, 0));
    EXPECT_EQ(item(s->pagesAll[1])->rect.topLeft(), QPointF(100.7, 0));
    EXPECT_EQ(item(s->pagesAll[1])->orderLocal, 1);
    EXPECT_EQ(s->maxContainerWidth, 201);

    // Pages on their way out give their spread no size; a spread on its way
    // out counts for no maximum.
    CVGGraphicsItem *other = addSpread(*s, {QSizeF(300, 300)});
    EXPECT_EQ(s->maxContainerWidth, 300);
    // One page removing and the other removed: neither counts, so the spread's size is 0 x 0 and
    // its live count 0.
    item(s->pagesAll[0])->setStateDel(CVGGraphicsItem::VGGI_REMOVING);
    item(s->pagesAll[1])->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
    s->calcContainerProperties(spread);
    EXPECT_EQ(spread->rect.size(), QSizeF(0, 0));
    EXPECT_EQ(spread->countLive, 0);
    other->setStateDel(CVGGraphicsItem::VGGI_REMOVING);
    s->calcContainerProperties(spread);
    EXPECT_EQ(s->maxContainerWidth, 0);
    // A null spread must be accepted without effect on the checks above.
    s->calcContainerProperties(nullptr);
}

// An empty scene gives null from both walks. Three pages cycle p1, p2, p3 and back to p1.
// `setIterFromItem` makes the next pick that page. A walk over one selected page returns it every
// time, and null once the selection is cleared.
TEST(BookScene, RoundRobin)
{
    auto s = newScene();
    EXPECT_EQ(s->getPageFromIterLoop(), nullptr);
    EXPECT_EQ(s->getContainerFromIterLoop(), nullptr);
    addSpread(*s, 1);
    addSpread(*s, 2);
    namePages(*s);
    QStringList got;
    for (int i = 0; i < 4; ++i)
        got << s->getPageFromIterLoop()->name;
    EXPECT_EQ(got, (QStringList{"p1", "p2", "p3", "p1"}));
    s->setIterFromItem(item(s->pagesAll[2]));
    EXPECT_EQ(s->getPageFromIterLoop()->name, "p3");
    s->pagesSelected = {s->pagesAll[1]};
    EXPECT_EQ(s->getPageSelectedFromIterLoop()->name, "p2");
    EXPECT_EQ(s->getPageSelectedFromIterLoop()->name, "p2");
    s->clearPagesSelected();
    EXPECT_EQ(s->getPageSelectedFromIterLoop(), nullptr);
}

// Passing the current order back leaves the pages, spreads and removal queue as they were.
TEST(BookScene, ReorganizeInTheSameOrderRemovesNothing)
{
    auto s = newScene();
    addSpread(*s, 2);
    addSpread(*s, 2);
    namePages(*s);
    s->reorganizePages(s->pagesAll);
    EXPECT_EQ(names(s->pagesAll), (QStringList{"p1", "p2", "p3", "p4"}));
    EXPECT_EQ(s->countContainers, 2);
    EXPECT_TRUE(s->itemsToRemove.isEmpty());
    EXPECT_EQ(names(s->containers[1]->childItems()), (QStringList{"p3", "p4"}));
}

// Dropping p3 and p4 empties the second spread. It is marked removing, scaled to zero and flagged
// for a metric notice, and it drops out of the count while it stays in `containers`.
TEST(BookScene, ReorganizeRemovesAWholeSpread)
{
    auto s = newScene();
    for (int i = 0; i < 3; ++i)
        addSpread(*s, 2);
    namePages(*s);
    CVGGraphicsItem *second = item(s->containers[1]);
    QList<QGraphicsItem *> keep = s->pagesAll;
    // Index 3 goes before index 2, so the second removal still hits p3.
    keep.removeAt(3);
    keep.removeAt(2);
    s->reorganizePages(keep);
    EXPECT_EQ(second->stateDel, int(CVGGraphicsItem::VGGI_REMOVING));
    EXPECT_EQ(second->layoutScale, 0.0);
    EXPECT_TRUE(second->notifyMetricEnd);
    EXPECT_EQ(s->countContainers, 2);
    EXPECT_EQ(s->containers.size(), 3);  // until the view's synchronisation
    // Its pages leave with it, not one by one.
    EXPECT_EQ(names(second->childItems()), (QStringList{"p3", "p4"}));
    EXPECT_EQ(names(s->pagesAll), (QStringList{"p1", "p2", "p5", "p6"}));
}

// Dropping p2 and p3 leaves p1, p4, p5 and p6, which refill the spreads two at a time: {p1, p4}
// and {p5, p6}. The third spread is left empty, so it is marked removed, queued and dropped from
// `containers`. The dropped pages are detached and marked removing.
TEST(BookScene, ReorganizeRefillsSpreadsInOrder)
{
    auto s = newScene();
    for (int i = 0; i < 3; ++i)
        addSpread(*s, 2);
    namePages(*s);
    CVGGraphicsItem *third = item(s->containers[2]);
    CVGGraphicsItem *p2 = item(s->pagesAll[1]);
    QList<QGraphicsItem *> keep = s->pagesAll;
    keep.removeAt(2);
    keep.removeAt(1);
    s->reorganizePages(keep);
    EXPECT_EQ(names(s->containers[0]->childItems()), (QStringList{"p1", "p4"}));
    EXPECT_EQ(names(s->containers[1]->childItems()), (QStringList{"p5", "p6"}));
    EXPECT_EQ(third->stateDel, int(CVGGraphicsItem::VGGI_REMOVED));
    EXPECT_TRUE(s->itemsToRemove.contains(third));
    EXPECT_TRUE(s->hasItemsToRemove());
    s->queueRemoval(third);  // once only
    EXPECT_EQ(s->itemsToRemove.count(third), 1);
    EXPECT_FALSE(s->containers.contains(third));
    EXPECT_EQ(p2->stateDel, int(CVGGraphicsItem::VGGI_REMOVING));
    EXPECT_EQ(p2->parentItem(), nullptr);
    EXPECT_TRUE(p2->notifyMetricEnd);
    EXPECT_EQ(s->countPages, 4);
    EXPECT_EQ(item(s->pagesAll[1])->orderGlobal, 1);
}

// A row's bad order, built from the scene it will be passed to.
struct RefusedOrder
{
    const char *what;
    std::function<QList<QGraphicsItem *>(CVGPageViewScene &)> order;
};

// Every row hands `reorganizePages` a list it must reject. Afterwards the scene must be exactly as
// built: four live pages in two spreads and nothing queued for removal.
TEST(BookScene, ReorganizeRefusesAListTheSpreadsCannotTakeBack)
{
    const RefusedOrder rows[] = {
        {"a page more than the spreads hold",
         [](CVGPageViewScene &s) {
             QList<QGraphicsItem *> l = s.pagesAll;
             // The page is made under a spread, then detached and typed as a page, so it belongs
             // to no spread.
             CVGGraphicsItem *extra = s.createItem(s.containers[0]);
             extra->setParentItem(nullptr);
             extra->setType(CVGGraphicsItem::VGGI_PAGE);
             l.append(extra);
             return l;
         }},
        {"a page twice", [](CVGPageViewScene &s) { return s.pagesAll + QList<QGraphicsItem *>{s.pagesAll[0]}; }},
        {"a null entry", [](CVGPageViewScene &s) { return s.pagesAll + QList<QGraphicsItem *>{nullptr}; }},
        {"a content item", [](CVGPageViewScene &s) {
             QList<QGraphicsItem *> l = s.pagesAll;
             // The second page is replaced by a new item created inside it.
             l[1] = s.createItem(s.pagesAll[1]);
             return l;
         }},
        {"all pages of the second spread left out and one more page than the first takes",
         [](CVGPageViewScene &s) {
             // Three entries where the first spread holds two, and no page of the second spread.
             CVGGraphicsItem *extra = s.createItem(nullptr);
             extra->setType(CVGGraphicsItem::VGGI_PAGE);
             return QList<QGraphicsItem *>{s.pagesAll[0], s.pagesAll[1], extra};
         }},
    };
    for (const RefusedOrder &row : rows) {
        SCOPED_TRACE(row.what);
        auto s = newScene();
        addSpread(*s, 2);
        addSpread(*s, 2);
        namePages(*s);
        const QList<QGraphicsItem *> order = row.order(*s);
        s->reorganizePages(order);
        EXPECT_EQ(names(s->pagesAll), (QStringList{"p1", "p2", "p3", "p4"}));
        EXPECT_EQ(names(s->containers[0]->childItems()), (QStringList{"p1", "p2"}));
        EXPECT_EQ(names(s->containers[1]->childItems()), (QStringList{"p3", "p4"}));
        EXPECT_TRUE(s->itemsToRemove.isEmpty());
        EXPECT_EQ(s->countContainers, 2);
        for (QGraphicsItem *g : s->pagesAll)
            EXPECT_EQ(item(g)->stateDel, int(CVGGraphicsItem::VGGI_LIVE));
    }
}

// An empty meta returns false, clears each page's type, forbids moving and locks the page.
TEST(BookScene, EmptyMetaClearsTypesAndLocksPages)
{
    auto s = newScene();
    addSpread(*s, 2);
    CVGGraphicsItem *p = item(s->pagesAll[0]);
    p->pageType = QStringLiteral("old");
    p->allowMove = true;
    p->lock = 0;
    EXPECT_FALSE(s->setPagePermission(QString()));
    EXPECT_TRUE(p->pageType.isEmpty());
    EXPECT_FALSE(p->allowMove);
    EXPECT_EQ(p->lock, 1);
}

// A page of type "inner" holding `makeups` makeup items and one photo.
CVGGraphicsItem *makeupPage(CVGPageViewScene &s, int makeups)
{
    // Each call adds a new one-page spread, so its page is the last in `pagesAll`.
    addSpread(s, 1);
    CVGGraphicsItem *p = item(s.pagesAll.last());
    for (int i = 0; i < makeups; ++i)
        s.createItem(p)->kind = CVGGraphicsItem::VGGI_KIND_MAKEUP;
    s.createItem(p)->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
    return p;
}

// Every page is typed "inner" and granted EDIT_ELEMENTS_CONTENT. The template's children m0, m1
// and so on are 5 x 5 makeup regions, each at left = its index. The rows expect the template type
// "INNER" to match the page type "inner".
QString meta(int templateChildren)
{
    QString regions;
    for (int i = 0; i < templateChildren; ++i)
        regions += QStringLiteral("<REGION type=\"makeup\" name=\"m%1\" left=\"%1\" width=\"5\" height=\"5\"/>").arg(i);
    return QStringLiteral("<M><PAGES_TYPE_INDEX><A page=\"ANY\" type=\"inner\"/></PAGES_TYPE_INDEX>"
                          "<ALLOW operation=\"EDIT_ELEMENTS_CONTENT\"><A type=\"inner\"/></ALLOW>"
                          "<MAKEUP type=\"INNER\" side1=\"7\" v_lines=\"10,FF0000\">%1</MAKEUP></M>")
        .arg(regions);
}

// updated is the smaller of own and template_, created is what the template has beyond own, and
// removed is what own has beyond the template. For example, 5 own against 3 in the template
// updates 3, creates none and removes 2.
struct MakeupRow
{
    int own;        // makeup items on the page
    int template_;  // makeup children of the template
    int updated;
    int created;
    int removed;
};

TEST(BookScene, MakeupTemplates)
{
    const MakeupRow rows[] = {{1, 3, 1, 2, 0}, {5, 3, 3, 0, 2}, {2, 2, 2, 0, 0}, {0, 1, 0, 1, 0}};
    for (const MakeupRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.own << " own, " << row.template_ << " in the template");
        auto s = newScene();
        CVGGraphicsItem *p = makeupPage(*s, row.own);
        EXPECT_TRUE(s->setPagePermission(meta(row.template_)));
        // Photos are skipped. `live` counts makeup items still live; `named` counts those that
        // took the template's width of 5.
        int live = 0, named = 0;
        for (QGraphicsItem *g : p->childItems()) {
            CVGGraphicsItem *c = item(g);
            if (c->kind != CVGGraphicsItem::VGGI_KIND_MAKEUP)
                continue;
            if (c->stateDel == CVGGraphicsItem::VGGI_LIVE)
                ++live;
            if (c->rect.width() == 5)
                ++named;
        }
        EXPECT_EQ(live, row.updated + row.created);
        EXPECT_EQ(named, row.updated + row.created);
        EXPECT_EQ(s->itemsToRemove.size(), row.removed);
        // The template's side1 lands in `side[0]`, and its one v_lines entry becomes one line.
        EXPECT_EQ(p->side[0], "7");
        EXPECT_EQ(p->vLines.size(), 1);
        EXPECT_EQ(p->lock, 0);  // EDIT_ELEMENTS_CONTENT granted
    }

    // A page whose type matches no template loses its makeup items.
    auto s = newScene();
    CVGGraphicsItem *p = makeupPage(*s, 2);
    // With the template typed "cover", nothing matches an inner page. Both makeup items are queued
    // as removed but are still children of the page.
    EXPECT_TRUE(s->setPagePermission(meta(1).replace("type=\"INNER\"", "type=\"cover\"")));
    EXPECT_EQ(s->itemsToRemove.size(), 2);
    for (QGraphicsItem *g : s->itemsToRemove) {
        EXPECT_EQ(item(g)->stateDel, int(CVGGraphicsItem::VGGI_REMOVED));
        EXPECT_EQ(g->parentItem(), p);
    }
}

// The first makeup item holds OLDKEY once. The pass must release it and count the template's
// NEWKEY once, and a second pass must not count NEWKEY twice. Deleting the item at the end brings
// NEWKEY back to 0.
TEST(BookScene, PermissionPassKeepsUseCountsBalanced)
{
    CVGStorage &st = bookfixture::storage();
    auto s = newScene();
    CVGGraphicsItem *p = makeupPage(*s, 2);
    CVGGraphicsItem *first = nullptr;
    for (QGraphicsItem *g : p->childItems())
        if (!first && item(g)->kind == CVGGraphicsItem::VGGI_KIND_MAKEUP)
            first = item(g);
    first->hashUseSrc = "OLDKEY";
    first->addHashUseSrc();
    const QString meta = QStringLiteral(
        "<M><PAGES_TYPE_INDEX><A page=\"ANY\" type=\"inner\"/></PAGES_TYPE_INDEX>"
        "<MAKEUP type=\"inner\"><REGION type=\"makeup\" width=\"5\" height=\"5\">"
        "<MASK _hashUse=\"NEWKEY\" src=\"style:\\\\borders/b1.png\"/></REGION></MAKEUP></M>");
    EXPECT_TRUE(s->setPagePermission(meta));
    EXPECT_EQ(st.valieHashBookUse("OLDKEY"), 0);
    EXPECT_EQ(st.valieHashBookUse("NEWKEY"), 1);
    EXPECT_EQ(first->hashUseSrc, QByteArray("NEWKEY"));
    // Again: the same key is given back and counted again.
    EXPECT_TRUE(s->calcPagePermission());
    EXPECT_EQ(st.valieHashBookUse("NEWKEY"), 1);
    // The second makeup item left over went to removal; deleting it later
    // releases what it holds.
    EXPECT_EQ(s->itemsToRemove.size(), 1);
    s->deleteItem(first);
    EXPECT_EQ(st.valieHashBookUse("NEWKEY"), 0);
}

// A fixture book read with the old XML factory, then given the style's meta: the first page
// becomes the cover in a one-page spread, and the others become inner pages.
TEST(BookScene, FixtureBookWithItsMeta)
{
    QTemporaryDir dir;
    const QString text = bookfixture::makeBook(dir.path(), 3, false, false);
    auto s = newScene();
    CVGXMLFactoryOld f(&bookfixture::storage());
    ASSERT_TRUE(f.deserialize(text, s.get()));
    QFile meta(bookfixture::styleFolder() + "/meta.xml");
    ASSERT_TRUE(meta.open(QIODevice::ReadOnly));
    EXPECT_TRUE(s->setPagePermission(QString::fromUtf8(meta.readAll())));
    EXPECT_EQ(item(s->pagesAll[0])->pageType, "cover");
    EXPECT_EQ(item(s->pagesAll[1])->pageType, "inner");
    EXPECT_EQ(item(s->containers[0])->pagesPerContainer, 1);
    // The cover's makeup item follows the template; inner pages have none.
    int coverMakeup = 0;
    for (QGraphicsItem *g : s->pagesAll[0]->childItems())
        if (item(g)->kind == CVGGraphicsItem::VGGI_KIND_MAKEUP && item(g)->stateDel == 0)
            coverMakeup += item(g)->rect.height() == 297 ? 1 : 0;
    EXPECT_EQ(coverMakeup, 1);
    EXPECT_EQ(s->itemsToRemove.size(), 4);  // one on each inner page
}

// The region's content key is counted once. Taken out of the scene and detached, hibernating
// releases the key, and a second hibernation does not list the region twice. Bringing it back
// under the page counts the key again, and deleting the region releases it.
TEST(BookScene, HibernateReleasesAndRestoresUses)
{
    auto s = newScene();
    addSpread(*s, 1);
    CVGGraphicsItem *p = item(s->pagesAll[0]);
    CVGGraphicsItem *r = s->createItem(p);
    r->hashUseContent = "HIB";
    r->addHashUseContent();
    CVGStorage &st = bookfixture::storage();
    EXPECT_EQ(st.valieHashBookUse("HIB"), 1);
    s->removeItem(r);
    r->setParentItem(nullptr);
    s->hibernateItem(r, 0);
    EXPECT_EQ(st.valieHashBookUse("HIB"), 0);
    EXPECT_TRUE(s->itemsHibernated.contains(r));
    s->hibernateItem(r, 0);  // once only
    EXPECT_EQ(s->itemsHibernated.count(r), 1);
    s->unhibernateItem(r, p, 0);
    EXPECT_EQ(st.valieHashBookUse("HIB"), 1);
    EXPECT_FALSE(s->itemsHibernated.contains(r));
    s->deleteItem(r);
    EXPECT_EQ(st.valieHashBookUse("HIB"), 0);
}

// With a page dropped between `beginUndo` and `commitUndo`, the scene must have created an undo
// engine holding exactly one record.
TEST(BookScene, PageStructureUndo)
{
    auto s = newScene();
    s->commitUndo();  // no engine yet: nothing
    EXPECT_EQ(s->undoEngine, nullptr);
    addSpread(*s, 2);
    addSpread(*s, 2);
    namePages(*s);
    s->beginUndo();
    QList<QGraphicsItem *> keep = s->pagesAll;
    keep.removeLast();
    s->reorganizePages(keep);
    s->commitUndo();
    ASSERT_NE(s->undoEngine, nullptr);
    EXPECT_EQ(s->undoEngine->undoRecords.size(), 1);
    // The engine goes with the scene, before the items it holds.
}

} // namespace
