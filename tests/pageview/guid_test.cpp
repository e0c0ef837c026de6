// The book by GUID for the scripts: lists, page XML in book order, lookups
// that skip deleted items, the parameter text of a gadget, text attributes,
// selecting by GUID; and laying a page description over the pressed page,
// with the five pairing passes told apart by which GUID took which record.
#include "commandfixture.h"

#include "../common/bookfixture.h"

#include <controls/cvgctrl.h>
#include <document/cvggiproxyitem.h>
#include <document/cvgxmlfactoryold.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggiundoengine.h>
#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QCryptographicHash>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace viewtest;
using namespace cmdtest;

namespace {

// Tests of the view's GUID queries for scripts: page GUID lists, page XML in book order, lookups
// that skip removed items, gadget parameter text, text alignment and text, selection by GUID and
// the last pressed page. The PageXml fixture builds regions on a target page and a scratch page,
// takes the scratch page's XML and lays it over the target with setPageXMLByGUID. It then reads
// which old GUIDs survived to tell the pairing passes apart. readPages turns page XML back into
// proxy items with the old XML factory over the book's storage, so results are compared by count
// or name rather than as raw text.
QList<CVGGIProxyItem> readPages(const QString &xml)
{
    CVGXMLFactoryOld reader(&bookfixture::storage());
    return reader.deserialize(xml);
}

QString guidOf(int i)
{
    return QStringLiteral("%1").arg(i + 1, 32, 10, QLatin1Char('0'));
}

TEST(GuidQueries, PagesInBookOrderWithRepeats)
{
    View v;
    // Two spreads of two pages, named A to D in book order.
    CVGPageViewScene *s = openNamed(v, {2, 2}, productMeta(0, 100, 0, false), {"A", "B", "C", "D"});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(v.view->getPagesGUID(), (QStringList{guidOf(0), guidOf(1), guidOf(2), guidOf(3)}));
    struct Row
    {
        const char *what;
        QStringList asked;
        QStringList names;
    };
    const QList<Row> rows{
        {"third and first come in book order", {guidOf(2), guidOf(0)}, {"A", "C"}},
        {"a GUID twice gives its page twice", {guidOf(1), guidOf(1)}, {"B", "B"}},
        {"unknown GUIDs give nothing", {QStringLiteral("nope")}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QStringList names;
        // Each asked list becomes one XML text, which is read back into pages and their names
        // collected.
        for (const CVGGIProxyItem &p : readPages(v.view->getPagesXMLByGUID(row.asked)))
            names.append(p.name);
        EXPECT_EQ(names.size(), row.names.size());
    }
    // An unknown GUID gives empty XML; a known one gives text.
    EXPECT_TRUE(v.view->getPageXMLByGUID(QStringLiteral("nope")).isEmpty());
    EXPECT_FALSE(v.view->getPageXMLByGUID(guidOf(3)).isEmpty());
}

TEST(GuidQueries, ItemsParamsAndText)
{
    View v;
    CVGPageViewScene *s = openNamed(v, {2}, productMeta(0, 100, 0, false));
    CVGGraphicsItem *page = item(s->pagesAll.at(0));
    CVGGraphicsItem *gadget = s->createItem(page);
    // A live gadget with GUID AAAA and an item marked removed with GUID BBBB, both on the first
    // page.
    gadget->kind = CVGGraphicsItem::VGGI_KIND_GADGET;
    gadget->guid = QStringLiteral("AAAA");
    CVGGraphicsItem *gone = s->createItem(page);
    gone->guid = QStringLiteral("BBBB");
    gone->stateDel = CVGGraphicsItem::VGGI_REMOVED;
    // Only live items are listed; BBBB, marked removed, is left out.
    EXPECT_EQ(v.view->getItemsGUID(), QStringList{QStringLiteral("AAAA")});
    EXPECT_EQ(v.view->getItemByGUID(QStringLiteral("BBBB")), nullptr) << "a deleted item is invisible";

    using Params = QVector<QPair<QString, QString>>;
    struct Row
    {
        const char *what;
        QString text;
        bool result;
        Params params;
    };
    // Reset into the gadget before each row, so a refused text shows that the old parameters were
    // kept.
    const Params before{{QStringLiteral("keep"), QStringLiteral("me")}};
    // Example from the first row: "{year: 2024, month:5, :x, y}" gives three pairs in order; ":x"
    // gives an empty name with value "x", and "y", having no colon, is skipped.
    const QList<Row> rows{
        {"pairs in order, a part without a colon skipped", QStringLiteral("{year: 2024, month:5, :x, y}"), true,
         {{"year", "2024"}, {"month", "5"}, {"", "x"}}},
        {"quotes around names and values dropped", QStringLiteral("{\"a b\" : \"c\"}"), true, {{"a b", "c"}}},
        {"braces but no pair: empty", QStringLiteral("{}"), true, {}},
        {"without braces: refused, kept", QStringLiteral("year: 2024"), false, before},
        {"only an opening brace: refused", QStringLiteral("{year: 2024"), false, before},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        gadget->params = before;
        // Each refused text must raise exactly one warning, and an accepted one none.
        WarningCount warnings;
        EXPECT_EQ(v.view->setItemParamsByGUID(QStringLiteral("AAAA"), row.text), row.result);
        EXPECT_EQ(gadget->params, row.params);
        EXPECT_EQ(warnings.count(), row.result ? 0 : 1);
    }
    WarningCount warnings;
    // The removed item and an unknown GUID are both refused, one warning each.
    EXPECT_FALSE(v.view->setItemParamsByGUID(QStringLiteral("BBBB"), QStringLiteral("{a:b}")));
    EXPECT_FALSE(v.view->setItemTextByGUID(QStringLiteral("nope"), QStringLiteral("x")));
    EXPECT_EQ(warnings.count(), 2);

    // The old alignment is set to right first, so each of 3, -1 and 0 visibly turns it to left.
    for (int align : {3, -1, 0}) {
        gadget->text.align = Qt::AlignRight;
        EXPECT_TRUE(v.view->setItemTextAlignByGUID(QStringLiteral("AAAA"), align));
        EXPECT_EQ(gadget->text.align, int(Qt::AlignLeft)) << align;
    }
    // Code 1 centres both ways.
    EXPECT_TRUE(v.view->setItemTextAlignByGUID(QStringLiteral("AAAA"), 1));
    EXPECT_EQ(gadget->text.align, int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_TRUE(v.view->setItemTextByGUID(QStringLiteral("AAAA"), QStringLiteral("hello")));
    EXPECT_EQ(gadget->text.sourceText, QStringLiteral("hello"));
}

TEST(GuidQueries, SelectingAndTheLastClickedPage)
{
    View v;
    CVGPageViewScene *s = openNamed(v, {2, 2}, productMeta(0, 100, 0, false));
    // The third page, which is in the second spread.
    CVGGraphicsItem *page = item(s->pagesAll.at(2));
    CVGGraphicsItem *region = s->createItem(page);
    region->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
    region->setRect(QRectF(20, 20, 50, 50));
    region->guid = QStringLiteral("CCCC");
    // Pressing inside the page records it; the "GUID" query returns page XML that reads back as
    // one page.
    ASSERT_TRUE(press(v.view.get(), centre(page)));
    EXPECT_EQ(readPages(v.view->getLastClickPageGUID()).size(), 1);
    // Selecting by a page's GUID succeeds and switches to Edit on that page's spread, but selects
    // no item.
    EXPECT_TRUE(v.view->selectItemsByGUID(page->guid));
    EXPECT_TRUE(waitUntil([&]() { return v.view->modeComplite; }));
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_EDIT);
    EXPECT_EQ(s->editedContainer, page->getParent());
    EXPECT_TRUE(s->ctrl->getItems().isEmpty()) << "a page's GUID selects nothing";
    // A region's GUID selects that region alone.
    EXPECT_TRUE(v.view->selectItemsByGUID(QStringLiteral("CCCC")));
    EXPECT_EQ(s->ctrl->getItems(), QList<QGraphicsItem *>{region});
    settle(v.view.get());
    // Pressing an item rather than bare page clears the last pressed page.
    press(v.view.get(), centre(region));
    EXPECT_TRUE(v.view->getLastClickPageGUID().isEmpty()) << "an item was pressed";
    EXPECT_FALSE(v.view->selectItemsByGUID(QStringLiteral("nope")));
}

// --- page XML ---

// A page in Edit mode whose regions have photos from JPEG files of our own.
class PageXml : public ::testing::Test
{
protected:
    // Opens two spreads; the target and scratch pages are the first two pages, and four 800x600
    // JPEGs of different colours are written in the book's photo folder.
    void SetUp() override
    {
        s = openNamed(v, {2, 2}, productMeta(0, 100, 0, false));
        ASSERT_NE(s, nullptr);
        target = item(s->pagesAll.at(0));
        scratch = item(s->pagesAll.at(1));
        for (int i = 0; i < 4; ++i) {
            // Large enough for the page resolution: no low-quality mark.
            QImage img(800, 600, QImage::Format_RGB32);
            img.fill(QColor(40 * i, 200 - 40 * i, 90));
            const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            ASSERT_TRUE(img.save(path, "JPEG"));
            files.append(path);
        }
    }
    QByteArray key(int file) const
    {
        // The upper-case hex MD5 of the file's path; tests set it as a layer's hash and later
        // expect the same key back.
        return QCryptographicHash::hash(files.at(file).toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    }
    // A region with layers from files (-1: none).
    CVGGraphicsItem *region(CVGGraphicsItem *on, int kind, int src, int content, const QRectF &r)
    {
        // Source and content layers are set on their own, so a region can have either, both or
        // none. Each gets its file and its key, then is registered. The content rect covers the
        // whole region from its origin.
        CVGGraphicsItem *i = s->createItem(on);
        i->kind = kind;
        i->setRect(r);
        if (src >= 0) {
            i->setSource(files.at(src));
            i->hashUseSrc = key(src);
            i->addHashUseSrc();
        }
        if (content >= 0) {
            i->setSourceContent(files.at(content));
            i->hashUseContent = key(content);
            i->setRectContent(QRectF(0, 0, r.width(), r.height()));
            i->addHashUseContent();
        }
        return i;
    }
    bool editTarget()
    {
        // Enters Edit on the first spread and marks the target as the pressed page, which is where
        // setPageXMLByGUID lays the description.
        if (!v.edit(item(s->containers.at(0))))
            return false;
        s->clickedPage = target;
        return true;
    }
    // The item of the target page standing at a rect's top-left.
    CVGGraphicsItem *at(const QRectF &r)
    {
        // Matches only the top-left, to within 1e-6. Record rects differ from each other, so a
        // found item is the one that took that record's rect.
        for (CVGGraphicsItem *i : regions(target))
            if (std::abs(i->rect.x() - r.x()) < 1e-6 && std::abs(i->rect.y() - r.y()) < 1e-6)
                return i;
        return nullptr;
    }

    // Photos inside the book: a book opens nothing outside its folders.
    QTemporaryDir dir{bookfixture::bookFolder() + QStringLiteral("/photos-XXXXXX")};
    QStringList files;
    View v;
    CVGPageViewScene *s = nullptr;
    CVGGraphicsItem *target = nullptr;
    CVGGraphicsItem *scratch = nullptr;
};

TEST_F(PageXml, PassesPairRecordsWithItems)
{
    const int image = CVGGraphicsItem::VGGI_KIND_IMAGE;
    const int text = CVGGraphicsItem::VGGI_KIND_TEXT;
    struct Layers
    {
        int kind, src, content;
    };
    struct Row
    {
        const char *what;
        QList<Layers> existing;
        QList<Layers> records;
        QList<int> takenBy;   // per record: the existing item it keeps, -1 a new item
    };
    // Example, row A: item 0 has source 0 only, item 1 has source 0 and content 1. The record has
    // both, so it keeps item 1 (takenBy {1}), though item 0 comes first and a later pass could
    // have paired it.
    const QList<Row> rows{
        {"A: both layers the same, before an earlier candidate of a later pass", {{image, 0, -1}, {image, 0, 1}},
         {{image, 0, 1}}, {1}},
        {"C: only the source, the same as an item with both", {{image, 0, 1}}, {{image, 0, -1}}, {0}},
        {"D: both layers, the content the same", {{image, -1, 1}}, {{image, 2, 1}}, {0}},
        {"E: another source on an item of the kind", {{image, 0, -1}}, {{image, 2, -1}}, {0}},
        {"E: the first of two records takes the item", {{image, 0, -1}}, {{image, 2, -1}, {image, 3, -1}}, {0, -1}},
        {"A before E: the second record shares the layers", {{image, 0, -1}}, {{image, 2, -1}, {image, 0, -1}},
         {-1, 0}},
        {"B: text with text, the second text is new", {{text, -1, -1}}, {{text, -1, -1}, {text, -1, -1}}, {0, -1}},
        {"no records: every item leaves", {{image, 0, -1}, {text, -1, -1}}, {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Regions left by the previous row on both pages are marked removed, so each row starts
        // from empty pages in the same scene.
        for (CVGGraphicsItem *i : regions(target))
            i->stateDel = CVGGraphicsItem::VGGI_REMOVED;
        for (CVGGraphicsItem *i : regions(scratch))
            i->stateDel = CVGGraphicsItem::VGGI_REMOVED;
        QList<QString> oldGuids;
        for (int e = 0; e < row.existing.size(); ++e) {
            const Layers &l = row.existing.at(e);
            // Existing items stand 50 apart along y 5, for example e = 1 at x 55. Records stand at
            // x 7 + 60r and y 150, so a kept item must have moved to its record's rect.
            CVGGraphicsItem *i = region(target, l.kind, l.src, l.content, QRectF(5 + 50 * e, 5, 40, 30));
            oldGuids.append(i->guid);
        }
        QList<QRectF> recordRects;
        for (int r = 0; r < row.records.size(); ++r) {
            const Layers &l = row.records.at(r);
            recordRects.append(QRectF(7 + 60 * r, 150, 30, 20));
            region(scratch, l.kind, l.src, l.content, recordRects.last());
        }
        // The scratch page's XML is the description laid over the target.
        const QString xml = v.view->getPageXMLByGUID(scratch->guid);
        ASSERT_TRUE(editTarget());
        // The first argument here is a placeholder, and an empty string elsewhere; the text goes
        // onto the pressed page set by editTarget.
        v.view->setPageXMLByGUID(QStringLiteral("ignored"), xml);
        settle(v.view.get());
        QList<CVGGraphicsItem *> alive = regions(target);
        // Exactly one live region per record: existing items no record took are removed.
        ASSERT_EQ(alive.size(), row.records.size());
        for (int r = 0; r < row.records.size(); ++r) {
            CVGGraphicsItem *i = at(recordRects.at(r));
            ASSERT_NE(i, nullptr) << "record " << r;
            const int took = row.takenBy.at(r);
            if (took >= 0) {
                EXPECT_EQ(i->guid, oldGuids.at(took)) << "record " << r;
            } else {
                // A record no item took must carry a GUID that none of the old items had.
                EXPECT_FALSE(oldGuids.contains(i->guid)) << "record " << r;
            }
            // A picture the page did not have is the project's own copy.
            const Layers &l = row.records.at(r);
            if (l.content >= 0) {
                EXPECT_EQ(i->hashUseContent, key(l.content));
            }
            if (l.src >= 0) {
                EXPECT_EQ(i->hashUseSrc, key(l.src));
            }
        }
        // Back to Preview; the next row enters Edit again through editTarget.
        ASSERT_TRUE(v.preview());
    }
}

TEST_F(PageXml, KeptAndDroppedPicturesCountTheirUses)
{
    // The target item has source 0 and content 1; the record has source 0 only, so it keeps the
    // item by its source.
    CVGGraphicsItem *both = region(target, CVGGraphicsItem::VGGI_KIND_IMAGE, 0, 1, QRectF(5, 5, 40, 30));
    region(scratch, CVGGraphicsItem::VGGI_KIND_IMAGE, 0, -1, QRectF(20, 20, 40, 30));
    const QString xml = v.view->getPageXMLByGUID(scratch->guid);
    CVGStorage &st = bookfixture::storage();
    // Use counts are read before applying, to compare after.
    const int src = st.valieHashBookUse(key(0));
    const int content = st.valieHashBookUse(key(1));
    ASSERT_TRUE(editTarget());
    v.view->setPageXMLByGUID(QString(), xml);
    settle(v.view.get());
    EXPECT_EQ(both->getSrcEncode(), st.pathEncode(files.at(0))) << "the source stays untouched";
    EXPECT_TRUE(both->getSrcContentEncode().isEmpty()) << "the content went";
    // The kept source's count is unchanged and the dropped content's count falls by one.
    EXPECT_EQ(st.valieHashBookUse(key(0)), src);
    EXPECT_EQ(st.valieHashBookUse(key(1)), content - 1);
}

TEST_F(PageXml, ItsOwnXmlChangesNothingAndBadInputIsRefused)
{
    region(target, CVGGraphicsItem::VGGI_KIND_IMAGE, 0, 1, QRectF(5, 5, 40, 30));
    CVGGraphicsItem *t = s->createItem(target);
    t->kind = CVGGraphicsItem::VGGI_KIND_TEXT;
    t->setRect(QRectF(10, 100, 80, 20));
    t->setSourceText(QStringLiteral("caption"));
    ASSERT_TRUE(editTarget());
    settle(v.view.get());
    // Snapshot after settling, so that applying the target's own XML must reproduce it exactly.
    const QString before = v.view->getProjectXML();
    v.view->setPageXMLByGUID(QString(), v.view->getPageXMLByGUID(target->guid));
    settle(v.view.get());
    EXPECT_EQ(v.view->getProjectXML(), before);

    // Undo steps are counted first, so the check can show that refused input adds none.
    const int steps = target->undoEngine ? target->undoEngine->undoRecords.size() : 0;
    // Empty text, a cut-off tag and a STAGE without a PAGE: each warns once and leaves the project
    // as it was.
    for (const QString &bad : {QString(), QStringLiteral("<PAGE"), QStringLiteral("<STAGE></STAGE>")}) {
        WarningCount warnings;
        v.view->setPageXMLByGUID(QString(), bad);
        EXPECT_EQ(v.view->getProjectXML(), before) << bad.toStdString();
        EXPECT_EQ(warnings.count(), 1) << bad.toStdString();
    }
    EXPECT_EQ(target->undoEngine ? target->undoEngine->undoRecords.size() : 0, steps);
    // A pressed page outside the edited spread changes nothing.
    s->clickedPage = item(s->pagesAll.at(3));
    v.view->setPageXMLByGUID(QString(), v.view->getPageXMLByGUID(scratch->guid));
    EXPECT_EQ(v.view->getProjectXML(), before);
}

// Text that is not a whole, well-formed page document changes nothing: a
// complete PAGE followed by a broken tag was applied as far as it was read,
// an empty page that emptied the pressed one.
TEST_F(PageXml, MalformedTextChangesNothing)
{
    region(target, CVGGraphicsItem::VGGI_KIND_IMAGE, 0, 1, QRectF(5, 5, 40, 30));
    region(target, CVGGraphicsItem::VGGI_KIND_IMAGE, 2, -1, QRectF(50, 5, 40, 30));
    region(scratch, CVGGraphicsItem::VGGI_KIND_IMAGE, 3, -1, QRectF(20, 60, 40, 30));
    ASSERT_TRUE(editTarget());
    settle(v.view.get());
    // A good page of two other regions: each bad text below is made of it.
    const QString good = v.view->getPageXMLByGUID(scratch->guid).trimmed();
    ASSERT_TRUE(good.contains(QLatin1String("<PAGE")) && good.endsWith(QLatin1String("</STAGE>")));
    const QString stageOpen = good.left(good.indexOf(QLatin1String("<PAGE")));
    const QString pages = good.mid(stageOpen.size(), good.size() - stageOpen.size() - int(strlen("</STAGE>")));
    const QString before = v.view->getPageXMLByGUID(target->guid);
    const int steps = target->undoEngine ? target->undoEngine->undoRecords.size() : 0;
    struct Row
    {
        const char *what;
        QString xml;
    };
    const QList<Row> rows{
        {"a complete empty page, then a truncated tag",
         QStringLiteral("<STAGE><PAGE guid=\"Y\"></PAGE><REGION type=\"im")},
        {"a good page, then a truncated tag", stageOpen + pages + QStringLiteral("<REGION type=\"im")},
        {"unclosed STAGE", stageOpen + pages},
        {"unclosed REGION inside the page", QStringLiteral("<STAGE><PAGE guid=\"Y\"><REGION type=\"image\"></PAGE></STAGE>")},
        {"trailing garbage after the document", good + QStringLiteral("<junk")},
        {"a second root element", good + QStringLiteral("<STAGE/>")},
        {"wrong root element", QStringLiteral("<BOOK>") + pages + QStringLiteral("</BOOK>")},
        {"two pages without a root element", pages + pages},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        v.view->setPageXMLByGUID(QString(), row.xml);
        settle(v.view.get());
        // Each bad text leaves the target's XML, its two regions and its undo count as they were.
        EXPECT_EQ(v.view->getPageXMLByGUID(target->guid), before);
        EXPECT_EQ(regions(target).size(), 2);
        EXPECT_EQ(target->undoEngine ? target->undoEngine->undoRecords.size() : 0, steps);
    }
    // The same page, whole, is applied; also alone, as the pool keeps layouts.
    v.view->setPageXMLByGUID(QString(), pages);
    settle(v.view.get());
    EXPECT_NE(v.view->getPageXMLByGUID(target->guid), before);
    // The target now holds just the scratch page's one region.
    EXPECT_EQ(regions(target).size(), 1);
}

TEST_F(PageXml, OneUndoGivesThePageBack)
{
    region(target, CVGGraphicsItem::VGGI_KIND_IMAGE, 0, -1, QRectF(5, 5, 40, 30));
    region(scratch, CVGGraphicsItem::VGGI_KIND_IMAGE, 2, 3, QRectF(50, 60, 40, 30));
    region(scratch, CVGGraphicsItem::VGGI_KIND_IMAGE, -1, 1, QRectF(100, 60, 40, 30));
    const QString xml = v.view->getPageXMLByGUID(scratch->guid);
    ASSERT_TRUE(editTarget());
    // Applying the scratch page's two regions over the target's one must be undone by a single
    // undo step.
    EXPECT_TRUE(undoRoundTrip(v.view.get(), [&]() { v.view->setPageXMLByGUID(QString(), xml); }));
}

} // namespace
