// A pool photo dragged by synthetic mouse events onto a page of the page
// view, both shown under Xvfb: the page view takes it.
#include "pooltest_helpers.h"
#include "../common/bookfixture.h"

#include "pool/cvgitem.h"
#include "pool/cvgitemview.h"
#include "pool/cvgitemviewpaintbox.h"
#include "pool/cvgitemviewscene.h"

#include "controls/cursorpos.h"
#include "controls/cvgdrag.h"
#include "pageview/cvgpageview.h"
#include "pageview/cvgpageviewcanvas.h"
#include "pageview/cvgpageviewpaintbox.h"
#include "pageview/cvgpageviewscene.h"
#include "render/cvggraphicsitem.h"
#include "storage/cvgstorage.h"
#include "../common/testtime.h"
#include "tools/waituntil.h"

#include <QCryptographicHash>
#include <QGraphicsView>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

TEST(PoolDrag, PhotoDraggedOntoAPageOfThePageView)
{
    CVGStorage &storage = bookfixture::storage();
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("temp"));
    storage.addPathInEncoder(QStringLiteral("temp:\\\\"), tmp.filePath(QStringLiteral("temp")) + '/');
    const QString photo = tmp.filePath(QStringLiteral("photo.jpg"));
    testPicture(800, 600, QImage::Format_RGB32).save(photo);
    PoolFolder::age(photo);

    CVGDrag drag;
    CVGPageView pages(&storage, &drag, nullptr);
    pages.setGeometry(0, 0, 800, 500);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages, scaledMs(5000)));
    CVGPageViewScene *scene = pages.createScene();
    CVGGraphicsItem *spread = scene->createItem(nullptr);
    CVGGraphicsItem *page = scene->createItem(spread);
    page->setRect(QRectF(0, 0, 200, 150));
    page->dpi = 300;
    scene->addItem(spread, 0);
    pages.setScene(scene);
    pages.setMode(CVGPageView::VGPV_EDIT, spread);
    ASSERT_TRUE(waitFor([&] { return pages.modeComplite; }, 5000));
    // The switch's animations: the drop aims at the page's place after them.
    ASSERT_TRUE(waitFor([&] { return !spread->inProcessMetric() && !page->inProcessMetric(); }, 3000));

    CVGItemView pool(&storage, &drag, nullptr, nullptr);
    pool.setGeometry(0, 560, 800, 300);
    pool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pool, scaledMs(5000)));
    CVGItemViewScene *sheet = pool.addSceneFromXML(tmp.filePath(QStringLiteral("pool.xml")), "P", imdImage, false,
                                                   false);
    pool.setCurrentScene(sheet);
    pool.addItemsFromList({photo});
    ASSERT_EQ(sheet->items.size(), 1);
    CVGItem *item = sheet->items[0];
    ASSERT_TRUE(waitFor([&] { return item->getState() == CVGItem::stLoaded; }, 10000));
    // At rest: grown in, and no layout pass left from the window's first
    // resizes (the item has stayed in one place for two looks).
    QPointF last(-1, -1);
    ASSERT_TRUE(waitFor(
        [&] {
            const QPointF now = item->pos();
            const bool still = now == last && item->anim.state() != QAbstractAnimation::Running;
            last = now;
            pumpEvents(50);
            return still;
        },
        3000));

    QGraphicsView *canvas = pool.paintBox->canvas;
    QWidget *port = canvas->viewport();
    const QPoint start = canvas->mapFromScene(item->pos());
    QWidget *pagePort = pages.paintBox->canvas->viewport();
    const QPointF pageCentre = page->mapToScene(page->boundingRect().center());
    const QPoint target = pagePort->mapToGlobal(pages.paintBox->canvas->mapFromScene(pageCentre));

    setCursorPosForTest(port->mapToGlobal(start));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, start);
    ASSERT_TRUE(item->isSelected());
    // A few pixels over the photo start the drag, then on to the page.
    const QPoint origin = port->mapToGlobal(start);
    for (int step = 0; step <= 4; ++step) {
        const QPoint global = step == 0 ? origin + QPoint(15, 0) : origin + (target - origin) * step / 4;
        setCursorPosForTest(global);
        // A move with the left button held (QTest's widget move carries no buttons).
        const QPoint local = port->mapFromGlobal(global);
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        pumpEvents(20);
    }
    EXPECT_TRUE(pool.poolDrag);
    EXPECT_TRUE(drag.isVisible());
    int drops = 0;
    QObject::connect(&drag, &CVGDrag::drop, [&] { ++drops; });
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, port->mapFromGlobal(target));
    clearCursorPosForTest();
    EXPECT_FALSE(pool.poolDrag);
    EXPECT_FALSE(drag.isVisible());

    EXPECT_EQ(drops, 1);  // the drag window told the page view, not the pool
    // The page now holds the photo (a new image item whose picture is keyed
    // by the photo's path).
    const QByteArray key = QCryptographicHash::hash(photo.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    ASSERT_TRUE(waitFor(
        [&] {
            for (QGraphicsItem *g : page->childItems()) {
                auto *c = dynamic_cast<CVGGraphicsItem *>(g);
                if (c && c->hashUseContent == key)
                    return true;
            }
            return false;
        },
        3000));
    // The pool's order did not change, and the pool item stays.
    EXPECT_EQ(sheet->items.size(), 1);
}
