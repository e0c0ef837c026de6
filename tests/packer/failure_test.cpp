// Runs that stop at a photo: the error box (dismissed by the test through
// xdotool), exit code 1, no archive and no work folder left.
#include "testpaths.h"
#include "packer_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace packertest;

namespace {

struct FailedRun {
    RunResult result;
    bool boxSeen = false;
};

FailedRun runExpectingErrorBox(const QString &book, const QString &zip)
{
    FailedRun run;
    run.result = runPacker({book, zip}, 60000, true, &run.boxSeen);
    return run;
}

QString boxText(int page, const QString &name)
{
    return QStringLiteral("Ошибка на странице %1.\nНе удалось обработать фотографию %2").arg(page).arg(name);
}

struct SourceCase {
    const char *name;
    const char *src;
};

void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

class PackerFailureSource : public testing::TestWithParam<SourceCase>
{
};

} // namespace

// One packer process per row, so CTest runs the rows side by side.
TEST_P(PackerFailureSource, SourceOutsideTheProjectFolderFailsThatPhoto)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display and xdotool to dismiss the error box";
    const char *src = GetParam().src;
    QTemporaryDir dir;
    const QString book = dir.filePath("project/book.folio");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("project/sub")));
    // Real photos where the names point: only the name check stops them.
    ASSERT_TRUE(makePhotos(dir.path(), {"evil.jpg:rgb:64:48"}));
    ASSERT_TRUE(makePhotos(dir.filePath("project/sub"), {"photo.jpg:rgb:64:48"}));
    Page page2;
    page2.items = {photo(QString::fromUtf8(src), 50, 40)};
    ASSERT_TRUE(writeProject(book, bookXml({Page{}, page2})));

    const FailedRun run = runExpectingErrorBox(book, dir.filePath("order.zip"));
    ASSERT_TRUE(run.result.finished);
    EXPECT_EQ(run.result.exitCode, 1);
    EXPECT_TRUE(run.boxSeen);
    const QString name = QString::fromUtf8(src).mid(7);
    EXPECT_TRUE(run.result.err.contains(boxText(2, name))) << run.result.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("order.zip")));
    EXPECT_FALSE(QFileInfo::exists(workFolderFor(book)));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(PB_BIN_DIR "/_temp/evil.jpg")));
}

INSTANTIATE_TEST_SUITE_P(Sources, PackerFailureSource,
                         testing::Values(SourceCase{"ParentFolder", "book:\\\\../evil.jpg"},
                                         SourceCase{"ParentFolderWithBackslashes", "book:\\\\..\\\\evil.jpg"},
                                         SourceCase{"AbsolutePath", "book:\\\\/etc/hostname"},
                                         SourceCase{"Subfolder", "book:\\\\sub/photo.jpg"},
                                         SourceCase{"NoName", "book:\\\\"}),
                         [](const testing::TestParamInfo<SourceCase> &info) { return std::string(info.param.name); });

// Photos are encoded side by side, so a later broken photo may fail first:
// the one reported is still the first in document order, and nothing of a
// later page is written.
TEST(PackerFailure, FirstFailingPhotoInDocumentOrderIsReported)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display and xdotool to dismiss the error box";
    QTemporaryDir dir;
    // A large photo first keeps one worker busy while the others reach the broken ones.
    ASSERT_TRUE(makePhotos(dir.path(), {"large.jpg:rgb:3000:2000", "a.jpg:rgb:200:150", "b.jpg:rgb:200:150",
                                        "c.jpg:rgb:200:150"}));
    const QByteArray garbage = readAll(dir.filePath("a.jpg")).left(40) + QByteArray(500, '\x5a');
    ASSERT_TRUE(writeAll(dir.filePath("broken2.jpg"), garbage));
    ASSERT_TRUE(writeAll(dir.filePath("broken4.jpg"), garbage));
    Page p1, p2, p3, p4;
    p1.items = {photo("book:\\\\large.jpg", 250, 166), photo("book:\\\\a.jpg", 10, 7.5)};
    p2.items = {photo("book:\\\\b.jpg", 10, 7.5), photo("book:\\\\broken2.jpg", 10, 7.5)};
    p3.items = {photo("book:\\\\c.jpg", 10, 7.5)};
    p4.items = {photo("book:\\\\broken4.jpg", 10, 7.5)};
    const QString book = dir.filePath("book.folio");
    ASSERT_TRUE(writeProject(book, bookXml({p1, p2, p3, p4})));

    const FailedRun run = runExpectingErrorBox(book, dir.filePath("order.zip"));
    ASSERT_TRUE(run.result.finished);
    EXPECT_EQ(run.result.exitCode, 1);
    EXPECT_TRUE(run.boxSeen);
    EXPECT_TRUE(run.result.err.contains(boxText(2, "broken2.jpg"))) << run.result.err.toStdString();
    // Page 3's photo may have been encoded, but is never written.
    EXPECT_FALSE(run.result.err.contains(QStringLiteral("write file \"c.jpg\""))) << run.result.err.toStdString();
    EXPECT_TRUE(run.result.err.contains(QStringLiteral("write file \"a.jpg\""))) << run.result.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("order.zip")));
    EXPECT_FALSE(QFileInfo::exists(workFolderFor(book)));
}
