// The project and fragment readers and the layout splitter, hostile text included.
#include "doctest_helpers.h"

#include "../common/bookfixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <numeric>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// The XML declaration and the STAGE start tag shared by every generated book. It carries a type, a
// version and a non-empty style; rows below show the reader refuses a STAGE without a type or with
// an empty style. Text built from kHead alone, as in the nesting row, leaves STAGE unclosed.
const QString kHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                     "<STAGE type=\"BOOK\" version=\"2.0.0a\" style=\"books\\a4\">\n");

// Builds one PAGE with width 210, height 297 and dpi 300, then pastes attrs after them as it
// stands. Example: page("view=\"1\"") gives `<PAGE width="210" height="297" dpi="300"
// view="1"></PAGE>` and a newline. body goes between the tags.
QString page(const QString &attrs, const QString &body = QString())
{
    return QStringLiteral("<PAGE width=\"210\" height=\"297\" dpi=\"300\" ") + attrs + QStringLiteral(">") + body
        + QStringLiteral("</PAGE>\n");
}

// Closes the given pages with the STAGE end tag after kHead, giving a complete book.
QString book(const QString &pages)
{
    return kHead + pages + QStringLiteral("</STAGE>");
}

// Pages per spread, in book order.
QList<int> spreads(const CVGPageViewScene &scene)
{
    // Counts the child items of each container in scene.containers order. So {1, 2} means a
    // one-page spread followed by a two-page spread. This list is compared directly with
    // ProjectRow::spreads.
    QList<int> out;
    for (QGraphicsItem *g : scene.containers)
        out << g->childItems().size();
    return out;
}

CVGGraphicsItem *firstRegion(CVGPageViewScene &scene)
{
    // Gives null when there is no first page, when it is not a CVGGraphicsItem, or when it has no
    // children. The row checks dereference the result unchecked, so each of those rows must
    // produce a region.
    CVGGraphicsItem *p = dynamic_cast<CVGGraphicsItem *>(scene.pagesAll.value(0));
    if (!p || p->childItems().isEmpty())
        return nullptr;
    return dynamic_cast<CVGGraphicsItem *>(p->childItems().first());
}

// One table case. It holds the text to read and the expected ok flag. It also holds the expected
// pages per spread, which is empty for refused text because a refused read leaves no containers,
// and an optional extra check on the scene.
struct ProjectRow
{
    const char *what;
    QString text;
    bool ok;
    QList<int> spreads;
    // Left null when the flag and spread shape are all the row tests.
    std::function<bool(CVGPageViewScene &)> check;
};

// The key the reader is expected to give a style picture that has no _hashUse: the uppercase hex
// MD5 of the UTF-8 bytes of the decoded path. Rows spelling the source in capitals or by its real
// folder path still compare against the key of the lowercase "style:\\\\" form.
QString styleKey(const QString &src)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(storage().pathDecode(src).toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// The book's items in the scene (the editing controls are scene items too).
int bookItems(CVGPageViewScene &scene)
{
    // Counts only CVGGraphicsItem instances, so the scene's editing controls are left out. Zero
    // means no item of the read remains.
    int n = 0;
    for (QGraphicsItem *g : scene.items())
        n += dynamic_cast<CVGGraphicsItem *>(g) ? 1 : 0;
    return n;
}

bool noNaN(CVGPageViewScene &scene)
{
    // Returns false at the first CVGGraphicsItem with a non-finite value among its rect, its
    // content x and width, its rotation or its content rotation.
    for (QGraphicsItem *g : scene.items()) {
        auto *i = dynamic_cast<CVGGraphicsItem *>(g);
        if (!i)
            continue;
        for (double v : {i->rect.x(), i->rect.y(), i->rect.width(), i->rect.height(), i->rectContent.x(),
                         i->rectContent.width(), i->rotation(), i->rotationContent})
            if (!std::isfinite(v))
                return false;
    }
    return true;
}

// Reads each row into a fresh scene and checks five things: the ok flag, that isBook agrees with
// it, the spread shape, the total page count and the row's own check.
TEST(ProjectReader, Cases)
{
    // An image REGION with fixed geometry; %1 takes the content child, such as IMAGE, MASK or
    // TEXT.
    const QString region = QStringLiteral("<REGION type=\"image\" left=\"1\" top=\"2\" width=\"3\" height=\"4\">%1</REGION>");
    // Views group the pages into spreads. Views 1, 2, 2 give {1, 2}. Three pages with no view
    // count as view 2 and give {2, 1}. 1 then 2 keeps the trailing spread as {1, 1}. 2, 1, 2, 2
    // closes the first pair and gives {2, 2}. A view above 64 is stored as 64.
    const ProjectRow rows[] = {
        {"stage in lower case is accepted", "<stage style=\"s\" type=\"BOOK\">" + page("view=\"1\"") + "</stage>", true, {1},
         nullptr},
        {"another first element gives false", "<BOOK style=\"s\" type=\"BOOK\">" + page("view=\"1\"") + "</BOOK>", false,
         {}, nullptr},
        {"empty style gives false", "<STAGE style=\"\" type=\"BOOK\">" + page("view=\"1\"") + "</STAGE>", false, {}, nullptr},
        {"no type gives false", "<STAGE style=\"s\">" + page("view=\"1\"") + "</STAGE>", false, {}, nullptr},
        {"views 1, 2, 2 make two spreads", book(page("view=\"1\"") + page("view=\"2\"") + page("view=\"2\"")), true,
         {1, 2}, nullptr},
        {"pages without view pair up with view 2", book(page("") + page("") + page("")), true, {2, 1},
         [](CVGPageViewScene &s) { return dynamic_cast<CVGGraphicsItem *>(s.pagesAll.at(0))->view == 2; }},
        {"a trailing incomplete spread is kept", book(page("view=\"1\"") + page("view=\"2\"")), true, {1, 1}, nullptr},
        {"a 2, 1 pair closes and does not swallow the book",
         book(page("view=\"2\"") + page("view=\"1\"") + page("view=\"2\"") + page("view=\"2\"")), true, {2, 2}, nullptr},
        {"view beyond 64 counts as 64", book(page("view=\"100000\"") + page("view=\"1\"")), true, {2},
         [](CVGPageViewScene &s) { return dynamic_cast<CVGGraphicsItem *>(s.pagesAll.at(0))->view == 64; }},
        {"style picture without key gets the MD5 of its decoded path",
         book(page("view=\"1\"", region.arg("<IMAGE _hashUse=\"\" src=\"style:\\\\cliparts/c1.png\"/>"))), true, {1},
         [](CVGPageViewScene &s) { return firstRegion(s)->hashUseContent == styleKey("style:\\\\cliparts/c1.png"); }},
        {"style tag in capitals: the key of the picture the item holds",
         book(page("view=\"1\"", region.arg("<MASK src=\"STYLE:\\\\borders/b1.png\"/>"))), true, {1},
         [](CVGPageViewScene &s) { return firstRegion(s)->hashUseSrc == styleKey("style:\\\\borders/b1.png"); }},
        {"style picture by its real path: the key of its style path",
         book(page("view=\"1\"", region.arg("<IMAGE src=\"" + styleFolder().toHtmlEscaped() + "/cliparts/c1.png\"/>"))),
         true, {1},
         [](CVGPageViewScene &s) { return firstRegion(s)->hashUseContent == styleKey("style:\\\\cliparts/c1.png"); }},
        {"a given key is kept",
         book(page("view=\"1\"", region.arg("<IMAGE _hashUse=\"K1\" src=\"style:\\\\cliparts/c1.png\"/>"))), true, {1},
         [](CVGPageViewScene &s) { return firstRegion(s)->hashUseContent == "K1"; }},
        {"book picture without key stays without",
         book(page("view=\"1\"", region.arg("<IMAGE _hashUse=\"\" src=\"book:\\\\F1\"/>"))), true, {1},
         [](CVGPageViewScene &s) { return firstRegion(s)->hashUseContent.isEmpty(); }},
        {"an empty flip skips mirr",
         book(page("view=\"1\"", region.arg("<IMAGE flip=\"\" mirr=\"2\" src=\"book:\\\\F1\"/>"))), true, {1},
         [](CVGPageViewScene &s) { return firstRegion(s)->mirror == 0; }},
        {"without flip mirr applies", book(page("view=\"1\"", region.arg("<IMAGE mirr=\"2\" src=\"book:\\\\F1\"/>"))),
         true, {1}, [](CVGPageViewScene &s) { return firstRegion(s)->mirror == 2; }},
        {"legacy size 48 at 300 dpi is 12",
         book(page("view=\"1\"", region.arg("<TEXT font=\"style:\\\\fonts/arial.ttf\" size=\"48\"><![CDATA[a]]></TEXT>"))),
         true, {1}, [](CVGPageViewScene &s) { return firstRegion(s)->text.fontSize == 12; }},
        {"legacy size 48 at 200 dpi is 16",
         book(QStringLiteral("<PAGE dpi=\"200\" view=\"1\">")
              + region.arg("<TEXT font=\"style:\\\\fonts/arial.ttf\" size=\"48\"><![CDATA[a]]></TEXT>") + "</PAGE>"),
         true, {1}, [](CVGPageViewScene &s) { return firstRegion(s)->text.fontSize == 16; }},
        {"font size capped at 1000 pt",
         book(page("view=\"1\"", region.arg("<TEXT font=\"style:\\\\fonts/arial.ttf\" size_pt=\"90000\">a</TEXT>"))),
         true, {1}, [](CVGPageViewScene &s) { return firstRegion(s)->text.fontSize == 1000; }},
        {"align in capitals, colour, vector",
         book(page("view=\"1\"", region.arg("<TEXT font=\"f.ttf\" size_pt=\"9\" align=\"CENTER\" color=\"FF8000\" "
                                            "vector=\"1\">a</TEXT>"))),
         true, {1},
         [](CVGPageViewScene &s) {
             const CVGText &t = firstRegion(s)->text;
             // CENTER is expected as align 132. Colour FF8000 becomes QColor(255, 128, 0), read as
             // hex pairs for red, green and blue.
             return t.align == 132 && t.color == QColor(255, 128, 0) && t.vector;
         }},
        {"an unknown align is left", book(page("view=\"1\"", region.arg("<TEXT align=\"justify\">a</TEXT>"))), true,
         {1}, [](CVGPageViewScene &s) { return firstRegion(s)->text.align == 1; }},
        {"text split around ]]> and CR is read whole",
         book(page("view=\"1\"", region.arg("<TEXT><![CDATA[a]]]]><![CDATA[>b]]>&#13;<![CDATA[c]]></TEXT>"))), true,
         {1}, [](CVGPageViewScene &s) { return firstRegion(s)->text.sourceText == "a]]>b\rc"; }},
        {"fonts path: slashes and storage flag",
         book(page("view=\"1\"", region.arg("<TEXT font=\"fonts\\a\\b.ttf\">a</TEXT>"))), true, {1},
         [](CVGPageViewScene &s) { return firstRegion(s)->storageSource; }},
        {"PARAM screen_text_size 30 gives 11, colour component, nameless PARAM ignored",
         book(page("view=\"1\"", QStringLiteral("<REGION type=\"gadget\"><PARAM name=\"screen_text_size\">30</PARAM>"
                                                "<PARAM name=\"screen_text_R\">255</PARAM><PARAM>x</PARAM>"
                                                "<PARAM name=\"p\"><![CDATA[v]]></PARAM></REGION>"))),
         true, {1},
         [](CVGPageViewScene &s) {
             // The screen_text_size and screen_text_R PARAMs are expected to set the font size and
             // colour rather than stay in params. The nameless PARAM is dropped, so only "p"
             // remains, with its CDATA text as value.
             CVGGraphicsItem *r = firstRegion(s);
             return r->text.fontSize == 11 && r->text.color == QColor(255, 0, 0) && r->params.size() == 1
                 && r->params.first() == qMakePair(QStringLiteral("p"), QStringLiteral("v"));
         }},
        {"GADGET content rect is its own size",
         book(page("view=\"1\"", QStringLiteral("<REGION type=\"gadget\" width=\"30\" height=\"20\"><GADGET "
                                                "src=\"style:\\\\gadgets/g1.png\"/></REGION>"))),
         true, {1}, [](CVGPageViewScene &s) { return firstRegion(s)->rectContent == QRectF(0, 0, 30, 20); }},
        {"content before the first PAGE is passed over",
         book("<REGION type=\"image\"/><IMAGE src=\"book:\\\\F1\"/><TEXT>x</TEXT>" + page("view=\"1\"")), true, {1},
         [](CVGPageViewScene &s) { return s.pagesAll.first()->childItems().isEmpty(); }},
        {"NaN and 1e39 lengths read as 0",
         book(page("view=\"1\"", "<REGION left=\"nan\" top=\"1e39\" width=\"inf\" height=\"-1e39\" angle=\"nan\">"
                                 "<IMAGE left=\"NaN\" width=\"1e39\" angle=\"inf\" src=\"book:\\\\F1\"/></REGION>")),
         true, {1},
         [](CVGPageViewScene &s) { return noNaN(s) && firstRegion(s)->rect == QRectF(0, 0, 0, 0); }},
        {"a path GUID gets a fresh one", book(page("view=\"1\" guid=\"../../x\"")), true, {1},
         [](CVGPageViewScene &s) {
             // A guid made of path characters is expected to be replaced by a fresh one of 32
             // characters.
             const QString g = dynamic_cast<CVGGraphicsItem *>(s.pagesAll.first())->guid;
             return g != "../../x" && g.size() == 32;
         }},
        {"DTD refused (billion laughs)",
         "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
         "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
         "<STAGE style=\"s\" type=\"BOOK\"><PAGE view=\"1\" name=\"&h;\"/></STAGE>",
         false, {}, nullptr},
        {"100,000 nested elements refused", kHead + page("view=\"1\"") + QString("<a>").repeated(100000), false, {},
         nullptr},
        {"a file cut in half gives false and no pages", book(page("view=\"1\"") + page("view=\"1\"")).left(150), false,
         {}, nullptr},
    };
    for (const ProjectRow &row : rows) {
        SCOPED_TRACE(row.what);
        // A new scene per row keeps the pages of one row from counting in the next.
        auto scene = newScene();
        bool ok = false;
        readBook(row.text, *scene, &ok);
        EXPECT_EQ(ok, row.ok);
        // The check a caller makes before it changes anything agrees with the read.
        EXPECT_EQ(CVGXMLFactoryOld::isBook(row.text), row.ok);
        EXPECT_EQ(spreads(*scene), row.spreads);
        // The page total must equal the sum of the expected spread sizes. For example, {1, 2}
        // requires three entries in pagesAll, so a page read but left out of every spread would
        // fail here.
        EXPECT_EQ(scene->pagesAll.size(), std::accumulate(row.spreads.begin(), row.spreads.end(), 0));
        if (row.check) {
            EXPECT_TRUE(row.check(*scene));
        }
    }
}

TEST(ProjectReader, FailedReadReleasesItsUses)
{
    // The uses the read counted go back with the items it made.
    storage().clearHashBookUse();
    // The text breaks off inside the second page's REGION. Completed with the missing end tags, it
    // is a valid book that uses K1 twice and K2 once.
    const QString text = kHead
        + page("view=\"2\"", "<REGION type=\"image\"><IMAGE _hashUse=\"K1\" src=\"book:\\\\F1\"/>"
                             "<MASK _hashUse=\"K2\" src=\"book:\\\\F2\"/></REGION>")
        + "<PAGE view=\"2\"><REGION><IMAGE _hashUse=\"K1\" src=\"book:\\\\F1\"/>";
    auto scene = newScene();
    bool ok = true;
    const QString style = readBook(text, *scene, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(bookItems(*scene), 0);
    // The counters were cleared before the read, so zero means every use the refused read counted
    // was given back with the items it removed.
    EXPECT_EQ(storage().valieHashBookUse("K1"), 0);
    EXPECT_EQ(storage().valieHashBookUse("K2"), 0);
    Q_UNUSED(style)

    // The same book read whole counts every use once.
    auto whole = newScene();
    // Appending the missing end tags completes the same text. The counts then show one use per
    // picture element: K1 on both pages and K2 once.
    readBook(text + "</REGION></PAGE></STAGE>", *whole, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(storage().valieHashBookUse("K1"), 2);
    EXPECT_EQ(storage().valieHashBookUse("K2"), 1);
}

TEST(ProjectReader, EveryCutOfABookIsRefusedAndLeavesNothing)
{
    // A file cut anywhere: false, nothing in the scene, every counted use
    // given back (the fixture's pictures all carry keys).
    QTemporaryDir dir;
    const QString text = bookfixture::makeBook(dir.path(), 2, true, false);
    ASSERT_FALSE(text.isEmpty());
    storage().clearHashBookUse();
    // Tries prefixes 53 characters apart, starting with the empty text. Because cut stays below
    // size minus 8, each prefix lacks at least the last nine characters of the book.
    for (int cut = 0; cut < text.size() - 8; cut += 53) {
        auto scene = newScene();
        bool ok = true;
        readBook(text.left(cut), *scene, &ok);
        // ASSERT stops at the first accepted prefix, and the streamed cut value names it.
        ASSERT_FALSE(ok) << cut;
        EXPECT_EQ(bookItems(*scene), 0) << cut;
    }
    // The key looked up is the uppercase hex MD5 of "b1". No use of it may remain after all the
    // refused reads.
    const QByteArray key = QCryptographicHash::hash("b1", QCryptographicHash::Md5).toHex().toUpper();
    EXPECT_EQ(storage().valieHashBookUse(key), 0);
}

TEST(ProjectReader, KeepsStageAttributes)
{
    auto scene = newScene();
    CVGXMLFactoryOld f(&storage());
    // A STAGE with no PAGE is still accepted. Its style, type and version are kept exactly as
    // read, and no spread container is made.
    EXPECT_TRUE(f.deserialize("<STAGE type=\"BOOK\" version=\"9\" style=\"books\\a4\" r=\"2.5\"/>", scene.get()));
    EXPECT_EQ(f.style, "books\\a4");
    EXPECT_EQ(f.type, "BOOK");
    EXPECT_EQ(f.version, "9");
    EXPECT_TRUE(scene->containers.isEmpty());
}

TEST(FragmentReader, Records)
{
    // The fragment reader needs no STAGE type or style and returns one record per complete PAGE.
    // The third PAGE is unfinished, so two records are expected.
    const QString text = "<STAGE><PAGE dpi=\"300\" type=\"inner\"><IMAGE src=\"style:\\\\backgrounds/bg1.jpg\" "
                         "srcDecode=\"C:\\bg.jpg\" opaq=\"128\"/>"
                         "<REGION type=\"text\" selected=\"1\"><TEXT size=\"48\" font=\"fonts\\a.ttf\">x</TEXT></REGION>"
                         "<REGION type=\"image\" selected=\"0\" r=\"510\"><IMAGE flip=\"XY\" mirr=\"1\"/></REGION>"
                         "<REGION type=\"gadget\"><PARAM name=\"screen_text\">hi</PARAM><PARAM name=\"k\">v</PARAM>"
                         "<GADGET/></REGION>"
                         "</PAGE><PAGE dpi=\"200\"><REGION><TEXT size=\"48\">y</TEXT></REGION></PAGE>"
                         "<PAGE><REGION/>";  // cut: the third page is not complete
    CVGXMLFactoryOld f(&storage());
    const QList<CVGGIProxyItem> pages = f.deserialize(text);
    ASSERT_EQ(pages.size(), 2);
    const CVGGIProxyItem &p = pages.first();
    // The page type "inner" is expected as type 1, with the word also kept in typeText.
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.typeText, "inner");
    EXPECT_EQ(p.srcContent, "style:\\\\backgrounds/bg1.jpg");
    // Backslashes of srcDecode are expected to become forward slashes: C:\bg.jpg gives C:/bg.jpg.
    EXPECT_EQ(p.srcContentDecode, "C:/bg.jpg");
    // opaq 128 of 255 becomes an opacity of 128/255.0, about 0.502.
    EXPECT_DOUBLE_EQ(p.opacity, 128 / 255.0);
    ASSERT_EQ(p.children.size(), 3);
    // Only the first REGION has selected="1", so one of the three children counts.
    EXPECT_EQ(p.selectedChilds, 1);
    EXPECT_EQ(p.children[0].type, 0);
    EXPECT_EQ(p.children[0].fontSize, 13);  // 48 pt legacy at 300 dpi, rounded
    EXPECT_EQ(p.children[0].font, "fonts\\a.ttf");
    // A non-empty flip decides the mirror here: XY gives 3 and mirr="1" is not used. This matches
    // the writer, where mirror 3 is written as flip XY.
    EXPECT_EQ(p.children[1].mirror, 3);
    // A region r of 510 is expected as colorR 2.0, that is 510/255.
    EXPECT_DOUBLE_EQ(p.children[1].colorR, 2.0);
    // The screen_text PARAM becomes the child's text. The font and alignment that follow are those
    // the gadget is expected to get with none given, and only the "k" PARAM stays in params.
    EXPECT_EQ(p.children[2].text, "hi");
    EXPECT_EQ(p.children[2].font, "style:\\\\../../shared/fonts/arial.ttf");
    EXPECT_EQ(p.children[2].alignText, 132);
    EXPECT_EQ(p.children[2].params.size(), 1);
    EXPECT_EQ(pages[1].children.first().fontSize, 17);  // at 200 dpi
}

TEST(FragmentReader, HostileText)
{
    CVGXMLFactoryOld f(&storage());
    // Any DTD, even one with a single harmless entity, gives no records.
    EXPECT_TRUE(f.deserialize("<!DOCTYPE x [<!ENTITY a \"b\">]><STAGE><PAGE name=\"&a;\"/></STAGE>").isEmpty());
    EXPECT_TRUE(f.deserialize(QString("<a>").repeated(100000)).isEmpty());
    EXPECT_TRUE(f.deserialize(QString()).isEmpty());
    // The text never closes its elements, so the read ends in an error. The first PAGE was
    // complete before that point.
    const QList<CVGGIProxyItem> deep = f.deserialize("<STAGE><PAGE/>" + QString("<a>").repeated(100) + "<PAGE/>");
    EXPECT_EQ(deep.size(), 1);  // the first page came before the error
}

TEST(LayoutSplitter, Pages)
{
    CVGXMLFactoryOld f(&storage());
    // Empty text gives no page strings.
    EXPECT_TRUE(f.splitToPage(QString()).isEmpty());
    // Each complete PAGE becomes its own string, written anew. The unfinished PAGE named "cut" is
    // dropped.
    const QList<QString> one =
        f.splitToPage("<STAGE><PAGE name=\"a\" type=\"inner\"><REGION left=\"1\"/></PAGE><PAGE name=\"cut\">");
    // Self-closing elements come back with explicit end tags: `<REGION left="1"/>` becomes
    // `<REGION left="1"></REGION>`.
    EXPECT_EQ(one, QList<QString>{"<PAGE name=\"a\" type=\"inner\"><REGION left=\"1\"></REGION></PAGE>"});
    // Values are escaped again, CDATA split again, plain text and comments dropped.
    const QList<QString> esc = f.splitToPage(
        "<?xml version=\"1.0\"?>\n<STAGE>\n <PAGE name=\"a&amp;&quot;&lt;\">\n  <!-- c -->\n"
        "  <TEXT><![CDATA[x]]]]><![CDATA[>y]]>&#13;<![CDATA[z]]></TEXT>\n </PAGE>\n</STAGE>");
    ASSERT_EQ(esc.size(), 1);
    // The entities come back as written. The CDATA stays split around "]]>", and the carriage
    // return comes back as &#13;. The whitespace and the comment between elements are gone.
    EXPECT_EQ(esc.first(), "<PAGE name=\"a&amp;&quot;&lt;\"><TEXT><![CDATA[x]]]]><![CDATA[>y]]>&#13;<![CDATA[z]]>"
                           "</TEXT></PAGE>");
    QString why;
    // Each page string must also parse as XML on its own.
    EXPECT_TRUE(xmllintOk(esc.first(), &why)) << why.toStdString();
    // Layouts of the fixture: one text per page.
    QFile layouts(styleFolder() + "/layouts.xml");
    ASSERT_TRUE(layouts.open(QIODevice::ReadOnly));
    // The fixture's layouts file is expected to split into three pages.
    EXPECT_EQ(f.splitToPage(QString::fromUtf8(layouts.readAll())).size(), 3);
}

} // namespace
