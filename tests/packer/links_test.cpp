// A book folder from someone else, with symbolic links in it: a file outside
// the folder never reaches the order, while a link to a file inside the
// folder is packed as that file. One packer process per row.
#include "packer_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace packertest;

namespace {

const QByteArray kSecret("SECRET: the print shop must never see this line");

struct LinkCase {
    const char *name;
    // Links made in the book folder: name -> target (relative targets as written).
    std::vector<std::pair<const char *, const char *>> links;
    QVector<Item> items;  // page 1
    const char *extras;   // the third argument
    int exitCode;
    const char *failedPhoto;  // in the error box; nullptr for a run that packs
    QStringList entries;      // of the archive, when it packs
};

void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

const LinkCase kCases[] = {
    {"MaskCompanionLinkedToAFileOutside",
     {{"m.pna", "../outside/secret.txt"}},
     {maskRegion(QStringLiteral("book:\\\\a.jpg"), QStringLiteral("book:\\\\m.png"), 20, 15)},
     "", 1, "m.png", {}},
    {"PhotoLinkedToAPictureOutside",
     {{"linked.jpg", "../outside/picture.jpg"}},
     {photo(QStringLiteral("book:\\\\a.jpg"), 20, 15), photo(QStringLiteral("book:\\\\linked.jpg"), 20, 15)},
     "", 1, "linked.jpg", {}},
    {"PhotoInALoopOfLinks",
     {{"loop1.jpg", "loop2.jpg"}, {"loop2.jpg", "loop1.jpg"}},
     {photo(QStringLiteral("book:\\\\loop1.jpg"), 20, 15)},
     "", 1, "loop1.jpg", {}},
    {"PhotoLinkedToAPictureInside",
     {{"linked.jpg", "a.jpg"}},
     {photo(QStringLiteral("book:\\\\linked.jpg"), 20, 15)},
     "", 0, nullptr, {"book.folio", "book.folio.original", "linked.jpg"}},
    {"ExtraFileLinkedOutsideIsLeftOut",
     {{"notes.txt", "../outside/secret.txt"}, {"cover.txt", "real-cover.txt"}},
     {},
     "notes.txt,cover.txt", 0, nullptr, {"book.folio", "book.folio.original", "cover.txt"}},
};

class PackerLinks : public testing::TestWithParam<LinkCase>
{
};

} // namespace

TEST_P(PackerLinks, NothingOutsideTheBookFolderReachesTheOrder)
{
    const LinkCase &c = GetParam();
    if (c.failedPhoto && !haveDisplay())
        GTEST_SKIP() << "needs an X display and xdotool to dismiss the error box";
    QTemporaryDir dir;
    const QString book = dir.filePath("book");
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(book) && QDir().mkpath(outside));
    ASSERT_TRUE(makePhotos(book, {"a.jpg:rgb:64:48", "m.png:pna:64:48"}));
    ASSERT_TRUE(makePhotos(outside, {"picture.jpg:rgb:64:48"}));
    ASSERT_TRUE(writeAll(outside + "/secret.txt", kSecret));
    ASSERT_TRUE(writeAll(book + "/real-cover.txt", "cover"));
    for (const auto &link : c.links)
        ASSERT_TRUE(QFile::link(QString::fromUtf8(link.second), book + '/' + link.first)) << link.first;
    Page page;
    page.items = c.items;
    const QString project = book + "/book.folio";
    ASSERT_TRUE(writeProject(project, bookXml({page})));
    const QString zip = dir.filePath("order.zip");

    bool boxSeen = false;
    const RunResult r = runPacker({project, zip, QString::fromUtf8(c.extras)}, 60000, c.failedPhoto, &boxSeen);
    ASSERT_TRUE(r.finished) << r.err.right(2000).toStdString();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.right(2000).toStdString();
    if (c.failedPhoto) {
        EXPECT_TRUE(boxSeen);
        // A link is refused before a worker opens it.
        for (const auto &link : c.links)
            EXPECT_FALSE(r.err.contains(QStringLiteral("CDXResizer::resize: open file \"%1/%2\"").arg(book, link.first)))
                << link.first;
        const QString box = QStringLiteral("Ошибка на странице 1.\nНе удалось обработать фотографию %1").arg(c.failedPhoto);
        EXPECT_TRUE(r.err.contains(box)) << r.err.right(2000).toStdString();
        EXPECT_FALSE(QFileInfo::exists(zip));
    } else {
        EXPECT_TRUE(zipTestOk(zip));
        EXPECT_EQ(zipEntries(zip), c.entries);
        EXPECT_FALSE(readAll(zip).contains("SECRET"));
        if (c.entries.contains("cover.txt"))
            EXPECT_EQ(zipEntry(zip, "cover.txt"), QByteArray("cover"));
    }
    EXPECT_FALSE(QFileInfo::exists(workFolderFor(project)));
}

INSTANTIATE_TEST_SUITE_P(Books, PackerLinks, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });
