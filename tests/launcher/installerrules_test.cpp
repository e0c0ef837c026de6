// The installer's rules for entry names, addresses, digests and reports, in process.
#include "launcher/packagerules.h"
#include "launcher/updatereport.h"

#include "launcher_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <limits>

namespace {

const quint32 kFile = 0100644u << 16;
const quint32 kFolder = 040755u << 16;
const quint32 kLink = 0120777u << 16;

} // namespace

TEST(LauncherInstallerRules, EntryNames)
{
    struct Case {
        QString name;
        quint32 attr;
        bool safe;
    };
    const Case cases[] = {
        {"a.txt", kFile, true},
        {"dir/", kFolder, true},
        {"dir/sub/file.bin", 0, true},   // no Unix mode (written on Windows)
        {"..a/b..", kFile, true},
        {"./a.txt", kFile, true},
        {"", kFile, false},
        {"/etc/passwd", kFile, false},
        {"../x", kFile, false},
        {"a/../../x", kFile, false},
        {"a/..", kFolder, false},
        {"a\\b", kFile, false},
        {"C:\\x", kFile, false},
        {"link", kLink, false},
        {"dir/link", kLink | 0x10, false},   // DOS bits in the low half change nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(unsafeEntryReason(c.name, c.attr).isEmpty(), c.safe) << c.name.toStdString();
}

TEST(LauncherInstallerRules, DestinationStaysInsideFolder)
{
    EXPECT_EQ(destinationInside("/t", "a/b"), "/t/a/b");
    EXPECT_EQ(destinationInside("/t/", "dir/"), "/t/dir");
    EXPECT_EQ(destinationInside("/", "a"), "/a");
    EXPECT_EQ(destinationInside("/t", "./"), "");
    EXPECT_EQ(destinationInside("/t", "../t2/x"), "");
    EXPECT_EQ(destinationInside("/t", "a/../../t/x"), "/t/x");
}

TEST(LauncherInstallerRules, DownloadNameFromAddress)
{
    struct Case {
        const char *url;
        QString name;   // "" when refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/files/pkg.zip?v=2#top", "pkg.zip"},
        {"https://host/update%20one.fxk", "update one.fxk"},
        {"http://host/files/", ""},
        {"http://host", ""},
        {"http://host/files/.", ""},
        {"http://host/files/..", ""},
        {"http://host/a%2Fb.zip", ""},
        {"http://host/a%5Cb.zip", ""},
        {"http://host/a%00b.zip", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(packageFileName(QUrl(c.url)), c.name) << c.url;
}

TEST(LauncherInstallerRules, RequestAddress)
{
    struct Case {
        const char *url;
        const char *request;   // "" when refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/p/a.zip?q=1#f", "http://127.0.0.1:8080/p/a.zip"},
        {"http://localhost/a.zip", "http://localhost/a.zip"},
        {"http://[::1]/a.zip", "http://[::1]/a.zip"},
        {"http://127.0.0.1", "http://127.0.0.1/"},
        {"HTTPS://example.com/a%20b.zip", "https://example.com/a%20b.zip"},
        {"https://user:secret@example.com/x.zip", "https://user:secret@example.com/x.zip"},
        {"ftp://127.0.0.1/a.zip", "http://127.0.0.1/a.zip"},   // anything but https is plain http
        {"http://example.com/a.zip", ""},
        {"http://127.0.0.1.example.com/a.zip", ""},
        {"ftp://example.com/a.zip", ""},
        {"file:///tmp/a.zip", ""},
    };
    for (const Case &c : cases) {
        QString why;
        const QUrl request = packageRequestUrl(QUrl(c.url), &why);
        EXPECT_EQ(request.toString(QUrl::FullyEncoded), QString(c.request)) << c.url;
        EXPECT_EQ(why.isEmpty(), *c.request != '\0') << c.url;
    }
}

TEST(LauncherInstallerRules, Sha256Parameter)
{
    const QString hex = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    EXPECT_EQ(parseSha256(hex).toHex(), hex.toLatin1());
    EXPECT_EQ(parseSha256(" " + hex.toUpper() + "\n").toHex(), hex.toLatin1());
    for (const QString &bad : {QString(), hex.left(63), hex + "0", hex.left(63) + "g", hex.left(62) + "0x"})
        EXPECT_TRUE(parseSha256(bad).isEmpty()) << bad.toStdString();
}

TEST(LauncherInstallerRules, ReportLines)
{
    const QDateTime time(QDate(2024, 1, 2), QTime(13, 4, 5));
    const QByteArray head = "<REPORT guid=\"{0F-ab_9}\" update=\"20240102130405\"><STATUS cname=\"";
    struct Case {
        UpdateStage stage;
        qint64 installed, total;
        QByteArray tail;
    };
    const Case cases[] = {
        {UpdateStage::Load, 4096, 0, "LOAD\"/><FILES_INSTALLED>4096</FILES_INSTALLED><FILES_TOTAL>0</FILES_TOTAL></REPORT>"},
        {UpdateStage::Done, 8192, 1, "DONE\"/><FILES_INSTALLED>8192</FILES_INSTALLED><FILES_TOTAL>8192</FILES_TOTAL></REPORT>"},
        {UpdateStage::Installing, 2, 5, "INSTALLING\"/><FILES_INSTALLED>2</FILES_INSTALLED><FILES_TOTAL>5</FILES_TOTAL></REPORT>"},
        {UpdateStage::Installed, 5, 5, "INSTALLED\"/><FILES_INSTALLED>100</FILES_INSTALLED><FILES_TOTAL>100</FILES_TOTAL></REPORT>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(updateReportText("{0F-ab_9}", time, c.stage, c.installed, c.total), head + c.tail);
    // Attribute values are escaped, should a GUID ever get past the check.
    EXPECT_TRUE(updateReportText("a\"<&", time, UpdateStage::Load, 0, 0).startsWith("<REPORT guid=\"a&quot;&lt;&amp;\" "));
}

TEST(LauncherInstallerRules, GuidNamesReportInUpdatesFolder)
{
    EXPECT_EQ(updateReportPath("/opt/pb/app", "{0F-ab_9}"), "/opt/pb/Updates/{0F-ab_9}.xml.rep");
    EXPECT_EQ(updateReportPath("/opt/pb/app", ""), "/opt/pb/Updates/.xml.rep");
    for (const QString &bad : {QString("../x"), QString("a/b"), QString("a b"), QString("a\"b"), QString("a\\b"),
                               QString::fromUtf8("ё")}) {
        EXPECT_FALSE(isAcceptedGuid(bad)) << bad.toStdString();
        EXPECT_EQ(updateReportPath("/opt/pb/app", bad), "") << bad.toStdString();
    }
}

TEST(LauncherInstallerRules, FreeSpaceWithMargin)
{
    const quint64 kMax = std::numeric_limits<quint64>::max();
    struct Footprint {
        quint64 size;
        bool folder;
        quint64 block;
        quint64 bytes;
    };
    const Footprint footprints[] = {
        {0, false, 4096, 0},
        {1, false, 4096, 4096},
        {4096, false, 4096, 4096},
        {4097, false, 4096, 8192},
        {123456, true, 4096, 4096},   // a folder's declared size counts for nothing
        {5, false, 0, 5},             // an unknown block size counts bytes
        {kMax - 1, false, 4096, kMax},
    };
    for (const Footprint &f : footprints)
        EXPECT_EQ(entryFootprint(f.size, f.folder, f.block), f.bytes) << f.size << " in blocks of " << f.block;
    // Huge declared sizes must not wrap around to a small sum.
    EXPECT_EQ(addFootprint(kMax / 2 + 1, kMax / 2 + 1), kMax);
    EXPECT_EQ(addFootprint(3, 4), 7u);

    struct Case {
        quint64 footprint;
        qint64 available;
        bool fits;
    };
    const Case cases[] = {
        {0, kInstallSpaceMargin, true},
        {1000, kInstallSpaceMargin + 1000, true},
        {1001, kInstallSpaceMargin + 1000, false},
        {0, kInstallSpaceMargin - 1, false},
        {kMax, std::numeric_limits<qint64>::max(), false},
        {kMax, -1, true},   // unknown: the staged install still rolls back on a full disk
    };
    for (const Case &c : cases)
        EXPECT_EQ(freeSpaceShortage(c.footprint, c.available).isEmpty(), c.fits) << c.footprint << " of " << c.available;
}

TEST(LauncherInstallerRules, InjectedFreeSpaceOnlyLowersFigure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qunsetenv("LAUNCHER_FREE_SPACE_BYTES");
    const qint64 real = availableSpace(dir.path());
    ASSERT_GT(real, 1000);
    qputenv("LAUNCHER_FREE_SPACE_BYTES", "1000");
    EXPECT_EQ(availableSpace(dir.path()), 1000);
    qputenv("LAUNCHER_FREE_SPACE_BYTES", QByteArray::number(real * 2));
    EXPECT_LE(availableSpace(dir.path()), real + real / 2);   // the disk's figure, give or take other writers
    qputenv("LAUNCHER_FREE_SPACE_BYTES", "lots");
    EXPECT_GT(availableSpace(dir.path()), 1000);
    qunsetenv("LAUNCHER_FREE_SPACE_BYTES");
}

TEST(LauncherInstallerRules, FoldersOnTheWayResolveInsideTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("target");
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(target + "/data/sub") && QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link("../outside", target + "/out"));
    ASSERT_TRUE(QFile::link("data", target + "/in"));
    ASSERT_TRUE(QFile::link(".", target + "/self"));
    ASSERT_TRUE(QFile::link("out", target + "/chain"));
    ASSERT_TRUE(QFile::link("../../outside", target + "/data/up"));
    ASSERT_TRUE(QFile::link("missing", target + "/dead"));
    ASSERT_TRUE(QFile::link("../target/data", outside + "/back"));
    struct Case {
        const char *relative;
        bool folder;
        bool safe;
    };
    const Case cases[] = {
        {"a.txt", false, true},
        {"data/sub/a.txt", false, true},
        {"new/deeper/a.txt", false, true},
        {"in/a.txt", false, true},
        {"self/a.txt", false, true},
        {"out", false, true},   // the link itself is replaced, nothing written through it
        {"out/a.txt", false, false},
        {"out", true, false},
        {"out/made", true, false},
        {"chain/a.txt", false, false},
        {"data/up/a.txt", false, false},
        {"dead/a.txt", false, false},
        {"out/back/a.txt", false, false},   // leaves and comes back: still written through an outside folder
    };
    for (const Case &c : cases)
        EXPECT_EQ(linkEscapeReason(target, c.relative, c.folder).isEmpty(), c.safe) << c.relative;
    // The target may itself be reached through a link.
    ASSERT_TRUE(QFile::link("target", dir.filePath("alias")));
    EXPECT_EQ(linkEscapeReason(dir.filePath("alias"), "in/a.txt", false), "");
    EXPECT_NE(linkEscapeReason(dir.filePath("alias"), "out/a.txt", false), "");
}
