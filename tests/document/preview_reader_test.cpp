// The preview reader: one page's XML into a tree of preview nodes, every value
// through the preview nodes' member of the attribute table.
#include "preview_helpers.h"

#include <document/cvgpreviewengine.h>
#include <document/cvgprproxyitem.h>
#include <document/cvgxmlfactoryold.h>
#include <storage/cvgstorage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace previewtest;

namespace {

using Node = CVGPRProxyItem;

// Compares doubles to within 1e-9, because values such as 300 / 255.0 or a negated angle need not
// match a literal bit for bit.
bool same(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

// Returns the first child of the page, or null when the page is null or has no children, so it
// never indexes into an empty list itself.
Node *first(Node *page)
{
    return page && !page->children.isEmpty() ? page->children.first() : nullptr;
}

} // namespace

// Each case reads its XML with a fresh factory and hands the root, which may be null, to the
// case's predicate.
TEST(PreviewReader, PagesAndAttributes)
{
    Project project;
    ensureFontEngine();
    // One engine serves every case; it is passed to each read, and one case checks that nodes
    // carry a load callback from it.
    CVGPreviewEngine engine(project.storage.get(), nullptr);

    // A case pairs a label for SCOPED_TRACE with the page text and a predicate that must also
    // accept a null root where no tree is expected.
    struct Case
    {
        const char *what;
        QString xml;
        std::function<bool(Node *)> holds;
    };
    // A REGION at (10, 20) of 30 x 40 with %1 for its inner XML; arg("") gives an empty region,
    // and cases needing extra REGION attributes replace "<REGION" in the result.
    const QString region = QStringLiteral("<REGION type=\"image\" left=\"10\" top=\"20\" width=\"30\" height=\"40\">%1</REGION>");
    const std::vector<Case> cases = {
        {"a text without PAGE gives no tree", QStringLiteral("<STAGE><REGION/></STAGE>"),
         [](Node *p) { return p == nullptr; }},
        {"the last PAGE is the tree",
         "<STAGE>" + pageXml("width=\"10\"", "") + pageXml("width=\"20\" height=\"30\"", region.arg("")) + "</STAGE>",
         [](Node *p) { return p && p->rect == QRectF(0, 0, 20, 30) && p->children.size() == 1; }},
        {"every node is a page node with the engine's callback",
         pageXml("", region.arg("")),
         [](Node *p) {
             // The region's type="image" is expected as contentKind 1, while its node type is
             // still VGGI_PAGE like the page's.
             return p->type == Node::VGGI_PAGE && first(p)->type == Node::VGGI_PAGE && first(p)->loadCallbackFunc
                 && first(p)->rect == QRectF(10, 20, 30, 40) && first(p)->contentKind == 1;
         }},
        {"angles are negated into [0, 360)",
         pageXml("angle=\"90\"", region.arg("<IMAGE angle=\"-90\"/>")),
         [](Node *p) { return same(p->rotation, 270) && same(first(p)->rotationContent, 90); }},
        {"a MASK's geometry is the node's own",
         pageXml("", region.arg("<MASK left=\"5\" src=\"book:\\\\m.png\"/>")),
         [](Node *p) { return same(first(p)->rect.x(), 5) && first(p)->src.endsWith("/project/m.png"); }},
        {"opacity is not capped, colour factors are",
         pageXml("", region.arg("").replace("<REGION", "<REGION opaq=\"300\" r=\"510\" g=\"128\" b=\"\"")),
         [](Node *p) {
             // opaq 300 stays 300 / 255, about 1.18; r 510 would be 2.0 and is capped at 1.0; g
             // 128 is 128 / 255; an empty b reads as 0.
             const Node *r = first(p);
             return same(r->opaq, 300 / 255.0) && same(r->factorR, 1.0) && same(r->factorG, 128 / 255.0)
                 && same(r->factorB, 0.0);
         }},
        {"opacity of an IMAGE reaches its region (every node is a page node)",
         pageXml("", region.arg("<IMAGE opaq=\"51\"/>")), [](Node *p) { return same(first(p)->opaq, 0.2); }},
        {"bgcolor is opaque; not hexadecimal gives black",
         pageXml("bgcolor=\"CC0000\"", region.arg("").replace("<REGION", "<REGION bgcolor=\"xyz\"")),
         [](Node *p) { return p->bgColor == QColor(204, 0, 0, 255) && first(p)->bgColor == QColor(0, 0, 0, 255); }},
        {"flip wins over mirr on an IMAGE; lower case flips nothing",
         pageXml("", region.arg("<IMAGE mirr=\"1\" flip=\"YX\"/>") + region.arg("<IMAGE flip=\"xy\" mirr=\"2\"/>")),
         [](Node *p) { return first(p)->mirror == 3 && p->children.at(1)->mirror == 0; }},
        {"an IMAGE is the content: rect, source and path conversion",
         pageXml("", region.arg("<IMAGE left=\"-5\" top=\"1\" width=\"50\" height=\"60\" "
                                "src=\"book:\\\\sub\\photo.jpg\"/>")),
         [](Node *p) {
             // The negative left of -5 is kept, the backslash in "sub\photo.jpg" becomes a slash
             // in the encoded source, and the picture is only pending, not loaded, after reading.
             const Node *r = first(p);
             return r->rectContent == QRectF(-5, 1, 50, 60) && r->srcContentEncode == "book:\\\\sub/photo.jpg"
                 && r->textureContentState == Node::LOAD_PENDING;
         }},
        {"an IMAGE outside a REGION is the page's background",
         pageXml("", "<IMAGE src=\"style:\\\\backgrounds/bg1.jpg\" width=\"210\"/>"),
         [](Node *p) { return p->srcContentIsStyle && same(p->rectContent.width(), 210); }},
        {"a GADGET's content rect is its region's size",
         pageXml("", region.arg("<GADGET src=\"style:\\\\gadgets/g1.png\"/>")),
         [](Node *p) { return first(p)->rectContent == QRectF(0, 0, 30, 40); }},
        {"TEXT: legacy size on a 300 dpi page, centre in capitals, colour, vector",
         pageXml("dpi=\"300\"", region.arg("<TEXT font=\"style:\\\\fonts/arial.ttf\" size=\"48\" align=\"CENTER\" "
                                           "color=\"FF8000\" vector=\"1\"><![CDATA[Подпись]]></TEXT>")),
         [](Node *p) {
             // The legacy size 48 is expected as 12 on this 300 dpi page, while size_pt in the
             // next case is taken as given. 132 is 4 + 128, the numbers of Qt's AlignHCenter and
             // AlignVCenter; 1 is AlignLeft's.
             const CVGText &t = first(p)->text;
             return t.fontSize == 12 && t.align == 132 && t.color == QColor(255, 128, 0) && t.vector
                 && t.sourceText == QStringLiteral("Подпись") && first(p)->textState == Node::TEXT_SHOWN
                 && t.fontFileEncoded == "style:\\\\fonts/arial.ttf";
         }},
        {"TEXT: size_pt as given, unknown align is left",
         pageXml("", region.arg("<TEXT size_pt=\"17\" size=\"48\" align=\"middle\">a</TEXT>")),
         [](Node *p) { return first(p)->text.fontSize == 17 && first(p)->text.align == 1; }},
        {"PARAM: gadget text with the shared font, size and red",
         pageXml("", region.arg("<PARAM name=\"screen_text\"><![CDATA[May]]></PARAM>"
                                "<PARAM name=\"screen_text_size\">30</PARAM>"
                                "<PARAM name=\"screen_text_R\">255</PARAM><PARAM>ignored</PARAM>"
                                "<PARAM name=\"month\">5</PARAM>")),
         [](Node *p) {
             // Only the named screen_text PARAMs change the text: screen_text_size 30 is expected
             // as size 11, screen_text_R 255 gives red with green and blue at 0, and the unnamed
             // and "month" PARAMs leave it alone.
             const CVGText &t = first(p)->text;
             return t.sourceText == "May" && t.fontSize == 11 && t.align == 132 && t.color == QColor(255, 0, 0)
                 && t.fontFileEncoded == "style:\\\\../../shared/fonts/arial.ttf";
         }},
        {"content before the first PAGE is passed over",
         "<STAGE><REGION><IMAGE src=\"book:\\\\x.jpg\"/></REGION>" + pageXml("width=\"7\"", "") + "</STAGE>",
         [](Node *p) { return p && p->children.isEmpty() && p->textureContentState == Node::LOAD_NONE; }},
        {"an XML error keeps what was read",
         "<PAGE width=\"9\"><REGION left=\"1\"></PAGE>",
         [](Node *p) { return p && same(p->rect.width(), 9) && p->children.size() == 1; }},
        {"hostile: a document type declaration reads nothing",
         "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><PAGE name=\"&a;\"/>", [](Node *p) { return p == nullptr; }},
    };
    // A new factory per case keeps nothing read by one case from reaching the next; the unique_ptr
    // deletes each tree before the next read.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CVGXMLFactoryOld factory(project.storage.get());
        // The call returns null for the cases without a tree (no PAGE, or a document type
        // declaration), which the unique_ptr accepts.
        std::unique_ptr<Node> root(factory.getPRProxyItemFromXML(c.xml, &engine));
        EXPECT_TRUE(c.holds(root.get()));
    }
}
