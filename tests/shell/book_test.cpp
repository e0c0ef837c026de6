// The editor in this process on the shared fixture book: the page view shows
// its spreads, the pool its sheets, the book round-trips through the page
// view and the writer, the tool boxes reach the control script, the first
// fully textured paint is logged, and the editor goes with work in flight.
#include "shell/cvgeditor.h"
#include "common/projecttransform.h"
#include "controls/cvgdrag.h"
#include "pageview/cvgpageview.h"
#include "pageview/cvgpageviewcanvas.h"
#include "pageview/cvgpageviewpaintbox.h"
#include "pageview/cvgpageviewscene.h"
#include "pageview/cvgpageviewthread.h"
#include "pageview/cvgpageviewtoolbox.h"
#include "pool/cvgitem.h"
#include "pool/cvgitemview.h"
#include "pool/cvgitemviewpaintbox.h"
#include "pool/cvgitemviewscene.h"
#include "pool/cvgitemviewsheetbtn.h"
#include "pool/cvgitemviewtoolbox.h"
#include "render/cvggraphicsitem.h"
#include "render/cvgmakeup.h"
#include "script/cvgscriptengine.h"
#include "storage/cvgstorage.h"

#include "../common/pageviewstate.h"
#include "bookworld.h"
#include "shell_test_helpers.h"

#include <QApplication>
#include <QGLWidget>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

QScriptValue run(CVGEditor &editor, const QString &script)
{
    return editor.scriptEngineOwned()->runScript(script, QStringLiteral("test.js"));
}

// An editor shown at a fixed size (no window manager maximises it here).
void showEditor(CVGEditor &editor)
{
    editor.setWindowState(Qt::WindowNoState);
    editor.setGeometry(0, 0, 1100, 800);
    editor.show();
    QApplication::processEvents();
}

// Counts the paints of a widget while it lives.
struct PaintCount : QObject
{
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int count = 0;
};

// Every page of the first spread has its textures.
bool firstSpreadLoaded(CVGPageView *view)
{
    if (!view->scene || view->scene->containers.isEmpty())
        return false;
    int pages = 0;
    for (QGraphicsItem *g : view->scene->containers.first()->childItems()) {
        auto *page = dynamic_cast<CVGGraphicsItem *>(g);
        if (!page || page->type != CVGGraphicsItem::VGGI_PAGE)
            continue;
        if (!view->isPageLoaded(page))
            return false;
        ++pages;
    }
    return pages > 0;
}

QtMessageHandler g_previousHandler = nullptr;
QStringList g_startupLines;

void recordStartup(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "editor.startup")
        g_startupLines << message;
    g_previousHandler(type, context, message);
}

} // namespace

TEST(ShellBook, OpensTheFixtureBookAndShowsItsSpreads)
{
    // The milestones are logged once per process: this test's process is its own.
    QLoggingCategory::setFilterRules(QStringLiteral("editor.startup.info=true"));
    g_previousHandler = qInstallMessageHandler(recordStartup);

    BookWorld world;
    ASSERT_TRUE(world.isValid());
    const QString book = world.makeBook("one", 3);
    ASSERT_FALSE(book.isEmpty());
    const QString source = QString::fromUtf8(readAll(book));
    {
        CVGEditor editor;
        world.attach(editor);
        showEditor(editor);
        ASSERT_TRUE(editor.setProjectSource(book));
        CVGPageView *view = editor.pageView();
        ASSERT_TRUE(view->scene);
        EXPECT_FALSE(view->empty);
        // A one-page cover and two spreads of two.
        EXPECT_EQ(view->getCountContainers(), 3);
        EXPECT_EQ(view->getCountPages(), source.count("<PAGE "));
        EXPECT_TRUE(waitUntil([&] { return firstSpreadLoaded(view); }, 20000)) << "the first spread's textures";
        EXPECT_TRUE(waitUntil([&] { return g_startupLines.join('\n').contains("first page painted"); }, 10000))
            << g_startupLines.join('\n').toStdString();
        // In the order the editor reaches them.
        const QString lines = g_startupLines.join('\n');
        EXPECT_LT(lines.indexOf("book open"), lines.indexOf("first page painted")) << lines.toStdString();

        // The canvas shows the book: its middle is not the empty background alone.
        const QImage shot = view->grab().toImage();
        QSet<QRgb> colours;
        for (int x = 0; x < shot.width(); x += 7)
            colours.insert(shot.pixel(x, shot.height() / 3));
        EXPECT_GT(colours.size(), 4) << "a canvas of one colour";
    }
    qInstallMessageHandler(g_previousHandler);
}

TEST(ShellBook, RoundTripsThroughThePageViewAndTheWriter)
{
    BookWorld world;
    ASSERT_TRUE(world.isValid());
    const QString book = world.makeBook("one", 3);
    ASSERT_FALSE(book.isEmpty());
    // The writer also states the spreads' Edit rotation on STAGE.
    QString source = QString::fromUtf8(readAll(book));
    ASSERT_FALSE(source.section("<STAGE", 1).section('>', 0, 0).contains(" r=\""));
    source.replace("<STAGE ", "<STAGE r=\"0.000\" ");
    CVGEditor editor;
    world.attach(editor);
    showEditor(editor);
    ASSERT_TRUE(editor.setProjectSource(book));
    // What the loader learns of a picture (its print quality) goes into the
    // book whenever it comes in: the round trip is compared without it.
    auto pause = std::make_unique<CVGLoaderPause>(editor.pageView());

    const QString shown = run(editor, "editor.getProjectXML()").toString();
    EXPECT_TRUE(sameBookTree(source, shown));
    // Opening rewrote the file; saving again writes the same tree.
    EXPECT_TRUE(sameBookTree(source, projectfile::decodeProject(readAll(book))));
    ASSERT_TRUE(run(editor, "app.saveProjectToFile('book:\\\\\\\\saved.folio')").toBool());
    EXPECT_TRUE(sameBookTree(shown, projectfile::decodeProject(readAll(world.path("one/saved.folio")))));
    // The saved book opens again to the same tree.
    pause.reset();
    ASSERT_TRUE(editor.setProjectSource(world.path("one/saved.folio")));
    pause = std::make_unique<CVGLoaderPause>(editor.pageView());
    EXPECT_TRUE(sameBookTree(shown, editor.pageView()->getProjectXML()));
}

TEST(ShellBook, PoolSheetsAndToolBoxes)
{
    BookWorld world;
    ASSERT_TRUE(world.isValid());
    const QString book = world.makeBook("one", 1);
    ASSERT_FALSE(book.isEmpty());
    CVGEditor editor;
    world.attach(editor);
    showEditor(editor);

    // Before a book: no sheet.
    CVGItemView *pool = editor.pool();
    EXPECT_TRUE(pool->scenes.isEmpty());
    ASSERT_TRUE(editor.setProjectSource(book));

    struct Sheet { const char *caption; CVGImageMode mode; bool style; const char *file; };
    const Sheet sheets[] = {
        {"Фото", imdImage, false, "one/pool/index.xml"},
        {"Рамки", imdMask, true, "one/pool/borders.xml"},
        {"Фоны", imdBackground, true, "one/pool/backgrounds.xml"},
        {"Обложки", imdBackground, true, "one/pool/backgroundscover.xml"},
        {"Украшения", imdClipart, true, "one/pool/cliparts.xml"},
        {"Гаджеты", imdGadget, true, "one/pool/gadgets.xml"},
        {"Шаблоны", imdLayout, false, "one/layouts/index.xml"},
    };
    ASSERT_EQ(pool->scenes.size(), 7);
    for (int i = 0; i < 7; ++i) {
        CVGItemViewScene *s = pool->scenes[i];
        EXPECT_EQ(s->sheetButton ? s->sheetButton->caption : QString(), QString::fromUtf8(sheets[i].caption)) << i;
        EXPECT_EQ(s->mode, sheets[i].mode) << i;
        EXPECT_EQ(s->isStyle, sheets[i].style) << i;
        EXPECT_TRUE(s->saveable) << i;
        EXPECT_TRUE(QFileInfo(world.path(sheets[i].file)).isFile()) << sheets[i].file;
    }
    // The style's sheets hold the style's pictures.
    EXPECT_FALSE(pool->scenes[1]->items.isEmpty()) << "borders";
    EXPECT_EQ(pool->currentScene, pool->scenes[0]);
    EXPECT_EQ(run(editor, "pool.currentSceneCaption()").toString(), QString::fromUtf8("Фото"));

    // Opening the book again gives the same sheets.
    ASSERT_TRUE(editor.setProjectSource(book));
    EXPECT_EQ(pool->scenes.size(), 7);

    // Photos through the script's add path reach the photo sheet and its file.
    QStringList photos;
    for (int i = 0; i < 3; ++i) {
        const QString path = world.path(QString("photo%1.png").arg(i));
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(40 * i, 120, 200));
        ASSERT_TRUE(picture.save(path));
        photos << path;
    }
    ASSERT_TRUE(run(editor, QString("pool.addItemsFromList(['%1'])").arg(photos.join("','"))).toBool());
    CVGItemViewScene *photoSheet = pool->scenes[0];
    EXPECT_EQ(photoSheet->items.size(), 3);
    EXPECT_TRUE(waitUntil([&] {
        for (CVGItem *item : photoSheet->items)
            if (item->getState() != CVGItem::stLoaded)
                return false;
        return true;
    }, 20000));
    EXPECT_TRUE(readAll(world.path("one/pool/index.xml")).contains("photo2.png"));

    // The tool boxes are script widgets over the views' own tool boxes.
    EXPECT_EQ(run(editor, "typeof toolBoxTop + ' ' + typeof toolBoxBottom").toString(), "object object");
    EXPECT_EQ(run(editor, "toolBoxTop.width()").toInt32(), editor.pageView()->toolBox->width());
    EXPECT_EQ(run(editor, "toolBoxBottom.width()").toInt32(), pool->toolBox->width());
    EXPECT_EQ(run(editor, "toolBoxTop.height() > 0 && toolBoxBottom.height() > 0").toBool(), true);
}

TEST(ShellBook, GoesWithWorkInFlight)
{
    BookWorld world;
    ASSERT_TRUE(world.isValid());
    const QString book = world.makeBook("one", 3);
    ASSERT_FALSE(book.isEmpty());
    QPointer<CVGPageView> view;
    QPointer<CVGItemView> pool;
    QPointer<CVGDrag> drag;
    {
        CVGEditor editor;
        world.attach(editor);
        showEditor(editor);
        view = editor.pageView();
        pool = editor.pool();
        drag = editor.dragWindow();
        ASSERT_TRUE(editor.setProjectSource(book));
        // Previews queued, photos being checked and a tick pending.
        ASSERT_TRUE(editor.saveProjectToFile(book));
        QStringList photos;
        for (int i = 0; i < 10; ++i) {
            const QString path = world.path(QString("p%1.png").arg(i));
            QImage picture(640, 480, QImage::Format_RGB32);
            picture.fill(QColor(20 * i, 90, 160));
            ASSERT_TRUE(picture.save(path));
            photos << path;
        }
        ASSERT_TRUE(editor.pool()->addItemsFromList(photos));
        QApplication::processEvents();
    }
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(pool.isNull());
    EXPECT_TRUE(drag.isNull());
    // The next editor of the process starts as the first did.
    CVGEditor again;
    world.attach(again);
    EXPECT_TRUE(again.setProjectSource(book));
}

// With the product's page permissions applied, a click that selects a page
// drew the whole canvas background in the selection frame's colour (the page
// view's GL paint engine shared its programs with the pool's canvas).
TEST(ShellBook, SelectedPageLeavesTheCanvasBackgroundAlone)
{
    BookWorld world;
    ASSERT_TRUE(world.isValid());
    const QString book = world.makeBook("one", 3);
    ASSERT_FALSE(book.isEmpty());
    CVGEditor editor;
    world.attach(editor);
    showEditor(editor);
    ASSERT_TRUE(editor.setProjectSource(book));
    CVGPageView *view = editor.pageView();
    EXPECT_TRUE(view->setPagePermission(QString::fromUtf8(readAll(world.style() + "/meta.xml"))));
    ASSERT_TRUE(waitUntil([&] { return firstSpreadLoaded(view); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return !pageViewAnimating(view); }, 5000)) << "the layout's animations";

    QWidget *port = view->paintBox->canvas->viewport();
    auto *spread = dynamic_cast<CVGGraphicsItem *>(view->scene->containers.value(1));
    ASSERT_TRUE(spread);
    QGraphicsItem *page = spread->childItems().value(0);
    ASSERT_TRUE(page);
    const QPoint at = view->paintBox->canvas->mapFromScene(page->mapToScene(page->boundingRect().center()));
    PaintCount paints(port);
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    // The selection frame fades in; then a paint of the page selected.
    ASSERT_TRUE(waitUntil([&] { return !pageViewAnimating(view); }, 5000)) << "the selection's animations";
    const int painted = paints.count;
    port->update();
    ASSERT_TRUE(waitUntil([&] { return paints.count > painted; }, 5000)) << "a paint after the selection";
    // What the screen shows, read back from the X server.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QRgb background = screen.pixel(port->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(background, qRgb(51, 51, 51)) << std::hex << background;
}

// The refresh tick repainted both canvases every 120 ms whatever they showed,
// so an editor with everything loaded never came to rest.
TEST(ShellBook, TickRepaintsOnlyWhileAWaitSignTurns)
{
    BookWorld world;
    ASSERT_TRUE(world.isValid());
    const QString book = world.makeBook("one", 3);
    ASSERT_FALSE(book.isEmpty());
    CVGEditor editor;
    world.attach(editor);
    showEditor(editor);
    ASSERT_TRUE(editor.setProjectSource(book));
    PaintCount page(editor.pageView()->paintBox->canvas->viewport());
    PaintCount pool(editor.pool()->paintBox->canvas->viewport());
    const auto ticksPaint = [&] {
        page.count = pool.count = 0;
        for (int i = 0; i < 5; ++i) {
            QMetaObject::invokeMethod(&editor, "refreshClick");
            QApplication::processEvents();
        }
        return page.count + pool.count;
    };
    EXPECT_TRUE(waitUntil([&] { return firstSpreadLoaded(editor.pageView()) && ticksPaint() == 0; }, 60000))
        << "still repainting: page " << page.count << ", pool " << pool.count;

    // A wait sign somewhere keeps it turning.
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    editor.pool()->makeup->drawWait1(&painter, QRectF(0, 0, 48, 48), 0);
    QMetaObject::invokeMethod(&editor, "refreshClick");
    EXPECT_TRUE(waitUntil([&] { return pool.count > 0; }));
}
