// The shown pool: drops of files from other programs, in-pool moves by
// mouse, keys, tabs, the scale slider and the grid's metrics.
#include "pooltest_helpers.h"

#include "pool/cvgitem.h"
#include "pool/cvgitemview.h"
#include "pool/cvgitemviewpaintbox.h"
#include "pool/cvgitemviewscene.h"
#include "pool/cvgitemviewscroll.h"
#include "pool/cvgitemviewsheetbtn.h"
#include "pool/cvgitemviewtoolbox.h"
#include "pool/cvgtooltip.h"

#include "controls/cursorpos.h"
#include "controls/cvgdrag.h"
#include "script/cvgscriptengine.h"
#include "storage/cvgstorage.h"
#include "common/testtime.h"
#include "tools/waituntil.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QMimeData>
#include <QScriptValue>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {
QStringList order(const CVGItemViewScene *sheet)
{
    QStringList out;
    for (const CVGItem *item : sheet->items)
        out << QFileInfo(item->srcPath).fileName();
    return out;
}

// A shown pool one row high, with one sheet of photos that do not exist
// (red crosses: nothing to decode).
struct ShownPool
{
    explicit ShownPool(const QStringList &names, int height = 200)
        : view(folder.storage.get(), &drag, nullptr, nullptr)
    {
        view.setGeometry(50, 50, 900, height);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view, scaledMs(5000)))
            ADD_FAILURE() << "the pool window was not shown";
        sheet = view.addSceneFromXML(folder.path("pool.xml"), "P", imdImage, false, true);
        view.setCurrentScene(sheet);
        QStringList paths;
        for (const QString &n : names)
            paths << QStringLiteral("/x/") + n;
        view.addItemsFromList(paths);
        settle();
    }
    // The worker has checked every photo (a check may change an item's
    // place), and layout passes and animations are done.
    void settle()
    {
        const auto rests = [&] {
            for (CVGItem *item : sheet->items) {
                const CVGItem::CVGItemState state = item->getState();
                if (state == CVGItem::stNew || state == CVGItem::stLoading || state == CVGItem::stWaiting ||
                    item->anim.state() == QAbstractAnimation::Running)
                    return false;
            }
            return true;
        };
        waitFor(rests, 5000);
        pumpEvents(100);
        waitFor(rests, 3000);
    }
    QWidget *port() const { return view.paintBox->canvas->viewport(); }
    QPoint at(const CVGItem *item, int dx = 0) const
    {
        return view.paintBox->canvas->mapFromScene(item->pos()) + QPoint(dx, 0);
    }
    QByteArray poolFile() const
    {
        QFile f(folder.path("pool.xml"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    PoolFolder folder;
    CVGDrag drag;
    CVGItemView view;
    CVGItemViewScene *sheet = nullptr;
};

void leftMove(QWidget *port, const QPoint &local)
{
    const QPoint global = port->mapToGlobal(local);
    setCursorPosForTest(global);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
}
} // namespace

TEST(PoolInput, FilesDroppedFromAnotherProgram)
{
    ShownPool pool({"a.jpg", "b.jpg"});
    ASSERT_EQ(pool.view.rows, 1);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/x/c.jpg"), QUrl(QStringLiteral("https://example.invalid/d.jpg")),
                  QUrl::fromLocalFile("/x/scan.tif"), QUrl::fromLocalFile("/x/e.png")});
    // Left half of the first photo: the gap opens before it.
    const QPoint p = pool.at(pool.sheet->items[0], -15);
    QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pool.port(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pool.port(), &move);
    EXPECT_TRUE(pool.view.platformDrag);
    EXPECT_TRUE(pool.view.dragGap);
    EXPECT_EQ(pool.sheet->markerAfter, pool.sheet->items[0]);
    EXPECT_EQ(pool.sheet->markerBefore, nullptr);
    QDropEvent drop(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pool.port(), &drop);
    EXPECT_FALSE(pool.view.platformDrag);
    EXPECT_FALSE(pool.view.dragGap);
    // Dropped files keep their order; the web address and the TIFF are skipped.
    EXPECT_EQ(order(pool.sheet), (QStringList{"c.jpg", "e.png", "a.jpg", "b.jpg"}));
    const QByteArray file = pool.poolFile();
    EXPECT_LT(file.indexOf("c.jpg"), file.indexOf("a.jpg"));

    // A drag that leaves without a drop closes the gap and is forgotten: a
    // later left-button move is no drag of pool photos.
    QDragEnterEvent enter2(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pool.port(), &enter2);
    QDragMoveEvent move2(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pool.port(), &move2);
    QDragLeaveEvent leave;
    QApplication::sendEvent(pool.port(), &leave);
    EXPECT_FALSE(pool.view.platformDrag);
    EXPECT_FALSE(pool.view.dragGap);
    EXPECT_EQ(pool.sheet->markerAfter, nullptr);
    const QPoint empty(pool.port()->width() - 20, 20);
    QTest::mousePress(pool.port(), Qt::LeftButton, Qt::NoModifier, empty);
    leftMove(pool.port(), empty - QPoint(40, 0));
    EXPECT_FALSE(pool.view.poolDrag);
    QTest::mouseRelease(pool.port(), Qt::LeftButton, Qt::NoModifier, empty - QPoint(40, 0));
    clearCursorPosForTest();
}

TEST(PoolInput, StyleSheetRefusesFiles)
{
    ShownPool pool({"a.jpg"});
    pool.sheet->isStyle = true;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/x/c.jpg")});
    QDragEnterEvent enter(QPoint(30, 30), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pool.port(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST(PoolInput, MouseDragMovesPhotosInsideThePool)
{
    ShownPool pool({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    ASSERT_EQ(pool.view.rows, 1);
    CVGItem *a = pool.sheet->items[0];
    CVGItem *c = pool.sheet->items[2];
    const QPoint start = pool.at(a);
    setCursorPosForTest(pool.port()->mapToGlobal(start));
    QTest::mousePress(pool.port(), Qt::LeftButton, Qt::NoModifier, start);
    ASSERT_TRUE(a->isSelected());
    leftMove(pool.port(), start + QPoint(15, 0));
    ASSERT_TRUE(pool.view.poolDrag);
    EXPECT_TRUE(a->dragMark);
    // Right half of the third photo: the gap opens after it.
    const QPoint over = pool.at(c, 15);
    for (int i = 1; i <= 3; ++i)
        leftMove(pool.port(), start + (over - start) * i / 3);
    EXPECT_EQ(pool.sheet->markerBefore, c);
    EXPECT_EQ(pool.sheet->markerAfter, pool.sheet->items[3]);
    QTest::mouseRelease(pool.port(), Qt::LeftButton, Qt::NoModifier, over);
    clearCursorPosForTest();
    EXPECT_FALSE(pool.view.poolDrag);
    EXPECT_FALSE(a->dragMark);
    EXPECT_EQ(order(pool.sheet), (QStringList{"b.jpg", "c.jpg", "a.jpg", "d.jpg"}));
    const QByteArray file = pool.poolFile();
    EXPECT_LT(file.indexOf("c.jpg"), file.indexOf("a.jpg"));
    EXPECT_LT(file.indexOf("a.jpg"), file.indexOf("d.jpg"));
}

namespace {
// Another window of the program, where a release or the focus can go.
struct Elsewhere
{
    Elsewhere()
    {
        window.setGeometry(1000, 600, 120, 100);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window, scaledMs(5000)))
            ADD_FAILURE() << "the other window was not shown";
    }
    QWidget window;
    std::unique_ptr<QDialog> box;
};
} // namespace

// The drag picture of an unreadable photo (the frame alone) stayed over the
// pool when its gesture ended without a release that the pool saw. Each way
// of ending hides it; the pool's next tick closes the gap, and neither a
// later move of the same gesture nor a release moves a photo.
TEST(PoolInput, DragPictureGoesWithItsGesture)
{
    struct Row
    {
        const char *what;
        bool buttonHeld;   // the gesture still holds the left button afterwards
        bool sheetStays;
        std::function<void(ShownPool &, Elsewhere &)> end;
    };
    const Row rows[] = {
        {"Escape", true, true, [](ShownPool &pool, Elsewhere &) { QTest::keyClick(pool.port(), Qt::Key_Escape); }},
        {"a release on another window", false, true,
         [](ShownPool &, Elsewhere &other) { QTest::mouseRelease(&other.window, Qt::LeftButton); }},
        {"a modal box", true, true,
         [](ShownPool &, Elsewhere &other) {
             other.box = std::make_unique<QDialog>();
             other.box->setModal(true);
             other.box->show();
         }},
        {"the program loses the focus (to the other window, then to none)", true, true,
         [](ShownPool &, Elsewhere &other) {
             other.window.activateWindow();
             waitFor([&] { return QGuiApplication::focusWindow() == other.window.windowHandle(); }, 5000);
             other.window.hide();
             EXPECT_TRUE(waitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 5000));
         }},
        {"the sheet goes away", true, false, [](ShownPool &pool, Elsewhere &) { pool.view.freeSceneList(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ShownPool pool({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
        Elsewhere other;
        // The gesture starts in the active pool: the focus changes of the
        // row before (a box closed, a window hidden) reach the program late
        // on a busy machine, and the program's going inactive ends a drag.
        pool.view.activateWindow();
        ASSERT_TRUE(waitFor(
            [&] {
                return QGuiApplication::focusWindow() == pool.view.windowHandle() &&
                       QGuiApplication::applicationState() == Qt::ApplicationActive;
            },
            5000))
            << "the pool did not get the focus";
        CVGItem *a = pool.sheet->items[0];
        const QPoint start = pool.at(a);
        const QPoint over = pool.at(pool.sheet->items[2], 15);
        const QByteArray file = pool.poolFile();
        setCursorPosForTest(pool.port()->mapToGlobal(start));
        QTest::mousePress(pool.port(), Qt::LeftButton, Qt::NoModifier, start);
        leftMove(pool.port(), start + QPoint(15, 0));
        leftMove(pool.port(), (start + over) / 2);
        ASSERT_TRUE(pool.drag.isVisible());
        ASSERT_TRUE(pool.view.dragGap);

        row.end(pool, other);
        EXPECT_TRUE(waitFor([&] { return !pool.drag.isVisible(); }, 5000));
        EXPECT_TRUE(pool.drag.sourcePaths.isEmpty());
        pool.view.parentTimerEvent();
        EXPECT_FALSE(pool.view.poolDrag);
        if (other.box)
            other.box->close();
        if (!row.sheetStays) {
            clearCursorPosForTest();
            continue;
        }
        EXPECT_FALSE(pool.view.dragGap);
        EXPECT_FALSE(a->dragMark);
        EXPECT_EQ(pool.sheet->markerBefore, nullptr);
        if (row.buttonHeld) {
            leftMove(pool.port(), over);
            EXPECT_FALSE(pool.drag.isVisible()) << "no new drag in the same gesture";
            EXPECT_FALSE(pool.view.poolDrag);
        }
        QTest::mouseRelease(pool.port(), Qt::LeftButton, Qt::NoModifier, over);
        clearCursorPosForTest();
        EXPECT_EQ(order(pool.sheet), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
        EXPECT_EQ(pool.poolFile(), file);
    }
}

// The preview of an unreadable photo (its 20 x 20 frame) stayed on screen
// after the pointer had gone: it lasts only while the pointer rests on the
// photo it shows, inside the pool.
TEST(PoolInput, PreviewGoesWithItsGesture)
{
    struct Row
    {
        const char *what;
        std::function<void(ShownPool &)> end;
    };
    const Row rows[] = {
        {"the pointer leaves the pool",
         [](ShownPool &pool) {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(&pool.view, &leave);
         }},
        {"the pointer is elsewhere without a move the pool saw",
         [](ShownPool &pool) { setCursorPosForTest(pool.view.mapToGlobal(QPoint(300, -40))); }},
        {"the pool slides away under the pointer",
         [](ShownPool &pool) { pool.view.move(pool.view.pos() + QPoint(0, 300)); }},
        {"another photo scrolls under the pointer",
         [](ShownPool &pool) { pool.view.setScrollPos(pool.view.getScrollPos() + 400); }},
        {"the photo is removed",
         [](ShownPool &pool) {
             pool.sheet->items[0]->setSelected(true);
             pool.view.delSelectedItems();
         }},
    };
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ShownPool pool(names);
        ASSERT_TRUE(pool.view.scrollable);
        setCursorPosForTest(pool.port()->mapToGlobal(pool.at(pool.sheet->items[0])));
        pool.view.hovering = true;
        pool.view.tickCount = 0;
        for (int i = 0; i < 10; ++i)
            pool.view.parentTimerEvent();
        CVGToolTip *tip = pool.folder.storage->toolTip();
        ASSERT_TRUE(tip && tip->isVisible());
        EXPECT_EQ(tip->windowRect.size(), QSize(20, 20));
        // While the pointer rests there, the ticks keep it.
        for (int i = 0; i < 3; ++i)
            pool.view.parentTimerEvent();
        EXPECT_TRUE(tip->isVisible());

        row.end(pool);
        EXPECT_TRUE(waitFor(
            [&] {
                pool.view.parentTimerEvent();
                return !tip->isVisible();
            },
            10000));
        clearCursorPosForTest();
    }
}

TEST(PoolInput, DeleteAndArrowKeys)
{
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    ShownPool pool(names);
    ASSERT_TRUE(pool.view.scrollable);
    pool.sheet->items[1]->setSelected(true);
    QTest::keyClick(pool.port(), Qt::Key_Backspace);
    EXPECT_EQ(pool.sheet->liveCount, 30);
    QTest::keyClick(pool.port(), Qt::Key_Delete);
    EXPECT_EQ(pool.sheet->liveCount, 29);
    EXPECT_FALSE(pool.poolFile().contains("p01.jpg"));
    // Freed by the worker's next list check, after its shrink.
    ASSERT_TRUE(waitFor([&] { return pool.sheet->items.size() == 29; }, 5000));

    QTest::keyPress(pool.port(), Qt::Key_Right);
    EXPECT_EQ(pool.view.autoScroll, 2);
    QTest::keyPress(pool.port(), Qt::Key_Right, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(pool.port(), &repeat);
    EXPECT_EQ(pool.view.autoScroll, 2);  // auto-repeat neither starts nor stops it
    CVGItemViewDrivenScroll *bar = pool.view.paintBox->drivenScroll;
    const int before = bar->value();
    pool.view.parentTimerEvent();
    EXPECT_EQ(bar->value(), std::min(before + 100, bar->maximum()));
    QTest::keyRelease(pool.port(), Qt::Key_Right);
    EXPECT_EQ(pool.view.autoScroll, 0);
    // The glide carries the canvas there and lays out once.
    ASSERT_TRUE(waitFor([&] { return !pool.view.scrolling; }, 3000));
    EXPECT_EQ(pool.view.paintBox->masterScroll->value(), bar->value());
}

TEST(PoolInput, TabsScalesAndMetrics)
{
    ShownPool pool({"a.jpg"}, 300);
    CVGItemView &view = pool.view;
    CVGItemViewScene *second = view.addSceneFromXML(pool.folder.path("2.xml"), "Two", imdClipart, false, false);
    CVGItemViewScene *third = view.addSceneFromXML(pool.folder.path("3.xml"), "Three", imdLayout, false, false);
    view.toolBox->calcBtnPos();
    EXPECT_EQ(pool.sheet->sheetButton->mainPos, 24);
    EXPECT_EQ(second->sheetButton->mainPos, 119);
    EXPECT_EQ(third->sheetButton->mainPos, 214);
    EXPECT_TRUE(pool.sheet->sheetButton->active);
    EXPECT_FALSE(view.toolBox->plusBtn.isVisible());

    // The slider's positions: 0.61 + k * 0.69 / 9.
    EXPECT_FLOAT_EQ(float(view.scale), 0.61f);
    EXPECT_EQ(view.toolBox->slider->value(), 1);
    view.toolBox->slider->setValue(10);
    EXPECT_NEAR(view.scale, 1.3, 1e-6);  // single-precision ends, widened
    EXPECT_NEAR(view.itemSize, 166.4, 1e-4);

    // A press on a tab switches; each sheet keeps its own scale.
    QTest::mousePress(second->sheetButton, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTest::mouseRelease(second->sheetButton, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(view.currentScene, second);
    EXPECT_EQ(view.currentSceneMode(), QStringLiteral("imdClipart"));
    EXPECT_EQ(view.currentSceneCaption(), QStringLiteral("Two"));
    EXPECT_FLOAT_EQ(float(view.scale), 0.61f);
    // No live items: one column spacing wide, nothing to scroll.
    EXPECT_EQ(view.sceneRect.width(), 22);
    EXPECT_FALSE(view.scrollable);
    view.setCurrentScene(pool.sheet);
    EXPECT_NEAR(view.scale, 1.3, 1e-6);

    // Deleting the current sheet makes its right-hand neighbour current.
    view.delScene(pool.sheet);
    EXPECT_EQ(view.currentScene, second);
    view.delScene(third);
    view.delScene(second);
    EXPECT_EQ(view.currentScene, nullptr);
    EXPECT_TRUE(view.empty);
    EXPECT_EQ(view.currentSceneMode(), QStringLiteral("imdUndefined"));
    EXPECT_FALSE(view.currentSceneIsStyle());
    view.delSelectedItems();  // nothing to do, and no failure
    view.delAllItems();
    EXPECT_EQ(view.currentSceneCaption(), QString());
}

// The slider's settings come from scripts: numbers that are not numbers or a
// range without steps leave the slider and the scale as they are.
TEST(PoolInput, SliderTakesOddScriptValues)
{
    ShownPool pool({"a.jpg"}, 300);
    CVGItemView &view = pool.view;
    CVGItemViewToolBox *box = view.toolBox;
    view.setScaleStep(qQNaN());
    EXPECT_EQ(box->sliderSteps, 10);
    EXPECT_EQ(box->slider->maximum(), 10);
    EXPECT_EQ(box->positionOf(qQNaN()), 1);
    EXPECT_EQ(box->positionOf(qInf()), 1);

    view.setScaleMin(1.0);
    view.setScaleMax(1.0);
    EXPECT_EQ(box->positionOf(1.0), 1);
    const double scale = view.scale;
    box->slider->setValue(5);
    EXPECT_EQ(view.scale, scale);

    view.setScaleMax(2.0);
    view.setScaleStep(1.0);  // one position: no step to take
    box->slider->setValue(1);
    EXPECT_EQ(view.scale, scale);
}

TEST(PoolInput, CanvasLowerThanASlotIsOneRow)
{
    ShownPool pool({"a.jpg", "b.jpg"}, 120);
    EXPECT_EQ(pool.view.rows, 1);
    EXPECT_EQ(pool.view.columns, 2);
}

TEST(PoolInput, RightClickAsksTheScriptsForAMenu)
{
    ShownPool pool({"a.jpg", "b.jpg"});
    QString context;
    int selected = -1;
    QPoint pos;
    int queries = 0;
    QScriptValue kept;
    QObject::connect(&pool.view, &CVGItemView::signalQueryMenu, [&](QScriptValue menu) {
        ++queries;
        context = menu.property("context").call(menu).toString();
        selected = menu.property("selectedCount").call(menu).toInt32();
        QScriptValue p = menu.property("pos").call(menu);
        pos = QPoint(p.property("x").call(p).toInt32(), p.property("y").call(p).toInt32());
        kept = menu;
    });
    // Without a script engine nobody is asked.
    ASSERT_EQ(scriptEngine, nullptr);
    const QPoint on = pool.at(pool.sheet->items[1]);
    QTest::mouseClick(pool.port(), Qt::RightButton, Qt::NoModifier, on);
    EXPECT_EQ(queries, 0);

    CVGScriptEngine engine;
    scriptEngine = &engine;
    pool.sheet->clearSelection();
    pool.sheet->items[0]->setSelected(true);
    QTest::mouseClick(pool.port(), Qt::RightButton, Qt::NoModifier, on);
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(context, QStringLiteral("pool"));
    // A right click on an unselected photo leaves it the only selected one.
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(pool.sheet->items[1]->isSelected());
    EXPECT_FALSE(pool.sheet->items[0]->isSelected());
    EXPECT_EQ(pos, pool.port()->mapToGlobal(on));
    // The context went with the signal; the wrapper does not own or keep it.
    EXPECT_EQ(kept.toQObject(), nullptr);
    scriptEngine = nullptr;
}
