// The packer program as the editor starts it: arguments, exit codes, the
// archive's content and the project written back. Archives are read with
// unzip, the project compared with Python's XML reader.
#include "testpaths.h"
#include "packer_helpers.h"

#include "common/projecttransform.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace packertest;

namespace {

// A project folder with its "book.folio" (and whatever the test adds).
struct Project {
    // Each Project owns a fresh temporary folder that is removed with it, so every loop pass in
    // the tests below starts from an empty project folder.
    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
    QString file(const QString &name) const { return dir.filePath(name); }
    QString book() const { return file(QStringLiteral("book.folio")); }
    QString zip() const { return file(QStringLiteral("order.zip")); }
};

} // namespace

// Neither an empty argument list nor a project path alone names an archive. Both must end with
// exit code 2 and a usage text on stderr.
TEST(PackerProgram, FewerThanTwoArgumentsExitWithTwo)
{
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("/nowhere/book.folio")}}) {
        const RunResult r = runPacker(args, 30000);
        ASSERT_TRUE(r.finished) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage"))) << r.err.toStdString();
    }
}

TEST(PackerProgram, ProjectThatCannotBeReadOrParsedExitsWithTwo)
{
    struct Case {
        const char *what;
        QByteArray bytes;  // the project file's content; null: no file at all
        const char *message;
    } cases[] = {
        {"missing", QByteArray(), "cannot read the project file"},
        {"empty", QByteArray(""), "cannot parse the project file"},
        {"not xml", projectfile::encodeProject(QStringLiteral("garbage, not a book")), "cannot parse the project file"},
        {"truncated", projectfile::encodeProject(bookXml({Page{}}).left(60)), "cannot parse the project file"},
    };
    for (const Case &c : cases) {
        Project p;
        // A null QByteArray means no file is written at all. QByteArray("") is empty but not null,
        // so the "empty" case writes a zero-byte project file.
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(writeAll(p.book(), c.bytes));
        }
        // An archive of an earlier run stays whole.
        ASSERT_TRUE(writeAll(p.zip(), "earlier archive"));
        const RunResult r = runPacker({p.book(), p.zip()}, 30000);
        ASSERT_TRUE(r.finished) << c.what;
        EXPECT_EQ(r.exitCode, 2) << c.what << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.what << r.err.toStdString();
        // A failed run must leave the archive of an earlier run byte for byte as it was.
        EXPECT_EQ(readAll(p.zip()), QByteArray("earlier archive")) << c.what;
        EXPECT_FALSE(QFileInfo::exists(workFolderFor(p.book()))) << c.what;
        // filter keeps every name that contains ".order.zip", so any hidden file left beside the
        // archive makes the count nonzero.
        EXPECT_EQ(QDir(p.folder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".order.zip")).size(), 0)
            << c.what;
    }
}

// Two ways the archive cannot be created: its parent folder does not exist, or a folder already
// has its name. Each must exit with 2 and leave no work folder.
TEST(PackerProgram, ArchiveThatCannotBeCreatedExitsWithTwo)
{
    Project p;
    ASSERT_TRUE(writeProject(p.book(), bookXml({Page{}})));
    // Creates a directory where the packer would write the archive file.
    ASSERT_TRUE(QDir().mkpath(p.file("already-a-folder.zip")));
    for (const QString &zip : {p.file("missing/folder/order.zip"), p.file("already-a-folder.zip")}) {
        const RunResult r = runPacker({p.book(), zip}, 30000);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 2) << zip.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("cannot create the archive"))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(workFolderFor(p.book())));
    }
}

TEST(PackerProgram, ProjectWithoutPhotosIsPackedWithItsExtraFiles)
{
    Project p;
    Item styleBackground;
    styleBackground.kind = Item::PageImage;
    styleBackground.src = QStringLiteral("style:\\\\backgrounds\\bg01.jpg");
    // A photo's src inside a "text" region. The archive listing at the end shows that
    // not-visited.jpg is never packed.
    Item textWithImage = photo(QStringLiteral("book:\\\\not-visited.jpg"), 10, 10);
    textWithImage.regionType = QStringLiteral("text");  // only "image" regions are visited
    // An image region with an empty src. The run must still finish with exit code 0.
    Item emptySrc = photo(QString(), 10, 10);
    Page first;
    // The caption holds characters that XML must escape, so the sameBookButSrc check also covers
    // their round trip.
    first.items = {styleBackground, textWithImage, textRegion(QStringLiteral("Привет, <мир> & \"друзья\"")), emptySrc};
    Page noDpi;
    noDpi.dpi = QString();
    // The second page has no dpi attribute and the third page is empty.
    const QString xml = bookXml({first, noDpi, Page{}});
    // Named otherwise than "book.folio": its folder is still the project folder.
    // Cyrillic names under the C locale: arguments and file names are UTF-8.
    const QString folder = p.file(QStringLiteral("заказ"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString projectFile = folder + QStringLiteral("/project.xml");
    // Written plain, not transformed, unlike the other tests.
    ASSERT_TRUE(writeProject(projectFile, xml, false));
    ASSERT_TRUE(writeAll(folder + "/обложка.txt", "cover"));
    ASSERT_TRUE(writeAll(folder + "/notes.txt", "notes"));
    ASSERT_TRUE(writeAll(folder + "/.hidden.txt", "hidden"));

    // The extra-file list has empty items, leading and trailing commas, a name that does not exist
    // and a hidden file. The expected listing shows that only notes.txt and обложка.txt get in.
    const RunResult r = runPacker({projectFile, p.zip(), QStringLiteral(",обложка.txt,,notes.txt,missing.txt,.hidden.txt,")},
                                  120000, false, nullptr, {"LC_ALL=C", "LANG=C"});
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(zipTestOk(p.zip()));
    // The archive names the project "book.folio" even though it was read from project.xml.
    EXPECT_EQ(zipEntries(p.zip()), (QStringList{"book.folio", "book.folio.original", "notes.txt", "обложка.txt"}));
    EXPECT_EQ(zipEntry(p.zip(), "notes.txt"), QByteArray("notes"));
    // The original entry is the project file's exact bytes, plain as it was read.
    EXPECT_EQ(zipEntry(p.zip(), "book.folio.original"), readAll(projectFile));

    // Written back transformed although it was read plain, with nothing changed.
    const QByteArray packed = zipEntry(p.zip(), "book.folio");
    EXPECT_FALSE(projectfile::isPlainProject(packed));
    QStringList changes;
    QString why;
    EXPECT_TRUE(sameBookButSrc(xml, packed, &changes, &why)) << why.toStdString();
    EXPECT_TRUE(changes.isEmpty()) << changes.join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(workFolderFor(projectFile)));
}

TEST(PackerProgram, PackingAgainReplacesTheArchive)
{
    Project p;
    ASSERT_TRUE(writeProject(p.book(), bookXml({Page{}})));
    ASSERT_TRUE(writeAll(p.file("a.txt"), "a"));
    ASSERT_TRUE(writeAll(p.file("b.txt"), "b"));
    ASSERT_EQ(runPacker({p.book(), p.zip(), QStringLiteral("a.txt")}).exitCode, 0);
    // The second run lists only b.txt, so the archive is replaced rather than added to.
    ASSERT_EQ(runPacker({p.book(), p.zip(), QStringLiteral("b.txt")}).exitCode, 0);
    EXPECT_EQ(zipEntries(p.zip()), (QStringList{"b.txt", "book.folio", "book.folio.original"}));
    // The replaced archive must still be readable by other users.
    EXPECT_EQ(QFileInfo(p.zip()).permissions() & QFile::ReadOther, QFile::ReadOther);
}

// Every entry as Qt's zip writer stores it (deflated, UTF-8 names, made on
// Unix with mode 0600), entries in listing order, the data and CRC right:
// also for photos written in many deflate blocks (over 64 KB), for text that
// must still shrink, and for an empty file.
TEST(PackerProgram, ArchiveEntriesAreDeflatedWithUtf8NamesAndUnixModes)
{
    Project p;
    // big.jpg at 1600 x 1200 gives an entry larger than 65535 bytes, which the loop checks below.
    ASSERT_TRUE(makePhotos(p.folder(), {"big.jpg:rgb:1600:1200", "alpha.png:rgba:320:240"}));
    Page page;
    page.items = {photo(QStringLiteral("book:\\\\big.jpg"), 1600 * 25.4 / 300, 1200 * 25.4 / 300),
                  photo(QStringLiteral("book:\\\\alpha.png"), 320 * 25.4 / 300, 240 * 25.4 / 300)};
    ASSERT_TRUE(writeProject(p.book(), bookXml({page})));
    // Each repeat is 33 bytes in UTF-8 (7 + 8 Cyrillic letters at 2 bytes each, plus a comma and
    // two spaces), so 400 repeats give 13200 bytes. These must deflate to under 1320.
    const QByteArray text = QByteArray("обложка, страница ").repeated(400);
    ASSERT_TRUE(writeAll(p.file("обложка.txt"), text));
    // An empty extra file must still get its own entry.
    ASSERT_TRUE(writeAll(p.file("empty.txt"), QByteArray()));

    const RunResult r = runPacker({p.book(), p.zip(), QStringLiteral("обложка.txt,empty.txt")});
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(zipTestOk(p.zip()));
    EXPECT_EQ(zipEntry(p.zip(), "обложка.txt"), text);

    QByteArray out;
    // zip_layout.py prints "ok" and then one line of eight fields per entry. As the checks below
    // use them, these are: name, method, flags, system, mode, uncompressed size, compressed size,
    // local header offset.
    ASSERT_EQ(runTool(QStringLiteral(PB_PYTHON3), {QStringLiteral(PB_SOURCE_DIR "/tests/packer/zip_layout.py"), p.zip()},
                      &out),
              0);
    QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("ok"));
    QStringList names;
    qint64 lastOffset = -1;
    for (const QString &line : lines) {
        const QStringList f = line.split(' ');
        ASSERT_EQ(f.size(), 8) << line.toStdString();
        const QString &name = f[0];
        names.append(name);
        EXPECT_EQ(f[1], QStringLiteral("8")) << name.toStdString();        // deflated
        EXPECT_EQ(f[2], QStringLiteral("0x800")) << name.toStdString();    // UTF-8 name
        EXPECT_EQ(f[3], QStringLiteral("3")) << name.toStdString();        // Unix
        EXPECT_EQ(f[4], QStringLiteral("0o100600")) << name.toStdString();
        // Offsets must strictly grow, so the local headers lie in the same order as the listing.
        EXPECT_GT(f[7].toLongLong(), lastOffset) << "local headers in directory order";
        lastOffset = f[7].toLongLong();
        if (name == QLatin1String("big.jpg")) {
            EXPECT_GT(f[5].toLongLong(), 65535) << "not in several deflate blocks";
        }
        if (name == QStringLiteral("обложка.txt")) {
            // Compressed size times ten below the full size: 13200 bytes must fit in fewer than
            // 1320.
            EXPECT_LT(f[6].toLongLong() * 10, f[5].toLongLong()) << "text that repeats itself must shrink";
        }
    }
    // The names come in sorted order, and the project and its original sit among the extra files
    // and photos.
    EXPECT_EQ(names, (QStringList{"alpha.png", "big.jpg", "book.folio", "book.folio.original", "empty.txt", "обложка.txt"}));
}
