// The JSON reader and writer: the lenient reading rules, the spaced writing
// form, strict-JSON output checked by Python's json module, and hostile nesting.
#include "popups_test_helpers.h"

#include "popups/qtjson.h"
#include "common/testtime.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantHash>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds a QVariantList from a braced list, so table rows can spell expected arrays inline, e.g.
// list({1u, 2.5}).
QVariant list(std::initializer_list<QVariant> items)
{
    return QVariantList(items);
}

// Builds a QVariantMap from key/value pairs with UTF-8 keys. A repeated key keeps its last value,
// because insert replaces.
QVariant map(std::initializer_list<std::pair<const char *, QVariant>> items)
{
    QVariantMap m;
    for (const auto &item : items)
        m.insert(QString::fromUtf8(item.first), item.second);
    return m;
}

// Decodes UTF-8 source text, so non-ASCII literals in the rows become the intended characters.
QVariant str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// One reading case: a label shown by SCOPED_TRACE, the input, whether the parser must report
// success, and the value it must return.
struct ParseRow
{
    const char *what;
    const char *json;  // nullptr: a null QString
    bool ok;
    QVariant expected;
};

} // namespace

TEST(QtJsonParse, Table)
{
    // The expected values pin down kinds as well as numbers. 1 is unsigned int, 4294967296 is
    // qulonglong, -3000000000 is qlonglong, and 18446744073709551616, one past the 64-bit range,
    // stays text. Failing rows expect an empty container of the kind being read when reading
    // stopped.
    const ParseRow rows[] = {
        {"null text succeeds with nothing", nullptr, true, QVariant()},
        {"empty text fails", "", false, QVariant()},
        {"blanks only fail", " \t\r\n", false, QVariant()},
        {"object with trailing text",
         R"({"a":[1,2.5,"x\u0041y"],"b":null} trailing ] garbage)", true,
         map({{"a", list({1u, 2.5, str("xAy")})}, {"b", QVariant()}})},
        {"unquoted key of letters fails", R"({a:1})", false, QVariantMap()},
        {"single-quoted key fails", R"({'a':1})", false, QVariantMap()},
        {"a digit stands for the opening quote", R"({1b":2})", true, map({{"b", 2u}})},
        {"a plus sign starts no value", "[+1]", false, QVariantList()},
        {"number run with a plus is text", "5+", true, str("5+")},
        {"numbers by kind",
         "[1e5, 1.5e3, -0, -5, 4294967295, 4294967296, -3000000000, 18446744073709551616, 1.2.3]", true,
         list({str("1e5"), 1500.0, 0, -5, 4294967295u, QVariant(qulonglong(4294967296ull)),
               QVariant(qlonglong(-3000000000ll)), str("18446744073709551616"), 0.0})},
        {"lone minus is text", "-", true, str("-")},
        {"named escapes", R"("\"\\\/\b\f\n\r\t")", true, str("\"\\/\b\f\n\r\t")},
        {"unknown escape vanishes", R"("a\qb")", true, str("ab")},
        {"u escape cut short fails", R"("\u12")", false, QVariant()},
        {"u escape of no hex digits is code 0", R"("\u00g1")", true, QVariant(QString(QChar(0)))},
        {"surrogate pair from two escapes", R"("\ud83d\ude00")", true, str("\xF0\x9F\x98\x80")},
        {"unterminated string fails", R"("abc)", false, QVariant()},
        {"backslash at the end fails", "\"abc\\", false, QVariant()},
        {"true then letters at top level", "truex", true, QVariant(true)},
        {"true then letters inside an array fails", "[truex]", false, QVariantList()},
        {"true then letters inside an object fails", R"({"a":truex})", false, QVariantMap()},
        {"words", "[true,false,null]", true, list({true, false, QVariant()})},
        {"missing comma between members", R"({"a":1 "b":2})", true, map({{"a", 1u}, {"b", 2u}})},
        {"repeated and trailing commas", R"({"a":1,,})", true, map({{"a", 1u}})},
        {"array commas optional", "[,1,,2 3,]", true, list({1u, 2u, 3u})},
        {"later equal key wins", R"({"a":1,"a":2})", true, map({{"a", 2u}})},
        {"missing colon fails", R"({"a" 1})", false, QVariantMap()},
        {"unclosed array fails", "[1,2", false, QVariantList()},
        {"unclosed object fails", R"({"a":1)", false, QVariantMap()},
        {"close bracket alone fails", "]", false, QVariant()},
        {"character above 255 starts no value", "[\xD0\xB6]", false, QVariantList()},
        {"Cyrillic text", R"({"t":"Привет"})", true, map({{"t", str("Привет")}})},
    };
    for (const ParseRow &row : rows) {
        SCOPED_TRACE(row.what);
        const QString text = row.json ? QString::fromUtf8(row.json) : QString();
        // The flag starts as the opposite of the expected result, so a parser that never writes it
        // fails the check instead of passing by chance.
        bool ok = !row.ok;
        const QVariant value = QtJson::parse(text, ok);
        EXPECT_EQ(ok, row.ok);
        QString why;
        // `why` carries sameVariant's first difference into the failure message.
        EXPECT_TRUE(sameVariant(value, row.expected, &why)) << why.toStdString();
        // The form without a flag reads alike.
        EXPECT_TRUE(sameVariant(QtJson::parse(text), row.expected));
    }
}

namespace {

// One writing case. expected holds the exact bytes, including the writer's spacing around braces,
// colons and commas.
struct WriteRow
{
    const char *what;
    QVariant value;
    const char *expected;  // nullptr: the writer fails
};

} // namespace

TEST(QtJsonSerialize, Table)
{
    // Neither value has a JSON form, so the rows holding them expect the writer to fail.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A plain QObject whose address goes into one row's variant. It must outlive the rows array.
    QObject object;
    // A hash has no dependable key order, so a single key keeps the expected text unambiguous.
    QVariantHash hash;
    hash.insert(QStringLiteral("k"), 1);
    QVariantMap unordered;  // inserted out of order
    unordered.insert(QStringLiteral("b"), 2);
    unordered.insert(QStringLiteral("a"), 1);

    // Doubles print in %g style with six significant digits, except that a whole value keeps ".0"
    // (5.0 stays "5.0" while 1e6 becomes "1e+06"). The date rows rely on the formats being empty,
    // as DateFormatsApply leaves them.
    const WriteRow rows[] = {
        {"map and list", map({{"a", 1}, {"b", list({true, str("x")})}}), R"({ "a" : 1, "b" : [ true, "x" ] })"},
        {"keys sorted whatever the insertion order", unordered, R"({ "a" : 1, "b" : 2 })"},
        {"hash", hash, R"({ "k" : 1 })"},
        {"empty map", QVariantMap(), "{  }"},
        {"empty list", QVariantList(), "[  ]"},
        {"string list", QStringList{QStringLiteral("a"), QStringLiteral("b")}, R"([ "a", "b" ])"},
        {"invalid is null", QVariant(), "null"},
        {"whole double", 5.0, "5.0"},
        {"half", 0.5, "0.5"},
        {"one million", 1e6, "1e+06"},
        {"six significant digits", 1234567.0, "1.23457e+06"},
        {"float is a number, not truncated", QVariant(2.5f), "2.5"},
        {"bools", list({true, false}), "[ true, false ]"},
        {"int", -5, "-5"},
        {"unsigned int", 4294967295u, "4294967295"},
        {"long long", QVariant(qlonglong(-3000000000ll)), "-3000000000"},
        {"unsigned long long", QVariant(std::numeric_limits<qulonglong>::max()), "18446744073709551615"},
        {"byte array", QVariant(QByteArray("x\"y")), R"("x\"y")"},
        {"named escapes", str("q\"b\\s/\b\f\n\r\t"), R"("q\"b\\s/\b\f\n\r\t")"},
        {"other control characters as \\u00XX", str("a\x01" "b\x1f" "c\x7f"), "\"a\\u0001b\\u001fc\x7f\""},
        {"NUL", QVariant(QString(QChar(0))), R"("\u0000")"},
        {"Cyrillic passes as UTF-8", str("Привет"), "\"Привет\""},
        {"emoji passes as UTF-8", str("\xF0\x9F\x98\x80"), "\"\xF0\x9F\x98\x80\""},
        {"date-time in Qt's text form", QDateTime(QDate(2015, 3, 1), QTime(12, 0)), R"("Sun Mar 1 12:00:00 2015")"},
        {"date in Qt's text form", QDate(2015, 3, 1), R"("Sun Mar 1 2015")"},
        {"NaN deep inside fails as a whole", map({{"a", list({1, map({{"b", nan}})})}}), nullptr},
        {"infinity fails", inf, nullptr},
        {"NaN in a list ends it", list({1, nan, 2}), nullptr},
        {"object pointer has no written form", QVariant::fromValue(&object), nullptr},
    };
    for (const WriteRow &row : rows) {
        SCOPED_TRACE(row.what);
        // As in the reading table, the flag starts opposite to the expected outcome.
        bool ok = row.expected == nullptr;
        const QByteArray out = QtJson::serialize(row.value, ok);
        if (row.expected) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(out.toStdString(), std::string(row.expected));
            // serializeStr must give the same text as the bytes decoded from UTF-8.
            EXPECT_EQ(QtJson::serializeStr(row.value), QString::fromUtf8(row.expected));
        } else {
            EXPECT_FALSE(ok);
            // Failure gives a null QByteArray, not just an empty one, with or without the flag.
            // One bad value anywhere in the tree nulls the whole output.
            EXPECT_TRUE(out.isNull());
            EXPECT_TRUE(QtJson::serialize(row.value).isNull());
        }
    }
}

TEST(QtJsonSerialize, DateFormatsApply)
{
    // The formats are process-wide state in QtJson. They are cleared at the end so later tests see
    // empty formats again, and because EXPECT checks do not stop the test, the reset still runs
    // after a failed check.
    QtJson::setDateTimeFormat(QStringLiteral("yyyy-MM-dd hh:mm"));
    QtJson::setDateFormat(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(QtJson::getDateTimeFormat(), QStringLiteral("yyyy-MM-dd hh:mm"));
    EXPECT_EQ(QtJson::getDateFormat(), QStringLiteral("dd.MM.yyyy"));
    // "yyyy-MM-dd hh:mm" turns 1 March 2015 12:05 into 2015-03-01 12:05, written inside JSON
    // quotes.
    EXPECT_EQ(QtJson::serialize(QDateTime(QDate(2015, 3, 1), QTime(12, 5))), QByteArray("\"2015-03-01 12:05\""));
    EXPECT_EQ(QtJson::serialize(QDate(2015, 3, 1)), QByteArray("\"01.03.2015\""));
    QtJson::setDateTimeFormat(QString());
    QtJson::setDateFormat(QString());
}

// Every string the writer can meet, read back by a strict reader (Python's
// json module) and compared with Qt's own strict writer's text of the same value.
TEST(QtJsonSerialize, StrictReaderAgrees)
{
    // All 32 code points below 0x20, NUL included, so every control-character escape the writer
    // produces is checked.
    QString allControls;
    for (ushort c = 0; c < 0x20; ++c)
        allControls += QChar(c);
    // The last key holds a quote and a newline, so escaping inside keys is checked as well as
    // inside values.
    const QVariant value = map({
        {"controls", allControls},
        {"quotes", str("say \"hi\" \\ back/slash")},
        {"cyrillic", str("Редактор фотопродукции")},
        {"emoji", str("\xF0\x9F\x93\xB7 photo \xF0\x9F\x98\x80")},
        {"nested", list({map({{"deep", list({list({str("x\ty"), 1u, 2.5, true, QVariant()})})}}), QVariantMap()})},
        {"key \"with\" quote\n", 0u},
    });
    bool ok = false;
    const QByteArray ours = QtJson::serialize(value, ok);
    ASSERT_TRUE(ok);
    // Qt's strict compact writer produces the reference text. The two texts differ in spacing, so
    // they are compared after Python has parsed both, not byte by byte.
    const QByteArray peer = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString oursPath = dir.filePath(QStringLiteral("ours.json"));
    const QString peerPath = dir.filePath(QStringLiteral("peer.json"));
    // Each QFile closes as it leaves scope at the end of its iteration, which flushes the file
    // before Python reads it.
    for (const auto &file : {std::make_pair(oursPath, ours), std::make_pair(peerPath, peer)}) {
        QFile f(file.first);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file.second);
    }

    // json.loads raises on anything outside strict JSON, which gives a nonzero exit code and a
    // traceback on stderr. Otherwise the script prints "same" or both decoded values.
    const QString script = QStringLiteral(
        "import json, sys\n"
        "ours = json.loads(open(sys.argv[1], encoding='utf-8').read())\n"
        "peer = json.loads(open(sys.argv[2], encoding='utf-8').read())\n"
        "print('same' if ours == peer else 'differ: %r vs %r' % (ours, peer))\n");
    QProcess python;
    python.start(QStringLiteral(PB_PYTHON3), {QStringLiteral("-c"), script, oursPath, peerPath});
    // A timeout fails the test before the exit code is read.
    ASSERT_TRUE(python.waitForFinished(scaledMs(30000)));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "same");

    // And our own reader takes it back unchanged (numbers keep their kinds).
    bool readOk = false;
    QString why;
    // Reading our own output back must keep the kinds: 0u stays unsigned and 2.5 stays a double.
    EXPECT_TRUE(sameVariant(QtJson::parse(QString::fromUtf8(ours), readOk), value, &why)) << why.toStdString();
    EXPECT_TRUE(readOk);
}

TEST(QtJsonParse, NestingLimit)
{
    // nested(3, "[", "]") gives "[[[]]]": all openers first, then all closers.
    const auto nested = [](int depth, const char *open, const char *close) {
        return QString::fromLatin1(open).repeated(depth) + QString::fromLatin1(close).repeated(depth);
    };
    struct Row
    {
        const char *what;
        QString text;
        bool ok;
    };
    // Rows sit at kMaxDepth and one past it. The object row swaps its innermost {"a":} for {} so
    // that the text is well formed. The 100,000-deep rows must be refused at the limit whether or
    // not they are balanced.
    const Row rows[] = {
        {"512 arrays", nested(QtJson::kMaxDepth, "[", "]"), true},
        {"513 arrays", nested(QtJson::kMaxDepth + 1, "[", "]"), false},
        {"512 objects", nested(QtJson::kMaxDepth, "{\"a\":", "}").replace(QStringLiteral("{\"a\":}"), QStringLiteral("{}")), true},
        {"513 mixed", nested(QtJson::kMaxDepth + 1, "[{\"a\":", "}]"), false},
        {"100,000 open brackets", QString(100000, QLatin1Char('[')), false},
        {"100,000 balanced brackets", nested(100000, "[", "]"), false},
        {"100,000 open objects", QStringLiteral("{\"k\":").repeated(100000), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh capture per row, so each row sees only its own messages.
        LogCapture log;
        bool ok = !row.ok;
        const QVariant value = QtJson::parse(row.text, ok);
        EXPECT_EQ(ok, row.ok);
        // A refusal comes at the limit (logged), long before the end of the text,
        // and leaves nothing of what was read.
        EXPECT_EQ(log.contains(QStringLiteral("nesting deeper than")), !row.ok);
        if (!row.ok) {
            // A refused parse may return an invalid variant or an empty container, never a partly
            // read tree.
            EXPECT_TRUE(!value.isValid() || (value.toList().isEmpty() && value.toMap().isEmpty()));
        }
    }
    // The deepest accepted value is written back the same way.
    const QString deepest = nested(QtJson::kMaxDepth, "[", "]");
    // The innermost empty array prints as "[  ]", and each outer level adds "[ " before it and "
    // ]" after it, so depth 2 gives "[ [  ] ]".
    const QByteArray written = QtJson::serialize(QtJson::parse(deepest));
    EXPECT_EQ(written, QString(QStringLiteral("[ ")).repeated(QtJson::kMaxDepth - 1).toUtf8() + "[  ]"
                           + QString(QStringLiteral(" ]")).repeated(QtJson::kMaxDepth - 1).toUtf8());
}

namespace {

// Two readable properties and one write-only property, to check which ones are exported.
class PropertyHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(int count READ count)
    Q_PROPERTY(int hidden WRITE setHidden)
public:
    QString title() const { return QStringLiteral("t"); }
    int count() const { return 3; }
    void setHidden(int) {}
};

} // namespace

TEST(QtJsonObject, ReadablePropertiesByName)
{
    PropertyHolder holder;
    holder.setObjectName(QStringLiteral("n"));
    // With an empty exclusion list, every readable property comes back keyed by name, including
    // the inherited objectName. The map is sorted, and the write-only hidden is absent.
    const QVariantMap all = QtJson::qobject2qvariant(&holder, {});
    EXPECT_EQ(all.keys(), (QStringList{QStringLiteral("count"), QStringLiteral("objectName"), QStringLiteral("title")}));
    EXPECT_EQ(all.value(QStringLiteral("objectName")).toString(), QStringLiteral("n"));
    EXPECT_EQ(all.value(QStringLiteral("count")).toInt(), 3);
    // The second argument names properties to leave out. objectName goes, but "Title" does not
    // remove title, so names are matched case-sensitively.
    const QVariantMap some = QtJson::qobject2qvariant(&holder, {QStringLiteral("objectName"), QStringLiteral("Title")});
    EXPECT_EQ(some.keys(), (QStringList{QStringLiteral("count"), QStringLiteral("title")}));
    // A null object gives an empty map.
    EXPECT_TRUE(QtJson::qobject2qvariant(nullptr, {}).isEmpty());
}

#include "qtjson_test.moc"
