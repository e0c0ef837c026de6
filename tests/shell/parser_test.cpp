// The page's XML parser: walks compared with Python's xml.dom.pulldom over
// the same texts, and the slots' own answers.
#include "shell/cvgwebcontrolparser.h"

#include "shell_test_helpers.h"
#include "common/testtime.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// One line per event, as the Python walk below writes it (comments left out:
// pulldom's default parser drops them).
QStringList parserWalk(const QString &xml)
{
    // attributes() answers name=value lines; they are sorted to match Python's sorted list. Text
    // is trimmed and whitespace-only text is skipped, as Python's strip does, and the final line
    // is OK or ERROR from hasError.
    CVGWebControlParser parser(nullptr);
    parser.setSource(xml);
    QStringList lines;
    while (!parser.atEnd()) {
        parser.readNext();
        if (parser.isStartElement()) {
            QStringList attrs = parser.attributes().split('\n', Qt::SkipEmptyParts);
            attrs.sort();
            lines << "START " + parser.name() + " " + attrs.join('|');
        } else if (parser.isEndElement()) {
            lines << "END " + parser.name();
        } else if (parser.isCharacters() && !parser.isWhitespace()) {
            lines << "TEXT " + parser.text().trimmed();
        } else if (parser.isProcessingInstruction()) {
            lines << "PI";
        }
    }
    lines << (parser.hasError() ? "ERROR" : "OK");
    return lines;
}

const char kPythonWalk[] = R"PY(
import sys
from xml.dom import pulldom
text = open(sys.argv[1], encoding='utf-8').read()
out = []
try:
    for event, node in pulldom.parseString(text):
        if event == pulldom.START_ELEMENT:
            attrs = sorted(f"{a.name}={a.value}" for a in node.attributes.values())
            out.append(f"START {node.localName or node.tagName} " + "|".join(attrs))
        elif event == pulldom.END_ELEMENT:
            out.append(f"END {node.localName or node.tagName}")
        elif event == pulldom.CHARACTERS and node.data.strip():
            out.append("TEXT " + node.data.strip())
        elif event == pulldom.PROCESSING_INSTRUCTION:
            out.append("PI")
    out.append("OK")
except Exception:
    out.append("ERROR")
sys.stdout.write("\n".join(out))
)PY";

QStringList pythonWalk(const QString &xml)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("in.xml"), xml.toUtf8());
    writeFile(dir.filePath("walk.py"), kPythonWalk);
    QProcess python;
    // Runs the interpreter at PB_PYTHON3 on files in a temporary folder. If it does not start, the
    // output is a single empty line, which matches no walk.
    python.start(QStringLiteral(PB_PYTHON3), {dir.filePath("walk.py"), dir.filePath("in.xml")});
    python.waitForFinished(scaledMs(20000));
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n');
}

// Adjacent TEXT lines joined (both readers may split character data).
QStringList joinTexts(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        // mid(5) drops the following line's TEXT prefix. Pieces are trimmed before joining, so
        // <raw> then &, < and A become "TEXT <raw>&<A".
        if (line.startsWith("TEXT ") && !out.isEmpty() && out.last().startsWith("TEXT "))
            out.last() += line.mid(5);
        else
            out << line;
    }
    return out;
}

} // namespace

TEST(ShellParser, WalksMatchPulldom)
{
    struct Row { const char *what; const char *xml; };
    const Row rows[] = {
        {"declaration and nesting",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><book a=\"1\"><page n=\"2\" b=\"x=y\">t</page><page/></book>"},
        {"comment, CDATA and entities", "<r><!-- c --><![CDATA[<raw>]]>&amp;&lt;&#65;<e/></r>"},
        {"processing instruction", "<r><?do it?><x y='single'/></r>"},
        {"Cyrillic text", "<r t=\"Фото\">Рамки и фоны</r>"},
        {"cut short inside an element", "<r><a>text"},
        {"mismatched end", "<r><a></b></r>"},
        {"two roots", "<a/><b/>"},
        {"attribute without quotes", "<r a=1/>"},
    };
    for (const Row &row : rows) {
        const QString xml = QString::fromUtf8(row.xml);
        const QStringList python = joinTexts(pythonWalk(xml));
        QStringList ours = joinTexts(parserWalk(xml));
        // A row counts as an error row when Python reports one; only the final ERROR is compared.
        if (python.last() == "ERROR") {
            // Both stop at the error; the events before it may differ by where
            // each reader notices it.
            EXPECT_EQ(ours.last(), "ERROR") << row.what;
            continue;
        }
        EXPECT_EQ(ours, python) << row.what;
    }
}

TEST(ShellParser, SlotAnswers)
{
    CVGWebControlParser parser(nullptr);
    parser.setSource("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><r a=\"1\" b=\"x=y\"/>");
    parser.readNext();
    EXPECT_TRUE(parser.isStartDocument());
    EXPECT_EQ(parser.documentVersion(), "1.0");
    EXPECT_EQ(parser.documentEncoding(), "UTF-8");
    EXPECT_TRUE(parser.isStandaloneDocument());
    EXPECT_TRUE(parser.readNextStartElement());
    EXPECT_EQ(parser.name(), "r");
    // Each attribute is answered as name=value plus a newline, in source order. A value may itself
    // contain =, and a missing name gives an empty string.
    EXPECT_EQ(parser.attributes(), "a=1\nb=x=y\n");
    EXPECT_EQ(parser.attribute("b"), "x=y");
    EXPECT_EQ(parser.attribute("missing"), "");
    EXPECT_EQ(parser.tokenString(), "StartElement");

    parser.setSource("<r><a>text");
    while (!parser.atEnd())
        parser.readNext();
    EXPECT_TRUE(parser.hasError());
    // A document cut short inside open elements ends with error code 4 and a non-empty message.
    EXPECT_EQ(parser.error(), 4);
    EXPECT_FALSE(parser.errorString().isEmpty());

    // setSource starts over and clears the error.
    parser.setSource("<q>v</q>");
    EXPECT_FALSE(parser.hasError());
    EXPECT_EQ(parser.error(), 0);
    EXPECT_TRUE(parser.readNextStartElement());
    // readElementText leaves the reader on the end element, so attributes() then answers empty.
    EXPECT_EQ(parser.readElementText(), "v");
    EXPECT_EQ(parser.attributes(), "");
}
