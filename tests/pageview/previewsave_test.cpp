// Page previews on save: a page's file is written when the page's picture
// changed since the file was written, and left alone otherwise (saves that
// rewrote every file made a save of a large book cost a second).
#include "viewfixture.h"

#include "../common/bookfixture.h"

#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggipreview.h>
#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

const QList<QColor> kColours{QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200), QColor(200, 200, 40)};

// Two spreads of two A4 pages, page i of colour kColours[i] and GUID
// "0000...000i", shown in overview.
QList<CVGGraphicsItem *> openColouredBook(View &v)
{
    CVGPageViewScene *s = v.view->createScene();
    QList<CVGGraphicsItem *> pages;
    for (int sp = 0; sp < 2; ++sp) {
        CVGGraphicsItem *spread = s->createItem(nullptr);
        for (int i = 0; i < 2; ++i) {
            CVGGraphicsItem *p = s->createItem(spread);
            p->guid = QStringLiteral("%1").arg(pages.size(), 32, 10, QLatin1Char('0'));
            p->setRect(QRectF(0, 0, 210, 297));
            p->dpi = 300;
            p->bgColor = kColours.at(pages.size());
            pages.append(p);
        }
        s->addItem(spread, 0);
    }
    v.view->setScene(s);
    return pages;
}

bool allPreviewed(const QList<CVGGraphicsItem *> &pages)
{
    return std::all_of(pages.begin(), pages.end(), [](CVGGraphicsItem *p) { return p->previewImage(); });
}

// The identity of each page's file: a rewrite through a temporary file
// gives a new inode, an in-place one a new change time.
struct FileId
{
    ino_t inode = 0;
    qint64 ctimeNs = 0;
    bool operator==(const FileId &o) const { return inode == o.inode && ctimeNs == o.ctimeNs; }
};

QList<FileId> fileIds(const QList<CVGGraphicsItem *> &pages)
{
    QList<FileId> ids;
    for (CVGGraphicsItem *p : pages) {
        struct stat st = {};
        FileId id;
        if (::stat(QFile::encodeName(p->previewPath).constData(), &st) == 0) {
            id.inode = st.st_ino;
            id.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        }
        ids.append(id);
    }
    return ids;
}

TEST(PreviewSave, OnlyPreviewsOfChangedPagesAreWritten)
{
    const QString folder = emptyPreviewFolder();
    ASSERT_FALSE(folder.isEmpty());
    View v;
    const QList<CVGGraphicsItem *> pages = openColouredBook(v);
    ASSERT_TRUE(waitUntil([&] { return allPreviewed(pages); }, 10000));
    v.view->prepareToSave();
    ASSERT_EQ(QDir(folder).entryList(QDir::Files).size(), pages.size());
    const QList<FileId> first = fileIds(pages);
    for (const FileId &id : first)
        ASSERT_NE(id.inode, ino_t(0));

    // Each step, then a save: which pages' files are new.
    CVGGraphicsItem *spread = pages[0]->parentItem() ? item(pages[0]->parentItem()) : nullptr;
    ASSERT_TRUE(spread);
    struct Step
    {
        const char *what;
        std::function<void()> act;
        QList<bool> rewritten;
    } steps[] = {
        {"a save after no change", [] {}, {false, false, false, false}},
        {"a save in Edit, nothing changed", [&] { ASSERT_TRUE(v.edit(spread)); }, {false, false, false, false}},
        {"back in overview, nothing changed", [&] { ASSERT_TRUE(v.preview()); }, {false, false, false, false}},
        {"the first page's colour changed in Edit",
         [&] {
             ASSERT_TRUE(v.edit(spread));
             pages[0]->bgColor = QColor(250, 250, 250);
         },
         {true, false, false, false}},
    };
    QList<FileId> before = first;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        v.view->prepareToSave();
        const QList<FileId> after = fileIds(pages);
        for (int i = 0; i < pages.size(); ++i)
            EXPECT_EQ(!(after[i] == before[i]), step.rewritten[i]) << "page " << i;
        before = after;
    }
    const QImage changed = CVGGIPreview::readFile(pages[0]->previewPath);
    ASSERT_FALSE(changed.isNull());
    EXPECT_GT(changed.pixelColor(changed.width() / 2, changed.height() / 2).blue(), 230);
}

// Reopened, the pages read their previews from the files; a save then
// writes none of them.
TEST(PreviewSave, PreviewsReadFromTheirFilesAreNotWrittenAgain)
{
    const QString folder = emptyPreviewFolder();
    ASSERT_FALSE(folder.isEmpty());
    QList<FileId> saved;
    {
        View v;
        const QList<CVGGraphicsItem *> pages = openColouredBook(v);
        ASSERT_TRUE(waitUntil([&] { return allPreviewed(pages); }, 10000));
        v.view->prepareToSave();
        saved = fileIds(pages);
    }
    View v;
    const QList<CVGGraphicsItem *> pages = openColouredBook(v);
    ASSERT_TRUE(waitUntil([&] { return allPreviewed(pages); }, 10000));
    v.view->prepareToSave();
    EXPECT_EQ(fileIds(pages), saved);
    // A file gone since is written again.
    ASSERT_TRUE(QFile::remove(pages[1]->previewPath));
    v.view->prepareToSave();
    EXPECT_TRUE(QFile::exists(pages[1]->previewPath));
}

} // namespace
