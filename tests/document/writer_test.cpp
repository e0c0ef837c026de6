// The whole-book and page-list writers: the exact lines of each element.
#include "doctest_helpers.h"

#include <QLocale>

#include <functional>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// The expected REGION start line of the whole-book writer at six spaces, with guid R1 and the
// helper region's geometry. %1 is the type word, %2 the angle, %3 the opacity from 0 to 255, and
// %4 any trailing attributes such as selected.
const QString kRegion = QStringLiteral(
    "      <REGION guid=\"R1\" type=\"%1\" name=\"\" left=\"10.000\" top=\"20.000\" width=\"100.000\" "
    "height=\"50.000\" angle=\"%2\" opaq=\"%3\" r=\"255\" g=\"255\" b=\"255\" locks=\"\" badSize=\"0\"%4>");

// By default the region is expected unrotated, fully opaque and with nothing after badSize.
QString regionLine(const QString &type, const QString &angle = "0.00", const QString &opaq = "255",
                   const QString &tail = QString())
{
    return kRegion.arg(type, angle, opaq, tail);
}

// One page (guid P1) holding one content item (R1, I1, M1) of `kind`.
CVGGraphicsItem *pageWithRegion(CVGPageViewScene &scene, int kind)
{
    // Builds a one-page spread with a region of the given kind and fixed guids P1, R1, I1 and M1,
    // so the expected lines can name them.
    addSpread(scene, 1);
    CVGGraphicsItem *p = page(scene, 0);
    p->guid = "P1";
    CVGGraphicsItem *r = addRegion(scene, p, kind);
    r->guid = "R1";
    r->guidImage = "I1";
    r->guidMask = "M1";
    return r;
}

void giveText(CVGGraphicsItem *r, const QString &text, int align = 1, quint32 colour = 0)
{
    // Sets the font, size 12, alignment and colour before the text. The expected lines show align
    // 1 written as "left" and colour 0 as "000000".
    r->setFontText(QStringLiteral("style:\\\\fonts/arial.ttf"), nullptr);
    r->setFontSize(12);
    r->setAlignText(align);
    r->setColorText(colour);
    r->setSourceText(text);
}

// One writer case. whole picks the whole-book writer; false picks the page-list writer over
// pagesAll.
struct Row
{
    const char *what;
    bool whole;
    std::function<void(CVGPageViewScene &)> setup;
    QStringList block;    // consecutive lines that must appear
    QStringList absent;   // texts that must not appear
};

TEST(BookWriter, Lines)
{
    // The expected whole-book PAGE line at four spaces. The three spaces before name are three
    // optional slots left empty; the guide-line test fills one with v_lines, which leaves one
    // space before it and two after.
    const QString pageWhole = QStringLiteral(
        "    <PAGE guid=\"P1\" width=\"210.000\" height=\"297.000\" dpi=\"300\" bgcolor=\"FFFFFF\" lock=\"0\" "
        "pageDragLock=\"0\" view=\"1\" shade=\"0\" side1=\"0.000\" side2=\"0.000\" side3=\"0.000\" side4=\"0.000\"   "
        "name=\"\">");
    const QString textLine = QStringLiteral(
        "         <TEXT font=\"style:\\\\fonts/arial.ttf\" size_pt=\"12\" align=\"left\" color=\"000000\" "
        "vector=\"0\"><![CDATA[Hi]]></TEXT>");
    // Builds an image region on the book picture F1 with content rect 1, 2, 3, 4 and a source size
    // of 640 by 480. imageLine expects these values as sw and sh.
    auto image = [](int mirror) {
        return [mirror](CVGPageViewScene &s) {
            CVGGraphicsItem *r = pageWithRegion(s, 1);
            r->setSourceContent(QStringLiteral("book:\\\\F1"));
            r->setRectContent(QRectF(1, 2, 3, 4));
            r->srcContentWidth = 640;
            r->srcContentHeight = 480;
            r->mirror = mirror;
        };
    };
    // The expected IMAGE line at nine spaces, with the flip letters and mirr value as the only
    // variable parts.
    auto imageLine = [](const QString &flip, int mirr) {
        return QStringLiteral("         <IMAGE guid=\"I1\" _hashUse=\"\" left=\"1.000\" top=\"2.000\" width=\"3.000\" "
                              "height=\"4.000\" angle=\"0.00\" flip=\"%1\" mirr=\"%2\" opaq=\"255\" r=\"255\" g=\"255\" "
                              "b=\"255\" sw=\"640\" sh=\"480\" src=\"book:\\\\F1\"/>")
            .arg(flip)
            .arg(mirr);
    };
    // The rows expect the angle written as the reverse turn modulo 360: 90 gives 270.00, -90 gives
    // 90.00, and 360 and 0 both give 0.00 with no minus sign.
    auto rotated = [](double degrees) {
        return [degrees](CVGPageViewScene &s) { pageWithRegion(s, 1)->setRotation(degrees); };
    };
    // The five PARAM lines a text-holding gadget is expected to write. The last three are colour
    // FF8000 as 255, 128 and 0. The indent is nine spaces in the whole book and eight in the list.
    auto gadgetParams = [](const QString &indent) {
        QStringList out;
        for (const char *p : {"screen_text\"><![CDATA[Hi]]>", "screen_text_size\"><![CDATA[34]]>",
                              "screen_text_R\"><![CDATA[255]]>", "screen_text_G\"><![CDATA[128]]>",
                              "screen_text_B\"><![CDATA[0]]>"})
            out << indent + QStringLiteral("<PARAM name=\"") + QLatin1String(p) + QStringLiteral("</PARAM>");
        return out;
    };

    const Row rows[] = {
        {"a page without content: start line then end line", true,
         [](CVGPageViewScene &s) {
             addSpread(s, 1);
             page(s, 0)->guid = "P1";
         },
         {pageWhole, "    </PAGE>"}, {}},
        {"no page view: STAGE without r, space before >", true, [](CVGPageViewScene &) {},
         {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<STAGE type=\"BOOK\" version=\"2.0.0a\" style=\"books\\a4\" >",
          "</STAGE>"},
         {" r="}},
        {"kind outside 1..5 with text: empty type and a TEXT", true,
         [](CVGPageViewScene &s) { giveText(pageWithRegion(s, 7), "Hi"); }, {regionLine(""), textLine}, {}},
        {"kind 0 with text is a text item when written", true,
         [](CVGPageViewScene &s) { giveText(pageWithRegion(s, 0), "Hi"); }, {regionLine("text"), textLine}, {}},
        {"gadget with text: five PARAMs, no TEXT, no GADGET without picture", true,
         [](CVGPageViewScene &s) { giveText(pageWithRegion(s, 5), "Hi", 1, 0xFF8000); },
         QStringList{regionLine("gadget")} + gadgetParams("         ") + QStringList{"      </REGION>"},
         {"<TEXT", "<GADGET"}},
        {"list: gadget PARAMs at eight spaces", false,
         [](CVGPageViewScene &s) { giveText(pageWithRegion(s, 5), "Hi", 1, 0xFF8000); }, gadgetParams("        "), {}},
        // Both variants write the item's own key: a style picture set in code
        // has none (a read gives it one).
        {"gadget without params: GADGET start then end", true,
         [](CVGPageViewScene &s) {
             // A style picture set in code carries no key, so both writers put an empty _hashUse.
             pageWithRegion(s, 5)->setSourceContent(QStringLiteral("style:\\\\gadgets/g1.png"));
         },
         {"         <GADGET guid=\"I1\" _hashUse=\"\" src=\"style:\\\\gadgets/g1.png\">", "         </GADGET>"},
         {}},
        {"list: a style picture without key is written without, as in the whole book", false,
         [](CVGPageViewScene &s) {
             pageWithRegion(s, 5)->setSourceContent(QStringLiteral("style:\\\\gadgets/g1.png"));
         },
         {"         <GADGET guid=\"I1\" _hashUse=\"\" src=\"style:\\\\gadgets/g1.png\" srcDecode=\""
              + styleFolder() + "/gadgets/g1.png\">"},
         {}},
        {"gadget params inside GADGET", true,
         [](CVGPageViewScene &s) {
             CVGGraphicsItem *r = pageWithRegion(s, 5);
             r->setSourceContent(QStringLiteral("style:\\\\gadgets/g1.png"));
             // The name "a&b" is expected entity-escaped. The value "x]]>y" is expected split into
             // two CDATA sections at "]]>".
             r->params = {{"month", "5"}, {"a&b", "x]]>y"}};
         },
         {"         <GADGET guid=\"I1\" _hashUse=\"\" src=\"style:\\\\gadgets/g1.png\">",
          "            <PARAM name=\"month\"><![CDATA[5]]></PARAM>",
          "            <PARAM name=\"a&amp;b\"><![CDATA[x]]]]><![CDATA[>y]]></PARAM>", "         </GADGET>"},
         {}},
        {"mirror 0", true, image(0), {imageLine("", 0)}, {}},
        {"mirror 1", true, image(1), {imageLine("Y", 1)}, {}},
        {"mirror 2", true, image(2), {imageLine("X", 2)}, {}},
        {"mirror 3", true, image(3), {imageLine("XY", 3)}, {}},
        {"mirror 7", true, image(7), {imageLine("XY", 7)}, {}},
        {"rotation 90", true, rotated(90), {regionLine("image", "270.00")}, {}},
        {"rotation -90", true, rotated(-90), {regionLine("image", "90.00")}, {}},
        {"rotation 360", true, rotated(360), {regionLine("image", "0.00")}, {}},
        {"rotation 0 (no negative zero)", true, rotated(0), {regionLine("image", "0.00")}, {"-0.00"}},
        {"opacity 0.5 rounds up to 128", true, [](CVGPageViewScene &s) { pageWithRegion(s, 1)->opacity = 0.5; },
         {regionLine("image", "0.00", "128")}, {}},
        {"alignment outside the three: no align, two spaces", true,
         [](CVGPageViewScene &s) { giveText(pageWithRegion(s, 2), "Hi", 5, 0xFF8000); },
         {"         <TEXT font=\"style:\\\\fonts/arial.ttf\" size_pt=\"12\"  color=\"FF8000\" "
          "vector=\"0\"><![CDATA[Hi]]></TEXT>"},
         {}},
        {"list: no formulas and no lines, seven spaces", false,
         [](CVGPageViewScene &s) {
             addSpread(s, 1);
             page(s, 0)->guid = "P1";
         },
         {"    <PAGE guid=\"P1\" width=\"210.000\" height=\"297.000\" dpi=\"300\" bgcolor=\"FFFFFF\" lock=\"0\" "
          "pageDragLock=\"0\" view=\"1\" shade=\"0\"       name=\"\">",
          "   </PAGE>"},
         {}},
        {"style picture: sw and sh left out, separators kept", true,
         [](CVGPageViewScene &s) {
             // For a style picture, sw and sh are left out even though a width is set, but the
             // spaces between their slots remain.
             CVGGraphicsItem *r = pageWithRegion(s, 4);
             r->setSourceContent(QStringLiteral("style:\\\\cliparts/c1.png"));
             r->hashUseContent = "C1";
             r->srcContentWidth = 48;
         },
         {"         <IMAGE guid=\"I1\" _hashUse=\"C1\" left=\"0.000\" top=\"0.000\" width=\"0.000\" height=\"0.000\" "
          "angle=\"0.00\" flip=\"\" mirr=\"0\" opaq=\"255\" r=\"255\" g=\"255\" b=\"255\"   "
          "src=\"style:\\\\cliparts/c1.png\"/>"},
         {}},
        {"list: REGION ends with selected, IMAGE with srcDecode, MASK src after paddings", false,
         [](CVGPageViewScene &s) {
             CVGGraphicsItem *r = pageWithRegion(s, 1);
             r->selected = true;
             r->setSource(QStringLiteral("style:\\\\borders/b1.png"));
         },
         {regionLine("image", "0.00", "255", " selected=\"1\""),
          "         <MASK guid=\"M1\" _hashUse=\"\" padding-left=\"0.0\" padding-top=\"0.0\" padding-right=\"0.0\" "
          "padding-bottom=\"0.0\" src=\"style:\\\\borders/b1.png\" srcDecode=\""
              + storage().pathDecode(QStringLiteral("style:\\\\borders/b1.png")) + "\"/>"},
         {}},
        {"whole: MASK src before paddings, sw and sh", true,
         [](CVGPageViewScene &s) {
             CVGGraphicsItem *r = pageWithRegion(s, 1);
             r->setSource(QStringLiteral("book:\\\\F9"));
             r->srcWidth = 10;
             r->srcHeight = 20;
         },
         {"         <MASK guid=\"M1\" _hashUse=\"\" src=\"book:\\\\F9\" padding-left=\"0.0\" padding-top=\"0.0\" "
          "padding-right=\"0.0\" padding-bottom=\"0.0\" sw=\"10\" sh=\"20\"/>"},
         {}},
        {"removed items and pages are not written", true,
         [](CVGPageViewScene &s) {
             CVGGraphicsItem *r = pageWithRegion(s, 1);
             // A removed region and a page being removed are both left out of the output.
             r->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
             addSpread(s, 1);
             page(s, 1)->guid = "P2";
             page(s, 1)->setStateDel(CVGGraphicsItem::VGGI_REMOVING);
         },
         {pageWhole, "    </PAGE>"}, {"REGION", "P2"}},
        {"whole: view is the spread's live page count", true,
         [](CVGPageViewScene &s) {
             addSpread(s, 2);
             page(s, 0)->guid = "P1";
             // With the second page removed, the spread's view is expected as 1, matching
             // pageWhole.
             page(s, 1)->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
         },
         {pageWhole}, {}},
        {"hostile values are escaped", true,
         [](CVGPageViewScene &s) {
             CVGGraphicsItem *r = pageWithRegion(s, 1);
             // The tab and newline are expected as &#9; and &#10;, the quote, ampersand and angle
             // brackets as entities, and \x01 not at all.
             r->name = QStringLiteral("a\"b&<c>\td\x01");
             r->locks = QStringLiteral("x\ny");
         },
         {"      <REGION guid=\"R1\" type=\"image\" name=\"a&quot;b&amp;&lt;c&gt;&#9;d\" left=\"10.000\" "
          "top=\"20.000\" width=\"100.000\" height=\"50.000\" angle=\"0.00\" opaq=\"255\" r=\"255\" g=\"255\" "
          "b=\"255\" locks=\"x&#10;y\" badSize=\"0\">"},
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto scene = newScene();
        row.setup(*scene);
        CVGXMLFactoryOld f(&storage());
        const QString text = row.whole ? f.serialize(scene.get()) : f.serialize(&scene->pagesAll);
        const QStringList got = lines(text);
        if (!row.block.isEmpty()) {
            // The first line of the block is located, then every later block line must follow it
            // directly. value() yields an empty string past the end, so short output fails the
            // comparison without an out-of-range access.
            const int at = got.indexOf(row.block.first());
            ASSERT_GE(at, 0) << "missing: " << row.block.first().toStdString() << "\nin:\n" << text.toStdString();
            for (int i = 1; i < row.block.size(); ++i)
                EXPECT_EQ(got.value(at + i), row.block.at(i));
        }
        for (const QString &a : row.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
        QString why;
        // Every output, whole book or list, must also pass xmllint.
        EXPECT_TRUE(xmllintOk(text, &why)) << why.toStdString();
    }
}

TEST(BookWriter, GuideLinesAndKindChange)
{
    auto scene = newScene();
    addSpread(*scene, 1);
    CVGGraphicsItem *p = page(*scene, 0);
    // Guide positions are written with three decimals, so 20.5 becomes 20.500 and 10 becomes
    // 10.000.
    p->setVLines(QStringLiteral("10,FF0000;20.5,0000FF"));
    CVGGraphicsItem *r = addRegion(*scene, p, 0);
    giveText(r, "Hi");
    const QString text = writeBook(*scene);
    EXPECT_TRUE(text.contains(" v_lines=\"10.000,FF0000;20.500,0000FF\"  name=")) << text.toStdString();
    // Writing a kind-0 region that holds text turns its kind to text.
    EXPECT_EQ(r->kind, int(CVGGraphicsItem::VGGI_KIND_TEXT));
}

TEST(BookWriter, PageListWritesAPageAsOftenAsListed)
{
    auto scene = newScene();
    addSpread(*scene, 1);
    // The same page listed twice is written twice. An empty list still writes the declaration and
    // an empty STAGE.
    const QList<QGraphicsItem *> twice{scene->pagesAll.first(), scene->pagesAll.first()};
    CVGXMLFactoryOld f(&storage());
    EXPECT_EQ(f.serialize(&twice).count(QStringLiteral("<PAGE ")), 2);
    const QList<QGraphicsItem *> none;
    EXPECT_EQ(f.serialize(&none), QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<STAGE type=\"BOOK\" "
                                                 "version=\"2.0.0a\" style=\"books\\a4\" >\n</STAGE>"));
}

TEST(BookWriter, StyleWithoutStyleFolder)
{
    // No style folder registered: the tag itself, slashes turned and one cut.
    CVGStorage s;
    // A bare storage with no style folder. The style attribute then holds just the tag with its
    // slash turned and one cut.
    CVGXMLFactoryOld f(&s);
    const QList<QGraphicsItem *> empty;
    EXPECT_TRUE(f.serialize(&empty).contains(QStringLiteral("style=\"style:\\\" >")));
}

TEST(BookWriter, NumbersIgnoreTheLocale)
{
    // A German locale must not turn points into commas.
    const QLocale before;
    // The German default would write decimal commas. It is put back right after writing, so later
    // tests get the earlier default.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto scene = newScene();
    CVGGraphicsItem *r = pageWithRegion(*scene, 1);
    // Each value must come out with a decimal point and three places: 1.5 as 1.500, 3.125 as 3.125
    // and 4 as 4.000.
    r->setRect(QRectF(1.5, 2.25, 3.125, 4));
    const QString text = writeBook(*scene);
    QLocale::setDefault(before);
    EXPECT_TRUE(text.contains("left=\"1.500\" top=\"2.250\" width=\"3.125\" height=\"4.000\"")) << text.toStdString();
}

} // namespace
