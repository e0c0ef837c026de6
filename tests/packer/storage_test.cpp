// The packer's folder table, extra files, work folder and folder removal.
#include "packer/cdxstorage.h"
#include "packer_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace packertest;

// Each row registers a folder under the same key and reads back what folder() stored: backslashes
// become slashes, doubled slashes are merged in one left-to-right pass, and a trailing slash is
// added. For example, "/books\x1//y" becomes "/books/x1/y/", and "/a///b" keeps one "//" and
// becomes "/a//b/".
TEST(PackerStorage, RegisterProtocolNormalisesFolders)
{
    // A folder as passed to registerProtocol, paired with the exact string folder() must return
    // for it.
    struct Case {
        const char *folder;
        const char *stored;
    } cases[] = {
        {"/books\\x1//y", "/books/x1/y/"},
        {"/books/x1/", "/books/x1/"},
        {"/a///b", "/a//b/"},  // one left-to-right pass over "//"
        {"C:\\orders\\x1", "C:/orders/x1/"},
        {"", "/"},
    };
    // One storage serves every row, so each row's expectation also checks that registering the
    // same key again replaces the earlier folder.
    CDXStorage storage;
    for (const Case &c : cases) {
        storage.registerProtocol(QStringLiteral("book:\\\\"), QString::fromUtf8(c.folder));
        EXPECT_EQ(storage.folder(QStringLiteral("book:\\\\")), QString::fromUtf8(c.stored)) << c.folder;
    }
    // A key that was never registered yields an empty string, not a null lookup failure.
    EXPECT_TRUE(storage.folder(QStringLiteral("never")).isEmpty());
}

// addAdditionalFiles splits on commas and drops empty items, including leading, trailing and
// repeated commas. It keeps duplicates in their given order, so "a.txt,a.txt" gives two entries.
TEST(PackerStorage, AdditionalFilesSkipEmptyItems)
{
    struct Case {
        const char *list;
        QStringList files;
    } cases[] = {
        {",cover.txt,,notes.txt,", {"cover.txt", "notes.txt"}},
        {",,,", {}},
        {"", {}},
        {"a.txt,a.txt", {"a.txt", "a.txt"}},
    };
    // A fresh storage per row, so each expected list is compared only with the items of its own
    // row.
    for (const Case &c : cases) {
        CDXStorage storage;
        storage.addAdditionalFiles(QString::fromUtf8(c.list));
        EXPECT_EQ(storage.additionalFiles, c.files) << c.list;
    }
}

// isPlainFileName accepts only a bare name, non-ASCII letters included. It refuses an empty name,
// "." and "..", any name that contains ".." anywhere (even "a..b.jpg"), and any forward or back
// slash.
TEST(PackerStorage, PlainFileNamesStayInTheirFolder)
{
    struct Case {
        const char *name;
        bool plain;
    } cases[] = {
        {"9F86D081884C7D659A2FEAA0C55AD015.jpg", true},
        {"notes.txt", true},
        {"фото.jpg", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../evil.jpg", false},
        {"..\\evil.jpg", false},
        {"a..b.jpg", false},
        {"/etc/passwd", false},
        {"sub/photo.jpg", false},
        {"sub\\photo.jpg", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CDXStorage::isPlainFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

// removeDir must delete the whole tree, hidden entries included, and remove each symbolic link as
// a link. The files reached through a link must stay in place.
TEST(PackerStorage, RemoveDirDeletesLinksWithoutFollowingThem)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(outside + "/deep"));
    ASSERT_TRUE(writeAll(outside + "/keep.txt", "keep"));
    ASSERT_TRUE(writeAll(outside + "/deep/keep2.txt", "keep"));

    const QString tree = root.filePath("tree");
    // Hidden folders and dot files are created because the tree can only vanish if removeDir also
    // deletes these.
    ASSERT_TRUE(QDir().mkpath(tree + "/sub/.hidden"));
    ASSERT_TRUE(writeAll(tree + "/a.jpg", "a"));
    ASSERT_TRUE(writeAll(tree + "/.dot", "b"));
    ASSERT_TRUE(writeAll(tree + "/sub/.hidden/c", "c"));
    // A link to a folder: if removeDir descended into it, outside/deep/keep2.txt would be deleted.
    ASSERT_TRUE(QFile::link(outside, tree + "/linkdir"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", tree + "/sub/linkfile"));
    // A dangling link, whose target "nowhere" is never created, must still be removed.
    ASSERT_TRUE(QFile::link(root.filePath("nowhere"), tree + "/dangling"));

    EXPECT_TRUE(removeDir(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/deep/keep2.txt"));

    // A link standing in for the folder itself is removed, its target kept.
    ASSERT_TRUE(QFile::link(outside, tree));
    // The path is now itself a link to "outside". Only the link may go; the folder it points to
    // must remain.
    EXPECT_TRUE(removeDir(tree));
    EXPECT_FALSE(QFileInfo(tree).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/deep/keep2.txt"));

    // A path that does not exist counts as removed and returns true.
    EXPECT_TRUE(removeDir(root.filePath("never-there")));
}

// setTmpFolder derives the work folder from the project path through workFolderFor under the
// application folder. The same path gives the same folder, emptied again; a path that differs only
// in letter case gives a different folder.
TEST(PackerStorage, WorkFolderIsPerProjectPathAndStartsEmpty)
{
    CDXStorage first;
    first.projectPath = QStringLiteral("/orders/x1/book.folio");
    ASSERT_TRUE(first.setTmpFolder());
    EXPECT_EQ(first.tmpFolder, workFolderFor(first.projectPath, QCoreApplication::applicationDirPath()));
    // The work folder is also registered under "tmpFolder", with the trailing slash that
    // registerProtocol adds.
    EXPECT_EQ(first.folder(QStringLiteral("tmpFolder")), first.tmpFolder + '/');
    // This leftover file lets the next setTmpFolder on the same path show that it empties the
    // folder.
    ASSERT_TRUE(writeAll(first.tmpFolder + "/left-over.jpg", "old"));

    CDXStorage again;
    again.projectPath = first.projectPath;
    ASSERT_TRUE(again.setTmpFolder());
    EXPECT_EQ(again.tmpFolder, first.tmpFolder);
    EXPECT_FALSE(QFileInfo::exists(again.tmpFolder + "/left-over.jpg"));

    CDXStorage other;
    // Only "x1" versus "X1" differs, and the folder must differ, so the derivation is
    // case-sensitive.
    other.projectPath = QStringLiteral("/orders/X1/book.folio");
    ASSERT_TRUE(other.setTmpFolder());
    EXPECT_NE(other.tmpFolder, first.tmpFolder);

    // "again" shares first's folder, so this removes it; first is never asked to remove it. The
    // shared "_temp" parent must survive both removals.
    again.removeTmpFolder();
    other.removeTmpFolder();
    EXPECT_FALSE(QFileInfo::exists(first.tmpFolder));
    EXPECT_TRUE(QFileInfo(QCoreApplication::applicationDirPath() + "/_temp").isDir());
}

// copyAdditionalFiles takes names from the "book:\\" folder and copies them into the "tmpFolder"
// folder. Of this list, only the plain, existing "notes.txt" may arrive. A missing file, "../", an
// absolute path, "sub/" and the project's own book.folio are all expected to be skipped.
TEST(PackerStorage, ExtraFilesAreCopiedOnlyIntoTheWorkFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString project = root.filePath("project");
    const QString work = root.filePath("work");
    ASSERT_TRUE(QDir().mkpath(project + "/sub"));
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(writeAll(project + "/notes.txt", "notes"));
    ASSERT_TRUE(writeAll(project + "/sub/inner.txt", "inner"));
    ASSERT_TRUE(writeAll(project + "/book.folio", "project"));
    ASSERT_TRUE(writeAll(root.filePath("secret.txt"), "secret"));

    CDXStorage storage;
    // The copy reads from this folder and writes to the next one, so both must be registered
    // first.
    storage.registerProtocol(QStringLiteral("book:\\\\"), project);
    storage.registerProtocol(QStringLiteral("tmpFolder"), work);
    storage.addAdditionalFiles(QStringLiteral(",notes.txt,missing.txt,../secret.txt,") + root.filePath("secret.txt")
                               + QStringLiteral(",sub/inner.txt,book.folio"));
    storage.copyAdditionalFiles();

    // QDir::Hidden is included so that a hidden file copied by mistake would also show up in the
    // list.
    QStringList copied = QDir(work).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(copied, QStringList{"notes.txt"});
    EXPECT_EQ(readAll(work + "/notes.txt"), QByteArray("notes"));
    // The replace turns root/secret.txt into root/work/secret.txt: the absolute path must not have
    // been copied under its own name.
    EXPECT_FALSE(QFileInfo::exists(root.filePath("secret.txt").replace("secret", "work/secret")));
}
