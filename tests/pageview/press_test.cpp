// Presses through the view's selection rules in both modes, the long press
// that picks a photo up, the context-menu query read by a script, and the
// zoom and scroll widgets' edge cases.
#include "commandfixture.h"

#include "../common/bookfixture.h"

#include <controls/cvgctrlpage.h>
#include <controls/cvgdrag.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewdrivenscroll.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <pageview/cvgpageviewscene.h>
#include <pageview/cvgpageviewtoolbox.h>
#include <pageview/cvgpageviewtoolboxscaleslider.h>
#include <pool/cvgscrollstyle.h>
#include <pool/cvgsliderstyle.h>
#include <render/cvggraphicsitem.h>
#include <script/cvgscriptengine.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace viewtest;
using namespace cmdtest;

namespace {

// Sorted, so a row can list the expected names in book order whatever order the selection holds
// them in; with nothing selected the list is empty.
QStringList selectedNames(CVGPageViewScene *s)
{
    QStringList out;
    for (QGraphicsItem *g : s->ctrl->getItems())
        out.append(item(g)->name);
    out.sort();
    return out;
}

// Each row opens a fresh view with three spreads of two pages named A to F, so no selection or
// clicked page carries over between rows. It makes the row's presses in turn, then compares the
// sorted selection with the row's list and the last press's result with `lastResult`. A press
// whose name is empty goes to (-500, -500), which no page covers, so it lands on the background.
TEST(Presses, PreviewSelectionRules)
{
    using Press = QPair<QString, Qt::KeyboardModifiers>;
    struct Row
    {
        const char *what;
        QList<Press> presses;
        QStringList selected;
        // The return of the final press only: each press overwrites `result`, so earlier results
        // are never checked.
        bool lastResult;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // The expected sets follow book order: a plain press on B, then Shift on E, gives B, C, D and
    // E, both ends included.
    const QList<Row> rows{
        {"a plain press selects the page", {{"B", none}}, {"B"}, true},
        {"a plain press on the selection goes to its frame", {{"B", none}, {"B", none}}, {"B"}, false},
        {"Command adds and removes", {{"B", none}, {"D", ctrl}}, {"B", "D"}, true},
        {"Command on a selected page removes it", {{"B", none}, {"D", ctrl}, {"B", ctrl}}, {"D"}, true},
        {"Shift selects the range", {{"B", none}, {"E", shift}}, {"B", "C", "D", "E"}, true},
        {"a range stops after a selected page", {{"D", none}, {"B", ctrl}, {"F", shift}}, {"B", "C", "D"}, true},
        {"the background clears", {{"B", none}, {"", none}}, {}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        View v;
        CVGPageViewScene *s = openNamed(v, {2, 2, 2}, productMeta(0, 100, 0, false), {"A", "B", "C", "D", "E", "F"});
        bool result = false;
        for (const Press &p : row.presses) {
            // The fallback point is kept when the name is empty or matches no page.
            QPointF at(-500, -500);
            for (CVGGraphicsItem *page : pages(s))
                if (page->name == p.first)
                    at = centre(page);
            result = press(v.view.get(), at, p.second);
            // Settling after every press lets the view finish handling one press before the next
            // one reads its state.
            settle(v.view.get());
        }
        EXPECT_EQ(selectedNames(s), row.selected);
        EXPECT_EQ(result, row.lastResult);
    }
}

// B is selected and stays the clicked page, but it is taken out of `pagesAll`. A Shift press on E
// then has no range start in the book, so it selects E alone and returns true, as a plain press
// would.
TEST(Presses, ShiftWithAPageGoneFromTheBookIsAPlainPress)
{
    View v;
    CVGPageViewScene *s = openNamed(v, {2, 2, 2}, productMeta(0, 100, 0, false), {"A", "B", "C", "D", "E", "F"});
    CVGGraphicsItem *b = pages(s).at(1);
    CVGGraphicsItem *e = pages(s).at(4);
    press(v.view.get(), centre(b));
    settle(v.view.get());
    {
        // The scene's mutex is held while `pagesAll` changes.
        QMutexLocker lock(&s->mutex);
        s->pagesAll.removeAll(b);   // as after a deletion that kept the pointer
    }
    // Set explicitly so the Shift range would start at a page the book no longer lists.
    s->clickedPage = b;
    EXPECT_TRUE(press(v.view.get(), centre(e), Qt::ShiftModifier));
    EXPECT_EQ(s->ctrl->getItems(), QList<QGraphicsItem *>{e});
}

// Unlike the preview table, these rows run in sequence on one view. Each row starts from the
// selection, clicked page and clicked item the row before it left. The left page holds two photos
// and a makeup item, named r20, r100 and r150 after their x positions.
TEST(Presses, EditSelectionRules)
{
    View v;
    CVGPageViewScene *s = openNamed(v, {2}, productMeta(0, 100, 0, false), {"L", "R"});
    CVGGraphicsItem *left = pages(s).at(0);
    CVGGraphicsItem *right = pages(s).at(1);
    // The name comes from the rectangle's x, so the item at (20, 20) is "r20".
    auto add = [&](const QRectF &r, int kind) {
        CVGGraphicsItem *i = s->createItem(left);
        i->kind = kind;
        i->setRect(r);
        i->name = QStringLiteral("r%1").arg(r.x());
        return i;
    };
    CVGGraphicsItem *r1 = add(QRectF(20, 20, 50, 50), CVGGraphicsItem::VGGI_KIND_IMAGE);
    CVGGraphicsItem *r2 = add(QRectF(100, 150, 50, 50), CVGGraphicsItem::VGGI_KIND_IMAGE);
    CVGGraphicsItem *makeup = add(QRectF(150, 20, 40, 40), CVGGraphicsItem::VGGI_KIND_MAKEUP);
    // Edit mode is entered after the items exist, so they belong to the spread being edited.
    ASSERT_TRUE(v.edit(item(s->containers.at(0))));
    // The right page is locked only once Edit is open, and the locked-page row expects its press
    // to leave the selection and clicked page as they were.
    right->lock = 1;
    struct Row
    {
        const char *what;
        QPointF at;
        Qt::KeyboardModifiers mods;
        bool result;
        QList<QGraphicsItem *> selected;
        CVGGraphicsItem *clickedPage;
        CVGGraphicsItem *clickedItem;
    };
    const QList<Row> rows{
        {"a press on an item selects it", centre(r1), Qt::NoModifier, true, {r1}, left, r1},
        {"again: the frame moves it", centre(r1), Qt::NoModifier, false, {r1}, left, r1},
        {"Command adds an item", centre(r2), Qt::ControlModifier, true, {r1, r2}, left, r2},
        {"Shift adds nothing", centre(r1), Qt::ShiftModifier, false, {r1, r2}, left, r1},
        {"makeup is never selected: the page is", centre(makeup), Qt::NoModifier, true, {left}, left, nullptr},
        {"a locked page: nothing, the last press kept", centre(right), Qt::NoModifier, false, {left}, left, nullptr},
        {"outside every spread and label: nothing", QPointF(-5000, -5000), Qt::NoModifier, true, {}, nullptr,
         nullptr},
        {"the label below a page selects it", left->mapToScene(left->rectLabel.center()), Qt::NoModifier, true,
         {left}, left, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(press(v.view.get(), row.at, row.mods), row.result);
        settle(v.view.get());
        EXPECT_EQ(s->ctrl->getItems(), row.selected);
        EXPECT_EQ(s->clickedPage, row.clickedPage);
        EXPECT_EQ(s->clickedItem, row.clickedItem);
    }
}

// For each pixel format the test saves a 100 x 130 PNG, places it as a photo and waits for it to
// load in Edit. It then fakes a long press by arming it and calling the parent timer step by hand,
// so the tick count is exact.
TEST(Presses, LongPressPicksThePhotoUpOnTheTenthTick)
{
    // 100 x 130: 98 x 128 pixels at drag size, rows of 294 (colour) or 98
    // (grey) bytes, neither a multiple of 4.
    struct Row
    {
        const char *what;
        QImage::Format format;
        QColor colour;
    };
    const Row rows[] = {
        {"colour", QImage::Format_RGB888, QColor(200, 40, 90)},
        {"grey", QImage::Format_Grayscale8, QColor(130, 130, 130)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Photos inside the book: a book opens nothing outside its folders.
        QTemporaryDir dir(bookfixture::bookFolder() + QStringLiteral("/photos-XXXXXX"));
        QImage picture(100, 130, row.format);
        picture.fill(row.colour);
        const QString path = dir.filePath(QStringLiteral("odd.png"));
        ASSERT_TRUE(picture.save(path, "PNG"));
        View v;
        CVGPageViewScene *s = openNamed(v, {2}, productMeta(0, 100, 0, false));
        CVGGraphicsItem *page = pages(s).at(0);
        CVGGraphicsItem *photo = v.addPhoto(page, QRectF(20, 20, 100, 130), path, QRectF(0, 0, 100, 130));
        ASSERT_TRUE(v.edit(item(s->containers.at(0))));
        ASSERT_TRUE(waitUntil([&]() { return photo->stateContent == CVGGraphicsItem::VGGI_LOAD_DONE; }, 5000));

        // An empty selection: nothing.
        v.view->releaseControls();
        // With no controls there is nothing to pick up, so a tap leaves no drag running.
        v.view->mouseTapEvent(&v.view->pressEvent);
        EXPECT_FALSE(v.view->dragActive);

        // The press selects the photo. The press position, arming flag and tick counter are then
        // set by hand, so counting starts from zero at the photo's centre.
        press(v.view.get(), centre(photo));
        v.view->pressEvent.setScenePos(centre(photo));
        v.view->longPressArmed = true;
        v.view->tickCount = 0;
        // Nine ticks must not start the drag; the tenth must.
        for (int tick = 1; tick <= 9; ++tick)
            v.view->parentTimerEvent();
        EXPECT_FALSE(v.view->dragActive) << "9 ticks";
        v.view->parentTimerEvent();
        ASSERT_TRUE(v.view->dragActive) << "the 10th tick";
        const QImage got = v.drag->image;
        ASSERT_EQ(got.size(), QSize(98, 128));
        // Resampling a flat colour rounds by at most one step.
        for (const QPoint &p : {QPoint(0, 0), QPoint(97, 64), QPoint(50, 127)}) {
            const QColor c = got.pixelColor(p);
            EXPECT_NEAR(c.red(), row.colour.red(), 1);
            EXPECT_NEAR(c.green(), row.colour.green(), 1);
            EXPECT_NEAR(c.blue(), row.colour.blue(), 1);
        }
        // The drag is ended and released so the next format starts with no drag active.
        v.view->dragActive = false;
        v.drag->release();
    }
}

// A local engine is put in the global `scriptEngine`. The script connects to `signalQueryMenu`,
// copies the context's fields into `got` and keeps the context object itself in `kept`. Each query
// selects one item alone before asking.
TEST(ContextMenu, AScriptReadsTheContext)
{
    CVGScriptEngine engine;
    // Reset at the end of the test, before `engine` goes out of scope, so the global never points
    // at a destroyed engine.
    scriptEngine = &engine;
    View v;
    CVGPageViewScene *s = openNamed(v, {2}, productMeta(0, 100, 0, false));
    CVGGraphicsItem *page = pages(s).at(0);
    auto add = [&](int kind) {
        CVGGraphicsItem *i = s->createItem(page);
        i->kind = kind;
        i->setRect(QRectF(20, 20, 50, 50));
        return i;
    };
    CVGGraphicsItem *gadget = add(CVGGraphicsItem::VGGI_KIND_GADGET);
    // Opacity 0.5 is expected back as 128: 0.5 x 255 = 127.5, rounded up.
    gadget->opacity = 0.5;
    // A key with a double quote and a value with a backslash: the script runs `JSON.parse` on
    // `params()` and reads the key back, so both must come through escaped.
    gadget->params = {{QStringLiteral("a\"b"), QStringLiteral("x\\y")}, {QStringLiteral("year"), QStringLiteral("2015")}};
    CVGGraphicsItem *text = add(CVGGraphicsItem::VGGI_KIND_TEXT);
    text->text.align = Qt::AlignHCenter | Qt::AlignVCenter;
    CVGGraphicsItem *makeup = add(CVGGraphicsItem::VGGI_KIND_MAKEUP);
    makeup->opacity = 0.2;
    ASSERT_TRUE(v.edit(item(s->containers.at(0))));
    engine.globalObject().setProperty(QStringLiteral("editor"), engine.newQObject(v.view.get()));
    engine.evaluate(QStringLiteral(
        "var got = null; var kept = null;"
        "editor.signalQueryMenu.connect(function(c) {"
        "  var p = c.params() === '' ? {} : JSON.parse(c.params());"
        "  got = {context: c.context(), mode: c.mode(), type: c.selectedType(), content: c.selectedContentType(),"
        "         opaq: c.opaq(), align: c.textAlign(), keys: Object.keys(p).join('|'), quoted: p['a\"b'],"
        "         x: c.pos().x(), count: c.selectedCount()};"
        "  kept = c; });"));
    ASSERT_FALSE(engine.hasUncaughtException()) << engine.uncaughtException().toString().toStdString();
    // Clears `got` first, so a query that emits nothing leaves it null rather than holding the
    // previous item's answers.
    auto ask = [&](CVGGraphicsItem *i) {
        engine.evaluate(QStringLiteral("got = null;"));
        v.view->setItemsToControl({i});
        v.view->calcControls(nullptr);
        // The x of this point, 321, is read back through `c.pos().x()`.
        v.view->queryMenu(QPoint(321, 45));
    };
    auto read = [&](const char *field) { return engine.evaluate(QStringLiteral("got.") + QLatin1String(field)); };

    ask(gadget);
    EXPECT_EQ(read("context").toString(), QStringLiteral("editor"));
    EXPECT_EQ(read("mode").toString(), QStringLiteral("edit"));
    EXPECT_EQ(read("content").toString(), QStringLiteral("gadget"));
    EXPECT_EQ(read("opaq").toInt32(), 128);
    EXPECT_EQ(read("keys").toString(), QStringLiteral("a\"b|year")) << "stored order";
    EXPECT_EQ(read("quoted").toString(), QStringLiteral("x\\y"));
    EXPECT_EQ(read("x").toInt32(), 321);
    ask(text);
    EXPECT_EQ(read("align").toInt32(), 1);
    ask(makeup);
    EXPECT_EQ(read("content").toString(), QStringLiteral("makeup"));
    EXPECT_EQ(read("opaq").toInt32(), 255) << "a makeup item reports defaults";

    // The kept wrapper outlived its context: a script error, not a crash.
    engine.evaluate(QStringLiteral("kept.opaq()"));
    EXPECT_TRUE(engine.hasUncaughtException());
    // Cleared so the remaining evaluations do not see the expected error.
    engine.clearExceptions();

    // The spy counts emissions for the two cases that must emit nothing.
    QSignalSpy spy(v.view.get(), &CVGPageView::signalQueryMenu);
    // A nonzero page drag state holds the query back.
    s->ctrlPage->dragState = 1;
    v.view->queryMenu(QPoint());
    EXPECT_EQ(spy.count(), 0) << "while pages are dragged";
    s->ctrlPage->dragState = 0;
    scriptEngine = nullptr;
    v.view->queryMenu(QPoint());
    EXPECT_EQ(spy.count(), 0) << "without a script engine";
}

// The slider and the horizontal driven scroll bar must carry the project's styles. Zoom ranges
// that leave no room to move, one step or a minimum equal to the maximum, must leave the preview
// scale unchanged. Busy periods must extend rather than overlap.
TEST(Widgets, StylesZoomGuardsAndBusyPeriods)
{
    View v;
    CVGPageViewScene *s = openNamed(v, {2, 2}, productMeta(0, 100, 0, false));
    ASSERT_NE(s, nullptr);
    EXPECT_NE(dynamic_cast<CVGSliderStyle *>(v.view->toolBox->slider->style()), nullptr);
    EXPECT_NE(dynamic_cast<CVGScrollStyle *>(v.view->paintBox->driven(Qt::Horizontal)->style()), nullptr);

    struct Row
    {
        const char *what;
        double minimum, maximum;
        int steps;
    };
    for (const Row &row : {Row{"one position", 0.3, 1.0, 1}, Row{"minimum = maximum", 0.5, 0.5, 5}}) {
        SCOPED_TRACE(row.what);
        v.view->toolBox->minimum = row.minimum;
        v.view->toolBox->maximum = row.maximum;
        v.view->toolBox->stepCount = row.steps;
        const double before = v.view->scalePreview;
        v.view->setScale(0.7);
        EXPECT_EQ(v.view->scalePreview, before);
    }

    // Two busy periods 500 ms apart end 1000 ms after the second start.
    v.view->setIdle(CVGPageView::VGPV_IDLE_BUSY, 1000);
    pump(500);
    v.view->setIdle(CVGPageView::VGPV_IDLE_BUSY, 1000);
    // At 1200 ms the first period, 1000 ms from its start, would be over, but the second still has
    // 300 ms to run.
    pump(700);
    EXPECT_EQ(v.view->idle.load(), int(CVGPageView::VGPV_IDLE_BUSY));
    EXPECT_TRUE(waitUntil([&]() { return v.view->idle.load() == int(CVGPageView::VGPV_IDLE_NORMAL); }, 1500));
}

// Edit at the largest zoom gives the vertical driven bar a range of more than 10. Moving the bar
// must store the value in `panV` while the canvas's master scroll position stays where it was.
TEST(Widgets, EditBarStoresItsValueWithoutScrollingTheCanvas)
{
    View v(QSize(500, 400));
    CVGPageViewScene *s = openNamed(v, {2, 2}, productMeta(0, 100, 0, false));
    ASSERT_TRUE(v.edit(item(s->containers.at(0))));
    v.view->setScale(v.view->scaleMaxEdit);
    settle(v.view.get());
    CVGPageViewDrivenScroll *bar = v.view->paintBox->driven(Qt::Vertical);
    ASSERT_GT(bar->maximum(), 10);
    const int canvas = v.view->paintBox->getPosMasterScroll(Qt::Vertical);
    bar->setValue(bar->minimum() + 10);
    EXPECT_EQ(v.view->panV, bar->minimum() + 10);
    EXPECT_EQ(v.view->paintBox->getPosMasterScroll(Qt::Vertical), canvas);
}

} // namespace
