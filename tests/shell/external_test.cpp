// Starting programs and documents, and the machine identifiers.
#include "shell/externalprogram.h"
#include "shell/sysinfo.h"

#include "shell_test_helpers.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Writes its arguments, one per line, to the file named by ARGV_OUT.
const char kArgvScript[] = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ARGV_OUT\"\n";

} // namespace

// The scripts sit in a folder whose name holds blanks, so runAndWait must not split the program
// path. ARGV_OUT tells the argv script which file to write.
TEST(ShellExternal, WaitingStarts)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("dir with blanks");
    const QString argv = folder + "/argv script";
    ASSERT_TRUE(writeFile(argv, kArgvScript, true));
    ASSERT_TRUE(writeFile(folder + "/exit3", "#!/bin/sh\nexit 3\n", true));
    ASSERT_TRUE(writeFile(folder + "/segv", "#!/bin/sh\nkill -SEGV $$\n", true));
    ASSERT_TRUE(writeFile(folder + "/hup", "#!/bin/sh\nkill -HUP $$\n", true));
    ASSERT_TRUE(writeFile(folder + "/reads", "#!/bin/sh\ncat > /dev/null\nexit 4\n", true));
    qputenv("ARGV_OUT", QFile::encodeName(dir.filePath("argv.txt")));

    struct Row { const char *what; QString program; QStringList args; int result; };
    // A shell would change each of these arguments (blanks, quotes, an empty one, a backslash,
    // $HOME, *). The file read back after the loop must hold them verbatim, one per line.
    const QStringList hostile = {"one two", "quote\"d", "it's", "", "back\\slash", "$HOME", "*"};
    const Row rows[] = {
        {"a path with blanks, arguments unchanged", argv, hostile, 0},
        {"exit code 3", folder + "/exit3", {}, 3},
        {"killed by SIGSEGV", folder + "/segv", {}, externalprogram::kCrashed},
        {"killed by SIGHUP is no exit code 1", folder + "/hup", {}, externalprogram::kCrashed},
        {"a child reading its input ends", folder + "/reads", {}, 4},
        {"missing program", folder + "/missing", {}, externalprogram::kNotStarted},
    };
    for (const Row &row : rows) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(externalprogram::runAndWait(row.program, row.args), row.result) << row.what;
        if (row.result == externalprogram::kNotStarted) {
            // Not a speed measure: a start that fails must not wait out the
            // 30 s start limit (a third of it tells the two apart on any machine).
            EXPECT_LT(timer.elapsed(), 10000) << row.what;
        }
    }
    // Only the first row runs the argv script, so the file holds that row's arguments.
    const QString written = QString::fromUtf8(readAll(dir.filePath("argv.txt")));
    EXPECT_EQ(written, hostile.join('\n') + '\n');
}

TEST(ShellExternal, DetachedStarts)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("dir with blanks/detached");
    // This script name also contains a blank.
    ASSERT_TRUE(writeFile(script, kArgvScript, true));
    ASSERT_TRUE(writeFile(dir.filePath("document.pdf"), "%PDF-1.4\n"));
    qputenv("ARGV_OUT", QFile::encodeName(dir.filePath("detached.txt")));
    // The recorder takes file and https URLs, so opening a document or an address is recorded
    // instead of starting a viewer.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    QDesktopServices::setUrlHandler("https", &recorder, "open");

    // startDetached takes a single command line: the quoted path with blanks must become the
    // program, and "b c" one argument, giving the lines a and b c.
    EXPECT_EQ(externalprogram::startDetached("\"" + script + "\" a \"b c\""), 0);
    // The detached child writes the file some time after the call returns, so the file is polled.
    EXPECT_TRUE(waitUntil([&] { return readAll(dir.filePath("detached.txt")) == "a\nb c\n"; }))
        << readAll(dir.filePath("detached.txt")).toStdString();

    struct Row { const char *what; QString command; int result; QList<QUrl> opened; };
    // An existing file and an https address are handed over as URLs and return 0. A missing file,
    // an unknown program or a blank command return kNotStarted and open nothing.
    const Row rows[] = {
        {"a document", dir.filePath("document.pdf"), 0, {QUrl::fromLocalFile(dir.filePath("document.pdf"))}},
        {"an address", "https://example.org/page?a=1", 0, {QUrl("https://example.org/page?a=1")}},
        {"a missing document", dir.filePath("missing.pdf"), externalprogram::kNotStarted, {}},
        {"a missing program", "no-such-program-here --flag", externalprogram::kNotStarted, {}},
        {"nothing", "   ", externalprogram::kNotStarted, {}},
    };
    for (const Row &row : rows) {
        recorder.urls.clear();
        EXPECT_EQ(externalprogram::startDetached(row.command), row.result) << row.what;
        EXPECT_EQ(recorder.urls, row.opened) << row.what;
    }
    // Removing the handlers keeps the recorder from catching URLs in later tests.
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");
}

TEST(ShellExternal, SysInfoAndUid)
{
    // sysInfoJson yields a two-element array: the first object holds sn, the second holds os. On
    // this machine sn is the trimmed /etc/machine-id.
    const QByteArray text = sysinfo::sysInfoJson(sysinfo::machineSerial(), sysinfo::systemText()).toUtf8();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    ASSERT_TRUE(doc.isArray());
    const QJsonArray array = doc.array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0].toObject().value("sn").toString(), QString::fromLatin1(readAll("/etc/machine-id")).trimmed());
    EXPECT_FALSE(array[1].toObject().value("os").toString().isEmpty());

    // Values that would break the JSON are escaped.
    const QString hostile = "a\"b\\c\nd\x01";
    const QJsonDocument escaped = QJsonDocument::fromJson(sysinfo::sysInfoJson(hostile, hostile).toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(escaped.array()[0].toObject().value("sn").toString(), hostile);
    EXPECT_EQ(escaped.array()[1].toObject().value("os").toString(), hostile);

    const QString uid = sysinfo::machineUid();
    // The uid is 64 lowercase hex digits and is the same on each call.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(uid).hasMatch()) << uid.toStdString();
    EXPECT_EQ(sysinfo::machineUid(), uid);
}

