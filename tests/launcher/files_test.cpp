// File, log and program slots, driven by a fixture page in the real program.
#include "launcher_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

int num(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toInt(-99);
}

QStringList calls(const QJsonObject &o, const char *key)
{
    QStringList out;
    for (const QJsonValue &v : o.value(QLatin1String(key)).toObject().value(QLatin1String("calls")).toArray())
        out << v.toString();
    return out;
}

} // namespace

TEST(LauncherFiles, SlotsOnFixtureTree)
{
    LauncherRun run;
    ASSERT_TRUE(run.isValid());
    const QString tree = run.path("tree");
    run.writeFile("tree/a.txt", "alpha");
    run.writeFile("tree/B.txt", "bravo");
    run.writeFile("tree/empty.txt", "");
    run.writeFile("tree/zero.bin", QByteArray("abc\0def", 7));
    run.writeFile("tree/.hidden", "h");
    run.writeFile("tree/sub/inner.txt", "inner");
    run.addPage("files.htm");
    run.setParams({{"tree", tree}});
    QJsonObject f;
    ASSERT_TRUE(runPage(run, f));

    // Listing: by name ignoring case, hidden entries never, "." and ".." by mode.
    EXPECT_EQ(text(f, "listAll"), "a.txt\nB.txt\nempty.txt\nsub\nzero.bin\n");
    EXPECT_EQ(text(f, "listFolders"), "sub\n");
    EXPECT_EQ(text(f, "listNamed"), "a.txt\nB.txt\nempty.txt\nsub\nzero.bin\n");
    EXPECT_EQ(text(f, "listOtherMode"), "");
    EXPECT_EQ(text(f, "listMissing"), "");
    EXPECT_EQ(text(f, "listRoot"), "Interface\nlauncher\nLog\ntree\n");

    EXPECT_EQ(num(f, "existEmpty"), 1);
    EXPECT_EQ(num(f, "existBackslashes"), 1);
    EXPECT_EQ(num(f, "existMissing"), 0);

    // Root and folders: the root is put in front of the name as it stands.
    EXPECT_EQ(text(f, "rootDefault"), run.dir() + "/");
    EXPECT_EQ(text(f, "rootBackslashes"), tree + "/");
    EXPECT_EQ(num(f, "createNew"), 1);
    EXPECT_EQ(num(f, "createAgain"), 0);
    EXPECT_TRUE(QFileInfo(tree + "/made").isDir());
    EXPECT_EQ(num(f, "createGlued"), 1);
    EXPECT_TRUE(QFileInfo(run.path("treeglued")).isDir());

    // Writes are UTF-8; both readers give one Latin-1 character per byte, up to a zero byte.
    const QString written = QStringLiteral("Привет\nмир");
    EXPECT_EQ(num(f, "write"), written.toUtf8().size());
    EXPECT_EQ(readAll(tree + "/out.txt"), written.toUtf8());
    EXPECT_EQ(num(f, "writeNoFolder"), 0);
    EXPECT_EQ(text(f, "read"), QString::fromLatin1(written.toUtf8()));
    EXPECT_EQ(text(f, "readFromFsRoot"), QString::fromLatin1(written.toUtf8()));
    EXPECT_EQ(text(f, "readMissing"), "");
    EXPECT_EQ(text(f, "read1251Zero"), "abc");
    EXPECT_EQ(text(f, "read1251Root"), "alpha");
    EXPECT_EQ(text(f, "read1251Empty"), "");
    EXPECT_EQ(text(f, "read1251Missing"), "");

    // Copy reports to the page's progress functions; it never replaces a file.
    EXPECT_EQ(f.value("copyNew").toObject().value("result").toInt(), 1);
    EXPECT_EQ(calls(f, "copyNew"), QStringList({"start(0,5)", "end(100,100)"}));
    EXPECT_EQ(f.value("copyOntoExisting").toObject().value("result").toInt(), 0);
    EXPECT_EQ(calls(f, "copyOntoExisting"), QStringList({"start(0,5)", "error()"}));
    EXPECT_EQ(readAll(tree + "/B.txt"), "bravo");
    EXPECT_EQ(f.value("copyMissing").toObject().value("result").toInt(), 0);
    EXPECT_EQ(calls(f, "copyMissing"), QStringList({"start(0,0)", "error()"}));

    EXPECT_EQ(num(f, "moveOntoExisting"), 0);
    EXPECT_EQ(num(f, "move"), 1);
    EXPECT_EQ(num(f, "del"), 1);
    EXPECT_EQ(num(f, "delAgain"), 0);
    EXPECT_FALSE(QFile::exists(tree + "/moved.txt"));
    // Only files are removed: a folder stays.
    EXPECT_EQ(num(f, "delFolder"), 0);
    EXPECT_TRUE(QFileInfo(tree + "/sub/inner.txt").isFile());

    // One log file per window, named after the second it was created.
    const QStringList logs = QDir(run.path("Log")).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d{14}\\.log$").match(logs.first()).hasMatch()) << logs.first().toStdString();
    const QStringList lines = QString::fromUtf8(readAll(run.path("Log/" + logs.first()))).split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression time("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\t");
    EXPECT_TRUE(time.match(lines[0]).hasMatch());
    EXPECT_EQ(lines[0].mid(9), "first line");
    EXPECT_TRUE(time.match(lines[1]).hasMatch());
    EXPECT_EQ(lines[1].mid(9), QStringLiteral("второй\tline"));
    EXPECT_EQ(lines[2], "");
}

TEST(LauncherFiles, ProgramsStartWithoutShell)
{
    // Each argument is written NUL-terminated to "<script>.out" (renamed into place when complete).
    const QByteArray script =
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n";
    const QStringList args = {"two words", "it's \"quoted\"", "", "back\\slash", "line\nbreak", "$HOME;`id`",
                              QStringLiteral("Юникод")};

    LauncherRun run;
    ASSERT_TRUE(run.isValid());
    run.writeFile("args.sh", script, true);
    run.writeFile("again.sh", script, true);
    run.writeFile("plain.sh", script, true);
    run.writeFile("note.txt", "a document");
    run.addPage("exec.htm");
    run.setParams({{"args", QJsonArray::fromStringList(args)}});
    QJsonObject f;
    ASSERT_TRUE(runPage(run, f));

    EXPECT_EQ(num(f, "withArguments"), 1);
    EXPECT_EQ(num(f, "inAppFolder"), 1);
    EXPECT_EQ(num(f, "missing"), 0);
    EXPECT_EQ(num(f, "program"), 1);
    EXPECT_EQ(num(f, "document"), 1);

    // The programs run detached; give them a moment to write.
    ASSERT_TRUE(waitForFile(run.path("args.sh.out"), 10000));
    ASSERT_TRUE(waitForFile(run.path("again.sh.out"), 10000));
    ASSERT_TRUE(waitForFile(run.path("plain.sh.out"), 10000));
    QStringList got;
    const QByteArray out = readAll(run.path("args.sh.out"));
    for (const QByteArray &a : out.split('\0'))
        got << QString::fromUtf8(a);
    got.removeLast();   // after the last terminator
    EXPECT_EQ(got, args);
    EXPECT_EQ(readAll(run.path("again.sh.out")), QByteArray("x\0", 2));

    // A document goes to the desktop's opener as a file address.
    const QStringList opened = run.opened(1, 10000);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(run.path("note.txt")).toString());
}
