// The product meta: limits, pages per spread, page types, permissions, makeup
// pages, and the entries refused because they would break the book.
#include "doctest_helpers.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// Returns spread i of the scene, in container order.
CVGGraphicsItem *spread(CVGPageViewScene &s, int i)
{
    return dynamic_cast<CVGGraphicsItem *>(s.containers.at(i));
}

// Returns the pages-per-spread value of each spread in order, which the rows compare against whole
// lists.
QList<int> perSpread(CVGPageViewScene &s)
{
    QList<int> out;
    for (int i = 0; i < s.containers.size(); ++i)
        out << spread(s, i)->pagesPerContainer;
    return out;
}

// Returns the type of every page across all spreads, in page order.
QStringList types(CVGPageViewScene &s)
{
    QStringList out;
    for (int i = 0; i < s.pagesAll.size(); ++i)
        out << page(s, i)->pageType;
    return out;
}

// The order is minimum, maximum, step, new-page sample number. On a fresh scene the rows expect
// {0, 100, 1, 2}.
QList<int> limits(CVGPageViewScene &s)
{
    return {s.pagesMinCount, s.pagesMaxCount, s.pagesStep, s.newPageSampleNumber};
}

// A meta text fed to deserializeMeta, the return value it should give, and a check of the scene
// afterwards.
struct MetaRow
{
    const char *what;
    QString text;
    bool ok;
    std::function<bool(CVGPageViewScene &)> check;
};

// Every row runs against five single-page spreads. Spread indexes past the end go to the last
// spread, and negative ones go to the first, except -1, which means the last. So spread 7 and
// spread -1 both change index 4, and of -5 and -9 the later one sets index 0 to 4. Per-spread page
// counts of 0 and 65 are expected to be refused, while 64 is kept. A later "any" entry overrides
// an earlier single index.
TEST(ProductMeta, Entries)
{
    // Page 0 gets type cover, and every other page gets inner. Rows prepend or append ALLOW
    // sections to this to test ordering.
    const QString typed = "<PAGES_TYPE_INDEX><A page=\"0\" type=\"cover\"/><A page=\"ANY\" type=\"inner\"/></PAGES_TYPE_INDEX>";
    const MetaRow rows[] = {
        {"a key in lower case sets its limit", "<M><LIMITS><A key=\"pagesmincount\">7</A></LIMITS></M>", true,
         [](CVGPageViewScene &s) { return limits(s) == QList<int>{7, 100, 1, 2}; }},
        {"an unknown key changes nothing", "<M><LIMITS><A key=\"pages\">7</A></LIMITS></M>", true,
         [](CVGPageViewScene &s) { return limits(s) == QList<int>{0, 100, 1, 2}; }},
        {"the last attribute is the key", "<M><LIMITS><A a=\"pagesMaxCount\" b=\"pagesStep\">3</A></LIMITS></M>", true,
         [](CVGPageViewScene &s) { return limits(s) == QList<int>{0, 100, 3, 2}; }},
        {"all four limits", "<M><LIMITS><A key=\"pagesMinCount\">4</A><A key=\"pagesMaxCount\">40</A>"
                            "<A key=\"pagesStep\">2</A><A key=\"newPageSampleNumber\"><![CDATA[3]]></A></LIMITS></M>",
         true, [](CVGPageViewScene &s) { return limits(s) == QList<int>{4, 40, 2, 3}; }},
        {"a minimum above the default maximum, then a larger maximum",
         "<M><LIMITS><A key=\"pagesMinCount\">120</A><A key=\"pagesMaxCount\">200</A></LIMITS></M>", true,
         [](CVGPageViewScene &s) { return limits(s) == QList<int>{120, 200, 1, 2}; }},
        {"refused: a step below 1", "<M><LIMITS><A key=\"pagesStep\">0</A></LIMITS></M>", true,
         [](CVGPageViewScene &s) { return s.pagesStep == 1; }},
        {"refused: a maximum below the minimum",
         "<M><LIMITS><A key=\"pagesMinCount\">20</A><A key=\"pagesMaxCount\">10</A></LIMITS></M>", true,
         [](CVGPageViewScene &s) { return limits(s) == QList<int>{0, 100, 1, 2}; }},
        {"refused: 0 and 65 pages per spread",
         "<M><PAGES_PER_SPREAD><A spread=\"0\" pages=\"0\"/><A spread=\"1\" pages=\"65\"/><A spread=\"2\" pages=\"64\"/>"
         "</PAGES_PER_SPREAD></M>",
         true, [](CVGPageViewScene &s) { return perSpread(s) == QList<int>{1, 1, 64, 1, 1}; }},
        {"spread 7 of 5 is the last", "<M><PAGES_PER_SPREAD><A spread=\"7\" pages=\"3\"/></PAGES_PER_SPREAD></M>", true,
         [](CVGPageViewScene &s) { return perSpread(s) == QList<int>{1, 1, 1, 1, 3}; }},
        {"spread -1 is the last", "<M><PAGES_PER_SPREAD><A spread=\"-1\" pages=\"3\"/></PAGES_PER_SPREAD></M>", true,
         [](CVGPageViewScene &s) { return perSpread(s) == QList<int>{1, 1, 1, 1, 3}; }},
        {"spreads -5 and -9 are the first",
         "<M><PAGES_PER_SPREAD><A spread=\"-5\" pages=\"3\"/><A spread=\"-9\" pages=\"4\"/></PAGES_PER_SPREAD></M>", true,
         [](CVGPageViewScene &s) { return perSpread(s) == QList<int>{4, 1, 1, 1, 1}; }},
        {"spread 0 then any: any wins",
         "<M><PAGES_PER_SPREAD><A spread=\"0\" pages=\"3\"/><A SPREAD=\"any\" PAGES=\"2\"/></PAGES_PER_SPREAD></M>", true,
         [](CVGPageViewScene &s) { return perSpread(s) == QList<int>{2, 2, 2, 2, 2}; }},
        {"an index that is no number changes nothing",
         "<M><PAGES_PER_SPREAD><A spread=\"x\" pages=\"3\"/></PAGES_PER_SPREAD></M>", true,
         [](CVGPageViewScene &s) { return perSpread(s) == QList<int>{1, 1, 1, 1, 1}; }},
        {"page 0 then ANY", "<M>" + typed + "</M>", true,
         [](CVGPageViewScene &s) { return types(s) == QStringList{"cover", "inner", "inner", "inner", "inner"}; }},
        {"any then page 0 gives the same",
         "<M><PAGES_TYPE_INDEX><A page=\"any\" type=\"inner\"/><A page=\"0\" type=\"cover\"/></PAGES_TYPE_INDEX></M>", true,
         [](CVGPageViewScene &s) { return types(s) == QStringList{"cover", "inner", "inner", "inner", "inner"}; }},
        {"ALLOW before the types grants nothing",
         "<M><ALLOW operation=\"DELETE\"><A type=\"inner\"/></ALLOW>" + typed + "</M>", true,
         [](CVGPageViewScene &s) { return !page(s, 1)->allowDelete; }},
        {"ALLOW compares types without case",
         "<M>" + typed + "<ALLOW operation=\"move\"><A type=\"INNER\"/></ALLOW></M>", true,
         [](CVGPageViewScene &s) { return page(s, 1)->allowMove && !page(s, 0)->allowMove; }},
        {"every keyword", "<M>" + typed + "<ALLOW operation=\"DELETE\"><A type=\"cover\"/></ALLOW>"
                                  "<ALLOW operation=\"CHANGE_LAYOUT\"><A type=\"cover\"/></ALLOW>"
                                  "<ALLOW operation=\"EDIT_LAYOUT\"><A type=\"cover\"/></ALLOW>"
                                  "<ALLOW operation=\"EDIT_ELEMENTS_CONTENT\"><A type=\"cover\"/></ALLOW>"
                                  "<ALLOW operation=\"ADD_AFTER\"><A type=\"cover\"/></ALLOW>"
                                  "<ALLOW operation=\"ADD_BEFORE\"><A type=\"cover\"/></ALLOW>"
                                  "<ALLOW operation=\"FLY\"><A type=\"cover\"/></ALLOW></M>",
         true,
         [](CVGPageViewScene &s) {
             // MOVE is the only keyword missing from this row, so allowMove must stay false. FLY
             // has no flag checked here.
             CVGGraphicsItem *p = page(s, 0);
             return p->allowDelete && !p->allowMove && p->allowChangeLayout && p->allowEditLayout && p->allowEditContent
                 && p->allowAddAfter && p->allowAddBefore;
         }},
        {"Operation spelled with a capital is no section",
         "<M>" + typed + "<ALLOW Operation=\"MOVE\"><A type=\"inner\"/></ALLOW></M>", true,
         [](CVGPageViewScene &s) { return !page(s, 1)->allowMove; }},
        {"no MAKEUP keeps the makeup pages", "<M/>", true, [](CVGPageViewScene &s) { return s.makeupPages.size() == 1; }},
        {"two MAKEUP give two pages in order; plain text dropped, CDATA kept",
         "<M><MAKEUP type=\"a\" name=\"x&amp;y\">text<REGION type=\"makeup\"><TEXT><![CDATA[c]]></TEXT></REGION></MAKEUP>"
         "<makeup type=\"b\"/></M>",
         true,
         [](CVGPageViewScene &s) {
             // The second section is spelled in lower case and is still expected to count. The
             // &amp; entity in the name decodes to x&y, and the region's plain text is dropped
             // while its CDATA text "c" is kept.
             return s.makeupPages.size() == 2 && s.makeupPages[0].typeText == "a" && s.makeupPages[0].name == "x&y"
                 && s.makeupPages[0].children.size() == 1 && s.makeupPages[0].children[0].text == "c"
                 && s.makeupPages[0].children[0].kind == 3 && s.makeupPages[1].typeText == "b";
         }},
        {"an empty text is false and changes nothing", "", false,
         [](CVGPageViewScene &s) { return limits(s) == QList<int>{0, 100, 1, 2}; }},
        {"not well-formed: entries before the error stay",
         "<M><LIMITS><A key=\"pagesMinCount\">5</A></LIMITS><LIMITS><A key=\"pagesStep\">", false,
         [](CVGPageViewScene &s) { return limits(s) == QList<int>{5, 100, 1, 2}; }},
        {"a DTD is refused", "<!DOCTYPE m [<!ENTITY n \"5\">]><M><LIMITS><A key=\"pagesMinCount\">&n;</A></LIMITS></M>",
         false, [](CVGPageViewScene &s) { return s.pagesMinCount == 0; }},
    };
    // Each scene gets five spreads of one page and a single makeup record typed "old". This lets
    // the rows tell whether MAKEUP sections replaced the seeded list or left it alone.
    for (const MetaRow &row : rows) {
        SCOPED_TRACE(row.what);
        auto scene = newScene();
        for (int i = 0; i < 5; ++i)
            addSpread(*scene, 1);
        CVGGIProxyItem old;
        old.typeText = "old";
        scene->makeupPages = {old};
        CVGXMLFactoryOld f(&storage());
        // A false result does not roll back the scene: the malformed row expects the limit read
        // before the error to stay.
        EXPECT_EQ(f.deserializeMeta(row.text, scene.get()), row.ok);
        EXPECT_TRUE(row.check(*scene));
    }
}

// A null scene is refused outright. On a scene with no spreads, the spread, page-type and
// permission calls report false. calcLimits fails on a value that is not a number but succeeds on
// an unknown key, which it simply ignores.
TEST(ProductMeta, NullSceneAndEmptyBook)
{
    CVGXMLFactoryOld f(&storage());
    EXPECT_FALSE(f.deserializeMeta("<M/>", nullptr));
    auto scene = newScene();
    EXPECT_FALSE(f.calcPagesPerContainer(scene.get(), "0", "2"));
    EXPECT_FALSE(f.calcPagesTypeIndex(scene.get(), "0", "a"));
    EXPECT_FALSE(f.calcAllowOperation(scene.get(), "a", "MOVE"));
    EXPECT_FALSE(f.calcLimits(scene.get(), "pagesStep", "x"));
    EXPECT_TRUE(f.calcLimits(scene.get(), "nothing", "3"));
}

TEST(ProductMeta, FixtureMeta)
{
    auto scene = newScene();
    addSpread(*scene, 1);
    addSpread(*scene, 2);
    QFile meta(styleFolder() + "/meta.xml");
    // ASSERT stops the test here, since an unreadable file would make every later expectation
    // meaningless.
    ASSERT_TRUE(meta.open(QIODevice::ReadOnly));
    CVGXMLFactoryOld f(&storage());
    EXPECT_TRUE(f.deserializeMeta(QString::fromUtf8(meta.readAll()), scene.get()));
    EXPECT_EQ(limits(*scene), (QList<int>{3, 41, 2, 1}));
    EXPECT_EQ(perSpread(*scene), (QList<int>{1, 2}));
    EXPECT_EQ(types(*scene), (QStringList{"cover", "inner", "inner"}));
    EXPECT_TRUE(page(*scene, 1)->allowDelete);
    EXPECT_FALSE(page(*scene, 0)->allowDelete);
    ASSERT_EQ(scene->makeupPages.size(), 1);
    EXPECT_EQ(scene->makeupPages[0].children.size(), 1);
}

} // namespace
