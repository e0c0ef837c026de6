// The download manager against a real loopback HTTP(S) server
// (tests/tools/http_test_server.py, run with Debian's python3).
#include "storage/cvgnetwork.h"
#include "storage/cvgstorage.h"
#include "storage/webcachename.h"

#include "tools/httptestserver.h"
#include "tools/waituntil.h"
#include "common/testtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// The manager's three reports, received on the GUI thread.
struct Reports : QObject {
    // Each online/offline report, in the order it arrived.
    QList<bool> status;
    // One triple per signalNetTasks. idleAfter and sawTasks read it, and tests use its size as a
    // mark before a new batch.
    QList<QVector<int>> tasks;  // pending, queued, running
    // Counts progress reports whose read count is within the total, or whose total is unknown
    // (negative). Tests only check that it grows above zero.
    int progress = 0;
    // Highest running count ever reported. It is compared with CVGNetwork::kJobLimit.
    int maxJobs = 0;
    // Becomes true, and stays true, if any report's handler ran on a thread other than the
    // application's.
    bool offGuiThread = false;

    // Each lambda has this object as its context, so the connections end when the Reports is
    // destroyed and the handlers run in this object's thread. Every handler calls note first,
    // before recording.
    void watch(CVGNetwork *net)
    {
        connect(net, &CVGNetwork::signalNetStatusChange, this, [this](bool available) {
            note();
            status << available;
        });
        connect(net, &CVGNetwork::signalNetTasks, this, [this](int pending, int queued, int running) {
            note();
            tasks << QVector<int>{pending, queued, running};
            maxJobs = qMax(maxJobs, running);
        });
        connect(net, &CVGNetwork::signalNetProgress, this, [this](qint64 read, qint64 total) {
            note();
            // A negative total is Qt's way of saying the size is unknown. Such reports still
            // count, while one claiming more bytes than the total does not.
            if (total < 0 || read <= total)
                ++progress;
        });
    }
    // ORs in the thread check, so a single off-thread report is enough to fail the tests that read
    // offGuiThread.
    void note() { offGuiThread |= QThread::currentThread() != qApp->thread(); }
    // Nothing pending in the last report, which came after report number `mark`.
    bool idleAfter(int mark) const { return tasks.size() > mark && tasks.last() == QVector<int>{0, 0, 0}; }
    // True if any report ever equalled t, for example {8, 2, 6} in the job-limit test.
    bool sawTasks(const QVector<int> &t) const { return tasks.contains(t); }
};

// Debug lines of every thread, for the messages the manager must write.
QMutex g_messagesLock;
// Appended to by collectMessage from any thread. Tests read it only while holding g_messagesLock.
QStringList g_messages;
// Installed with qInstallMessageHandler. It keeps only the text and drops the type and the source
// context.
void collectMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    // Messages can come from the manager's worker threads while the test thread reads.
    QMutexLocker lock(&g_messagesLock);
    g_messages << text;
}

// Random content, so a truncated, mixed-up or wrongly routed file cannot match its expected bytes
// by chance. A size of 0 yields an empty array.
QByteArray randomBytes(int size)
{
    // Left uninitialised because every byte is overwritten below.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only if the file opened and every byte was written. A short write answers false.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as "<missing>" rather than as empty, so a comparison can tell an absent
    // file from an empty marker.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Names moved or created in a folder, in the order the kernel saw them.
class FolderEvents
{
public:
    // The non-blocking descriptor lets names() drain queued events without ever waiting.
    explicit FolderEvents(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK))
    {
        // Watches only for names appearing in the folder: created there or moved in. A failed
        // watch simply leaves names() with nothing new.
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE);
    }
    ~FolderEvents() { ::close(m_fd); }
    // Drains every queued event and appends the names to those already seen. It answers the whole
    // list in kernel order, which the PNG test uses to see whether the mask appeared before the
    // PNG.
    QStringList names()
    {
        // Aligned so that the first record can be read as an inotify_event in place. 8192 bytes
        // hold many records per read.
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        // With IN_NONBLOCK, read returns -1 once the queue is empty, which ends the loop.
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                // A record with len 0 carries no name, as for events on the watched folder itself,
                // so it is skipped.
                if (e->len)
                    m_names << QFile::decodeName(e->name);
                // Each record is its header followed by len bytes of padded name, so this step
                // lands on the next header.
                p += sizeof(inotify_event) + e->len;
            }
        }
        return m_names;
    }

private:
    // Closed in the destructor.
    int m_fd;
    QStringList m_names;
};

// Each test gets a fresh temporary folder with a web_cache folder for downloads and a served
// folder that the server answers from. The server, the manager and the reports are created only
// when a test asks for them.
class NetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QTemporaryDir removes the folder and everything in it when the fixture ends.
        ASSERT_TRUE(m_dir.isValid());
        // Keeps the trailing slash: webCacheName is given the folder with it, and tests compare a
        // file's path plus "/" with m_cache.
        m_cache = m_dir.path() + QStringLiteral("/web_cache/");
        m_root = m_dir.path() + QStringLiteral("/served/");
        ASSERT_TRUE(QDir().mkpath(m_cache));
        ASSERT_TRUE(QDir().mkpath(m_root));
    }

    // "--root" makes the server answer a URL path from the file of that relative path under
    // m_root, which is what serve writes. extra adds options such as "--https" or "--listeners".
    void startServer(const QStringList &extra = {})
    {
        // An ASSERT inside a helper returns only from the helper, so the calling test goes on
        // after a failed start.
        ASSERT_TRUE(m_server.start(QStringList{QStringLiteral("--root"), m_root} + extra))
            << "the loopback server did not start";
    }

    void TearDown() override
    {
        // Puts back the default SSL configuration saved by trustServer, so later tests do not
        // trust the server's certificate.
        if (m_trusting)
            QSslConfiguration::setDefaultConfiguration(m_untrusting);
    }

    // Trusts the HTTPS listener's certificate until the test ends, as a real
    // host's would be.
    void trustServer()
    {
        // Saves the original only on the first call, so a second call cannot store the trusting
        // configuration as the one to restore.
        if (!m_trusting)
            m_untrusting = QSslConfiguration::defaultConfiguration();
        m_trusting = true;
        QSslConfiguration trusting = m_untrusting;
        // The CA list becomes just the server's certificate, for the whole process, until
        // TearDown.
        trusting.setCaCertificates(QSslCertificate::fromPath(m_server.certificate()));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }

    // A redirect answer of the server, with a body that is not the file's.
    static QJsonObject redirectTo(const QString &location, int status = 302)
    {
        // The body "moved" differs from every served file, so a redirect body stored by mistake
        // would show up as wrong content.
        QJsonObject answer{{QStringLiteral("status"), status}, {QStringLiteral("body"), QStringLiteral("moved")}};
        // A null location gives a redirect answer with no Location header at all, which is the
        // "/nowhere.jpg" case.
        if (!location.isNull())
            answer.insert(QStringLiteral("headers"), QJsonObject{{QStringLiteral("Location"), location}});
        return answer;
    }

    // Downloads with a quick back-off; no probe unless a test turns it on.
    static CVGNetwork::Timing quick()
    {
        CVGNetwork::Timing t;
        // 600000 ms is ten minutes, far longer than any test, so no probe runs and the online
        // state never changes.
        t.probeIntervalMs = 600000;
        // The first back-off is 30 ms. The retry test expects 30 ms and then 60 ms between tries.
        t.retryDelayMs = 30;
        // 5 s before scaledMs adjusts it. This is long enough for the slow answers the tests route
        // and short enough to end a stalled one.
        t.transferTimeoutMs = scaledMs(5000);
        return t;
    }

    CVGNetwork *startManager(const CVGNetwork::Timing &timing = quick())
    {
        // Replacing an earlier manager destroys it, which runs its orderly end, just as
        // m_net.reset() does in the tests.
        m_net.reset(new CVGNetwork(timing));
        // A fresh Reports for each manager, so counts, marks and idleAfter start from zero.
        m_reports.reset(new Reports);
        m_reports->watch(m_net.get());
        return m_net.get();
    }

    // Writes `bytes` under the served folder; answers the URL path.
    QString serve(const QString &path, const QByteArray &bytes)
    {
        // path has no leading slash; the URL path answered below adds one.
        const QString full = m_root + path;
        // Creates subfolders such as "style/backgrounds" on demand.
        QDir().mkpath(QFileInfo(full).path());
        EXPECT_TRUE(writeBytes(full, bytes));
        return QLatin1Char('/') + path;
    }

    // The same naming function the manager's readers use, so the test knows where each file will
    // appear.
    QString cacheName(const QString &url) const { return webCacheName(m_cache, url); }

    // Requests `url` into its cache name; answers that name.
    QString fetch(const QString &url)
    {
        const QString name = cacheName(url);
        // The manager writes the download to name, going through its ".download" partial file.
        m_net->addTask(url, name);
        return name;
    }

    // Waits for every file of `names` and then for a report of nothing pending.
    // A file shows before the report that follows it, hence both.
    bool waitDone(const QStringList &names, int mark = 0, int ms = 10000)
    {
        // mark is the number of task reports seen before this batch, so an idle report left from
        // an earlier batch cannot end the wait. For example, waitDone({later}, reportsBefore)
        // needs a new idle report.
        return waitUntil([&] {
            for (const QString &name : names) {
                if (!QFileInfo::exists(name))
                    return false;
            }
            return m_reports->idleAfter(mark);
        }, ms);
    }

    QStringList leftovers() const
    {
        // Partial files are named "<name>.download". Any one left after the manager is idle or
        // gone has leaked. Hidden files are listed too, so none escapes.
        return QDir(m_cache).entryList({QStringLiteral("*.download")}, QDir::Files | QDir::Hidden);
    }

    // Notes of failures that hold for one run only.
    QStringList retryNotes() const
    {
        return QDir(m_cache).entryList({QStringLiteral("*.retry")}, QDir::Files | QDir::Hidden);
    }

    // Members are destroyed in reverse order, so m_net goes first, then m_reports and m_server,
    // and m_dir last. The manager's orderly end therefore still finds the server and the folders.
    QTemporaryDir m_dir;
    bool m_trusting = false;
    QSslConfiguration m_untrusting;
    QString m_cache;
    QString m_root;
    HttpTestServer m_server;
    std::unique_ptr<Reports> m_reports;
    std::unique_ptr<CVGNetwork> m_net;
};

} // namespace

TEST(WebCacheNameTest, NamesAreTheAddressDigestAndSuffix)
{
    const struct {
        const char *address;
        const char *name;
    } cases[] = {
        {"http://products.example/style/borders/a.png", "/c/C9CF1D2E640663E21CB05F969B800356.png"},
        // The last dot lies in the host: no suffix, so the name cannot leave the folder.
        {"http://host.example/dir/file", "/c/19EB93A4CBC8B6BFF02D0B674CC819FA"},
        {"http://h/x", "/c/F3A8C6E90E538177E7879FA0F926C991"},
        {"HTTP://H/X", "/c/E8BDA509B5CAED002E7675EE64D52416"},
        {"http://h/\xc3\xa4.png", "/c/56D46068D0FDB1781E1FF303692A4952.png"},
    };
    // The second check asks twice for the same address and expects equal names, showing that the
    // name depends on nothing but the folder and the address.
    for (const auto &c : cases) {
        const QString address = QString::fromUtf8(c.address);
        EXPECT_EQ(webCacheName(QStringLiteral("/c/"), address), QString::fromUtf8(c.name)) << c.address;
        EXPECT_EQ(webCacheName(QStringLiteral("/c/"), address), webCacheName(QStringLiteral("/c/"), address));
    }
    // The suffix keeps its case and starts at the last dot only.
    EXPECT_EQ(addressSuffix(QStringLiteral("http://h/a.b.PNG")), QStringLiteral(".PNG"));
    EXPECT_EQ(addressSuffix(QStringLiteral("http://h/a")), QString());

    // The suffix comes from the last path segment only, and only when it is
    // short and plain, so no address can put a "/" (or anything odd) into a name.
    const struct {
        const char *address;
        const char *suffix;
    } suffixes[] = {
        {"http://h/a.b/c", ""},
        {"http://h.example/dir/file", ""},
        {"style\\borders\\a.png", ".png"},
        {"borders/a.b.JPG", ".JPG"},
        {"http://h/a.png?v=2", ""},
        {"http://h/a.tar-gz", ""},
        {"http://h/a.abcdefghij", ".abcdefghij"},
        {"http://h/a.abcdefghijk", ""},
        {"http://h/a.\xc3\xa4", ""},
        {"http://h/a.", "."},
        {"a.png", ".png"},
        {"", ""},
    };
    // Suffix rules shown by the table: up to ten ASCII letters after the last dot of the last
    // segment. Eleven letters, a dash, a non-ASCII letter or a query all give no suffix, and a
    // lone dot gives ".".
    for (const auto &c : suffixes) {
        const QString address = QString::fromUtf8(c.address);
        EXPECT_EQ(cacheNameSuffix(address).toStdString(), c.suffix) << c.address;
        const QString name = webCacheName(QStringLiteral("/c/"), address);
        // "/c/" has its slashes at 0 and 2, so the last one at index 2 means no suffix added a
        // slash.
        EXPECT_EQ(name.lastIndexOf(QLatin1Char('/')), 2) << c.address;
        // 3 characters of folder, then a 32-character digest, then the suffix. For example, ".png"
        // gives 3 + 32 + 4 = 39.
        EXPECT_EQ(name.size(), 3 + 32 + int(qstrlen(c.suffix))) << c.address;
    }
}

TEST(NetworkErrorTest, ErrorsMapByNameToWhatTheyMeanForTheTask)
{
    using R = QNetworkReply;
    const struct {
        R::NetworkError error;
        CVGNetwork::Failure failure;
    } cases[] = {
        {R::NoError, CVGNetwork::NoFailure},
        {R::ConnectionRefusedError, CVGNetwork::NetworkFailure},
        {R::RemoteHostClosedError, CVGNetwork::NetworkFailure},
        {R::HostNotFoundError, CVGNetwork::NetworkFailure},
        {R::TimeoutError, CVGNetwork::NetworkFailure},
        {R::OperationCanceledError, CVGNetwork::NetworkFailure},
        {R::InternalServerError, CVGNetwork::ServerFailure},
        {R::ServiceUnavailableError, CVGNetwork::ServerFailure},
        {R::UnknownServerError, CVGNetwork::ServerFailure},
        {R::ContentNotFoundError, CVGNetwork::DefiniteFailure},
        {R::ContentGoneError, CVGNetwork::DefiniteFailure},
        {R::SslHandshakeFailedError, CVGNetwork::DefiniteFailure},
        {R::InsecureRedirectError, CVGNetwork::DefiniteFailure},
        {R::TooManyRedirectsError, CVGNetwork::DefiniteFailure},
    };
    // The streamed error prints as its enum number when a check fails.
    for (const auto &c : cases)
        EXPECT_EQ(CVGNetwork::failureOf(c.error), c.failure) << c.error;

    // Every error of this Qt is a failure of some kind.
    const QMetaEnum all = QMetaEnum::fromType<R::NetworkError>();
    for (int i = 0; i < all.keyCount(); ++i) {
        if (all.value(i) != R::NoError) {
            EXPECT_NE(CVGNetwork::failureOf(R::NetworkError(all.value(i))), CVGNetwork::NoFailure) << all.key(i);
        }
    }
}

TEST_F(NetworkTest, FetchedFilesAreByteIdenticalUnderTheirCacheNames)
{
    startServer();
    // The sizes span a large file (700 KiB), a small one, a single byte with no dot in its name,
    // and an empty file.
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("style/backgrounds/sea.jpg"), randomBytes(700 * 1024)},
        {QStringLiteral("style/fonts/serif.ttf"), randomBytes(5000)},
        {QStringLiteral("style/data/plain"), randomBytes(1)},
        {QStringLiteral("style/empty.bin"), QByteArray()},
    };
    startManager();
    QStringList names;
    // Served as plain files first. The route below then overrides sea.jpg with a delayed answer
    // from the same file.
    for (const auto &f : files)
        serve(f.first, f.second);
    // The first file answers late, so asking for it twice meets it pending.
    m_server.route(QStringLiteral("/style/backgrounds/sea.jpg"),
                   {{QStringLiteral("delay_ms"), 200}, {QStringLiteral("body_file"), m_root + files[0].first}});
    for (const auto &f : files)
        names << fetch(m_server.url(QLatin1Char('/') + f.first));
    // A second task for the file already pending. The single GET checked below shows the two were
    // merged.
    fetch(m_server.url(QStringLiteral("/style/backgrounds/sea.jpg")));
    ASSERT_TRUE(waitDone(names));

    for (int i = 0; i < files.size(); ++i) {
        ASSERT_TRUE(QFileInfo::exists(names[i])) << names[i].toStdString();
        EXPECT_EQ(readFile(names[i]), files[i].second) << files[i].first.toStdString();
        // Exactly one GET per path, including sea.jpg despite its second task.
        EXPECT_EQ(m_server.count(QStringLiteral("GET"), QLatin1Char('/') + files[i].first), 1);
    }
    // A name with no dot gives just the 32-character digest.
    EXPECT_EQ(QFileInfo(names[2]).fileName().size(), 32) << "a file name without a dot has no suffix";
    // Placed directly in the cache folder, not in a subfolder.
    EXPECT_EQ(QFileInfo(names[2]).path() + QLatin1Char('/'), m_cache);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(m_reports->progress, 0);
    EXPECT_FALSE(m_reports->offGuiThread);

    // A cached file is dropped at once: the next task finds nothing else pending.
    const int reportsBefore = m_reports->tasks.size();
    fetch(m_server.url(QStringLiteral("/style/backgrounds/sea.jpg")));
    // The suffix of "later.png.txt" is ".txt", so this is not a PNG task.
    const QString later = fetch(m_server.url(serve(QStringLiteral("style/later.png.txt"), "later")));
    ASSERT_TRUE(waitDone({later}, reportsBefore));
    // The first report after the mark is {1, 1, 0}, one pending and queued and none running. The
    // sea.jpg task was dropped before it counted, since its file already exists.
    EXPECT_EQ(m_reports->tasks.at(reportsBefore), (QVector<int>{1, 1, 0}));
    EXPECT_EQ(m_server.count(QStringLiteral("GET"), QStringLiteral("/style/backgrounds/sea.jpg")), 1);
}

TEST_F(NetworkTest, DefiniteAnswersLeaveAnEmptyMarkerAndAreNotAskedAgain)
{
    startServer();
    const struct {
        const char *path;
        int status;
        const char *header;
    } cases[] = {
        {"/missing.jpg", 404, nullptr},
        {"/gone.jpg", 410, nullptr},
        {"/forbidden.jpg", 403, nullptr},
        {"/secret.jpg", 401, "Basic realm=\"style\""},
    };
    startManager();
    QStringList names;
    for (const auto &c : cases) {
        // The body "no" would make a wrongly stored marker non-empty.
        QJsonObject answer{{QStringLiteral("status"), c.status}, {QStringLiteral("body"), QStringLiteral("no")}};
        if (c.header)
            answer.insert(QStringLiteral("headers"), QJsonObject{{QStringLiteral("WWW-Authenticate"), c.header}});
        m_server.route(QString::fromLatin1(c.path), answer);
        names << fetch(m_server.url(QString::fromLatin1(c.path)));
    }
    // The first round must finish before the repeats, so the repeated tasks meet existing markers.
    ASSERT_TRUE(waitDone(names));
    for (int i = 0; i < int(std::size(cases)); ++i)
        fetch(m_server.url(QString::fromLatin1(cases[i].path)));
    // Asked last. Its completion is the point by which the repeated tasks above have had their
    // turn.
    const QString sentinel = fetch(m_server.url(serve(QStringLiteral("sentinel.txt"), "s")));
    ASSERT_TRUE(waitDone({sentinel}));

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QFileInfo marker(names[i]);
        // A definite failure leaves an existing, empty file as its marker.
        EXPECT_TRUE(marker.exists() && marker.size() == 0) << cases[i].path;
        EXPECT_EQ(m_server.count(QStringLiteral("GET"), QString::fromLatin1(cases[i].path)), 1) << cases[i].path;
    }
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(m_reports->status.isEmpty());  // a definite answer says nothing about being online

    // Destroying the manager runs its orderly end. Definite markers survive it, unlike transient
    // ones.
    m_net.reset();
    for (const QString &name : names)
        EXPECT_TRUE(QFileInfo::exists(name)) << "a definite failure holds for later runs";
}

TEST_F(NetworkTest, TransientFailuresAreTriedAFewTimesThenHoldForThisRunOnly)
{
    startServer();
    // The cache host at "/" answers 404, which the probe takes as online.
    m_server.route(QStringLiteral("/"), {{QStringLiteral("status"), 404}});  // the probe's "online"
    m_server.route(QStringLiteral("/e500.jpg"), {{QStringLiteral("status"), 500}});
    m_server.route(QStringLiteral("/e503.jpg"), {{QStringLiteral("status"), 503}});
    m_server.route(QStringLiteral("/stall.jpg"), {{QStringLiteral("body"), QString(4096, QLatin1Char('s'))},
                                                  {QStringLiteral("stall_after"), 100}});
    m_server.route(QStringLiteral("/dropped.jpg"), {{QStringLiteral("body"), QString(4096, QLatin1Char('d'))},
                                                    {QStringLiteral("drop_after"), 100}});
    // The first answer is 500 and the second is 200 "fine", so one retry succeeds after exactly
    // two GETs.
    m_server.route(QStringLiteral("/flaky.jpg"),
                   {{QStringLiteral("sequence"), QJsonArray{QJsonObject{{QStringLiteral("status"), 500}},
                                                            QJsonObject{{QStringLiteral("status"), 200},
                                                                        {QStringLiteral("body"), QStringLiteral("fine")}}}}});
    const QString refusedUrl = HttpTestServer::refusingUrl(QStringLiteral("/refused.jpg"));

    CVGNetwork::Timing timing = quick();
    // Probing is turned on, so the offline state caused by the refused connection can be followed
    // by online again.
    timing.probeIntervalMs = 50;
    timing.transferTimeoutMs = scaledMs(1000);  // ends the stalled answer
    startManager(timing)->setNetCacheHost(m_server.url(QStringLiteral("/")));
    const QStringList paths{QStringLiteral("/e500.jpg"), QStringLiteral("/e503.jpg"), QStringLiteral("/stall.jpg"),
                            QStringLiteral("/dropped.jpg")};
    QStringList markers;
    for (const QString &path : paths)
        markers << fetch(m_server.url(path));
    markers << fetch(refusedUrl);
    const QString flaky = fetch(m_server.url(QStringLiteral("/flaky.jpg")));
    // 30 s, because each failing path takes kMaxAttempts tries with back-offs, and the stalled one
    // waits out a 1 s transfer limit on each try.
    ASSERT_TRUE(waitDone(markers + QStringList{flaky}, 0, 30000));

    EXPECT_EQ(readFile(flaky), QByteArray("fine"));
    EXPECT_EQ(m_server.count(QStringLiteral("GET"), QStringLiteral("/flaky.jpg")), 2);
    for (const QString &path : paths) {
        const QList<QJsonObject> tries = m_server.requests(QStringLiteral("GET"), path);
        // A transient failure is tried exactly kMaxAttempts times, then given up for this run.
        EXPECT_EQ(tries.size(), CVGNetwork::kMaxAttempts) << path.toStdString();
        // Each try waits for its back-off (30 ms, then 60 ms) after the one
        // before failed, and that failure came after the server took it in.
        // (The server notes a try's end only when its thread runs again,
        // which on a busy machine can be after the client's next try.)
        for (int i = 1; i < tries.size(); ++i) {
            const double gap = tries[i].value(QStringLiteral("start")).toDouble()
                - tries[i - 1].value(QStringLiteral("start")).toDouble();
            // Start times are in seconds. Try 1 must start at least 0.028 s after try 0, and try 2
            // at least 0.058 s after try 1. The 2 ms slack allows for timer granularity.
            EXPECT_GE(gap, 0.030 * (1 << (i - 1)) - 0.002) << path.toStdString() << " try " << i;
        }
    }
    for (const QString &m : markers)
        EXPECT_EQ(QFileInfo(m).size(), 0) << m.toStdString();
    EXPECT_TRUE(m_reports->status.contains(false)) << "a refused connection means offline";
    EXPECT_TRUE(leftovers().isEmpty());
    // The web cache registered again in this run: its own markers stay.
    m_net->clearTransientMarkers(m_cache);
    for (const QString &m : markers)
        EXPECT_TRUE(QFileInfo::exists(m)) << m.toStdString();

    // The markers hold for this run only; the next run fetches the files.
    m_net.reset();
    // The orderly end removes transient markers and leaves no ".retry" notes behind.
    for (const QString &m : markers)
        EXPECT_FALSE(QFileInfo::exists(m)) << m.toStdString();
    EXPECT_TRUE(retryNotes().isEmpty()) << retryNotes().join(QLatin1Char(' ')).toStdString();
    // Each path now answers with its own path as its body, so every file shows which address
    // filled it.
    for (const QString &path : paths)
        m_server.route(path, {{QStringLiteral("body"), path}});
    startManager();
    for (const QString &path : paths)
        fetch(m_server.url(path));
    // Only the first paths.size() markers. The refused address is not asked again.
    ASSERT_TRUE(waitDone(markers.mid(0, paths.size())));
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(readFile(markers[i]), paths[i].toUtf8());
}

// A run killed after a transient failure (no orderly end) leaves the empty
// marker its readers took for "failed"; it must not block the file for ever.
TEST_F(NetworkTest, RunThatDiedAfterATransientFailureBlocksNothingForTheNextRun)
{
    startServer();
    const struct {
        const char *what;
        bool storage;  // the editor's way: the storage registers the web cache first
    } rows[] = {
        {"storage registers the web cache, then readers ask", true},
        {"a new manager is asked at once", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // The row index (0 or 1) tags the paths and cache names, so each row starts free of the
        // previous row's files.
        const QString tag = QString::number(&row - rows);
        const QString busy = QStringLiteral("/busy") + tag + QStringLiteral(".jpg");
        const QString missing = QStringLiteral("/missing") + tag + QStringLiteral(".jpg");
        // Asked last in the next run. Its file shows that the tasks before it have been handled.
        const QString sentinel = serve(QStringLiteral("sentinel") + tag, "s");
        m_server.route(busy, {{QStringLiteral("status"), 503}});
        m_server.route(missing, {{QStringLiteral("status"), 404}});
        const QString busyName = cacheName(m_server.url(busy));
        const QString missingName = cacheName(m_server.url(missing));

        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        // The helper program gets (address, name) pairs and kills itself once both files exist.
        run.start(QStringLiteral(PB_NETWORK_DYING_RUN),
                  {m_server.url(busy), busyName, m_server.url(missing), missingName});
        ASSERT_TRUE(run.waitForFinished(scaledMs(30000)));
        // A crash exit shows it died by its own signal. Exit code 3 would mean its files never
        // appeared, so the code is printed.
        ASSERT_EQ(run.exitStatus(), QProcess::CrashExit) << "exit code " << run.exitCode();
        for (const QString &name : {busyName, missingName})
            EXPECT_TRUE(QFileInfo::exists(name) && QFileInfo(name).size() == 0) << "its readers saw \"failed\"";
        // The 503 was tried kMaxAttempts times before its marker appeared, and the 404 only once.
        EXPECT_EQ(m_server.count(QStringLiteral("GET"), busy), CVGNetwork::kMaxAttempts);
        EXPECT_EQ(m_server.count(QStringLiteral("GET"), missing), 1);

        // busy now succeeds, so the next run can fetch it.
        m_server.route(busy, {{QStringLiteral("body"), QStringLiteral("back")}});
        if (row.storage) {
            CVGStorage storage;
            // Any 404 answers the probe: online.
            storage.setNetCacheHost(m_server.url(QStringLiteral("/")));
            // Registering the web cache root must clear the dead run's transient marker, which is
            // checked at once, before any reader asks.
            ASSERT_TRUE(storage.addPathInEncoder(QStringLiteral("web_cache:\\\\"), m_cache));
            EXPECT_FALSE(QFileInfo::exists(busyName)) << "nothing a reader could take for a failure";
            EXPECT_TRUE(QFileInfo::exists(missingName));
            // Each address is asked under the same cache name the manager uses.
            for (const QString &path : {busy, missing, sentinel})
                storage.getRemoteFile(m_server.url(path), cacheName(m_server.url(path)));
            ASSERT_TRUE(waitUntil([&] {
                // Waits for content, not just existence, because an empty file would be a marker
                // again.
                return QFileInfo(busyName).size() > 0 && QFileInfo::exists(cacheName(m_server.url(sentinel)));
            }));
        } else {
            startManager();
            for (const QString &path : {busy, missing, sentinel})
                fetch(m_server.url(path));
            ASSERT_TRUE(waitDone({busyName, cacheName(m_server.url(sentinel))}));
            // Ends this row's manager before the checks and before the next row.
            m_net.reset();
        }
        EXPECT_EQ(readFile(busyName), QByteArray("back"));
        // The definite 404 marker survives the restart.
        EXPECT_EQ(QFileInfo(missingName).size(), 0);
        // Counts are cumulative, so this 1 is the dying run's request.
        EXPECT_EQ(m_server.count(QStringLiteral("GET"), missing), 1) << "a 404 is not asked again";
        EXPECT_TRUE(retryNotes().isEmpty()) << retryNotes().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

// What a run that died may have left, as the next run's storage finds it.
TEST_F(NetworkTest, ClearingTransientMarkersKeepsDefiniteMarkersAndFiles)
{
    const struct {
        const char *what;
        QByteArray content;  // of the local file; null: no local file
        bool note;           // its ".retry" note
        bool kept;           // the local file after clearing
    } rows[] = {
        {"transient failure", "", true, false},
        {"definite failure", "", false, true},
        {"died between note and marker", QByteArray(), true, false},
        {"fetched later beside an old note", "data", true, true},
        {"cached file", "data", false, true},
    };
    QStringList names;
    for (const auto &row : rows) {
        // The name comes from the row text with spaces turned into underscores, for example
        // "cached_file".
        names << m_cache + QString::fromLatin1(row.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        // A null QByteArray writes no file, while "" writes an empty one. This is the difference
        // between "died between note and marker" and "transient failure".
        if (!row.content.isNull()) {
            EXPECT_TRUE(writeBytes(names.last(), row.content));
        }
        if (row.note) {
            // An empty ".retry" note beside the file.
            EXPECT_TRUE(writeBytes(names.last() + QStringLiteral(".retry"), QByteArray()));
        }
    }
    // The rows give the rule. An empty file with a note goes; an empty file without a note
    // (definite) stays. A non-empty file stays even beside a note, and every note goes.
    startManager()->clearTransientMarkers(m_cache);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(QFileInfo::exists(names[i]), rows[i].kept);
        if (rows[i].kept) {
            // Kept files keep their bytes.
            EXPECT_EQ(readFile(names[i]), rows[i].content);
        }
    }
    EXPECT_TRUE(retryNotes().isEmpty()) << retryNotes().join(QLatin1Char(' ')).toStdString();
}

TEST_F(NetworkTest, PngIsPublishedOnlyWithOrAfterItsMask)
{
    const struct {
        const char *png;
        const char *mask;
        // The mask route's answer. A 404 means there is no mask, and a 500 keeps failing.
        QJsonObject maskAnswer;
        bool maskPublished;
        // Mask GETs expected. The 500 is tried kMaxAttempts times, and the others once.
        int maskRequests;
    } cases[] = {
        {"/slow.png", "/slow.pna", {{"delay_ms", 400}, {"body", "MASK"}}, true, 1},
        {"/caps.PNG", "/caps.pna", {{"body", "MASK"}}, true, 1},
        {"/nomask.png", "/nomask.pna", {{"status", 404}}, false, 1},
        {"/brokenmask.png", "/brokenmask.pna", {{"status", 500}}, false, CVGNetwork::kMaxAttempts},
    };
    startServer();
    startManager();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.png);
        const QByteArray png = randomBytes(20000);
        m_server.route(QString::fromLatin1(c.png), {{QStringLiteral("body_file"), m_root + serve(QStringLiteral("p.bin"), png)}});
        m_server.route(QString::fromLatin1(c.mask), c.maskAnswer);
        // Watching starts before the fetch, so both the mask and the PNG appearing are recorded.
        FolderEvents events(m_cache);
        const QString name = fetch(m_server.url(QString::fromLatin1(c.png)));
        // The cache name with its last suffix swapped for ".pna". For example, "X.PNG" becomes
        // "X.pna".
        const QString mask = name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".pna");
        bool pngWithoutMask = false;
        bool sawPartial = false;
        // Checked on every poll, so even a brief moment with the PNG published and no mask is
        // caught.
        ASSERT_TRUE(waitUntil([&] {
            sawPartial |= QFileInfo::exists(name + QStringLiteral(".download"));
            if (c.maskPublished && QFileInfo::exists(name) && !QFileInfo::exists(mask))
                pngWithoutMask = true;
            return m_reports->idleAfter(0) && QFileInfo::exists(name);
        }));
        EXPECT_FALSE(pngWithoutMask);
        EXPECT_EQ(readFile(name), png);
        EXPECT_EQ(m_server.count(QStringLiteral("GET"), QString::fromLatin1(c.mask)), c.maskRequests);
        // Keeps only final names. ".download" partials and other files are filtered out.
        const QStringList order = events.names().filter(QRegularExpression(QStringLiteral("\\.(png|PNG|pna)$")));
        if (c.maskPublished) {
            EXPECT_EQ(readFile(mask), QByteArray("MASK"));
            // The mask appears first, then the PNG.
            EXPECT_EQ(order, (QStringList{QFileInfo(mask).fileName(), QFileInfo(name).fileName()}));
            if (c.maskAnswer.contains(QStringLiteral("delay_ms"))) {
                EXPECT_TRUE(sawPartial) << "the PNG waits under its partial name";
            }
        } else {
            EXPECT_FALSE(QFileInfo::exists(mask)) << "no mask file, not even an empty one";
            // Only the PNG appears, with no empty mask file.
            EXPECT_EQ(order, QStringList{QFileInfo(name).fileName()});
        }
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(NetworkTest, AtMostSixDownloadsRunAndTheSeventhStartsWhenOneEnds)
{
    // Two listeners: Qt allows six connections per host and port, so only the
    // manager's own limit can hold the server at six.
    startServer({QStringLiteral("--listeners"), QStringLiteral("2")});
    startManager();
    QStringList names;
    QList<QByteArray> bodies;
    // Eight tasks, alternating between the two listeners with i % 2.
    for (int i = 0; i < 8; ++i) {
        const QString path = QStringLiteral("/slow%1.jpg").arg(i);
        // Sizes 3000 to 3007, so every file is distinct.
        bodies << randomBytes(3000 + i);
        // The 400 ms delay keeps the first six running at once while the other two wait.
        m_server.route(path, {{QStringLiteral("delay_ms"), 400},
                              {QStringLiteral("body_file"), m_root + serve(path.mid(1), bodies.last())}});
        names << fetch(m_server.url(path, i % 2));
    }
    ASSERT_TRUE(waitDone(names));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(readFile(names[i]), bodies[i]);

    // The server's own peak of concurrently handled requests.
    EXPECT_EQ(m_server.stats().value(QStringLiteral("max_active")).toInt(), CVGNetwork::kJobLimit);
    EXPECT_EQ(m_reports->maxJobs, CVGNetwork::kJobLimit);
    // {8, 2, 6}: eight pending, of which two are queued and six are running.
    EXPECT_TRUE(m_reports->sawTasks({8, 2, 6}));
    QList<QJsonObject> gets = m_server.requests(QStringLiteral("GET"));
    ASSERT_EQ(gets.size(), 8);
    // Sorted by start time, so the first six are the first to have started.
    std::sort(gets.begin(), gets.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("start")).toDouble() < b.value(QStringLiteral("start")).toDouble();
    });
    // firstEnd becomes the earliest end among the first six requests.
    double firstEnd = 1e18;
    for (int i = 0; i < 6; ++i)
        firstEnd = qMin(firstEnd, gets[i].value(QStringLiteral("end")).toDouble());
    // The seventh starts no earlier than that end, so a slot opened only when a download finished.
    EXPECT_GE(gets[6].value(QStringLiteral("start")).toDouble(), firstEnd);
}

TEST_F(NetworkTest, SelfSignedCertificateFailsTheDownload)
{
    startServer({QStringLiteral("--https")});
    serve(QStringLiteral("a.jpg"), "content");
    g_messages.clear();
    // The previous handler is restored before ASSERT_TRUE(done), so a failed wait cannot leave
    // collectMessage installed.
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    startManager();
    const QString name = fetch(m_server.httpsUrl(QStringLiteral("/a.jpg")));
    const bool done = waitDone({name});
    qInstallMessageHandler(previous);
    ASSERT_TRUE(done);

    EXPECT_EQ(QFileInfo(name).size(), 0) << "an empty marker, no content";
    EXPECT_TRUE(QFileInfo::exists(name));
    EXPECT_TRUE(leftovers().isEmpty());
    // No GET reached the server, because the handshake failed before any request.
    EXPECT_EQ(m_server.count(QStringLiteral("GET")), 0);
    // The server notes the failed handshake on its own thread, a moment later.
    EXPECT_TRUE(waitUntil([&] { return m_server.stats().value(QStringLiteral("tls_failures")).toInt() >= 1; }));
    // Exactly one handshake, so an untrusted certificate is not retried.
    EXPECT_EQ(m_server.stats().value(QStringLiteral("tls_failures")).toInt(), 1) << "tried once";
    QMutexLocker lock(&g_messagesLock);
    // The manager's log carries Qt's SSL error text.
    EXPECT_FALSE(g_messages.filter(QStringLiteral("One or more SSL errors has occurred:")).isEmpty());
}

TEST_F(NetworkTest, RedirectsAreFollowedButNeverFromHttpsToHttp)
{
    startServer({QStringLiteral("--https")});
    // Trusting the certificate lets the HTTPS downloads succeed, so only the downgrade fails.
    trustServer();
    serve(QStringLiteral("target.jpg"), "target");
    // plain is an http to http hop, up is http to https, and down (below) is https to http, which
    // must be refused.
    m_server.route(QStringLiteral("/plain.jpg"), redirectTo(m_server.url(QStringLiteral("/target.jpg"))));
    m_server.route(QStringLiteral("/up.jpg"), redirectTo(m_server.httpsUrl(QStringLiteral("/target.jpg"))));
    m_server.route(QStringLiteral("/down.jpg"), redirectTo(m_server.url(QStringLiteral("/never.jpg"))));
    startManager();
    const QString secure = fetch(m_server.httpsUrl(QStringLiteral("/target.jpg")));
    const QString plain = fetch(m_server.url(QStringLiteral("/plain.jpg")));
    const QString up = fetch(m_server.url(QStringLiteral("/up.jpg")));
    const QString down = fetch(m_server.httpsUrl(QStringLiteral("/down.jpg")));
    ASSERT_TRUE(waitDone({secure, plain, up, down}));

    EXPECT_EQ(readFile(secure), QByteArray("target"));
    EXPECT_EQ(readFile(plain), QByteArray("target"));
    EXPECT_EQ(readFile(up), QByteArray("target"));
    // The refused downgrade ends as an empty marker.
    EXPECT_TRUE(QFileInfo::exists(down) && QFileInfo(down).size() == 0);
    EXPECT_EQ(m_server.count(QStringLiteral("GET"), QStringLiteral("/never.jpg")), 0);
    EXPECT_EQ(m_server.count(QStringLiteral("GET"), QStringLiteral("/down.jpg")), 1);
    EXPECT_EQ(m_server.count(QStringLiteral("GET"), QStringLiteral("/plain.jpg")), 1);
    EXPECT_EQ(m_server.count(QStringLiteral("GET"), QStringLiteral("/up.jpg")), 1);
    // Three GETs of target.jpg: the direct HTTPS task, the plain hop and the up hop. The down hop
    // never gets there.
    EXPECT_EQ(m_server.count(QStringLiteral("GET"), QStringLiteral("/target.jpg")), 3);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(NetworkTest, RedirectHopsAreFollowedOnlyToWebAddressesAndOnlySoFar)
{
    startServer();
    serve(QStringLiteral("target.jpg"), "target");
    serve(QStringLiteral("img/pic.png"), "picture");
    serve(QStringLiteral("pic.pna"), "mask");
    serve(QStringLiteral("local.jpg"), "local");
    // A file URL of a file that exists, so following it would produce "local" instead of a marker.
    const QString elsewhere = QUrl::fromLocalFile(m_root + QStringLiteral("local.jpg")).toString();
    const QString target = m_server.url(QStringLiteral("/target.jpg"));
    // The hop cases overlap. hop2 is requested directly and through hop1, giving 2; hop3 directly,
    // through hop2 and through hop1, giving 3. The loop shows the first request plus kMaxRedirects
    // hops, and the relative "target.jpg" resolves against the request's address.
    const struct {
        const char *path;
        QJsonObject answer;
        const char *content;  // "" for an empty marker
        int requests;         // of `path`
    } cases[] = {
        {"/relative.jpg", redirectTo(QStringLiteral("target.jpg")), "target", 1},
        {"/hop1.jpg", redirectTo(QStringLiteral("/hop2.jpg"), 301), "target", 1},
        {"/hop2.jpg", redirectTo(QStringLiteral("/hop3.jpg"), 307), "target", 2},
        {"/hop3.jpg", redirectTo(target, 308), "target", 3},
        {"/see.jpg", redirectTo(target, 303), "target", 1},
        {"/loop.jpg", redirectTo(QStringLiteral("/loop.jpg")), "", CVGNetwork::kMaxRedirects + 1},
        {"/file.jpg", redirectTo(elsewhere), "", 1},
        {"/nowhere.jpg", redirectTo(QString()), "", 1},
        // The mask is asked at the task's own address, not at the hop's.
        {"/pic.png", redirectTo(QStringLiteral("/img/pic.png")), "picture", 1},
    };
    startManager();
    QStringList names;
    for (const auto &c : cases) {
        m_server.route(QString::fromLatin1(c.path), c.answer);
        names << fetch(m_server.url(QString::fromLatin1(c.path)));
    }
    ASSERT_TRUE(waitDone(names));

    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_TRUE(QFileInfo::exists(names[i]));
        EXPECT_EQ(readFile(names[i]), QByteArray(cases[i].content));
        EXPECT_EQ(m_server.count(QStringLiteral("GET"), QString::fromLatin1(cases[i].path)), cases[i].requests);
    }
    // pic.png is the last case.
    const QString picture = names.last();
    // The mask was fetched from "/pic.pna", beside the task's own address.
    EXPECT_EQ(readFile(picture.left(picture.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".pna")),
              QByteArray("mask"));
    EXPECT_EQ(m_server.count(QStringLiteral("GET"), QStringLiteral("/img/pic.pna")), 0);
    EXPECT_TRUE(leftovers().isEmpty());
    // A refused redirect leaves a definite marker, with no retry note.
    EXPECT_TRUE(retryNotes().isEmpty()) << "a refused redirect holds for good";
}

// Qt's own following of redirects now and then sent a first hop twice while
// its HTTP thread was busy (here with TLS handshakes); the reply then waited
// for good. Each address is asked once, and every download ends.
TEST_F(NetworkTest, ManyRedirectsBesideHttpsDownloadsAskEachAddressOnce)
{
    startServer({QStringLiteral("--https")});
    trustServer();
    startManager();
    // 30 pairs, 60 tasks in all.
    const int count = 30;
    QStringList names;
    for (int i = 0; i < count; ++i) {
        serve(QStringLiteral("t%1.jpg").arg(i), QByteArray::number(i));
        m_server.route(QStringLiteral("/r%1.jpg").arg(i), redirectTo(QStringLiteral("/t%1.jpg").arg(i)));
        names << fetch(m_server.url(QStringLiteral("/r%1.jpg").arg(i)));
        // "?secure" makes an address, and so a cache name, distinct from the redirect's target.
        // The server logs it under "/t%1.jpg", as the count of 2 below shows.
        names << fetch(m_server.httpsUrl(QStringLiteral("/t%1.jpg?secure").arg(i)));
    }
    ASSERT_TRUE(waitDone(names));

    for (int i = 0; i < count; ++i) {
        // Even entries are the redirected tasks and odd entries the HTTPS tasks.
        EXPECT_EQ(readFile(names[2 * i]), QByteArray::number(i));
        EXPECT_EQ(readFile(names[2 * i + 1]), QByteArray::number(i));
        EXPECT_EQ(m_server.count(QStringLiteral("GET"), QStringLiteral("/r%1.jpg").arg(i)), 1) << i;
        EXPECT_EQ(m_server.count(QStringLiteral("GET"), QStringLiteral("/t%1.jpg").arg(i)), 2) << i;
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(NetworkTest, ProbeIsOnlineOnlyWhenTheCacheHostAnswers404)
{
    startServer();
    m_server.route(QStringLiteral("/online/"), {{QStringLiteral("status"), 404}});
    m_server.route(QStringLiteral("/ok/"), {{QStringLiteral("status"), 200}});
    m_server.route(QStringLiteral("/moved/"), redirectTo(QStringLiteral("/online/")));
    const QString refused = HttpTestServer::refusingUrl(QStringLiteral("/"));

    const struct {
        QString host;
        QString path;  // of the probe on our server, "" when it never gets there
        bool online;
    } cases[] = {
        {m_server.url(QStringLiteral("/online/")), QStringLiteral("/online/"), true},
        {m_server.url(QStringLiteral("/ok/")), QStringLiteral("/ok/"), false},
        // A redirect is an answer of its own, even one to a 404.
        {m_server.url(QStringLiteral("/moved/")), QStringLiteral("/moved/"), false},
        {refused, QString(), false},
        {QString(), QString(), false},
    };
    CVGNetwork::Timing timing = quick();
    timing.probeIntervalMs = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        // A fresh manager per case, so only this host's reports are counted. The host is set
        // straight after the start.
        startManager(timing)->setNetCacheHost(c.host);
        EXPECT_EQ(m_net->getNetCacheHost(), c.host);
        // Waits for the first report of the state.
        ASSERT_TRUE(waitUntil([&] { return !m_reports->status.isEmpty(); }));
        // Later answers that confirm the state are not announced.
        if (!c.path.isEmpty()) {
            // Three more HEAD probes with no new report show that confirmations stay silent.
            const int seen = m_server.count(QStringLiteral("HEAD"), c.path);
            ASSERT_TRUE(waitUntil([&] { return m_server.count(QStringLiteral("HEAD"), c.path) >= seen + 3; }));
        } else {
            pumpEvents(300);  // time for a report that must not come
        }
        // Exactly one report, with the expected state.
        EXPECT_EQ(m_reports->status, QList<bool>{c.online});
        EXPECT_FALSE(m_reports->offGuiThread);
        // Destroyed before the next case starts its own manager.
        m_net.reset();
    }
}

TEST_F(NetworkTest, QueuedTasksWaitWhileOfflineAndStartWhenTheProbeSaysOnline)
{
    startServer();
    // A 200 from the cache host means offline.
    m_server.route(QStringLiteral("/host/"), {{QStringLiteral("status"), 200}});
    CVGNetwork::Timing timing = quick();
    timing.probeIntervalMs = 40;
    startManager(timing)->setNetCacheHost(m_server.url(QStringLiteral("/host/")));
    ASSERT_TRUE(waitUntil([&] { return m_reports->status == QList<bool>{false}; }));

    const QString name = fetch(m_server.url(serve(QStringLiteral("a.jpg"), "a")));
    const int seen = m_server.count(QStringLiteral("HEAD"));
    // Three more probes while offline, and still no GET, so the task is held.
    ASSERT_TRUE(waitUntil([&] { return m_server.count(QStringLiteral("HEAD")) >= seen + 3; }));
    EXPECT_EQ(m_server.count(QStringLiteral("GET")), 0);
    // {1, 1, 0}: queued and not running.
    EXPECT_EQ(m_reports->tasks.last(), (QVector<int>{1, 1, 0}));

    // The next probe sees 404, goes online and releases the task.
    m_server.route(QStringLiteral("/host/"), {{QStringLiteral("status"), 404}});
    ASSERT_TRUE(waitDone({name}));
    EXPECT_EQ(readFile(name), QByteArray("a"));
    // Exactly two reports: offline, then online.
    EXPECT_EQ(m_reports->status, (QList<bool>{false, true}));
}

TEST_F(NetworkTest, QuittingDuringSlowDownloadsLeavesNoPartialFiles)
{
    startServer();
    // 512 KiB in 4096-byte chunks is 128 chunks; at 50 ms each that is 6.4 s.
    const QJsonObject trickle{{QStringLiteral("body"), QString(512 * 1024, QLatin1Char('x'))},
                              {QStringLiteral("chunk"), 4096}, {QStringLiteral("chunk_delay_ms"), 50}};
    m_server.route(QStringLiteral("/big.jpg"), trickle);
    m_server.route(QStringLiteral("/pic.png"), {{QStringLiteral("body"), QStringLiteral("png")}});
    // The mask trickles too, so the PNG waits under its partial name for it.
    m_server.route(QStringLiteral("/pic.pna"), trickle);
    startManager();
    const QString big = fetch(m_server.url(QStringLiteral("/big.jpg")));
    const QString png = fetch(m_server.url(QStringLiteral("/pic.png")));
    // The PNG name minus its four-character ".png", plus ".pna".
    const QString mask = png.left(png.size() - 4) + QStringLiteral(".pna");
    // Waits until both trickles have written data and the finished PNG is waiting under its
    // partial name.
    ASSERT_TRUE(waitUntil([&] {
        return QFileInfo(big + QStringLiteral(".download")).size() > 0
            && QFileInfo(mask + QStringLiteral(".download")).size() > 0
            && QFileInfo::exists(png + QStringLiteral(".download"));
    }));

    QElapsedTimer clock;
    clock.start();
    // Destroys the manager in the middle of the transfers.
    m_net.reset();
    // At once, not after the trickles (6.4 s each) or the transfer limit.
    EXPECT_LT(clock.elapsed(), 4000) << "the download thread ends at once";
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    // No file is published, not even the complete PNG whose mask did not finish.
    EXPECT_FALSE(QFileInfo::exists(big));
    EXPECT_FALSE(QFileInfo::exists(png));
    EXPECT_FALSE(QFileInfo::exists(mask));
}

TEST_F(NetworkTest, FullDiskFailsTheTaskWithoutAPartialFile)
{
    // A file-size limit stands in for a full disk: writes past it fail with EFBIG.
    startServer();
    const QByteArray bigBody = randomBytes(256 * 1024);
    const QByteArray smallBody = randomBytes(4096);
    const QString bigPath = serve(QStringLiteral("big.jpg"), bigBody);
    const QString smallPath = serve(QStringLiteral("small.jpg"), smallBody);

    // Sets the soft RLIMIT_FSIZE and ignores SIGXFSZ, so a write past the limit fails with EFBIG
    // instead of killing the test. The destructor restores both.
    struct FileSizeLimit {
        rlimit old{};
        void (*oldHandler)(int) = nullptr;
        explicit FileSizeLimit(rlim_t bytes)
        {
            getrlimit(RLIMIT_FSIZE, &old);
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit changes; the hard limit stays.
            rlimit limit = old;
            limit.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~FileSizeLimit()
        {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
    };
    {
        // 64 KiB: the 4 KiB file fits and the 256 KiB file cannot.
        FileSizeLimit limit(64 * 1024);
        startManager();
        const QString bigName = fetch(m_server.url(bigPath));
        const QString smallName = fetch(m_server.url(smallPath));
        ASSERT_TRUE(waitDone({bigName, smallName}));
        EXPECT_EQ(readFile(smallName), smallBody);
        EXPECT_TRUE(QFileInfo::exists(bigName) && QFileInfo(bigName).size() == 0) << "failed, not half published";
        EXPECT_TRUE(leftovers().isEmpty());
        EXPECT_EQ(m_server.count(QStringLiteral("GET"), bigPath), 1) << "a full disk is not retried";
        // Ends the run while the limit still holds. The marker goes, because this failure holds
        // for one run only.
        m_net.reset();
        EXPECT_FALSE(QFileInfo::exists(bigName)) << "the next run tries again";
    }
}

TEST_F(NetworkTest, PartialFileThatCannotBeCreatedEndsTheTask)
{
    startServer();
    const QString path = serve(QStringLiteral("a.jpg"), "a");
    startManager();
    // The parent folder does not exist, so neither the partial file nor the final file can be
    // created.
    const QString name = m_dir.path() + QStringLiteral("/no/such/folder/a.jpg");
    m_net->addTask(m_server.url(path), name);
    ASSERT_TRUE(waitDone({}));  // one task: its first "nothing pending" is its end
    // No marker either, because the folder cannot hold one.
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_FALSE(QFileInfo::exists(name + QStringLiteral(".download")));
    // One GET and no retry.
    EXPECT_EQ(m_server.count(QStringLiteral("GET"), path), 1);
}
