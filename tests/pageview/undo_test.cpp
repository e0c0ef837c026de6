// Undo and redo after drops, an in-view exchange and a page reorganisation
// on the shared fixture's book: the whole-book XML after undo equals the XML
// before the step and after redo the XML after it (compared as trees by
// tests/tools/compare_book.py), and the use counts return to their values.
#include "testpaths.h"
#include "droptest_helpers.h"
#include "viewfixture.h"

#include "../common/bookfixture.h"
#include "../common/testtime.h"

#include <controls/cursorpos.h>
#include <controls/cvgctrlpage.h>
#include <controls/cvgdrag.h>
#include <document/cvgxmlfactoryold.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewcanvas.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggipreview.h>
#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace droptest;
using namespace viewtest;

namespace {

// The fixture's book (a cover and two spreads of two pages, photos in the
// project folder) with its product meta, shown.
struct Book
{
    Book()
    {
        const QString text = bookfixture::makeBook(bookfixture::bookFolder(), 3);
        scene = v.openBook(text);
        QFile meta(bookfixture::styleFolder() + "/meta.xml");
        if (!scene || !meta.open(QIODevice::ReadOnly))
            return;
        scene->setPagePermission(QString::fromUtf8(meta.readAll()));
        // The permission pass dropped the inner pages' makeup items: let the
        // loader's synchronisation take them out. The loader has also read
        // every picture once (what the book writes of a picture's print
        // quality comes from its texture) when every page has its preview.
        ok = waitUntil(
            [this]() {
                for (QGraphicsItem *g : scene->pagesAll)
                    if (!item(g)->preview)
                        return false;
                return !scene->hasItemsToRemove();
            },
            10000);
    }
    ~Book() { clearCursorPosForTest(); }

    QString xml()
    {
        CVGXMLFactoryOld writer(&bookfixture::storage());
        return writer.serialize(scene);
    }
    // Waits for the book to write as `want` (animations, reloads and the
    // synchronisation settle), then compares the two as trees.
    ::testing::AssertionResult becomes(const QString &want)
    {
        waitUntil([&]() { return xml() == want && quiet(); }, 4000);
        QTemporaryDir dir;
        const QString a = dir.filePath("want.xml"), b = dir.filePath("got.xml");
        for (const auto &[path, text] : {std::pair<QString, QString>{a, want}, {b, xml()}}) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
                return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        }
        QProcess p;
        p.start(QStringLiteral(PB_PYTHON3), {QStringLiteral(PB_SOURCE_DIR "/tests/tools/compare_book.py"), a, b});
        if (!p.waitForFinished(scaledMs(30000)))
            return ::testing::AssertionFailure() << "compare_book.py did not finish";
        const QByteArray out = p.readAllStandardOutput().trimmed();
        if (p.exitCode() != 0 || !out.isEmpty())
            return ::testing::AssertionFailure() << out.toStdString();
        return ::testing::AssertionSuccess();
    }
    QPoint viewportAt(const QPointF &scenePos) { return v.view->paintBox->canvas->mapFromScene(scenePos); }
    QPoint centreOf(QGraphicsItem *g) { return viewportAt(g->sceneBoundingRect().center()); }
    // The live image regions of a page, in child order.
    QList<CVGGraphicsItem *> photos(CVGGraphicsItem *page)
    {
        QList<CVGGraphicsItem *> out;
        for (QGraphicsItem *g : page->childItems())
            if (item(g)->kind == CVGGraphicsItem::VGGI_KIND_IMAGE && item(g)->stateDel == 0)
                out.append(item(g));
        return out;
    }
    void dropFile(const QString &path, QPoint at)
    {
        setCursorPosForTest(v.viewport()->mapToGlobal(at));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v.viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v.viewport(), &drop);
    }
    void mouse(QEvent::Type t, QPoint at, Qt::MouseButton b, Qt::MouseButtons held)
    {
        setCursorPosForTest(v.viewport()->mapToGlobal(at));
        QMouseEvent e(t, at, v.viewport()->mapToGlobal(at), b, held, Qt::NoModifier);
        QApplication::sendEvent(v.viewport(), &e);
    }
    // No item animates and nothing waits for removal (an item an undo takes
    // away is written no more once it starts flying out, but gives its uses
    // back only when the synchronisation takes it out).
    bool quiet()
    {
        for (QGraphicsItem *g : scene->items()) {
            CVGGraphicsItem *i = item(g);
            if (i && (i->inProcessMetric() || i->inProcessOpaqContent() || i->inProcessOpaqSource()))
                return false;
        }
        // The page control's frames and drop slots fly to the pages' new
        // places after a page step; the next step waits for them too.
        return !scene->hasItemsToRemove() && !scene->ctrlPage->inAnimMetric();
    }
    bool settled()
    {
        return waitUntil([this]() { return quiet(); }, 4000);
    }

    QTemporaryDir dir;
    View v;
    CVGPageViewScene *scene = nullptr;
    bool ok = false;
};

int uses(const QByteArray &key)
{
    return bookfixture::storage().valieHashBookUse(key);
}

QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

TEST(UndoRedo, DropsInEdit)
{
    Book b;
    ASSERT_TRUE(b.ok);
    CVGGraphicsItem *spread = item(b.scene->containers[1]);
    ASSERT_TRUE(b.v.edit(spread));
    ASSERT_TRUE(b.settled());
    CVGGraphicsItem *page = item(spread->childItems()[0]);
    CVGGraphicsItem *region = b.photos(page).at(1);  // the plain photo
    const QByteArray oldKey = region->hashUseContent;
    const int oldUses = uses(oldKey);
    const QString photo = jpeg(b.dir.filePath("drop.jpg"), QSize(300, 200), QColor(10, 200, 120));

    // A photo replaces the region's photo.
    const QString before = b.xml();
    b.dropFile(photo, b.centreOf(region));
    ASSERT_EQ(region->hashUseContent, digest(photo));
    ASSERT_TRUE(b.settled());
    const QString after = b.xml();
    ASSERT_NE(after, before);
    EXPECT_EQ(uses(digest(photo)), 1);
    EXPECT_EQ(uses(oldKey), oldUses - 1);
    b.v.view->undo();
    EXPECT_TRUE(b.becomes(before));
    EXPECT_EQ(uses(digest(photo)), 0);
    EXPECT_EQ(uses(oldKey), oldUses);
    b.v.view->redo();
    EXPECT_TRUE(b.becomes(after));
    EXPECT_EQ(uses(digest(photo)), 1);
    EXPECT_EQ(uses(oldKey), oldUses - 1);

    // A photo onto empty page area makes an item; undo takes it away.
    const QString second = jpeg(b.dir.filePath("new.jpg"), QSize(100, 100), QColor(200, 100, 0));
    const QString beforeNew = b.xml();
    const QRectF r = page->sceneBoundingRect();
    b.dropFile(second, b.viewportAt(QPointF(r.left() + r.width() * 0.5, r.top() + r.height() * 0.62)));
    ASSERT_TRUE(b.settled());
    const QString afterNew = b.xml();
    ASSERT_NE(afterNew, beforeNew);
    EXPECT_EQ(uses(digest(second)), 1);
    b.v.view->undo();
    EXPECT_TRUE(b.becomes(beforeNew));
    EXPECT_EQ(uses(digest(second)), 0);
    b.v.view->redo();
    EXPECT_TRUE(b.becomes(afterNew));
    EXPECT_EQ(uses(digest(second)), 1);
    // One step per call: two undos go back to the start.
    b.v.view->undo();
    ASSERT_TRUE(b.becomes(beforeNew));
    b.v.view->undo();
    EXPECT_TRUE(b.becomes(before));
    EXPECT_EQ(uses(oldKey), oldUses);
    // ... and one redo replays only the older step.
    b.v.view->redo();
    EXPECT_TRUE(b.becomes(after));
}

TEST(UndoRedo, InViewExchange)
{
    Book b;
    ASSERT_TRUE(b.ok);
    CVGGraphicsItem *spread = item(b.scene->containers[2]);
    ASSERT_TRUE(b.v.edit(spread));
    ASSERT_TRUE(b.settled());
    CVGGraphicsItem *page = item(spread->childItems()[1]);
    const QList<CVGGraphicsItem *> photos = b.photos(page);
    // The plain photo onto the first small one.
    CVGGraphicsItem *from = photos.at(1), *to = photos.at(2);
    ASSERT_TRUE(b.v.contentLoaded({from, to}));
    const QByteArray keyFrom = from->hashUseContent, keyTo = to->hashUseContent;
    const int usesFrom = uses(keyFrom), usesTo = uses(keyTo);
    const QString before = b.xml();
    const QPoint a = b.centreOf(from), c = b.centreOf(to);
    b.mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    b.mouse(QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::NoButton);
    b.mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 10; ++i)
        b.v.view->parentTimerEvent();
    ASSERT_TRUE(b.v.view->dragActive);
    b.mouse(QEvent::MouseMove, c, Qt::NoButton, Qt::LeftButton);
    b.mouse(QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(from->hashUseContent, keyTo);
    ASSERT_TRUE(b.settled());
    const QString after = b.xml();
    ASSERT_NE(after, before);
    b.v.view->undo();
    EXPECT_TRUE(b.becomes(before));
    EXPECT_EQ(uses(keyFrom), usesFrom);
    EXPECT_EQ(uses(keyTo), usesTo);
    b.v.view->redo();
    EXPECT_TRUE(b.becomes(after));
    EXPECT_EQ(uses(keyFrom), usesFrom);
    EXPECT_EQ(uses(keyTo), usesTo);
}

TEST(UndoRedo, PageReorganisationInPreview)
{
    Book b;
    ASSERT_TRUE(b.ok);
    ASSERT_TRUE(b.settled());
    CVGPageViewScene *s = b.scene;
    ASSERT_EQ(s->pagesAll.size(), 5);
    auto keys = [&]() {
        QList<int> counts;
        for (QGraphicsItem *p : s->pagesAll)
            for (QGraphicsItem *g : p->childItems())
                counts.append(uses(item(g)->hashUseContent));
        return counts;
    };
    const QString before = b.xml();
    const QList<int> usesBefore = keys();
    // The last page goes to the front of the inner pages: every inner spread
    // changes, the cover stays first.
    QList<QGraphicsItem *> order = s->pagesAll;
    order.insert(1, order.takeLast());
    s->beginUndo();
    s->reorganizePages(order);
    s->commitUndo();
    ASSERT_TRUE(b.settled());
    const QString after = b.xml();
    ASSERT_NE(after, before);
    EXPECT_EQ(s->pagesAll, order);
    b.v.view->undo();
    EXPECT_TRUE(b.becomes(before));
    EXPECT_EQ(keys(), usesBefore);
    b.v.view->redo();
    EXPECT_TRUE(b.becomes(after));

    // A page taken out comes back with its uses.
    const QString beforeCut = b.xml();
    QList<QGraphicsItem *> fewer = s->pagesAll;
    QGraphicsItem *cut = fewer.takeAt(2);
    const QByteArray cutKey = b.photos(item(cut)).at(1)->hashUseContent;
    ASSERT_FALSE(cutKey.isEmpty());
    const int cutUses = uses(cutKey);
    s->beginUndo();
    s->reorganizePages(fewer);
    s->commitUndo();
    ASSERT_TRUE(b.settled());
    EXPECT_EQ(uses(cutKey), cutUses - 1);  // hibernated: its uses released
    const QString afterCut = b.xml();
    b.v.view->undo();
    EXPECT_TRUE(b.becomes(beforeCut));
    EXPECT_EQ(uses(cutKey), cutUses);
    b.v.view->redo();
    EXPECT_TRUE(b.becomes(afterCut));
}

} // namespace
