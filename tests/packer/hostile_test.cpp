// Projects made to hurt the packer: each one must end with its exit code and
// message, leave no work folder and no archive, and stay within bounded
// memory (peak resident size read from /usr/bin/time -v). One process per row.
#include "packer_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace packertest;

namespace {

// Far above a normal run's (about 70 MB), far below what the faults took (1 to 2.5 GB).
const long kPeakLimitKb = 300 * 1024;

struct HostileCase {
    const char *name;
    // Writes the project (and its photos) into `folder`; returns the project file.
    QString (*make)(const QString &folder);
    int exitCode;
    const char *message;  // on stderr
    bool errorBox;        // a failed photo: the box is shown and dismissed
};

QString writeBook(const QString &folder, const QString &xml)
{
    const QString book = folder + QStringLiteral("/book.folio");
    return writeProject(book, xml, false) ? book : QString();
}

// 6,000 elements nested in one another (the DOM reader recursed until the stack ran out).
QString deeplyNested(const QString &folder)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<STAGE type=\"BOOK\">");
    for (int i = 0; i < 6000; ++i)
        xml += QStringLiteral("<PAGE dpi=\"300\">");
    for (int i = 0; i < 6000; ++i)
        xml += QStringLiteral("</PAGE>");
    return writeBook(folder, xml + QStringLiteral("</STAGE>"));
}

// A 60 KB project whose internal entity of 30,000 characters is referenced
// 10,000 times: 300 million characters once expanded.
QString entityExpansion(const QString &folder)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE STAGE [<!ENTITY a \"")
        + QString(30000, QLatin1Char('A')) + QStringLiteral("\">]>\n<STAGE type=\"BOOK\"><PAGE dpi=\"300\">");
    for (int i = 0; i < 10000; ++i)
        xml += QStringLiteral("&a;");
    return writeBook(folder, xml + QStringLiteral("</PAGE></STAGE>"));
}

// A progressive JPEG of 48 x 48 whose frame header claims 30,000 x 30,000:
// its scans end long before the image does.
QString progressiveClaim(const QString &folder)
{
    const QString name = QStringLiteral("huge-claim.jpg");
    if (!makePhotos(folder, {name + QStringLiteral(":progressive:48:48")}))
        return QString();
    QByteArray jpeg = readAll(folder + '/' + name);
    const int sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    if (sof < 0)
        return QString();
    // Height and width after the length and the precision byte.
    const char size[4] = {char(30000 >> 8), char(30000 & 0xFF), char(30000 >> 8), char(30000 & 0xFF)};
    jpeg.replace(sof + 5, 4, QByteArray(size, 4));
    if (!writeAll(folder + '/' + name, jpeg))
        return QString();
    Page page;
    page.items = {photo(QStringLiteral("book:\\\\") + name, 150, 150)};
    return writeBook(folder, bookXml({page}));
}

const HostileCase kCases[] = {
    {"DeeplyNestedElements", deeplyNested, 2, "elements nested deeper than 256 levels", false},
    {"DoctypeWithEntityExpansion", entityExpansion, 2, "a document type declaration is not allowed", false},
    {"ProgressiveJpegClaimingThirtyThousandSquare", progressiveClaim, 1,
     "Ошибка на странице 1.\nНе удалось обработать фотографию huge-claim.jpg", true},
};

void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

class PackerHostile : public testing::TestWithParam<HostileCase>
{
};

} // namespace

TEST_P(PackerHostile, EndsWithItsCodeAndMessageInBoundedMemory)
{
    const HostileCase &c = GetParam();
    if (c.errorBox && !haveDisplay())
        GTEST_SKIP() << "needs an X display and xdotool to dismiss the error box";
    QTemporaryDir dir;
    const QString book = c.make(dir.path());
    ASSERT_FALSE(book.isEmpty());
    const QString zip = dir.filePath(QStringLiteral("order.zip"));

    long peakKb = -1;
    bool boxSeen = false;
    const RunResult r = runPackerMeasured({book, zip}, &peakKb, c.errorBox, &boxSeen);
    ASSERT_TRUE(r.finished) << r.err.right(2000).toStdString();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.right(2000).toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.right(2000).toStdString();
    EXPECT_EQ(boxSeen, c.errorBox);
    ASSERT_GT(peakKb, 0) << "no peak size from /usr/bin/time";
    EXPECT_LE(peakKb, kPeakLimitKb);
    EXPECT_FALSE(QFileInfo::exists(zip));
    EXPECT_FALSE(QFileInfo::exists(workFolderFor(book)));
}

INSTANTIATE_TEST_SUITE_P(Projects, PackerHostile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });
