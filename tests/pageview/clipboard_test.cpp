// Copy and paste of items (Edit) and pages (Preview) through the view's own
// clipboards: counts, names, order, pictures copied into the project under
// new GUID names, style pictures left alone, the keys, and undo.
#include "commandfixture.h"

#include "../common/bookfixture.h"

#include <controls/cvgctrl.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewcanvas.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace viewtest;
using namespace cmdtest;

namespace {

// Exercises the view's copy and paste: whole pages through clipboardPreview in Preview mode, and
// regions through clipboardEdit in Edit mode. Preview cases give each page a dpi of 100 plus its
// index, so the pasted order can be read back, and set clickedPage and clickedContainer before
// pasting. The ClipboardEdit fixture opens a spread in Edit mode and pastes selected regions onto
// its pages, checking new project file names, shared style references, use counts and undo.
// fileBytes returns the bytes of a storage path after pathDecode, or an empty array when the file
// cannot be opened.
QByteArray fileBytes(const QString &path)
{
    QFile f(bookfixture::storage().pathDecode(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Selects pages by their position in the scene's page list, then settles so the frames exist
// before a copy.
void selectPages(CVGPageView *view, const QList<int> &indices)
{
    QList<QGraphicsItem *> chosen;
    const QList<CVGGraphicsItem *> all = pages(view->scene);
    for (int i : indices)
        chosen.append(all.at(i));
    view->setItemsToControl(chosen);
    view->calcControls(nullptr);
    settle(view);
}

TEST(Clipboard, PreviewPastesPagesAfterTheClickedPage)
{
    // copied and clicked are page indices; lockCopies locks every copied page; expectAround lists
    // the dpis expected from the clicked page on.
    struct Row
    {
        const char *what;
        QList<int> spreads;
        bool covers;
        QList<int> copied;
        int clicked;          // page index
        bool lockCopies;
        QList<int> expectAround;   // page dpi from the clicked page on (page i has 100 + i)
        int pagesAfter;
    };
    // First row: 99 pages under a limit of 100 take only one more spread of two, so just the
    // copies 103 and 104 follow page 0, ahead of the original 101. Second row: copies 101 to 103
    // follow clicked page 1, the originals 102 to 104 come next, and a page with 102, page 2's
    // value, precedes the back cover 105. Fourth row: the added pages carry 102, the value of
    // sample page 2.
    const QList<Row> rows{
        {"99 pages and three copied under a limit of 100: one spread, 101 pages",
         QList<int>{1} + repeated(49, 2), false, {3, 4, 5}, 0, false, {100, 103, 104, 101}, 101},
        {"three copied with room: two spreads, the extra page after the middle run", {2, 2, 2}, true, {1, 2, 3},
         1, false, {101, 101, 102, 103, 102, 103, 104, 102, 105}, 10},
        {"the clicked page has no ADD_AFTER: nothing", {2, 2}, true, {1}, 0, false, {100, 101}, 4},
        {"every copied page locked: one spread of sample pages", {2, 2}, false, {1, 2}, 0, true,
         {100, 101, 102, 103, 102, 102}, 6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        View v;
        CVGPageViewScene *s = openNamed(v, row.spreads, productMeta(0, 100, 2, row.covers));
        ASSERT_NE(s, nullptr);
        // Each page gets dpi 100 + i, so every copy can be traced to the page it came from.
        for (int i = 0; i < pages(s).size(); ++i)
            pages(s).at(i)->dpi = 100 + i;
        if (row.lockCopies)
            for (int i : row.copied)
                pages(s).at(i)->lock = 1;
        selectPages(v.view.get(), row.copied);
        v.view->copyItem();
        ASSERT_FALSE(v.view->clipboardPreview.isEmpty());
        CVGGraphicsItem *clicked = pages(s).at(row.clicked);
        // pasteItem reads the paste position from clickedPage and its container.
        s->clickedPage = clicked;
        s->clickedContainer = clicked->getParent(CVGGraphicsItem::VGGI_CONTAINER);
        v.view->pasteItem();
        settle(v.view.get());
        EXPECT_EQ(pageNames(s).size(), row.pagesAfter);
        QList<int> dpis;
        // Reads the dpis from the clicked page on, as many as the row expects.
        for (CVGGraphicsItem *p : pages(s).mid(row.clicked, row.expectAround.size()))
            dpis.append(p->dpi);
        EXPECT_EQ(dpis, row.expectAround);
    }
}

TEST(Clipboard, PreviewPasteIsOneUndoStep)
{
    View v;
    CVGPageViewScene *s = openNamed(v, {2, 2, 2}, productMeta(0, 100, 2, false));
    selectPages(v.view.get(), {2});
    v.view->copyItem();
    s->clickedPage = pages(s).at(3);
    s->clickedContainer = s->clickedPage->getParent(CVGGraphicsItem::VGGI_CONTAINER);
    // Pasting after page 3 with pasteItemNext must undo in a single step.
    EXPECT_TRUE(undoRoundTrip(v.view.get(), [&]() { v.view->pasteItemNext(); }));
}

class ClipboardEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Opens the fixture book and puts spread 1 in Edit mode; its first two children serve as
        // the left and right pages.
        s = openFixture(v, 4);
        ASSERT_NE(s, nullptr);
        spread = item(s->containers.at(1));
        ASSERT_TRUE(v.edit(spread));
        settle(v.view.get());
        left = item(spread->childItems().at(0));
        right = item(spread->childItems().at(1));
    }
    // Selects the regions of the given indices on each page.
    void selectRegions(const QList<QPair<CVGGraphicsItem *, int>> &which)
    {
        QList<QGraphicsItem *> chosen;
        for (const auto &w : which)
            chosen.append(regions(w.first).at(w.second));
        v.view->setItemsToControl(chosen);
        v.view->calcControls(nullptr);
        settle(v.view.get());
    }

    View v;
    CVGPageViewScene *s = nullptr;
    CVGGraphicsItem *spread = nullptr;
    CVGGraphicsItem *left = nullptr;
    CVGGraphicsItem *right = nullptr;
};

TEST_F(ClipboardEdit, PastedPhotosAreNewFilesOfTheProject)
{
    // Region 0 is a photo of the project in a border of the style, region 3
    // a clipart of the style.
    selectRegions({{left, 0}, {left, 3}});
    CVGGraphicsItem *photo = regions(left).at(0);
    CVGGraphicsItem *clipart = regions(left).at(3);
    v.view->copyItem();
    s->clickedPage = right;
    const int before = regions(right).size();
    const int uses = bookfixture::storage().valieHashBookUse(photo->hashUseContent);
    v.view->pasteItem();
    settle(v.view.get());
    const QList<CVGGraphicsItem *> now = regions(right);
    ASSERT_EQ(now.size(), before + 2);
    CVGGraphicsItem *pastedPhoto = nullptr;
    CVGGraphicsItem *pastedClipart = nullptr;
    for (CVGGraphicsItem *r : now) {
        if (r->kind == CVGGraphicsItem::VGGI_KIND_IMAGE && r->hashUseContent == photo->hashUseContent)
            pastedPhoto = r;
        if (r->kind == CVGGraphicsItem::VGGI_KIND_CLIPART && r->getSrcContentEncode() == clipart->getSrcContentEncode())
            pastedClipart = r;
    }
    ASSERT_NE(pastedPhoto, nullptr);
    ASSERT_NE(pastedClipart, nullptr);
    // Matches book: followed by two backslashes and 32 uppercase hex digits. Paths starting with
    // style: refer to the style, not the project, and are skipped.
    const QRegularExpression name(QStringLiteral("^book:\\\\\\\\[0-9A-F]{32}$"));
    for (const QString &p : {pastedPhoto->getSrcContentEncode(), pastedPhoto->getSrcEncode()}) {
        if (p.startsWith(QStringLiteral("style:")))
            continue;
        EXPECT_TRUE(name.match(p).hasMatch()) << p.toStdString();
    }
    // The pasted photo gets a new file name but the same bytes; the source must not be empty, or
    // that equality would prove nothing.
    EXPECT_NE(pastedPhoto->getSrcContentEncode(), photo->getSrcContentEncode());
    EXPECT_EQ(fileBytes(pastedPhoto->getSrcContentEncode()), fileBytes(photo->getSrcContentEncode()));
    EXPECT_FALSE(fileBytes(photo->getSrcContentEncode()).isEmpty());
    EXPECT_EQ(pastedPhoto->getSrcEncode(), photo->getSrcEncode()) << "the border comes from the style";
    // The use count from valieHashBookUse grows by one for the pasted photo.
    EXPECT_EQ(bookfixture::storage().valieHashBookUse(photo->hashUseContent), uses + 1);
    // New items are selected.
    EXPECT_EQ(s->ctrl->getItems().size(), 2);
}

TEST_F(ClipboardEdit, PageWiseAndSideBySide)
{
    // One region is copied from each page; after pasting with the left page clicked, each page
    // still gains one region.
    selectRegions({{left, 1}, {right, 2}});
    v.view->copyItem();
    const int l = regions(left).size();
    const int r = regions(right).size();
    s->clickedPage = left;
    v.view->pasteItem();
    settle(v.view.get());
    EXPECT_EQ(regions(left).size(), l + 1);
    EXPECT_EQ(regions(right).size(), r + 1);
}

TEST_F(ClipboardEdit, NothingSelectedPastesNothingAndUndoRemovesAll)
{
    // With nothing selected, copyItem leaves nothing to paste, so the project XML must stay the
    // same.
    v.view->releaseControls();
    v.view->copyItem();
    s->clickedPage = right;
    const QString before = v.view->getProjectXML();
    v.view->pasteItem();
    settle(v.view.get());
    EXPECT_EQ(v.view->getProjectXML(), before);
    selectRegions({{left, 0}, {left, 1}, {left, 5}});
    v.view->copyItem();
    s->clickedPage = right;
    EXPECT_TRUE(undoRoundTrip(v.view.get(), [&]() { v.view->pasteItem(); }));
}

TEST_F(ClipboardEdit, KeysActLikeTheSlotsAndLeaveTheSystemClipboard)
{
    // A known text on the system clipboard shows whether the Ctrl+C and Ctrl+V keys write to it.
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    selectRegions({{left, 1}});
    // The keys go to the canvas, as a user's keystrokes would.
    QTest::keyClick(v.view->paintBox->canvas, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(v.view->clipboardEdit.isEmpty());
    const int r = regions(right).size();
    s->clickedPage = right;
    QTest::keyClick(v.view->paintBox->canvas, Qt::Key_V, Qt::ControlModifier);
    settle(v.view.get());
    EXPECT_EQ(regions(right).size(), r + 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));
}

} // namespace
