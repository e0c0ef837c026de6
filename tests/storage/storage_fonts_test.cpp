// The style's font list as the interface's script reads it: the literal's
// layout for ordinary names, and names that would break a hand-quoted literal.
#include "testpaths.h"
#include "storage_test_helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using storagetest::ScriptedStorage;
using storagetest::str;
using storagetest::writeFile;

TEST(GetStyleFonts, LiteralLayout)
{
    struct Row
    {
        const char *what;
        // With a null document the tag still points to a folder, but fonts/index.xml does not
        // exist.
        const char *document; // null: no index file at all
        const char *expected;
    };
    // A missing FONTS element gives "", but an empty FONTS gives "[]". Backslashes in src are
    // doubled, so the two in the file become four. Colours come only from a COLORS that is the
    // first child element: comments and text before it are skipped, and non-COLOR children are
    // ignored.
    const Row rows[] = {
        {"no index file", nullptr, ""},
        {"no FONTS element", "<STYLE><FONT description=\"A\"/></STYLE>", ""},
        {"FONTS without FONT", "<STYLE><FONTS/></STYLE>", "[]"},
        {"ordinary names with colours",
         "<FONTS><FONT description=\"Arial\" src=\"style:\\\\fonts/arial.ttf\"><!-- c -->text"
         "<COLORS><COLOR value=\"000000\"/><X/><COLOR value=\"FFFFFF\"/></COLORS></FONT>"
         "<FONT description=\"Times\" src=\"t.ttf\"/></FONTS>",
         "[{name:\"Arial\", src:\"style:\\\\\\\\fonts/arial.ttf\", colors:[\"000000\",\"FFFFFF\"]},"
         "{name:\"Times\", src:\"t.ttf\", colors:[]}]"},
        {"first child not COLORS", "<FONTS><FONT description=\"A\"><NOTE/><COLORS><COLOR value=\"1\"/></COLORS>"
                                   "</FONT></FONTS>",
         "[{name:\"A\", src:\"\", colors:[]}]"},
        {"FONT at any depth after FONTS", "<S><FONTS/><X><FONT description=\"B\"/></X></S>",
         "[{name:\"B\", src:\"\", colors:[]}]"},
        {"FONT directly inside FONT", "<FONTS><FONT description=\"A\"><FONT description=\"B\"/></FONT></FONTS>",
         "[{name:\"A\", src:\"\", colors:[]},{name:\"B\", src:\"\", colors:[]}]"},
        {"malformed document closes what was read",
         "<FONTS><FONT description=\"A\"><COLORS><COLOR value=\"1\"/><COLOR value=\"2\" <FONT description=\"B\"/>",
         "[{name:\"A\", src:\"\", colors:[\"1\"]}]"},
    };
    for (const Row &row : rows) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Each row gets a fresh folder and storage, so no index file carries over to the next row.
        if (row.document)
            writeFile(dir.path() + "/fonts/index.xml", row.document);
        CVGStorage storage;
        ASSERT_TRUE(storage.addPathInEncoder(R"(style:\\)", dir.path()));
        // Once FONTS has been seen, a FONT is collected at any depth, even inside another FONT. In
        // a malformed document, the entries read before the error are kept and closed.
        EXPECT_EQ(str(storage.getStyleFonts()), row.expected) << row.what;
    }
}

TEST(GetStyleFonts, QuotedNamesEvaluateToTheirText)
{
    ScriptedStorage s;
    // The four font names in this folder include quotes, backslashes, line breaks and text that
    // would end the string and call alert if copied into the literal unescaped.
    ASSERT_TRUE(s.storage.addPathInEncoder(R"(style:\\)", PB_TEST_DATA_DIR "/storage/style-font-names-quoted"));
    const QString literal = s.storage.getStyleFonts();
    ASSERT_FALSE(literal.isEmpty());
    s.engine.globalObject().setProperty("fontsText", literal);
    // alert is replaced by a function that sets ran, and the literal is run through eval. If
    // escaping failed, the result is not a four-element array or ran becomes true.
    const QScriptValue fonts = s.eval("var ran = false; function alert() { ran = true; }\n"
                                      "var fonts = eval(fontsText); fonts");
    ASSERT_TRUE(fonts.isArray()) << str(literal);
    ASSERT_EQ(fonts.property("length").toInt32(), 4) << str(literal);

    struct Expected
    {
        QString name;
        QString src;
        QStringList colors;
    };
    const Expected expected[] = {
        {"Arial", R"(style:\\fonts/arial.ttf)", {"000000", "FFFFFF"}},
        {"Say \"Hi\"", R"(fonts\quoted.ttf)", {}},
        {QString::fromUtf8("Back\\slash & line\nbreak\xE2\x80\xA8" "end\");alert(1);//"), R"(style:\\fonts/b.ttf)",
         {"FF0000"}},
        {QString::fromUtf8("Шрифт"), "", {}},
    };
    for (int i = 0; i < 4; ++i) {
        const QScriptValue font = fonts.property(i);
        EXPECT_EQ(str(font.property("name").toString()), str(expected[i].name)) << i;
        EXPECT_EQ(str(font.property("src").toString()), str(expected[i].src)) << i;
        // colors is compared as a QStringList through QVariant; an empty array must give an empty
        // list.
        EXPECT_EQ(font.property("colors").toVariant().toStringList(), expected[i].colors) << i;
    }
    // Nothing in the names ran.
    EXPECT_FALSE(s.eval("ran").toBool());
}
