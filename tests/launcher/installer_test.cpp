// The update installer in the real program: packages served by a loopback
// server to objects embedded in a fixture page; the file trees around the
// program are compared before and after.
#include "launcher/packagerules.h"

#include "launcher_helpers.h"
#include "testzip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QStorageInfo>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// One embedded object: its address and its parameters in page order.
QJsonObject package(const QString &url, const QList<QPair<QString, QString>> &params,
                    const QString &type = "application/zip")
{
    QJsonArray pairs;
    for (const auto &p : params)
        pairs.append(QJsonArray{p.first, p.second});
    return QJsonObject{{"url", url}, {"params", pairs}, {"type", type}};
}

// Every file, folder and link under `root` (hidden ones too), by relative
// path: a file's bytes and permissions, "<dir>" or the link's target.
using Tree = QMap<QString, QByteArray>;

Tree snapshot(const QString &root)
{
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray value;
        if (info.isSymLink())
            value = "-> " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            value = "<dir>";
        else
            value = readAll(path) + " mode " + QByteArray::number(int(info.permissions()), 16);
        tree.insert(QDir(root).relativeFilePath(path), value);
    }
    return tree;
}

// The tree after a run, without what the program and the page write for
// every run (log, findings, page parameters, quit flag).
Tree snapshotAfterRun(const QString &root)
{
    Tree tree = snapshot(root);
    for (auto it = tree.begin(); it != tree.end();) {
        const QString &path = it.key();
        if (path == "app/Log" || path.startsWith("app/Log/") || path == "app/findings.json"
            || path == "app/quit.flag" || path == "app/Interface/params.js")
            it = tree.erase(it);
        else
            ++it;
    }
    return tree;
}

Tree withoutReports(Tree tree)
{
    for (auto it = tree.begin(); it != tree.end();)
        it = it.key().startsWith("Updates/") ? tree.erase(it) : std::next(it);
    return tree;
}

// Passes when `after` holds the paths of `before` and those of `written`, and
// every other path kept its bytes, mode or link target.
::testing::AssertionResult onlyWritten(const Tree &before, const Tree &after, const QStringList &written)
{
    QStringList wrong;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            wrong << "removed " + it.key();
        else if (!written.contains(it.key()) && after.value(it.key()) != it.value())
            wrong << "changed " + it.key();
    }
    for (const QString &path : written) {
        if (!after.contains(path))
            wrong << "missing " + path;
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()) && !written.contains(it.key()))
            wrong << "unexpected " + it.key();
    }
    if (wrong.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong.join(", ").toStdString();
}

struct Report {
    bool parsed = false;
    QByteArray raw;
    QString guid, update, stage, installed, total;
};

Report readReport(const QString &path)
{
    Report r;
    r.raw = readAll(path);
    QXmlStreamReader xml(r.raw);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("REPORT")) {
            r.guid = xml.attributes().value("guid").toString();
            r.update = xml.attributes().value("update").toString();
            continue;   // into its children
        }
        if (xml.name() == QLatin1String("STATUS"))
            r.stage = xml.attributes().value("cname").toString();
        else if (xml.name() == QLatin1String("FILES_INSTALLED"))
            r.installed = xml.readElementText();
        else if (xml.name() == QLatin1String("FILES_TOTAL"))
            r.total = xml.readElementText();
        if (!xml.isEndElement())
            xml.skipCurrentElement();
    }
    r.parsed = !r.raw.isEmpty() && !xml.hasError();
    return r;
}

// A package saved as "<guid>.zip" whose report is named by the same GUID.
struct PackageCase {
    const char *guid;
    QList<ZipEntry> entries;
};

// Each installer ends with exactly one of these lines.
const QRegularExpression kInstallerEnd("vUnzupThread installed|error decompress|download refused|download failed");

class LauncherInstaller : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isValid());
        ASSERT_TRUE(run.isValid());
        root = QFileInfo(run.dir()).absolutePath();
        run.addPage("installer.htm");
        ASSERT_TRUE(QDir(root).mkpath("Updates"));
        ASSERT_TRUE(QDir(run.dir()).mkpath("downloads"));
    }

    // Serves `zip` as `name` and returns the object that installs it.
    QJsonObject serve(const QString &name, const QByteArray &zip, const QString &guid)
    {
        server.addFile(name, zip);
        return package(server.url("/files/" + name), {{"to", "downloads"}, {"guid", guid}, {"sha256", sha256(zip)}});
    }

    // Serves and runs packages that download but must not install: the trees
    // may only gain each one's file and report, and each ends in "error decompress".
    void expectNoneInstalled(const QList<PackageCase> &cases)
    {
        QJsonArray packages;
        QStringList written;
        for (const PackageCase &c : cases) {
            const QByteArray zip = makeZip(c.entries);
            ASSERT_FALSE(zip.isEmpty()) << c.guid;
            packages.append(serve(QString(c.guid) + ".zip", zip, c.guid));
            written << QString("app/downloads/%1.zip").arg(c.guid) << QString("Updates/%1.xml.rep").arg(c.guid);
        }
        const Tree before = snapshot(root);

        ASSERT_TRUE(install(packages));

        EXPECT_TRUE(onlyWritten(before, snapshotAfterRun(root), written));
        EXPECT_EQ(run.output().count("error decompress"), cases.size()) << run.output().toStdString();
    }

    // Runs the page with these objects (and frames) until `ends` installers
    // have ended, one per object by default.
    ::testing::AssertionResult install(const QJsonArray &packages, const QStringList &frames = {}, int ends = -1)
    {
        run.setParams({{"packages", packages}, {"frames", QJsonArray::fromStringList(frames)}});
        QJsonObject findings;
        if (!run.runUntil(kInstallerEnd, ends < 0 ? packages.size() : ends))
            return ::testing::AssertionFailure() << run.output().toStdString();
        findings = run.findings();
        if (findings.contains("error"))
            return ::testing::AssertionFailure() << "page: " << text(findings, "error").toStdString();
        return ::testing::AssertionSuccess();
    }

    Report report(const QString &guid) const { return readReport(root + "/Updates/" + guid + ".xml.rep"); }

    HttpServer server;
    LauncherRun run;
    QString root;   // the folder above the program's: where packages land
};

// Where the free-space figure of the package's file system comes from.
enum class FreeSpace { Injected, SmallTmpfs };

std::ostream &operator<<(std::ostream &os, FreeSpace from)
{
    return os << (from == FreeSpace::Injected ? "injected" : "tmpfs");
}

// A small tmpfs that every temporary folder of the test lands on (TMPDIR),
// mounted in a mount namespace of the test's own thread (CLONE_NEWNS), so it
// goes away with the test process whatever happens; with `mount` false, or
// without the right to mount, nothing changes.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(bool mount, const char *size)
    {
        if (!mount)
            return;
        QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/pb-small-disk-XXXXXX";
        if (!mkdtemp(folder.data())) {
            m_why = qt_error_string(errno);
            return;
        }
        m_folder = folder;
        if (unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       QByteArray("size=" + QByteArray(size) + ",mode=0700").constData()) != 0) {
            m_why = qt_error_string(errno);
            return;
        }
        m_hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        m_tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_folder);
        m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted) {
            if (m_hadTmpdir)
                qputenv("TMPDIR", m_tmpdir);
            else
                qunsetenv("TMPDIR");
            umount2(m_folder.constData(), MNT_DETACH);
        }
        if (!m_folder.isEmpty())
            rmdir(m_folder.constData());
    }
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }

private:
    QByteArray m_folder;
    QByteArray m_tmpdir;
    QString m_why = QStringLiteral("not asked for");
    bool m_hadTmpdir = false;
    bool m_mounted = false;
};

// The tmpfs comes first, so that the program's folders are made on it.
class LauncherInstallerSpace : protected SmallTmpfs,
                               public LauncherInstaller,
                               public ::testing::WithParamInterface<FreeSpace>
{
protected:
    LauncherInstallerSpace() : SmallTmpfs(GetParam() == FreeSpace::SmallTmpfs, "80m") {}
};

} // namespace

TEST_F(LauncherInstaller, GoodPackageLandsInParentFolder)
{
    QByteArray deep(3000, '\0');
    for (int i = 0; i < deep.size(); ++i)
        deep[i] = char(i * 7 + 3);
    const QByteArray zip = makeZip({{"data/", {}, 040755},
                                    {"data/inner/deep.bin", deep},
                                    {"existing.txt", "new text"},
                                    {"app/tool.sh", "#!/bin/sh\necho tool\n", 0100755},
                                    {"inner/via-link.txt", "through a link that stays inside"}});
    ASSERT_FALSE(zip.isEmpty());
    run.writeFile("../existing.txt", "old text");
    run.writeFile("../shared/.keep", "");
    ASSERT_TRUE(QFile::link("shared", root + "/inner"));
    // Several "guid" parameters are joined; without "to" the package is saved
    // in the program's folder.
    const QByteArray fxk = makeZip({{"fxk.txt", "from fxk"}});
    server.addFile("extra.fxk", fxk);
    const QJsonObject fxkPackage = package(server.url("/files/extra.fxk"),
                                           {{"guid", "{AB"}, {"sha256", sha256(fxk)}, {"guid", "CD}"}});
    server.addFile("pkg.zip", zip);
    // The query stays with the page.
    const QJsonObject typed = package(server.url("/files/pkg.zip?v=2"),
                                      {{"to", "downloads"}, {"guid", "pkg-1"}, {"sha256", sha256(zip)}});
    const Tree before = snapshot(root);

    ASSERT_TRUE(install({typed, fxkPackage}));

    EXPECT_EQ(readAll(root + "/existing.txt"), "new text");
    EXPECT_EQ(readAll(root + "/data/inner/deep.bin"), deep);
    EXPECT_EQ(readAll(root + "/shared/via-link.txt"), "through a link that stays inside");
    EXPECT_TRUE(QFileInfo(root + "/app/tool.sh").permissions() & QFile::ExeOwner);
    EXPECT_EQ(readAll(run.path("downloads/pkg.zip")), zip);

    const Report r = report("pkg-1");
    ASSERT_TRUE(r.parsed) << r.raw.constData();
    EXPECT_EQ(r.guid, "pkg-1");
    EXPECT_TRUE(QRegularExpression("^\\d{14}$").match(r.update).hasMatch()) << r.update.toStdString();
    EXPECT_EQ(r.stage, "INSTALLED");
    EXPECT_EQ(r.installed, "100");
    EXPECT_EQ(r.total, "100");

    EXPECT_EQ(readAll(root + "/fxk.txt"), "from fxk");
    EXPECT_EQ(report("{ABCD}").stage, "INSTALLED");

    QStringList paths;
    for (const QJsonObject &request : server.requests())
        paths << request.value("method").toString() + ' ' + request.value("path").toString();
    paths.sort();
    EXPECT_EQ(paths, QStringList({"GET /files/extra.fxk", "GET /files/pkg.zip"}));

    // Nothing else appeared: no staging folder, no temporary download.
    EXPECT_TRUE(onlyWritten(before, snapshotAfterRun(root),
                            {"data", "data/inner", "data/inner/deep.bin", "existing.txt", "app/tool.sh",
                             "shared/via-link.txt",
                             "app/downloads/pkg.zip", "Updates/pkg-1.xml.rep", "fxk.txt", "app/extra.fxk",
                             "Updates/{ABCD}.xml.rep"}));
}

TEST_F(LauncherInstaller, UnsafeEntriesRefuseWholePackage)
{
    // Names that would land outside the target folder if they were honoured
    // stay inside our temporary folders, so a failure shows in the trees.
    const QString outside = QFileInfo(root).absolutePath() + '/' + QFileInfo(root).fileName() + "-escaped";
    const QString escape = "../" + QFileInfo(outside).fileName();
    // Links already standing in the target folder: one to a folder outside it,
    // one to nothing.
    QTemporaryDir linkedOutside;
    ASSERT_TRUE(linkedOutside.isValid());
    ASSERT_TRUE(QFile::link(QDir(root).relativeFilePath(linkedOutside.path()), root + "/lnk"));
    ASSERT_TRUE(QFile::link("../" + QFileInfo(root).fileName() + "-nowhere", root + "/dead"));
    const QList<PackageCase> cases = {
        {"dotdot", {{"fine.txt", "fine"}, {escape, "evil"}}},
        {"nested-dotdot", {{"sub/../" + escape, "evil"}}},
        {"dotdot-inside", {{"sub/../fine2.txt", "evil"}}},
        {"absolute", {{root + "/absolute.txt", "evil"}}},
        {"backslash", {{"a\\b.txt", "evil"}}},
        {"symlink", {{"fine3.txt", "fine"}, {"link", outside.toUtf8(), 0120777}}},
        {"through-link", {{"fine4.txt", "fine"}, {"lnk/x", "evil"}}},
        {"folder-through-link", {{"lnk/made/", {}, 040755}}},
        {"through-dead-link", {{"dead/x", "evil"}}},
    };
    // Not one entry of any package, not even the safe ones before the bad one.
    expectNoneInstalled(cases);
    for (const PackageCase &c : cases)
        EXPECT_EQ(report(c.guid).stage, "DONE") << c.guid;
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo(outside).isSymLink());
    EXPECT_TRUE(QDir(linkedOutside.path()).isEmpty());
    EXPECT_TRUE(run.output().contains("leads outside the target folder")) << run.output().toStdString();
}

TEST_F(LauncherInstaller, FailedOrRefusedTransferLeavesNothing)
{
    HttpServer tls(true);
    ASSERT_TRUE(tls.isValid());
    const QByteArray zip = makeZip({{"never.txt", "never"}});
    const QString digest = sha256(zip);
    for (const char *name : {"wrong.zip", "cut.zip", "nodigest.zip", "baddigest.zip"})
        server.addFile(name, zip);
    tls.addFile("tls.zip", zip);

    struct Case {
        const char *guid;
        QString url;
        QString digest;
        QString requested;   // the path the server must have seen; "" for none
        const char *why;     // in the program's output
    };
    const Case cases[] = {
        {"missing", server.url("/files/absent.zip"), digest, "/files/absent.zip", "HTTP status 404"},
        {"wrong-digest", server.url("/files/wrong.zip"), sha256("other bytes"), "/files/wrong.zip",
         "do not match the \"sha256\" digest"},
        {"cut-short", server.url("/cut/cut.zip"), digest, "/cut/cut.zip", "/cut/cut.zip"},
        {"no-digest", server.url("/files/nodigest.zip"), QString(), "", "no valid \"sha256\" digest"},
        {"bad-digest", server.url("/files/baddigest.zip"), digest.left(60) + "zzzz", "", "no valid \"sha256\" digest"},
        {"self-signed", tls.url("/files/tls.zip"), digest, "", "/files/tls.zip"},
        {"plain-http-elsewhere", "http://updates.invalid/files/remote.zip", digest, "", "plain http"},
        {"no-name", server.url("/files/"), digest, "", "no usable file name"},
        {"encoded-slash", server.url("/files/a%2Fb.zip"), digest, "", "no usable file name"},
    };
    QJsonArray packages;
    for (const Case &c : cases) {
        QList<QPair<QString, QString>> params{{"to", "downloads"}, {"guid", c.guid}};
        if (!c.digest.isEmpty())
            params.append({"sha256", c.digest});
        packages.append(package(c.url, params));
    }
    const Tree before = snapshot(root);

    ASSERT_TRUE(install(packages));

    QStringList seen;
    for (const QJsonObject &request : server.requests())
        seen << request.value("path").toString();
    for (const Case &c : cases) {
        // A report may only show the transfer's progress.
        const Report r = report(c.guid);
        EXPECT_TRUE(r.raw.isEmpty() || r.stage == "LOAD") << c.guid << ": " << r.raw.constData();
        if (!c.requested.isEmpty()) {
            EXPECT_TRUE(seen.contains(c.requested)) << c.guid;
        }
        EXPECT_TRUE(run.output().contains(c.why)) << c.guid;
    }
    EXPECT_TRUE(tls.requests().isEmpty());
    // Nothing requested beyond the cases that may reach the server.
    for (const QString &path : seen)
        EXPECT_TRUE(path == "/files/absent.zip" || path == "/files/wrong.zip" || path == "/cut/cut.zip") << path.toStdString();
    // No package, no partial file, nothing unpacked.
    EXPECT_TRUE(onlyWritten(withoutReports(before), withoutReports(snapshotAfterRun(root)), {}));
    EXPECT_EQ(run.output().count(QRegularExpression("download (refused|failed)")), int(std::size(cases)))
        << run.output().toStdString();
}

TEST_F(LauncherInstaller, FailureMidwayKeepsPreviousFiles)
{
    const QList<PackageCase> cases = {
        // The second entry's bytes no longer match its CRC.
        {"corrupt-entry", {{"keep1.txt", "new 1"}, {"data/second.bin", "new second", 0100644, true}}},
        // Unpacked whole, but "blocker" is a file where the package needs a folder.
        {"blocked-folder", {{"keep2.txt", "new 2"}, {"fresh/new.txt", "new"}, {"blocker/inner.txt", "inner"}}},
        // Declares 10 bytes (with their CRC) of a much longer stream.
        {"past-declared-size", {{"keep3.txt", "new 3"}, {"data/long.bin", QByteArray(100000, 'x'), 0100644, false, 0, 10}}},
    };
    run.writeFile("../keep3.txt", "old 3");
    run.writeFile("../keep1.txt", "old 1");
    run.writeFile("../data/second.bin", "old second");
    run.writeFile("../keep2.txt", "old 2");
    run.writeFile("../blocker", "a file, not a folder");
    // The old files byte for byte, no staging folder, no new folder left behind.
    expectNoneInstalled(cases);
    for (const PackageCase &c : cases)
        EXPECT_NE(report(c.guid).stage, "INSTALLED") << c.guid;
    EXPECT_TRUE(run.output().contains("runs past the declared size")) << run.output().toStdString();
}

TEST_F(LauncherInstaller, GuidNeverLeavesUpdatesFolder)
{
    const QString outside = QFileInfo(root).absolutePath() + '/' + QFileInfo(root).fileName() + "-x.xml.rep";
    const QString climbing = "../../" + QFileInfo(root).fileName() + "-x";
    QJsonArray packages;
    QStringList written;
    int n = 0;
    for (const QString &guid : {climbing, QString("a\"b"), QString("a/b")}) {
        const QByteArray zip = makeZip({{QString("guid%1.txt").arg(n), "installed"}});
        packages.append(serve(QString("guid%1.zip").arg(n), zip, guid));
        written << QString("guid%1.txt").arg(n) << QString("app/downloads/guid%1.zip").arg(n);
        ++n;
    }
    const Tree before = snapshot(root);

    ASSERT_TRUE(install(packages));

    // The packages install; only their reports are left out.
    EXPECT_TRUE(onlyWritten(before, snapshotAfterRun(root), written));
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_EQ(run.output().count("vUnzupThread installed"), n) << run.output().toStdString();
}

TEST_F(LauncherInstaller, ObjectOutsideInterfaceInstallsNothing)
{
    // A remote page in a frame names a package and its right digest.
    const QByteArray zip = makeZip({{"remote.txt", "from a stranger"}});
    server.addFile("remote.zip", zip);
    server.addFile("remote.html", "<html><body><object type=\"application/zip\" data=\"/files/remote.zip\""
                                  " width=\"300\" height=\"20\"><param name=\"guid\" value=\"remote\">"
                                  "<param name=\"sha256\" value=\"" + sha256(zip).toLatin1() + "\"></object></body></html>");
    const QJsonObject own = serve("own.zip", makeZip({{"own.txt", "ours"}}), "own");
    const Tree before = snapshot(root);

    ASSERT_TRUE(install({own}, {server.url("/files/remote.html")}, 2));

    EXPECT_TRUE(run.output().contains("not on the launcher's own pages")) << run.output().toStdString();
    EXPECT_TRUE(onlyWritten(before, snapshotAfterRun(root), {"own.txt", "app/downloads/own.zip", "Updates/own.xml.rep"}));
    for (const QJsonObject &request : server.requests())
        EXPECT_NE(request.value("path").toString(), "/files/remote.zip");
}

TEST_P(LauncherInstallerSpace, PackageBeyondFreeSpaceRefused)
{
    qint64 free = 0;
    if (GetParam() == FreeSpace::SmallTmpfs) {
        if (!mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << why().toStdString();
        free = QStorageInfo(root).bytesAvailable();
        ASSERT_LT(free, qint64(80) << 20) << "the program's folders are not on the small tmpfs";
    } else {
        free = kInstallSpaceMargin + (1 << 20);
        run.setEnv("LAUNCHER_FREE_SPACE_BYTES", QString::number(free));
    }
    // Fits into the free space, but would leave less than the margin.
    const qint64 size = free - kInstallSpaceMargin + (1 << 20);
    ASSERT_GT(size, 0);
    run.writeFile("../keep.txt", "old");
    expectNoneInstalled({{"too-big", {{"keep.txt", "new"}, {"big.bin", {}, 0100644, false, size}}}});
    EXPECT_EQ(report("too-big").stage, "DONE");
    EXPECT_TRUE(run.output().contains("must stay free")) << run.output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Launcher, LauncherInstallerSpace, ::testing::Values(FreeSpace::Injected, FreeSpace::SmallTmpfs));
