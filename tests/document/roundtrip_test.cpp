// Whole books and page lists through the readers and back, on the shared
// fixture: the writer's bytes equal the generator's, and a second pass gives
// the same bytes again.
#include "doctest_helpers.h"

#include "../common/bookfixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// The bool parameter is passed to makeBook and names the variants Plain and Hostile at
// instantiation.
class BookRoundTrip : public ::testing::TestWithParam<bool>
{
};

TEST_P(BookRoundTrip, WholeBook)
{
    QTemporaryDir dir;
    // A three-spread fixture is expected to read as 3 containers holding 5 pages.
    const QString text = bookfixture::makeBook(dir.path(), 3, GetParam(), false);
    ASSERT_FALSE(text.isEmpty());

    auto scene = newScene();
    bool ok = false;
    readBook(text, *scene, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(scene->containers.size(), 3);
    EXPECT_EQ(scene->pagesAll.size(), 5);
    const QString written = writeBook(*scene);
    QString why;
    EXPECT_TRUE(xmllintOk(written, &why)) << why.toStdString();
    // compareBooks gives an empty string when the books match and a readable difference otherwise.
    // The exact comparison then requires identical bytes.
    EXPECT_EQ(compareBooks(text, written), QString());
    EXPECT_EQ(written, text);

    auto again = newScene();
    // Reading the written text and writing it again must give the same bytes, so a second pass
    // changes nothing.
    readBook(written, *again, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(writeBook(*again), written);
}

TEST_P(BookRoundTrip, PageListThroughRecords)
{
    QTemporaryDir dir;
    const QString text = bookfixture::makeBook(dir.path(), 2, GetParam(), false);
    auto scene = newScene();
    bool ok = false;
    readBook(text, *scene, &ok);
    ASSERT_TRUE(ok);
    // first() is taken unchecked, so each fixture page must hold at least one child. Each record
    // should then report exactly one selected child.
    for (QGraphicsItem *g : scene->pagesAll) {
        // Selection travels with the clipboard.
        auto *p = dynamic_cast<CVGGraphicsItem *>(g);
        dynamic_cast<CVGGraphicsItem *>(p->childItems().first())->selected = true;
    }
    CVGXMLFactoryOld f(&storage());
    const QString list = f.serialize(&scene->pagesAll);
    QString why;
    EXPECT_TRUE(xmllintOk(list, &why)) << why.toStdString();

    const QList<CVGGIProxyItem> records = f.deserialize(list);
    ASSERT_EQ(records.size(), scene->pagesAll.size());
    auto fresh = newScene();
    for (const CVGGIProxyItem &rec : records) {
        EXPECT_EQ(rec.selectedChilds, 1);
        // Each record is rebuilt as a page under a new spread item. equalize copies its values,
        // while rect, guids, name and child selection are set by hand.
        CVGGraphicsItem *spread = fresh->createItem(nullptr);
        CVGGraphicsItem *p = fresh->createItem(spread);
        rec.equalize(p);
        // What a record carries but leaves to its caller.
        p->setRect(rec.rect);
        p->guid = rec.guid;
        p->guidImage = rec.guidImage;
        p->guidMask = rec.guidMask;
        p->name = rec.name;
        for (const CVGGIProxyItem &child : rec.children) {
            CVGGraphicsItem *c = fresh->createItem(p);
            child.equalize(c);
            c->guid = child.guid;
            c->guidImage = child.guidImage;
            c->guidMask = child.guidMask;
            c->name = child.name;
            c->selected = child.selected;
        }
        fresh->addItem(spread, 0);
    }
    // The rebuilt scene must write the same list text byte for byte.
    EXPECT_EQ(f.serialize(&fresh->pagesAll), list);
}

// Runs both tests once with false and once with true.
INSTANTIATE_TEST_SUITE_P(PlainAndHostile, BookRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Hostile" : "Plain"; });

} // namespace
