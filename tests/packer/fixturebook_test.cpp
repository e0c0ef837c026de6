// The packer on books the editor writes: the shared fixture's books, plain and
// with hostile values (quotes, "&", "<", "]]>", TAB/LF/CR, emoji), photos
// stored as CDCTMIP. The archive's project must be the same book but its
// photo names.
#include "packer_helpers.h"

#include "../common/bookfixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace packertest;

namespace {

class PackerFixtureBook : public ::testing::TestWithParam<bool>
{
};

TEST_P(PackerFixtureBook, PacksAndKeepsTheBook)
{
    QTemporaryDir dir;
    const QString xml = bookfixture::makeBook(dir.path(), 2, GetParam(), true);
    ASSERT_FALSE(xml.isEmpty());
    const QString book = dir.filePath("book.folio");
    ASSERT_TRUE(writeProject(book, xml));
    const RunResult r = runPacker({book, dir.filePath("order.zip")});
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(zipTestOk(dir.filePath("order.zip")));
    QStringList changes;
    QString why;
    EXPECT_TRUE(sameBookButSrc(xml, zipEntry(dir.filePath("order.zip"), "book.folio"), &changes, &why))
        << why.toStdString();
    // Every photo of the book is in the archive (4 a page, 3 pages).
    EXPECT_EQ(changes.size(), 12) << changes.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(PlainAndHostile, PackerFixtureBook, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Hostile" : "Plain"; });

} // namespace
