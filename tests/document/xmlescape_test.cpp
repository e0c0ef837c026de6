// Values the writers, the splitter and the makeup copy put into XML text.
#include "doctest_helpers.h"

#include <document/xmlescape.h>

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// What a conforming reader gives back for `value` in an attribute and in CDATA.
void readBack(const QString &value, QString *attr, QString *text)
{
    // The value goes through both escapers into one small document, so a real parser checks the
    // attribute form and the CDATA form together.
    const QString doc = QStringLiteral("<E a=\"") + bookxml::escapeAttr(value) + QStringLiteral("\">")
        + bookxml::cdata(value) + QStringLiteral("</E>");
    QXmlStreamReader r(doc);
    while (!r.atEnd()) {
        r.readNext();
        // Only the single element E starts here. readElementText joins adjacent CDATA sections and
        // character references, so a split form such as "]]]]><![CDATA[>" is read back as "]]>".
        if (r.isStartElement()) {
            *attr = r.attributes().value(QLatin1String("a")).toString();
            *text = r.readElementText();
        }
    }
    // A parse error fails the test and prints the whole document, so a bad escape can be seen at
    // once.
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString() << " in " << doc.toStdString();
}

// One case. For dropped characters, back differs from value, because the expected read-back is the
// stripped text.
struct EscapeRow
{
    const char *what;
    QString value;
    QString attr;    // escaped attribute value
    QString cdata;   // CDATA form
    QString back;    // what a reader gets back
};

TEST(XmlEscape, AttributesAndCDataRoundTrip)
{
    // Four UTF-8 bytes decode to one code point, which is two QChars (a surrogate pair). The rows
    // show the pair is kept whole and not treated as two unpaired halves.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // In attributes, tab, LF and CR become character references, because a reader turns literal
    // white space there into spaces. In CDATA, tab and LF stay, but CR is moved out as &#13;
    // between sections, since a reader would turn CR or CR LF into LF.
    const EscapeRow rows[] = {
        {"ordinary text stays as it is", QStringLiteral("book:\\\\F0/a b.jpg"), QStringLiteral("book:\\\\F0/a b.jpg"),
         QStringLiteral("<![CDATA[book:\\\\F0/a b.jpg]]>"), QStringLiteral("book:\\\\F0/a b.jpg")},
        {"markup characters", QStringLiteral("a&b<c>\"d\"'"), QStringLiteral("a&amp;b&lt;c&gt;&quot;d&quot;'"),
         QStringLiteral("<![CDATA[a&b<c>\"d\"']]>"), QStringLiteral("a&b<c>\"d\"'")},
        {"section end split", QStringLiteral("x]]>y"), QStringLiteral("x]]&gt;y"),
         QStringLiteral("<![CDATA[x]]]]><![CDATA[>y]]>"), QStringLiteral("x]]>y")},
        {"white space a reader would normalise", QStringLiteral("a\tb\nc\rd"), QStringLiteral("a&#9;b&#10;c&#13;d"),
         QStringLiteral("<![CDATA[a\tb\nc]]>&#13;<![CDATA[d]]>"), QStringLiteral("a\tb\nc\rd")},
        {"CR LF keeps both", QStringLiteral("a\r\nb"), QStringLiteral("a&#13;&#10;b"),
         QStringLiteral("<![CDATA[a]]>&#13;<![CDATA[\nb]]>"), QStringLiteral("a\r\nb")},
        {"emoji (a surrogate pair)", emoji, emoji, QStringLiteral("<![CDATA[") + emoji + QStringLiteral("]]>"), emoji},
        {"control characters dropped", QStringLiteral("a\x01" "b\x1f" "c"), QStringLiteral("abc"),
         QStringLiteral("<![CDATA[abc]]>"), QStringLiteral("abc")},
        {"unpaired surrogate and non-characters dropped",
         QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xFFFE) + QChar(0xFFFF),
         QStringLiteral("ab"), QStringLiteral("<![CDATA[ab]]>"), QStringLiteral("ab")},
        {"empty", QString(), QString(), QStringLiteral("<![CDATA[]]>"), QString()},
    };
    for (const EscapeRow &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row checks the exact escaped strings first, then that a parser returns the same
        // text from both forms.
        EXPECT_EQ(bookxml::escapeAttr(row.value), row.attr);
        EXPECT_EQ(bookxml::cdata(row.value), row.cdata);
        QString attr, text;
        readBack(row.value, &attr, &text);
        EXPECT_EQ(attr, row.back);
        EXPECT_EQ(text, row.back);
    }
}

TEST(XmlEscape, OrdinaryValueIsTheSameString)
{
    // Ordinary books keep their bytes and cost no copy.
    const QString v = QStringLiteral("Летний день 2024");
    // isSharedWith proves no copy is made. The value has non-ASCII letters, so those alone never
    // force an escape.
    EXPECT_TRUE(bookxml::escapeAttr(v).isSharedWith(v));
    EXPECT_TRUE(bookxml::stripNonXml(v).isSharedWith(v));
}

} // namespace
