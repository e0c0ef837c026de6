// Previews of pages far from view: in overview only the pages near the view
// hold their previews decoded (a long book held every page's picture, about
// 0.8 MB a page); the others keep them in their files or packed as their
// files would hold them, are saved from there, and get them back when the
// view comes near.
#include "viewfixture.h"

#include "../common/bookfixture.h"

#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <pageview/cvgpageviewthread.h>
#include <render/cvggipreview.h>
#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

const int kSpreads = 24;

QColor colourOf(int page)
{
    return QColor(40 + (page * 37) % 200, 40 + (page * 53) % 200, 40 + (page * 71) % 200);
}

// A book of kSpreads spreads of two A4 pages, each page of its own colour and
// GUID, in a small view (a few spreads in view), under "pages:\\" (emptied
// first unless `reopen`).
struct LongBook
{
    explicit LongBook(bool reopen = false)
    {
        folder = bookfixture::bookFolder() + QStringLiteral("/pages/");
        if (!reopen)
            QDir(folder).removeRecursively();
        // Registered once a process; a second call finds it in place.
        bookfixture::storage().addPathInEncoder(QStringLiteral("pages:\\\\"), folder, true);
        QDir().mkpath(folder);
        s = v.view->createScene();
        for (int sp = 0; sp < kSpreads; ++sp) {
            CVGGraphicsItem *spread = s->createItem(nullptr);
            for (int i = 0; i < 2; ++i) {
                CVGGraphicsItem *p = s->createItem(spread);
                p->guid = QStringLiteral("%1").arg(pages.size() + 1, 32, 10, QLatin1Char('0'));
                p->setRect(QRectF(0, 0, 210, 297));
                p->dpi = 300;
                p->bgColor = colourOf(pages.size());
                pages.append(p);
            }
            s->addItem(spread, 0);
        }
        v.view->setScene(s);
    }

    // Every page near the view shows its preview and the loader rests.
    bool settled()
    {
        return waitUntil(
            [this] {
                return v.view->thread.resting
                    && std::all_of(pages.begin(), pages.end(),
                                   [](CVGGraphicsItem *p) { return !p->nearView() || p->previewImage(); });
            },
            20000);
    }

    QList<CVGGraphicsItem *> far() const
    {
        QList<CVGGraphicsItem *> out;
        for (CVGGraphicsItem *p : pages)
            if (!p->nearView())
                out.append(p);
        return out;
    }

    View v{QSize(700, 400)};
    QString folder;
    CVGPageViewScene *s = nullptr;
    QList<CVGGraphicsItem *> pages;
};

bool holdsColour(const QString &file, const QColor &colour)
{
    const QImage image = CVGGIPreview::readFile(file);
    if (image.isNull())
        return false;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8
        && std::abs(c.blue() - colour.blue()) < 8;
}

TEST(FarPreviews, FarPagesHoldNoDecodedPreviewAndAreStillSaved)
{
    LongBook book;
    ASSERT_TRUE(book.settled());
    const QList<CVGGraphicsItem *> far = book.far();
    ASSERT_GT(far.size(), book.pages.size() / 2) << "the view shows most of the book";
    for (CVGGraphicsItem *p : far)
        EXPECT_EQ(p->previewImage(), nullptr) << p->guid.toStdString();

    // Drawn once each and packed: the save writes every page's file, right.
    book.v.view->prepareToSave();
    for (int i = 0; i < book.pages.size(); ++i)
        EXPECT_TRUE(holdsColour(book.pages[i]->previewPath, colourOf(i))) << "page " << i;

    // Scrolled to the end, the last pages come near and show their previews
    // again; those at the start go far and let theirs go.
    CVGGraphicsItem *first = book.pages.first();
    CVGGraphicsItem *last = book.pages.last();
    ASSERT_FALSE(last->nearView());
    ASSERT_TRUE(first->previewImage());
    book.v.view->setPrevFromCurent();
    book.v.view->setPosScroll(Qt::Horizontal, 1000000, false);
    book.v.view->calcItemsMetrics(CVGPageView::VGPV_CC_SCROLL);
    ASSERT_TRUE(last->nearView());
    ASSERT_FALSE(first->nearView());
    ASSERT_TRUE(book.settled());
    EXPECT_TRUE(last->previewImage());
    EXPECT_EQ(first->previewImage(), nullptr);
}

// Reopened with every file in place, only the pages near the view read theirs.
TEST(FarPreviews, AReopenedBookReadsOnlyThePreviewsNearTheView)
{
    {
        LongBook book;
        ASSERT_TRUE(book.settled());
        book.v.view->prepareToSave();
        ASSERT_EQ(QDir(book.folder).entryList(QDir::Files).size(), book.pages.size());
    }
    LongBook book(true);
    ASSERT_TRUE(book.settled());
    int read = 0;
    for (CVGGraphicsItem *p : book.pages)
        read += p->previewImage() ? 1 : 0;
    EXPECT_EQ(read, book.pages.size() - book.far().size());
    EXPECT_LT(read, book.pages.size() / 2);
}

} // namespace
