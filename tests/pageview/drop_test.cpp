// Drops onto pages: files from the file manager and pool drags through the
// drag window, onto a region, a page label and empty page area, the in-view
// exchange of two photos, and drops that must change nothing.
#include "droptest_helpers.h"
#include "viewfixture.h"

#include "../common/bookfixture.h"

#include <controls/cursorpos.h>
#include <controls/uiwait.h>
#include <controls/cvgctrl.h>
#include <controls/cvgdrag.h>
#include <imagelib/vgimage.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewcanvas.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggiundoengine.h>
#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace droptest;
using namespace viewtest;

namespace {

// Two pages of 210 x 297, the same A4 size openNamed uses.
const QList<QSizeF> kTwoPages{QSizeF(210, 297), QSizeF(210, 297)};

// Same upper-case MD5 hex as the view's hashUse keys. Tests compare hashUseContent and hashUseSrc
// against digest of the source path.
QString digest(const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// The storage's use count for a hashUse key. After one successful drop or exchange the tests
// expect exactly 1.
int uses(const QString &key)
{
    return bookfixture::storage().valieHashBookUse(key.toLatin1());
}

// What the window system sends for files dragged in and released: an enter
// (a drop is taken only by a widget that took the enter), then the drop.
void sendFileDrop(QWidget *port, const QList<QUrl> &urls, QPoint at)
{
    // The mime data lives on this stack frame. Both events point at it and are sent synchronously,
    // so it outlives them. The drop is sent whether or not the enter was accepted.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &drop);
}

// A book of one two-page spread in Edit mode, the first page holding one
// empty image region and a makeup item on top.
struct Desk
{
    // The spread gets a light grey background. page is the first page of the only spread.
    Desk()
    {
        scene = v.openSpreads({kTwoPages}, {QColor(240, 240, 240)});
        page = item(scene->pagesAll[0]);
        // Items come under a page only while the loader is stopped.
        CVGLoaderPause pause(v.view.get());
        // region is a 120 x 90 image slot at (20, 20). makeup is created after it, as a full-width
        // strip 17 high starting at 280 on the 297-high page, so it sits above region in child
        // order.
        region = scene->createItem(page);
        region->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
        region->setRect(QRectF(20, 20, 120, 90));
        makeup = scene->createItem(page);
        makeup->kind = CVGGraphicsItem::VGGI_KIND_MAKEUP;
        makeup->setRect(QRectF(0, 280, 210, 17));
    }
    bool start()
    {
        // Tests ASSERT on this result, so a failed edit stops the test before any drop is sent.
        ok = v.edit(item(scene->containers[0]));
        settle(v.view.get());  // the fit animation
        return ok;
    }
    // Drops set the test cursor position, so it is cleared here to keep later tests from
    // inheriting it.
    ~Desk() { clearCursorPosForTest(); }

    QPoint viewportAt(const QPointF &scenePos) { return v.view->paintBox->canvas->mapFromScene(scenePos); }
    // fraction is relative to the item's scene bounding rect. (0.4, 0.6) on the page is 40% across
    // and 60% down before mapping into the viewport.
    QPoint onItem(CVGGraphicsItem *i, QPointF fraction = QPointF(0.5, 0.5))
    {
        const QRectF r = i->sceneBoundingRect();
        return viewportAt(r.topLeft() + QPointF(r.width() * fraction.x(), r.height() * fraction.y()));
    }
    // Files dropped from the file manager at a viewport point.
    void dropFiles(const QList<QUrl> &urls, QPoint at)
    {
        // The test cursor is placed at the drop point before the events go out, so any code that
        // reads the cursor sees the same point.
        setCursorPosForTest(v.viewport()->mapToGlobal(at));
        sendFileDrop(v.viewport(), urls, at);
    }
    void dropFile(const QString &path, QPoint at) { dropFiles({QUrl::fromLocalFile(path)}, at); }
    // A pool drag released at a viewport point: the drag window filled as
    // the pool fills it (picture, its rect and grab offset, the sheet's
    // kind, the dragged items' paths).
    void poolDrag(const QString &path, CVGImageMode kind, QPoint at, QSize thumb = QSize(64, 48),
                  QPoint grab = QPoint(10, 8))
    {
        // The drag window is filled in the order the pool fills it, then run with poolSheet as the
        // source. The cursor is moved to the target before process() and release(), so the drop
        // lands at at.
        CVGDrag &d = *v.drag;
        // Only the picture's size matters: its width is what the placed item's width is derived
        // from.
        QImage picture(thumb, QImage::Format_ARGB32);
        picture.fill(Qt::gray);
        d.grabOffset = grab;
        // Previous items and paths are cleared so that several drags in one test, as in
        // PoolDragsThroughTheDragWindow, do not carry anything over.
        d.sourceItems.clear();
        d.imageMode = kind;
        d.sourcePaths.clear();
        d.sourcePaths.append(path);
        d.setImage(&picture);
        d.setImageGeometry(QRect(QPoint(0, 0), thumb));
        d.exec(&poolSheet);
        setCursorPosForTest(v.viewport()->mapToGlobal(at));
        d.process();
        d.release();
    }
    // A photo already in the project, shown by `target`, its use counted.
    QString photoIn(CVGGraphicsItem *target, QColor colour, const QString &name)
    {
        // A 64 x 48 source, so 4:3 like both regions' covers in the exchange test.
        const QString source = jpeg(dir.filePath(name), QSize(64, 48), colour);
        QString bookName, hash;
        // addFileToBook is invoked by name with DirectConnection, so it runs before this line
        // returns and fills bookName and hash through the reference arguments.
        QMetaObject::invokeMethod(v.view.get(), "addFileToBook", Qt::DirectConnection, Q_ARG(QString, source),
                                  Q_ARG(QString &, bookName), Q_ARG(QString &, hash));
        target->setSourceContent(bookName);
        target->hashUseContent = hash.toLatin1();
        // The use is counted here as a drop would, so the use counts checked later start at 1.
        target->addHashUseContent();
        // Content is set to the region's own size at origin, not yet fitted to the photo's aspect.
        target->setRectContent(QRectF(0, 0, target->rect.width(), target->rect.height()));
        return source;
    }

    // dir is declared before v, so it is destroyed after v and the temporary files outlive the
    // view.
    QTemporaryDir dir;
    View v;
    QObject poolSheet;
    CVGPageViewScene *scene = nullptr;
    CVGGraphicsItem *page = nullptr;
    CVGGraphicsItem *region = nullptr;
    CVGGraphicsItem *makeup = nullptr;
    bool ok = false;
};

// One new book file, read back as a container; its name.
QString oneNewFile(const QSet<QString> &before)
{
    // Gives an empty string for zero new files and also for more than one, so
    // ASSERT_FALSE(name.isEmpty()) catches both.
    const QSet<QString> added = bookFiles() - before;
    return added.size() == 1 ? *added.begin() : QString();
}

// A canvas pixel against a photo colour: 14 per channel covers a JPEG of
// one colour at quality 95 and the texture filtering (samples at centres).
::testing::AssertionResult shows(const QImage &canvas, QPoint at, QColor want)
{
    const QColor got = canvas.pixelColor(at);
    if (std::abs(got.red() - want.red()) <= 14 && std::abs(got.green() - want.green()) <= 14
        && std::abs(got.blue() - want.blue()) <= 14)
        return ::testing::AssertionSuccess();
    // The message gives both colours as #rrggbb.
    return ::testing::AssertionFailure() << got.name().toStdString() << " where " << want.name().toStdString()
                                         << " was wanted";
}

TEST(Drop, PhotoFileOntoARegion)
{
    Desk d;
    ASSERT_TRUE(d.start());
    const QColor colour(30, 90, 220);
    const QString photo = jpeg(d.dir.filePath("sea.jpg"), QSize(640, 480), colour);
    QSignalSpy drops(d.v.view.get(), &CVGPageView::signalDrop);
    const QSet<QString> before = bookFiles();
    d.dropFile(photo, d.onItem(d.region));
    const QString name = oneNewFile(before);
    ASSERT_FALSE(name.isEmpty());
    const Stored stored = readStored(bookfixture::bookFolder() + "/" + name);
    EXPECT_TRUE(stored.ok);
    EXPECT_EQ(stored.full, QSize(640, 480));
    // The first mip level is read from the level table (see readStored) and is checked here to be
    // 1024 x 768, larger than the 640 x 480 full image.
    EXPECT_EQ(stored.level, QSize(1024, 768));
    EXPECT_EQ(stored.text1, "src=\"" + photo.toUtf8() + "\" hashUse=\"" + digest(photo).toLatin1() + "\"");
    ASSERT_EQ(drops.count(), 1);
    // The signal carries, in order: the drop kind, the page guid, the region guid (empty when no
    // region was hit) and the source path.
    EXPECT_EQ(drops[0], (QList<QVariant>{"imdImage", d.page->guid, d.region->guid, photo}));
    EXPECT_EQ(d.region->srcContentDecode, bookfixture::bookFolder() + "/" + name);
    EXPECT_EQ(d.region->hashUseContent, digest(photo).toLatin1());
    EXPECT_EQ(uses(digest(photo)), 1);
    // 640 x 480 covers the 120 x 90 region exactly.
    EXPECT_EQ(d.region->rectContent, QRectF(0, 0, 120, 90));
    EXPECT_EQ(d.region->srcContentWidth, 640);
    EXPECT_EQ(d.v.view->mode, CVGPageView::VGPV_EDIT);
    // The pixel is checked only after the content has stopped fading and the view reports idle,
    // with a further pump for the final paint.
    ASSERT_TRUE(waitUntil([&]() { return !d.region->inProcessOpaqContent() && d.v.view->idle == 1; }, 3000));
    pump(100);
    EXPECT_TRUE(shows(d.v.grabCanvas(), d.onItem(d.region), colour));
}

TEST(Drop, FileOntoEmptyPageAreaMakesAQuarterWidthItem)
{
    Desk d;
    ASSERT_TRUE(d.start());
    const QString png = pngWithAlpha(d.dir.filePath("leaf.png"), QSize(200, 100), QColor(20, 180, 40));
    // The mask is written at full grey 255 only so that one exists beside the PNG. The stored
    // layout must still be plain BGRA, not BGRA_MASK.
    pnaFor(png, QSize(200, 100), 255);  // a file drop does not take the mask
    QSignalSpy drops(d.v.view.get(), &CVGPageView::signalDrop);
    const QSet<QString> before = bookFiles();
    const QPoint at = d.onItem(d.page, QPointF(0.4, 0.6));
    d.dropFile(png, at);
    const QString name = oneNewFile(before);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(readStored(bookfixture::bookFolder() + "/" + name).layout, int(VG_IM_BGRA));
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][2].toString(), QString());
    const QList<QGraphicsItem *> children = d.page->childItems();
    CVGGraphicsItem *made = nullptr;
    // Any child that is neither region nor makeup counts as the new item. If there were several,
    // the last one wins.
    for (QGraphicsItem *g : children)
        if (item(g) != d.region && item(g) != d.makeup)
            made = item(g);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind, int(CVGGraphicsItem::VGGI_KIND_IMAGE));
    EXPECT_EQ(made->stateDel, int(CVGGraphicsItem::VGGI_LIVE));
    // A quarter of the 210 page width, 52.5, and half that in height, 26.25, because the PNG is
    // 200 x 100.
    EXPECT_DOUBLE_EQ(made->rect.width(), 210.0 / 4);
    EXPECT_DOUBLE_EQ(made->rect.height(), 210.0 / 4 / 2);
    // Its top-left corner at the drop point, in page millimetres.
    const QPointF local = d.page->mapFromScene(d.v.view->paintBox->canvas->mapToScene(at));
    const double sve = d.v.view->scaleViewEdit;
    // Page-local points are offset so that adding half the bounding size moves the origin to the
    // corner, and dividing by scaleViewEdit gives millimetres. Example: local x -20, bounding
    // width 420, scale 2 gives (-20 + 210) / 2 = 95.
    EXPECT_NEAR(made->rect.x(), (local.x() + d.page->rectBounding.width() / 2) / sve, 1e-9);
    EXPECT_NEAR(made->rect.y(), (local.y() + d.page->rectBounding.height() / 2) / sve, 1e-9);
    // Below the makeup item.
    EXPECT_LT(children.indexOf(made), children.indexOf(d.makeup));
}

TEST(Drop, FileOntoAPageLabelFillsThePage)
{
    Desk d;
    ASSERT_TRUE(d.start());
    ASSERT_FALSE(d.page->rectLabel.isEmpty());
    const QString photo = jpeg(d.dir.filePath("label.jpg"), QSize(210, 297), QColor(250, 200, 0));
    QSignalSpy drops(d.v.view.get(), &CVGPageView::signalDrop);
    // The label centre is mapped page to scene to viewport, so the drop hits the label whatever
    // the zoom.
    d.dropFile(photo, d.viewportAt(d.page->mapToScene(d.page->rectLabel.center())));
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][1].toString(), d.page->guid);
    EXPECT_EQ(drops[0][2].toString(), QString());
    // The page itself, not a child item, takes the photo as its content.
    EXPECT_EQ(d.page->hashUseContent, digest(photo).toLatin1());
    EXPECT_FALSE(d.page->srcContentDecode.isEmpty());
}

TEST(Drop, PoolDragsThroughTheDragWindow)
{
    Desk d;
    ASSERT_TRUE(d.start());
    QSignalSpy drops(d.v.view.get(), &CVGPageView::signalDrop);
    // A photo onto empty page area: as wide as it showed in the drag window.
    const QString photo = jpeg(d.dir.filePath("pool.jpg"), QSize(320, 240), QColor(200, 60, 60));
    const QPoint at = d.onItem(d.page, QPointF(0.5, 0.7));
    d.poolDrag(photo, imdImage, at);
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][0].toString(), "imdImage");
    // The makeup item stays last in child order, so the new item is second from the end.
    CVGGraphicsItem *made = item(d.page->childItems().at(d.page->childItems().size() - 2));
    const double sve = d.v.view->scaleViewEdit;
    // The width is the 64-pixel thumbnail width in millimetres, rounded to whole millimetres. The
    // height follows the 320 x 240 photo: at scale 2 that is 32 by 24.
    EXPECT_DOUBLE_EQ(made->rect.width(), qRound(64 / sve));
    EXPECT_DOUBLE_EQ(made->rect.height(), made->rect.width() * 240 / 320);
    const QPointF local = d.page->mapFromScene(d.v.view->paintBox->canvas->mapToScene(at));
    // Like the file drop, but shifted left by the 10-pixel grab offset, so the thumbnail's grabbed
    // point stays under the cursor.
    EXPECT_NEAR(made->rect.x(), (local.x() + d.page->rectBounding.width() / 2 - 10) / sve, 1e-9);
    // A mask onto the region: its own picture, stored with the ".pna" mask.
    const QString border = pngWithAlpha(d.dir.filePath("frame.png"), QSize(80, 60), Qt::white);
    pnaFor(border, QSize(80, 60), 200);
    const QSet<QString> before = bookFiles();
    d.poolDrag(border, imdMask, d.onItem(d.region));
    ASSERT_EQ(drops.count(), 2);
    EXPECT_EQ(drops[1], (QList<QVariant>{"imdMask", d.page->guid, d.region->guid, border}));
    const QString name = oneNewFile(before);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(readStored(bookfixture::bookFolder() + "/" + name).layout, int(VG_IM_BGRA_MASK));
    // A mask fills the region's own picture fields (srcDecode, hashUseSrc, srcWidth), not its
    // content fields.
    EXPECT_EQ(d.region->srcDecode, bookfixture::bookFolder() + "/" + name);
    EXPECT_EQ(d.region->hashUseSrc, digest(border).toLatin1());
    EXPECT_EQ(d.region->srcWidth, 80);
    // A layout only tells the scripts.
    const int items = d.page->childItems().size();
    // The layout path is passed through as given; no stored file or item is made for it.
    d.poolDrag(QStringLiteral("style:\\\\layouts/l1.xml"), imdLayout, d.onItem(d.region));
    ASSERT_EQ(drops.count(), 3);
    EXPECT_EQ(drops[2][0].toString(), "imdLayout");
    EXPECT_EQ(d.page->childItems().size(), items);
}

TEST(Drop, InPreviewOpensTheSpreadFirst)
{
    QTemporaryDir dir;
    View v;
    // start() is not called here, so the drop arrives in whatever mode openSpreads leaves.
    CVGPageViewScene *s = v.openSpreads({kTwoPages, kTwoPages});
    settle(v.view.get());
    // With two spreads of two pages, index 3 is the second page of the second spread, so the drop
    // must open containers[1].
    CVGGraphicsItem *page = item(s->pagesAll[3]);
    const QString photo = jpeg(dir.filePath("preview.jpg"), QSize(100, 100), Qt::magenta);
    QSignalSpy drops(v.view.get(), &CVGPageView::signalDrop);
    const QPoint at = v.view->paintBox->canvas->mapFromScene(page->sceneBoundingRect().center());
    setCursorPosForTest(v.viewport()->mapToGlobal(at));
    sendFileDrop(v.viewport(), {QUrl::fromLocalFile(photo)}, at);
    EXPECT_EQ(v.view->mode, CVGPageView::VGPV_EDIT);
    EXPECT_EQ(s->editedContainer, item(s->containers[1]));
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][1].toString(), page->guid);
    // There is no Desk here, so the cursor has to be cleared by hand.
    clearCursorPosForTest();
}

// urls is built against a fresh Desk because some rows need its folder or its view. lockPage sets
// the page's lock before the drops.
struct RefusedRow
{
    const char *what;
    std::function<QList<QUrl>(Desk &)> urls;
    bool lockPage;
};

TEST(Drop, RefusedDropsChangeNothing)
{
    const RefusedRow rows[] = {
        {"a file that is no picture",
         [](Desk &d) {
             QFile f(d.dir.filePath("broken.jpg"));
             f.open(QIODevice::WriteOnly);
             f.write("\xff\xd8\xff garbage");
             return QList<QUrl>{QUrl::fromLocalFile(f.fileName())};
         },
         false},
        {"a container already in the book's format",
         [](Desk &d) {
             // The JPEG is stored through addFileToBook, its stored file is copied out, and the
             // original is removed. The book folder is then back to its earlier contents, and the
             // copy is a file already in the stored format.
             QString name, hash;
             const QString jpg = jpeg(d.dir.filePath("c.jpg"), QSize(32, 32), Qt::red);
             QMetaObject::invokeMethod(d.v.view.get(), "addFileToBook", Qt::DirectConnection, Q_ARG(QString, jpg),
                                       Q_ARG(QString &, name), Q_ARG(QString &, hash));
             const QString copy = d.dir.filePath("container");
             QFile::copy(bookfixture::storage().pathDecode(name), copy);
             QFile::remove(bookfixture::storage().pathDecode(name));
             return QList<QUrl>{QUrl::fromLocalFile(copy)};
         },
         false},
        {"a locked page",
         [](Desk &d) { return QList<QUrl>{QUrl::fromLocalFile(jpeg(d.dir.filePath("l.jpg"), QSize(32, 32), Qt::red))}; },
         true},
        {"a URL that is no local file",
         [](Desk &) { return QList<QUrl>{QUrl(QStringLiteral("http://example.invalid/x.jpg"))}; }, false},
    };
    for (const RefusedRow &row : rows) {
        SCOPED_TRACE(row.what);
        Desk d;
        ASSERT_TRUE(d.start());
        const QList<QUrl> urls = row.urls(d);
        // The lock is set after urls is built, because the container row adds to the book through
        // the view first.
        d.page->lock = row.lockPage ? 1 : 0;
        QSignalSpy drops(d.v.view.get(), &CVGPageView::signalDrop);
        const QSet<QString> before = bookFiles();
        const int items = d.page->childItems().size();
        // Every row is dropped twice, once on the region and once on empty page area, so both
        // targets must refuse it.
        d.dropFiles(urls, d.onItem(d.region));
        d.dropFiles(urls, d.onItem(d.page, QPointF(0.5, 0.8)));
        EXPECT_EQ(drops.count(), 0);
        EXPECT_EQ(bookFiles(), before);
        EXPECT_EQ(d.page->childItems().size(), items);
        EXPECT_TRUE(d.region->srcContentDecode.isEmpty());
        // A page without an undo engine counts as having no records.
        EXPECT_EQ(d.page->undoEngine ? d.page->undoEngine->undoRecords.size() : 0, 0);
    }
}

TEST(Drop, CallsFromInsideADropsWaitAreRefused)
{
    Desk d;
    ASSERT_TRUE(d.start());
    const QString photo = jpeg(d.dir.filePath("first.jpg"), QSize(64, 48), Qt::red);
    const QString other = jpeg(d.dir.filePath("second.jpg"), QSize(64, 48), Qt::blue);
    QSignalSpy drops(d.v.view.get(), &CVGPageView::signalDrop);
    QSignalSpy modes(d.v.view.get(), &CVGPageView::signalChangeMode);
    const QSet<QString> before = bookFiles();
    bool tried = false;
    // While the drop waits for its fades: a second drop, an undo and a mode
    // switch arrive (as timers or scripts could start them).
    setUiWaitStepHookForTest([&]() {
        if (tried)
            return;
        tried = true;
        // A second drop, an undo and a switch to preview are sent while the first drop is still
        // waiting. The checks below require all three to be refused: one drop signal, no mode
        // signal, still VGPV_EDIT, one new file, and region holding the first photo.
        d.dropFile(other, d.onItem(d.page, QPointF(0.5, 0.7)));
        d.v.view->undo();
        d.v.view->setMode(CVGPageView::VGPV_PREVIEW, d.scene->editedContainer);
    });
    d.dropFile(photo, d.onItem(d.region));
    // The hook is removed so later waits in this process are not affected.
    setUiWaitStepHookForTest({});
    EXPECT_TRUE(tried);
    EXPECT_EQ(drops.count(), 1);
    EXPECT_EQ(modes.count(), 0);
    EXPECT_EQ(d.v.view->mode, CVGPageView::VGPV_EDIT);
    EXPECT_EQ((bookFiles() - before).size(), 1);
    EXPECT_EQ(d.region->hashUseContent, digest(photo).toLatin1());
}

TEST(Drop, APhotoDraggedOutOfTheViewComesBack)
{
    Desk d;
    ASSERT_TRUE(d.start());
    d.photoIn(d.region, Qt::yellow, "away.jpg");
    ASSERT_TRUE(d.v.contentLoaded({d.region}));
    QWidget *port = d.v.viewport();
    auto mouse = [&](QEvent::Type t, QPoint at, QPoint global, Qt::MouseButtons held) {
        setCursorPosForTest(global);
        QMouseEvent e(t, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    const QPoint at = d.onItem(d.region);
    // A click and then a second press on the region. Ten timer ticks driven by hand must then
    // leave a drag active without waiting on real timers.
    mouse(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at, port->mapToGlobal(at), Qt::NoButton);
    mouse(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton);
    for (int i = 0; i < 10; ++i)
        d.v.view->parentTimerEvent();
    ASSERT_TRUE(d.v.view->dragActive);
    // Released far outside every drop target: no drop runs at all.
    mouse(QEvent::MouseButtonRelease, at, QPoint(-500, -500), Qt::NoButton);
    EXPECT_FALSE(d.v.view->dragActive);
    EXPECT_TRUE(waitUntil([&]() { return !d.region->inProcessOpaqContent() && d.region->fadeContent == 1.0; }));
}

TEST(Drop, InViewDragExchangesTwoPhotos)
{
    Desk d;
    ASSERT_TRUE(d.start());
    CVGGraphicsItem *other = nullptr;
    {
        CVGLoaderPause pause(d.v.view.get());
        other = d.scene->createItem(d.page);
        other->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
        // A second image slot of 160 x 90 below region, so the two regions differ in aspect.
        other->setRect(QRectF(20, 150, 160, 90));
    }
    const QColor red(220, 30, 30), blue(30, 30, 220);
    const QString redSource = d.photoIn(d.region, red, "red.jpg");
    const QString blueSource = d.photoIn(other, blue, "blue.jpg");
    const QString redFile = d.region->srcContentDecode;
    const QString blueFile = other->srcContentDecode;
    ASSERT_TRUE(d.v.contentLoaded({d.region, other}));
    QSignalSpy drops(d.v.view.get(), &CVGPageView::signalDrop);
    QWidget *port = d.v.viewport();
    auto mouse = [&](QEvent::Type t, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
        setCursorPosForTest(port->mapToGlobal(at));
        QMouseEvent e(t, at, port->mapToGlobal(at), b, held, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    const QPoint from = d.onItem(d.region), to = d.onItem(other);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 10; ++i)
        d.v.view->parentTimerEvent();
    ASSERT_TRUE(d.v.view->dragActive);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // During the move, the control holds only the target item.
    EXPECT_EQ(d.scene->ctrl->getItems(), QList<QGraphicsItem *>{other});
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    // An in-view exchange emits no signalDrop. The two items swap stored files and hashes, and
    // each use count stays 1.
    EXPECT_EQ(drops.count(), 0);
    EXPECT_EQ(d.region->srcContentDecode, blueFile);
    EXPECT_EQ(other->srcContentDecode, redFile);
    EXPECT_EQ(d.region->hashUseContent, digest(blueSource).toLatin1());
    EXPECT_EQ(other->hashUseContent, digest(redSource).toLatin1());
    EXPECT_EQ(uses(digest(redSource)), 1);
    EXPECT_EQ(uses(digest(blueSource)), 1);
    // Each refitted to cover its own region (4:3 photos).
    EXPECT_EQ(d.region->rectContent, QRectF(0, 0, 120, 90));
    // A 4:3 photo covering 160 x 90 becomes 160 x 120, centred vertically at (90 - 120) / 2 = -15.
    EXPECT_EQ(other->rectContent, QRectF(0, -15, 160, 120));
    ASSERT_TRUE(waitUntil([&]() { return !other->inProcessOpaqContent() && d.v.view->idle == 1; }, 3000));
    pump(100);
    const QImage canvas = d.v.grabCanvas();
    EXPECT_TRUE(shows(canvas, d.onItem(d.region), blue));
    // `other` is selected: its frame's picture handles sit at its centre.
    EXPECT_TRUE(shows(canvas, d.onItem(other, QPointF(0.15, 0.8)), red));
}

} // namespace
