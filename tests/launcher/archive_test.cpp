// Archive slots against zips written by Python's zipfile, checked with unzip -t.
#include "launcher_helpers.h"
#include "common/testtime.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs a peer tool; its exit code, with its output in `output`.
int runTool(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    // Merging stderr into stdout puts the tool's error messages into output, which failing
    // assertions print.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // On timeout the process is killed and waited for again so it is reaped; a timeout or a crash
    // gives -1, so only a normal exit returns the tool's own code.
    if (!p.waitForFinished(scaledMs(30000))) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Builds a deflated archive with four entries: plain text, text led by a UTF-8 byte order mark, an
// entry inside a folder, and an empty one.
const char kMakeZip[] = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("plain.txt", "Текст из архива".encode("utf-8"))
    z.writestr("bom.txt", b"\xef\xbb\xbf" + "С меткой".encode("utf-8"))
    z.writestr("dir/inner.txt", b"inner")
    z.writestr("empty.txt", b"")
)";

// Entry names in archive order, then each entry's bytes in hex, one per line.
const char kListZip[] = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    infos = z.infolist()
    print(" ".join(i.filename for i in infos))
    for i in infos:
        print(z.open(i).read().hex())
)";

} // namespace

TEST(LauncherArchive, ReadAndAppend)
{
    LauncherRun run;
    ASSERT_TRUE(run.isValid());
    const QString zip = run.path("data.zip");
    ASSERT_EQ(runTool(PB_PYTHON3, {"-c", kMakeZip, zip}), 0);
    const QByteArray zipBytes = readAll(zip);
    run.writeFile("not-a-zip.zip", "just text, no archive");
    // Half of a valid archive, so the central directory at its end is missing.
    run.writeFile("truncated.zip", zipBytes.left(zipBytes.size() / 2));
    run.addPage("archive.htm");
    run.setParams({{"zip", zip}, {"notZip", run.path("not-a-zip.zip")}, {"truncated", run.path("truncated.zip")}});
    QJsonObject f;
    ASSERT_TRUE(runPage(run, f));

    EXPECT_EQ(text(f, "plain"), QStringLiteral("Текст из архива"));
    EXPECT_EQ(text(f, "bom"), QStringLiteral("С меткой"));
    EXPECT_EQ(text(f, "nested"), "inner");
    EXPECT_EQ(text(f, "empty"), "");
    EXPECT_EQ(text(f, "wrongCase"), "FILE_FALSE");
    EXPECT_EQ(text(f, "missingEntry"), "FILE_FALSE");
    EXPECT_EQ(text(f, "notZip"), "ARCH_FALSE");
    EXPECT_EQ(text(f, "missingZip"), "ARCH_FALSE");

    // Appends: a second entry of an existing name leaves the first one to readers.
    EXPECT_EQ(f.value("add").toInt(), 1);
    EXPECT_EQ(text(f, "readAdded"), QStringLiteral("Добавлено"));
    EXPECT_EQ(f.value("addDuplicate").toInt(), 1);
    EXPECT_EQ(text(f, "readDuplicate"), QStringLiteral("Текст из архива"));
    EXPECT_EQ(f.value("addEmpty").toInt(), 1);
    EXPECT_EQ(text(f, "readEmpty"), "");

    QByteArray test;
    EXPECT_EQ(runTool("unzip", {"-t", zip}, &test), 0) << test.constData();
    QByteArray listing;
    ASSERT_EQ(runTool(PB_PYTHON3, {"-c", kListZip, zip}, &listing), 0) << listing.constData();
    QList<QByteArray> lines = listing.split('\n');
    // Nine pieces: the name line, seven hex lines (four built entries plus three appended ones),
    // and the empty piece after the final newline.
    ASSERT_EQ(lines.size(), 9);
    lines.removeLast();   // after the last line end
    EXPECT_EQ(lines[0], "plain.txt bom.txt dir/inner.txt empty.txt added.txt plain.txt blank.txt");
    // Index 5 is added.txt, 6 is the second plain.txt, and 7 is blank.txt, whose empty bytes print
    // as an empty hex line.
    EXPECT_EQ(QByteArray::fromHex(lines[5]), QStringLiteral("Добавлено").toUtf8());
    EXPECT_EQ(QByteArray::fromHex(lines[6]), "second");
    EXPECT_EQ(lines[7], "");

    // Failed appends create nothing and leave the file as it was, with no copy left behind.
    EXPECT_EQ(f.value("addMissingZip").toInt(), 0);
    EXPECT_FALSE(QFile::exists(run.path("none.zip")));
    EXPECT_EQ(f.value("addNotZip").toInt(), 0);
    EXPECT_EQ(readAll(run.path("not-a-zip.zip")), "just text, no archive");
    EXPECT_EQ(f.value("addTruncated").toInt(), 0);
    EXPECT_EQ(readAll(run.path("truncated.zip")), zipBytes.left(zipBytes.size() / 2));
    // Hidden names matching this pattern would be temporary copies left beside an archive, and
    // none may remain.
    EXPECT_TRUE(QDir(run.dir()).entryList({".*.zip.*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(LauncherArchive, FailedAppendLeavesArchiveWhole)
{
    LauncherRun run;
    ASSERT_TRUE(run.isValid());
    const QString zip = run.path("data.zip");
    ASSERT_EQ(runTool(PB_PYTHON3, {"-c", kMakeZip, zip}), 0);
    run.addPage("archive.htm");
    // The entry outgrows the 64 KiB file limit half-way through its write.
    run.setParams({{"zip", zip}, {"bigEntry", 400000}});
    run.setFileSizeLimit(64);
    QJsonObject f;
    ASSERT_TRUE(runPage(run, f));

    // toInt(-1) makes a missing key fail instead of reading as 0; the small append that follows
    // must still succeed on the same archive.
    EXPECT_EQ(f.value("addBig").toInt(-1), 0);
    EXPECT_EQ(f.value("addSmallAfter").toInt(-1), 1);
    QByteArray test;
    EXPECT_EQ(runTool("unzip", {"-t", zip}, &test), 0) << test.constData();
    QByteArray listing;
    ASSERT_EQ(runTool(PB_PYTHON3, {"-c", kListZip, zip}, &listing), 0) << listing.constData();
    // Only the name line is compared: small.txt follows the four original entries, and the big
    // entry does not appear.
    EXPECT_EQ(listing.left(listing.indexOf('\n')), "plain.txt bom.txt dir/inner.txt empty.txt small.txt");
    EXPECT_TRUE(QDir(run.dir()).entryList({".*.zip.*"}, QDir::Files | QDir::Hidden).isEmpty());
}
