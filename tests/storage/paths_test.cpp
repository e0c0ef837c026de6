// Virtual paths: the tag table, decoding, encoding, registration, and reads
// racing a script that re-points tags.
#include "storage/cvgpathtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <ostream>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Raw strings keep the tags readable: R"(book:\\)" is the seven characters of
// the tag, two backslashes included.
using Tags = std::vector<std::pair<const char *, const char *>>;

// Each tag table is a namespace-level constant because rows in kPathRows point at them by address.
// One tag sits over one folder, and the folder's trailing "/" joins the rest of the path.
const Tags kBook = {{R"(book:\\)", "/data/book/"}};
// The second tag begins with the first, so "book:\\pool/..." matches both. The rows expect the
// longer one, and its folder's trailing "/" plus the input's own "/" give "pool//a.jpg".
const Tags kBookAndPool = {{R"(book:\\)", "/data/book/"}, {R"(book:\\pool)", "/data/pool/"}};
// The start-up tags, in the root window's order, over a program in /opt/pb.
const Tags kStartUp = {{R"(app_root:\\)", "/opt/pb"},
                       {R"(temp:\\)", "/opt/pb/temp"},
                       {R"(interface_root:\\)", "/opt/pb/interface"},
                       {R"(products_root:\\)", "/opt/pb/products"},
                       {R"(web_cache:\\)", "/opt/pb/web_cache"}};
// Both tags are seven characters long, so neither wins on length. Registration order, with aaaa
// first, is what the tie row relies on.
const Tags kTie = {{R"(aaaa:\\)", "/one/"}, {R"(bbbb:\\)", "/two/"}};
// "book:\\" is the tail of "ebook:\\", so a match of the shorter tag can sit inside a match of the
// longer one.
const Tags kOverlap = {{R"(book:\\)", "/b/"}, {R"(ebook:\\)", "/e/"}};
// Both folders are web addresses: the https one has no trailing "/" and the http one has one. The
// rows show both decode with a single "/" before the file name.
const Tags kRemote = {{R"(remote:\\)", "https://h.example/s"}, {R"(web:\\)", "http://h.example/w/"}};

// Registers the pairs in the order given, which decides equal-length ties. A failing ASSERT_TRUE
// returns from this helper only, and the streamed tag names which registration was refused.
void fill(CVGPathTable &table, const Tags &tags)
{
    for (const auto &tag : tags)
        ASSERT_TRUE(table.addPathInEncoder(QString::fromUtf8(tag.first), QString::fromUtf8(tag.second)))
            << tag.first;
}

// One case of the decode-then-encode table. A null tags pointer means the table is left empty.
struct PathRow
{
    const char *what;
    const Tags *tags;
    const char *input;
    const char *decoded;
    const char *encoded; // pathEncode of the decoded text
};

const PathRow kPathRows[] = {
    {"tag on its folder", &kBook, R"(book:\\pool/a.jpg)", "/data/book/pool/a.jpg", R"(book:\\pool/a.jpg)"},
    // The longer tag wins and is replaced as plain text: its "/" stays beside
    // the folder's own trailing "/".
    {"longer tag wins", &kBookAndPool, R"(book:\\pool/a.jpg)", "/data/pool//a.jpg", R"(book:\\pool/a.jpg)"},
    {"tag ignores case", &kBook, R"(BOOK:\\pool/x)", "/data/book/pool/x", R"(book:\\pool/x)"},
    {"backslash separators", &kBook, R"(book:\\pool\sub\x.jpg)", "/data/book/pool/sub/x.jpg",
     R"(book:\\pool/sub/x.jpg)"},
    // Doubled backslashes read as a tag's pair and come out as "//", which the
    // file system takes as one separator.
    {"doubled backslash separators", &kBook, R"(book:\\a\\b.jpg)", "/data/book/a//b.jpg",
     R"(book:\\a//b.jpg)"},
    {"http address outside every tag", &kBook, "http://host/a.png", "http://host/a.png", "http://host/a.png"},
    {"path outside every tag", &kBook, "/usr/share/a.jpg", "/usr/share/a.jpg", "/usr/share/a.jpg"},
    {"lone backslash outside every tag", &kBook, R"(dir\file.txt)", "dir/file.txt", "dir/file.txt"},
    {"tag in the middle of the text", &kBook, R"(x/book:\\a)", "x//data/book/a", R"(x/book:\\a)"},
    {"every occurrence replaced", &kBook, R"(book:\\a|BOOK:\\b)", "/data/book/a|/data/book/b",
     R"(book:\\a|book:\\b)"},
    // Only the chosen (longest) tag is replaced; the other keeps its text.
    {"several tags, longest replaced", &kStartUp, R"(app_root:\\a;temp:\\b)", "/opt/pb/a;temp://b",
     R"(app_root:\\a;temp://b)"},
    {"equal length, earlier registered wins", &kTie, R"(bbbb:\\x aaaa:\\y)", "bbbb://x /one/y",
     R"(bbbb://x aaaa:\\y)"},
    {"overlapping tags, longer wins", &kOverlap, R"(ebook:\\a)", "/e/a", R"(ebook:\\a)"},
    {"overlapping tags, shorter alone", &kOverlap, R"(book:\\a)", "/b/a", R"(book:\\a)"},
    {"nested folders encode to the inner", &kStartUp, R"(temp:\\x.cdct)", "/opt/pb/temp/x.cdct",
     R"(temp:\\x.cdct)"},
    {"folder matched without case", &kBook, "/DATA/BOOK/x", "/DATA/BOOK/x", R"(book:\\x)"},
    {"https folder", &kRemote, R"(remote:\\a.png)", "https://h.example/s/a.png", R"(remote:\\a.png)"},
    {"http folder", &kRemote, R"(web:\\a.png)", "http://h.example/w/a.png", R"(web:\\a.png)"},
    {"empty table", nullptr, R"(book:\\a)", "book://a", "book://a"},
};

// Names the row in failure messages and test lists.
void PrintTo(const PathRow &row, std::ostream *os)
{
    *os << row.what;
}

// Empty fixture that binds PathRow to the value-parameterised tests.
class PathRows : public ::testing::TestWithParam<PathRow>
{
};

// Each row builds a fresh table, so no row sees tags registered by another.
TEST_P(PathRows, DecodeAndEncode)
{
    const PathRow &row = GetParam();
    CVGPathTable table;
    if (row.tags)
        fill(table, *row.tags);
    // Because encoding takes this result, a wrong decode also shows up as a wrong encode.
    const QString decoded = table.pathDecode(QString::fromUtf8(row.input));
    EXPECT_EQ(decoded.toStdString(), row.decoded);
    EXPECT_EQ(table.pathEncode(decoded).toStdString(), row.encoded);
}

// Builds a test name from the row's description: letters and digits are kept, and every other
// character is dropped and capitalises the next kept one. For example, "several tags, longest
// replaced" gives "SeveralTagsLongestReplaced". The casts to unsigned char keep isalnum and
// toupper within their defined input range.
std::string rowName(const ::testing::TestParamInfo<PathRow> &info)
{
    std::string name;
    bool upper = true;
    for (const char *c = info.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// Cases appear under the Table prefix, for example Table/PathRows.DecodeAndEncode/EmptyTable. The
// descriptions must stay distinct, because gtest rejects duplicate parameter names.
INSTANTIATE_TEST_SUITE_P(Table, PathRows, ::testing::ValuesIn(kPathRows), rowName);

// The file a book's path may open: below the folder it names, "" otherwise.
TEST(PathInside, StaysInTheFolderItNames)
{
    // The start-up tags and a book opened under the program's folder.
    Tags tags = kStartUp;
    // The book lies under app_root's "/opt/pb", pages lies under the book, and web is an address
    // rather than a folder.
    tags.push_back({R"(book:\\)", "/opt/pb/projects/B"});
    tags.push_back({R"(pages:\\)", "/opt/pb/projects/B/pages"});
    tags.push_back({R"(web:\\)", "http://h.example/w/"});
    CVGPathTable table;
    fill(table, tags);
    // The rows show that a tagged input is judged against the folder named by its encoded form
    // only. "book:\\../Other/a.jpg" is refused although it lands under app_root, while a real path
    // may lie under any registered folder, which is why ".../Bx/a.jpg" is accepted through
    // "/opt/pb".
    const struct
    {
        const char *what;
        const char *input;
        const char *inside;
    } rows[] = {
        {"book photo", R"(book:\\a.jpg)", "/opt/pb/projects/B/a.jpg"},
        {"tag in capitals", R"(BOOK:\\a.jpg)", "/opt/pb/projects/B/a.jpg"},
        {"dot-dot that stays in the book", R"(book:\\sub/../a.jpg)", "/opt/pb/projects/B/a.jpg"},
        {"backslashes", R"(book:\\sub\a.jpg)", "/opt/pb/projects/B/sub/a.jpg"},
        {"another tag", R"(pages:\\p.png)", "/opt/pb/projects/B/pages/p.png"},
        {"real path in the book", "/opt/pb/projects/B/a.jpg", "/opt/pb/projects/B/a.jpg"},
        {"real path under another tag", "/opt/pb/interface/x.png", "/opt/pb/interface/x.png"},
        {"a sibling whose name begins like the book's", "/opt/pb/projects/Bx/a.jpg", "/opt/pb/projects/Bx/a.jpg"},
        {"dot-dot out of the book, into the program's folder", R"(book:\\../Other/a.jpg)", ""},
        {"dot-dot out of everything, backslashes", R"(book:\\..\..\..\..\x.jpg)", ""},
        {"dot-dot in the middle", R"(book:\\sub/../../x.jpg)", ""},
        // Saved as "pages:\\../a.jpg": the folder its text begins with is pages.
        {"dot-dot out of a nested tag's folder", R"(book:\\pages/../a.jpg)", ""},
        {"real path climbing out of the book", "/opt/pb/projects/B/../C/a.jpg", ""},
        {"real path under no tag", "/etc/passwd", ""},
        {"real path under no tag, backslashes", R"(\etc\passwd)", ""},
        {"relative path", "a.jpg", ""},
        {"relative path climbing", "../a.jpg", ""},
        {"tag in the middle", R"(x/book:\\a.jpg)", ""},
        {"the folder itself", R"(book:\\)", ""},
        {"the folder itself, dotted", R"(book:\\.)", ""},
        {"address", R"(web:\\a.png)", ""},
        {"empty", "", ""},
    };
    // EXPECT rather than ASSERT, so every failing row is reported, each named by its description.
    for (const auto &row : rows)
        EXPECT_EQ(table.pathInside(QString::fromUtf8(row.input)).toStdString(), row.inside) << row.what;
}

// A book folder from someone else whose links lead elsewhere: a picture is
// inside only where its real path is, so the editor shows it as missing.
TEST(PathInside, LinksThatLeaveTheBookFolderAreOutside)
{
    // The folder and every link made inside it are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // canonicalPath resolves any link in the temporary folder's own path, so the expected paths
    // built from root start from the real path.
    const QString root = QDir(dir.path()).canonicalPath();
    const QString book = root + "/book";
    ASSERT_TRUE(QDir().mkpath(book + "/sub"));
    ASSERT_TRUE(QDir().mkpath(root + "/elsewhere"));
    // Each file gets one byte so it exists and the links pointing at it resolve. write returns the
    // number of bytes written, hence the comparison with 1.
    for (const QString &file : {book + "/a.jpg", book + "/sub/b.jpg", root + "/secret.txt", root + "/elsewhere/c.jpg"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1) << file.toStdString();
    }
    // Names are relative to root. Relative targets resolve against the link's own folder, so
    // "../secret.txt" made in book points at root/secret.txt. The loop pair never resolves, and
    // dangling points at a file that was never written.
    const struct
    {
        const char *name;
        QString target;
    } links[] = {
        {"/book/m.pna", root + "/secret.txt"},
        {"/book/inside.jpg", book + "/a.jpg"},
        {"/book/relative-inside.jpg", "sub/b.jpg"},
        {"/book/relative-outside.jpg", "../secret.txt"},
        {"/book/loop1.jpg", book + "/loop2.jpg"},
        {"/book/loop2.jpg", book + "/loop1.jpg"},
        {"/book/dangling.jpg", book + "/none.jpg"},
        {"/book/outdir", root + "/elsewhere"},
        {"/book/indir", book + "/sub"},
        {"/linked-book", book},
    };
    // Every row below depends on these links, so any failure stops the test.
    for (const auto &link : links)
        ASSERT_TRUE(QFile::link(link.target, root + link.name)) << link.name;

    CVGPathTable table;
    ASSERT_TRUE(table.addPathInEncoder(R"(book:\\)", book));
    // This tag's folder is itself a link to the book, so it can be inside only if the folder is
    // judged by where it really leads.
    ASSERT_TRUE(table.addPathInEncoder(R"(linked:\\)", root + "/linked-book"));
    // When a link stays inside, the expected answer keeps the link's own name rather than its
    // target, for example book/inside.jpg and not book/a.jpg. A missing file is still inside
    // unless a folder on its way leads out.
    const struct
    {
        const char *what;
        const char *input;
        QString inside;
    } rows[] = {
        {"plain file", R"(book:\\a.jpg)", book + "/a.jpg"},
        {"link to a file outside", R"(book:\\m.pna)", ""},
        {"link to a file inside", R"(book:\\inside.jpg)", book + "/inside.jpg"},
        {"relative link to a file inside", R"(book:\\relative-inside.jpg)", book + "/relative-inside.jpg"},
        {"relative link out of the folder", R"(book:\\relative-outside.jpg)", ""},
        {"link loop", R"(book:\\loop1.jpg)", ""},
        {"link to nothing", R"(book:\\dangling.jpg)", ""},
        {"file under a linked folder outside", R"(book:\\outdir/c.jpg)", ""},
        {"missing file under a linked folder outside", R"(book:\\outdir/none.jpg)", ""},
        {"file under a linked folder inside", R"(book:\\indir/b.jpg)", book + "/indir/b.jpg"},
        {"missing file, no links", R"(book:\\none.jpg)", book + "/none.jpg"},
        {"book folder that is itself a link", R"(linked:\\a.jpg)", root + "/linked-book/a.jpg"},
        {"through the linked book, a link outside", R"(linked:\\m.pna)", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(table.pathInside(QString::fromUtf8(row.input)).toStdString(), row.inside.toStdString()) << row.what;
}

TEST(PathCheck, Normalises)
{
    struct Row
    {
        const char *value;
        bool rightSlash;
        const char *expected;
    };
    const Row rows[] = {
        {"/a/b", false, "/a/b"},
        {"/a/b/", true, "/a/b/"},
        {"/a/b", true, "/a/b/"},
        {R"(\a\b)", true, "/a/b/"},
        {R"(book:\\pool)", false, R"(book:\\pool)"},
        {"https://h/x", true, R"(https:\\h/x/)"},
        {"http://h/x", true, "http://h/x/"},
        // Only the exact lower-case "http:" keeps its "://".
        {"HTTP://h/x", true, R"(HTTP:\\h/x/)"},
        {"", true, "/"},
        {"", false, ""},
    };
    // No tags are registered: pathCheck is expected to act on the text alone.
    CVGPathTable table;
    for (const Row &row : rows)
        EXPECT_EQ(table.pathCheck(QString::fromUtf8(row.value), row.rightSlash).toStdString(), row.expected)
            << row.value << " rightSlash " << row.rightSlash;
    EXPECT_EQ(table.pathCheck("/a/b").toStdString(), "/a/b/"); // rightSlash defaults to true
}

TEST(AddPathInEncoder, OneFolderUnderOneTag)
{
    CVGPathTable table;
    // The folder is given with capitals and a trailing "/", and both matter for the refusals
    // below.
    ASSERT_TRUE(table.addPathInEncoder(R"(a:\\)", "/A/B/"));
    // Folders compare without regard to case, and the same tag on the same
    // folder is refused too.
    EXPECT_FALSE(table.addPathInEncoder(R"(b:\\)", "/a/b"));
    EXPECT_FALSE(table.addPathInEncoder(R"(a:\\)", "/A/B"));
    // A refused tag stays unregistered: decoding only turns its backslashes into slashes.
    EXPECT_EQ(table.pathDecode(R"(b:\\x)").toStdString(), "b://x");
    // The folder keeps the case it was registered with.
    EXPECT_EQ(table.pathDecode(R"(a:\\x)").toStdString(), "/A/B/x");
}

TEST(AddPathInEncoder, RePointKeepsPlaceAndTakesNewCase)
{
    CVGPathTable table;
    fill(table, kTie);
    // The capitalised tag matches the existing "aaaa:\\" without regard to case, so it re-points
    // that entry rather than adding a third.
    ASSERT_TRUE(table.addPathInEncoder(R"(AAAA:\\)", "/three"));
    // Still the earlier of two equal-length tags.
    EXPECT_EQ(table.pathDecode(R"(bbbb:\\x aaaa:\\y)").toStdString(), "bbbb://x /three/y");
    // Encoding writes the tag in the case of the latest registration.
    EXPECT_EQ(table.pathEncode("/three/z").toStdString(), R"(AAAA:\\z)");
    // The old folder is free again.
    EXPECT_EQ(table.pathEncode("/one/z").toStdString(), "/one/z");
    // The released folder "/one/" can now be taken by another tag.
    EXPECT_TRUE(table.addPathInEncoder(R"(cccc:\\)", "/one/"));
}

TEST(AddPathInEncoder, CreateFlag)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // An empty file, so that a folder below it can never be created.
    QFile file(root + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    CVGPathTable table;
    // Missing parents are made.
    EXPECT_TRUE(table.addPathInEncoder(R"(deep:\\)", root + "/a/b/c", true));
    EXPECT_TRUE(QFileInfo(root + "/a/b/c").isDir());
    // An existing folder is accepted as it stands.
    EXPECT_TRUE(table.addPathInEncoder(R"(root:\\)", root, true));
    // A folder below a file can be neither found nor made: refused, unregistered.
    EXPECT_FALSE(table.addPathInEncoder(R"(bad:\\)", root + "/plain/sub", true));
    EXPECT_EQ(table.pathDecode(R"(bad:\\x)").toStdString(), "bad://x");
    // Without the flag nothing is tested or made on disk.
    EXPECT_TRUE(table.addPathInEncoder(R"(later:\\)", root + "/missing"));
    EXPECT_FALSE(QFileInfo::exists(root + "/missing"));
}

// The root window's registrations at start-up, then what the interface does
// with registerProtocol.
TEST(AddPathInEncoder, StartUpTagsAndRegisterProtocol)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.path();

    CVGPathTable table;
    // Flags as in the start-up order: only temp and web_cache are created, which the checks below
    // confirm.
    EXPECT_TRUE(table.addPathInEncoder(R"(app_root:\\)", program, false));
    EXPECT_TRUE(table.addPathInEncoder(R"(temp:\\)", program + "/temp", true));
    EXPECT_TRUE(table.addPathInEncoder(R"(interface_root:\\)", program + "/interface", false));
    EXPECT_TRUE(table.addPathInEncoder(R"(products_root:\\)", program + "/products", false));
    EXPECT_TRUE(table.addPathInEncoder(R"(web_cache:\\)", program + "/web_cache", true));
    EXPECT_TRUE(QFileInfo(program + "/temp").isDir());
    EXPECT_TRUE(QFileInfo(program + "/web_cache").isDir());
    EXPECT_FALSE(QFileInfo::exists(program + "/interface"));
    EXPECT_EQ(table.pathDecode(R"(interface_root:\\control.js)"), program + "/interface/control.js");
    EXPECT_EQ(table.pathEncode(program + "/web_cache/AB.png").toStdString(), R"(web_cache:\\AB.png)");

    QStringList host;
    // The lambda has no context object, so it runs inside the emitting call, and host is filled
    // before registerProtocol returns.
    QObject::connect(&table, &CVGPathTable::signalNetCacheHost, [&host](const QString &value) { host << value; });
    // The lower-case products_root tag with an http address is the one case that emits the cache
    // host. Afterwards decoding still gives the local products folder.
    table.registerProtocol(R"(products_root:\\)", "http://h.example/style/");
    ASSERT_EQ(host.count(), 1);
    EXPECT_EQ(host.at(0).toStdString(), "http://h.example/style/");
    EXPECT_EQ(table.pathDecode(R"(products_root:\\x)"), program + "/products/x");

    // Compared with case: neither of these names the cache host.
    table.registerProtocol(R"(PRODUCTS_ROOT:\\)", "http://h.example/other/");
    // With an https address there is no signal, and this time the tag decodes to the address.
    table.registerProtocol(R"(products_root:\\)", "https://h.example/secure/");
    EXPECT_EQ(host.count(), 1);
    EXPECT_EQ(table.pathDecode(R"(products_root:\\x)").toStdString(), "https://h.example/secure/x");

    // An unregistered tag can be introduced this way. It decodes to the address, and no signal is
    // emitted.
    table.registerProtocol(R"(web:\\)", "http://h.example/w/");
    EXPECT_EQ(host.count(), 1);
    EXPECT_EQ(table.pathDecode(R"(web:\\a.png)").toStdString(), "http://h.example/w/a.png");
}

TEST(ClearEncoder, NothingDecodesAfterwards)
{
    CVGPathTable table;
    fill(table, kStartUp);
    // Clearing drops every tag and frees every folder: the next lines show decode, encode and
    // re-registration behaving as on an empty table.
    table.clearEncoder();
    EXPECT_EQ(table.pathDecode(R"(temp:\\x)").toStdString(), "temp://x");
    EXPECT_EQ(table.pathEncode("/opt/pb/temp/x").toStdString(), "/opt/pb/temp/x");
    EXPECT_TRUE(table.addPathInEncoder(R"(temp:\\)", "/opt/pb/temp"));
    EXPECT_EQ(table.pathDecode(R"(temp:\\x)").toStdString(), "/opt/pb/temp/x");
}

// A script re-points and clears tags on one thread while three workers decode
// and encode; every answer must belong to one state of the table.
TEST(PathTableThreads, RePointWhileDecoding)
{
    CVGPathTable table;
    fill(table, kStartUp);
    ASSERT_TRUE(table.addPathInEncoder(R"(book:\\)", "/alpha"));

    // Shared by the writer and three readers, so every flag and counter is atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<long> decodes{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        // The readers capture by reference, which holds because they are joined before any of
        // these locals leave scope.
        readers.emplace_back([&]() {
            const QString input = QStringLiteral(R"(book:\\pool/a.jpg)");
            while (!stop.load()) {
                const QString decoded = table.pathDecode(input);
                // "/alpha" and "/beta" are the two folders the writer alternates between. The
                // unchanged text covers the gap between clearEncoder and the refill.
                if (decoded != "/alpha/pool/a.jpg" && decoded != "/beta/pool/a.jpg" && decoded != "book://pool/a.jpg")
                    ++bad;
                // "/beta" is either the book's current folder, giving the tag, or not registered
                // at all, giving the path back unchanged.
                const QString encoded = table.pathEncode(QStringLiteral("/beta/pool/a.jpg"));
                if (encoded != R"(book:\\pool/a.jpg)" && encoded != "/beta/pool/a.jpg")
                    ++bad;
                // temp is never re-pointed, but it too vanishes briefly while the table is cleared
                // and refilled.
                const QString temp = table.pathDecode(QStringLiteral(R"(temp:\\t)"));
                if (temp != "/opt/pb/temp/t" && temp != "temp://t")
                    ++bad;
                ++decodes;
            }
        });
    }

    // The writer runs for two seconds of steady_clock time, unaffected by wall-clock changes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int round = 0;
    while (std::chrono::steady_clock::now() < end) {
        ++round;
        // Odd rounds point the book at "/beta" and even rounds at "/alpha". The result is not
        // checked.
        table.addPathInEncoder(R"(book:\\)", (round % 2) ? "/beta" : "/alpha");
        // Every hundredth round empties the table, refills the start-up tags and restores the book
        // through registerProtocol with a local folder, so readers can catch tags that are
        // missing.
        if (round % 100 == 0) {
            table.clearEncoder();
            fill(table, kStartUp);
            table.registerProtocol(R"(book:\\)", "/alpha");
        }
    }
    // Readers are stopped and joined before the counters are read and before the table is
    // destroyed.
    stop = true;
    for (std::thread &reader : readers)
        reader.join();

    EXPECT_EQ(bad.load(), 0);
    // Proves the readers ran at least one loop, so a zero bad count means something.
    EXPECT_GT(decodes.load(), 0);
    EXPECT_GT(round, 0);
}

} // namespace
