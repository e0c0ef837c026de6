// Runs that stop at a photo: the error box (dismissed by the test through
// xdotool), exit code 1, no archive and no work folder left.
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

} // namespace

TEST(PackerFailure, SourcesOutsideTheProjectFolderFailThatPhoto)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display and xdotool to dismiss the error box";
    const char *sources[] = {
        "book:\\\\../evil.jpg",
        "book:\\\\..\\\\evil.jpg",
        "book:\\\\/etc/hostname",
        "book:\\\\sub/photo.jpg",
        "book:\\\\",
    };
    for (const char *src : sources) {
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
        ASSERT_TRUE(run.result.finished) << src;
        EXPECT_EQ(run.result.exitCode, 1) << src;
        EXPECT_TRUE(run.boxSeen) << src;
        const QString name = QString::fromUtf8(src).mid(7);
        EXPECT_TRUE(run.result.err.contains(boxText(2, name))) << src << run.result.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("order.zip"))) << src;
        EXPECT_FALSE(QFileInfo::exists(workFolderFor(book))) << src;
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral(PB_BIN_DIR "/_temp/evil.jpg"))) << src;
    }
}
