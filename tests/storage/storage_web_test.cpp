// Style addresses and web-cache names, and style elements and remote files
// fetched from a real loopback HTTP server into the web cache.
#include "storage_test_helpers.h"

#include "tools/httptestserver.h"
#include "tools/waituntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QVector>

#include <thread>

#include <gtest/gtest.h>

using storagetest::readFile;
using storagetest::ScriptedStorage;
using storagetest::str;
using storagetest::writeFile;

// Checks style addresses and cache names with no network traffic.
TEST(StorageWeb, StyleAddressesAndCacheNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString style = dir.path() + "/products/classic";
    const QString cache = dir.path() + "/web_cache/";
    CVGStorage storage;
    ASSERT_TRUE(storage.addPathInEncoder(R"(style:\\)", style));
    ASSERT_TRUE(storage.addPathInEncoder(R"(web_cache:\\)", cache));
    ASSERT_TRUE(storage.addPathInEncoder(R"(book:\\)", dir.path() + "/book"));

    // Empty host: a style address is the path after the tag.
    EXPECT_EQ(str(storage.getStyleUrl(R"(style:\\borders/a.png)")), "borders/a.png");

    // An http address under "products_root:\\" names the host, not a folder.
    const QString host = "http://products.example/style/";
    // Registering "products_root:\\" with an http address sets the net cache host. That tag then
    // decodes to no folder, and pathDecode only turns its backslashes into slashes.
    storage.registerProtocol(R"(products_root:\\)", host);
    EXPECT_EQ(storage.getNetCacheHost(), host);
    EXPECT_EQ(str(storage.pathDecode(R"(products_root:\\x)")), "products_root://x");

    struct Row
    {
        const char *what;
        QString fileName;
        QString url;
        const char *suffix;
    };
    // For example, style:\\borders/a.png gives the address host + "borders/a.png" and the name
    // cache + MD5(address).toUpper() + ".png". Names under other tags and paths outside the style
    // folder are used as the address unchanged. A dot only in a folder name, or a query string
    // after the suffix, gives no suffix.
    const Row rows[] = {
        {"tagged style file", R"(style:\\borders/a.png)", host + "borders/a.png", ".png"},
        {"real path in the style folder", style + "/borders/a.png", host + "borders/a.png", ".png"},
        {"backslashes kept as given", R"(style:\\fonts\f.TTF)", host + R"(fonts\f.TTF)", ".TTF"},
        {"file under another tag", R"(book:\\a.jpg)", R"(book:\\a.jpg)", ".jpg"},
        {"real path outside every folder", "/elsewhere/a.jpg", "/elsewhere/a.jpg", ".jpg"},
        // The only dot lies in a folder name: no suffix, no "/" in the name.
        {"dotted folder", R"(style:\\a.b/c)", host + "a.b/c", ""},
        {"query after the suffix", R"(style:\\a.png?v=2)", host + "a.png?v=2", ""},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(str(storage.getStyleUrl(row.fileName)), str(row.url)) << row.what;
        const QString name = storage.getWebCasheName(row.fileName);
        EXPECT_EQ(str(name), str(cache + storage.md5(row.url).toUpper() + row.suffix)) << row.what;
        // cache ends in "/", so this holds only if the name sits directly in the cache folder with
        // no "/" from the address.
        EXPECT_EQ(QFileInfo(name).path() + "/", cache) << row.what;
    }
    // Addresses differing only in letter case are different files.
    EXPECT_NE(storage.getWebCasheName(R"(style:\\A.png)"), storage.getWebCasheName(R"(style:\\a.png)"));
}

namespace {

// The storage's network reports as the GUI thread receives them.
struct NetReports
{
    // A functor connected without a context object runs in the thread that emits the signal, so
    // the lambdas can see where each report was sent from.
    explicit NetReports(CVGStorage &storage)
    {
        QObject::connect(&storage, &CVGStorage::signalNetTasks, [this](int pending, int queued, int running) {
            // Once set, the flag stays set, so a single report off the GUI thread is enough to
            // fail the test.
            offGuiThread |= QThread::currentThread() != qApp->thread();
            tasks << QVector<int>{pending, queued, running};
        });
        QObject::connect(&storage, &CVGStorage::signalNetProgress, [this](qint64, qint64) {
            offGuiThread |= QThread::currentThread() != qApp->thread();
            ++progress;
        });
    }
    // Requires at least one report, so "idle" cannot be true before any work has been reported.
    bool idle() const { return !tasks.isEmpty() && tasks.last() == QVector<int>{0, 0, 0}; }

    // Each entry holds the pending, queued and running counts in signal order.
    QList<QVector<int>> tasks;
    int progress = 0;
    bool offGuiThread = false;
};

// Random content means a file can match only the one file it was served from, never another
// fixture by chance.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

TEST(StorageWeb, StyleElementsArriveUnderTheirCacheNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString served = dir.path() + "/served";
    const QByteArray png = randomBytes(150000), mask = randomBytes(3000), jpg = randomBytes(40000),
                     font = randomBytes(9000), later = randomBytes(100);
    writeFile(served + "/style/borders/a.png", png);
    // Never requested directly. The test expects it beside the fetched png, under the png's cache
    // name with the last four characters replaced by ".pna".
    writeFile(served + "/style/borders/a.pna", mask);
    writeFile(served + "/style/backgrounds/b.jpg", jpg);
    writeFile(served + "/style/backgrounds/c.jpg", later);
    writeFile(served + "/fonts/f.ttf", font);
    HttpTestServer server;
    // The server serves files from `served`, so each URL path maps to the file written under it.
    ASSERT_TRUE(server.start({"--root", served})) << "the loopback server did not start";

    ScriptedStorage s;
    CVGStorage &storage = s.storage;
    NetReports reports(storage);
    ASSERT_TRUE(storage.addPathInEncoder(R"(web_cache:\\)", dir.path() + "/web_cache", true));
    // The style host points at /style/ and the remote tag at /fonts/, both on the loopback server.
    storage.registerProtocol(R"(products_root:\\)", server.url("/style/"));
    storage.registerProtocol(R"(remote:\\)", server.url("/fonts/"));
    s.eval("var S = 'style:' + '\\\\' + '\\\\', R = 'remote:' + '\\\\' + '\\\\';");

    const QString pngName = storage.getWebCasheName(R"(style:\\borders/a.png)");
    const QString maskName = pngName.left(pngName.size() - 4) + ".pna";
    // An explicit name outside the naming scheme, to check that the second argument is used as
    // given.
    const QString jpgName = dir.path() + "/web_cache/chosen-name.jpg";
    const QString fontName = storage.getWebCasheName(R"(remote:\\f.ttf)");
    s.engine.globalObject().setProperty("jpgName", jpgName);
    s.engine.globalObject().setProperty("fontName", fontName);

    // Asked twice before it arrives: fetched once.
    s.eval("storage.getWebStyleElement(S + 'borders/a.png'); storage.getWebStyleElement(S + 'borders/a.png');");
    s.eval("storage.getWebStyleElement(S + 'backgrounds/b.jpg', jpgName)");
    s.eval("storage.getRemoteFile(R + 'f.ttf', fontName)");
    // Waits for all three files and an idle report. Files alone could exist before the reports
    // settle.
    ASSERT_TRUE(waitUntil([&] {
        return QFileInfo::exists(pngName) && QFileInfo::exists(jpgName) && QFileInfo::exists(fontName)
            && reports.idle();
    })) << "the files did not arrive";

    EXPECT_TRUE(readFile(pngName) == png);
    EXPECT_TRUE(readFile(maskName) == mask);
    EXPECT_TRUE(readFile(jpgName) == jpg);
    EXPECT_TRUE(readFile(fontName) == font);
    // One GET, although the png was asked for twice before it arrived.
    EXPECT_EQ(server.count("GET", "/style/borders/a.png"), 1);

    // A file in the cache is not fetched again. Tasks are taken in order, so
    // once a later file has arrived the repeated request has been handled.
    storage.getWebStyleElement(R"(style:\\borders/a.png)");
    // The jpg is already under its chosen name, so no second request may go out for it.
    storage.getWebStyleElement(R"(style:\\backgrounds/b.jpg)", jpgName);
    storage.getWebStyleElement(R"(style:\\backgrounds/c.jpg)");
    const QString laterName = storage.getWebCasheName(R"(style:\\backgrounds/c.jpg)");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(laterName) && reports.idle(); }));
    EXPECT_TRUE(readFile(laterName) == later);
    // Still one request each: files already in the cache are served from there.
    EXPECT_EQ(server.count("GET", "/style/borders/a.png"), 1);
    EXPECT_EQ(server.count("GET", "/style/backgrounds/b.jpg"), 1);

    EXPECT_GT(reports.progress, 0);
    EXPECT_FALSE(reports.offGuiThread) << "network reports must arrive on the GUI thread";
    // No temporary ".download" file may be left in the cache once all tasks end.
    EXPECT_TRUE(QDir(dir.path() + "/web_cache").entryList({"*.download"}, QDir::Files).isEmpty());
}

// A plain std::thread asks for style elements while the GUI thread keeps resetting the host. Every
// requested file must still arrive complete.
TEST(StorageWeb, LoadingThreadsRequestFilesWhileTheHostIsSet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString served = dir.path() + "/served";
    const int kFiles = 12;
    // Each file has its own size, 500 + i, so a file that arrives can be matched to its index.
    for (int i = 0; i < kFiles; ++i)
        writeFile(served + QStringLiteral("/style/e%1.jpg").arg(i), randomBytes(500 + i));
    HttpTestServer server;
    ASSERT_TRUE(server.start({"--root", served})) << "the loopback server did not start";

    CVGStorage storage;
    ASSERT_TRUE(storage.addPathInEncoder(R"(web_cache:\\)", dir.path() + "/web_cache", true));
    const QString host = server.url("/style/");
    storage.setNetCacheHost(host);

    // A page loader asks for style elements while the GUI thread sets the
    // host again (as a script may at any time).
    QStringList names;
    // names is filled only in this thread and read only after join, so it needs no lock.
    std::thread loader([&] {
        for (int i = 0; i < kFiles; ++i) {
            const QString element = QStringLiteral("style:\\\\e%1.jpg").arg(i);
            names << storage.getWebCasheName(element);
            storage.getWebStyleElement(element);
        }
    });
    // Sets the same host 200 times, each call racing with the loader's requests.
    for (int i = 0; i < 200; ++i)
        storage.setNetCacheHost(host);
    loader.join();

    ASSERT_EQ(names.size(), kFiles);
    // Polls until every cache name exists. Files are requested in the background, so their arrival
    // order is not fixed.
    ASSERT_TRUE(waitUntil([&] {
        for (const QString &name : names) {
            if (!QFileInfo::exists(name))
                return false;
        }
        return true;
    })) << "the requested files did not arrive";
    // Matching sizes show that each cache name received the file requested under it.
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(readFile(names[i]).size(), 500 + i) << i;
}
