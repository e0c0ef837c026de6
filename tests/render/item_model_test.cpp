// Page items: levels, deletion states, modes, hibernation, the scene's set-up
// record and the page label. No GL: a wrapper on a null context.
#include "itemtest_helpers.h"

#include "render/cvggimetricanim.h"
#include "render/cvggiopaqanim.h"
#include "render/cvgitemsetup.h"
#include "render/cvgmakeup.h"
#include "render/cvgtexture.h"

#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace itemtest;

// Checks a freshly built item: three distinct ids of 32 uppercase hex digits, an opaque white
// background, every listed factor at 1.0, no red-field fade, a unit clip rect, an unset preview
// size, no cache, and only the load-textures signal already connected.
TEST(ItemModel, FreshItem)
{
    CVGGL gl(nullptr);
    CVGGraphicsItem item(&gl, nullptr);
    // The pattern is anchored at both ends, so an id with braces, dashes or lowercase digits fails
    // the match.
    const QRegularExpression guid(QStringLiteral("^[0-9A-F]{32}$"));
    EXPECT_TRUE(guid.match(item.guid).hasMatch()) << str(item.guid);
    EXPECT_TRUE(guid.match(item.guidMask).hasMatch());
    EXPECT_TRUE(guid.match(item.guidImage).hasMatch());
    EXPECT_NE(item.guid, item.guidMask);
    EXPECT_NE(item.guid, item.guidImage);
    EXPECT_NE(item.guidMask, item.guidImage);
    EXPECT_EQ(item.bgColor, QColor(Qt::white));
    EXPECT_EQ(item.bgColor.alpha(), 255);
    for (double v : {item.opacitySource, item.opacity, item.opacityExtra, item.colorR, item.colorG, item.colorB,
                     item.fadeSource, item.fadeContent, item.fadeText, item.fadePreview, item.scale, item.scaleView})
        EXPECT_EQ(v, 1.0);
    EXPECT_EQ(item.fadeRedField, 0.0);
    EXPECT_EQ(item.rectClipRaw, QRectF(0, 0, 1, 1));
    // QSize(-1, -1) is an invalid size, meaning no preview size has been chosen yet.
    EXPECT_EQ(item.sizePreview, QSize(-1, -1));
    EXPECT_EQ(item.pagesPerContainer, 1);
    EXPECT_TRUE(item.showPlaceholder);
    EXPECT_EQ(item.cacheMode(), QGraphicsItem::NoCache);
    EXPECT_TRUE(item.checkSignalLoadTextures());  // the item's own blocking connection
    // Nothing has connected the change-item signal yet; CVGItemSetup::apply does that in
    // SetUpRecordWiresLikeTheScene.
    EXPECT_FALSE(item.checkSignalChangeItem());
}

// Each row sets the deletion state twice and checks the state that is kept. Per the rows, the
// state only moves forward (0 live, 1 removing, 2 removed): setting 0 after 2 still leaves 2, and
// setting 0 after 1 still leaves 1.
TEST(ItemModel, DeletionStates)
{
    CVGGL gl(nullptr);
    struct Row {
        const char *what;
        int from, set, expected;
        bool visible;
    } rows[] = {
        {"live to removing", 0, 1, 1, true},
        {"live to removed hides", 0, 2, 2, false},
        {"removed stays removed", 2, 0, 2, false},
        {"removing does not go back", 1, 0, 1, true},
        {"removing to removed hides", 1, 2, 2, false},
    };
    for (const Row &r : rows) {
        // A fresh item per row keeps one row's state from carrying over into the next row.
        CVGGraphicsItem item(&gl, nullptr);
        item.setStateDel(CVGGraphicsItem::VGGIStateDel(r.from));
        item.setStateDel(CVGGraphicsItem::VGGIStateDel(r.set));
        EXPECT_EQ(item.stateDel, r.expected) << r.what;
        // Visibility and enabled state move together: both stay true while the item is live or
        // removing, and both turn false once it is removed.
        EXPECT_EQ(item.isVisible(), r.visible) << r.what;
        EXPECT_EQ(item.isEnabled(), r.visible) << r.what;
    }
}

// Hover follows the latest setType: only the page type accepts hover events, and switching to a
// region turns them off again.
TEST(ItemModel, HoverOnlyForPages)
{
    CVGGL gl(nullptr);
    CVGGraphicsItem item(&gl, nullptr);
    EXPECT_FALSE(item.acceptHoverEvents());
    item.setType(CVGGraphicsItem::VGGI_PAGE);
    EXPECT_TRUE(item.acceptHoverEvents());
    item.setType(CVGGraphicsItem::VGGI_REGION);
    EXPECT_FALSE(item.acceptHoverEvents());
}

// getParent(level) returns the item itself when it is already at that level, otherwise the nearest
// ancestor at that level, or nullptr if there is none. Called without an argument, it gives the
// direct parent.
TEST(ItemModel, GetParentByLevel)
{
    CVGGL gl(nullptr);
    Book book(&gl, nullptr);
    CVGGraphicsItem *page = book.page(0);
    CVGGraphicsItem *region = book.region(0, 0);
    EXPECT_EQ(page->getParent(CVGGraphicsItem::VGGI_PAGE), page);
    EXPECT_EQ(region->getParent(CVGGraphicsItem::VGGI_PAGE), page);
    EXPECT_EQ(region->getParent(CVGGraphicsItem::VGGI_CONTAINER), book.spread);
    EXPECT_EQ(book.spread->getParent(CVGGraphicsItem::VGGI_PAGE), nullptr);
    EXPECT_EQ(book.spread->getParent(), nullptr);
    EXPECT_EQ(region->getParent(), page);
}

// Page 2 is marked removed before any order is set. The rows show that the first and last flags
// follow position alone: the removed page is still flagged last, and page 1 is not last even
// though only a removed page follows it.
TEST(ItemModel, FirstAndLastPage)
{
    CVGGL gl(nullptr);
    Book book(&gl, nullptr, 3, 0);
    book.page(2)->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
    struct Row {
        const char *what;
        int page;
        bool first, last;
    } rows[] = {
        {"first live page", 0, true, false},
        {"second of two live pages, a removed page after it", 1, false, false},
        {"removed page, last entry", 2, false, true},
    };
    for (const Row &r : rows) {
        // The flags and the label image are read straight after each page's own setOrderGlobal
        // call.
        book.page(r.page)->setOrderGlobal(r.page);
        EXPECT_EQ(book.page(r.page)->firstPage, r.first) << r.what;
        EXPECT_EQ(book.page(r.page)->lastPage, r.last) << r.what;
        // Each of the three checked pages gets a label image, the removed one included.
        EXPECT_NE(book.page(r.page)->labelImage, nullptr) << r.what;
    }
}

// Edit mode set on the spread reaches both mode and modeNeed of its pages. It also starts a
// red-field fade towards opacity 1 on each page. Regions get no such animation, and a page put
// into edit mode directly gets none either.
TEST(ItemModel, EditingFromTheSpreadFadesMarginsIn)
{
    CVGGL gl(nullptr);
    Book book(&gl, nullptr, 2, 1);
    book.spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
    for (CVGGraphicsItem *page : book.pages) {
        ASSERT_NE(page->animOpaqRedField, nullptr);
        EXPECT_TRUE(page->animOpaqRedField->running);
        EXPECT_EQ(page->animOpaqRedField->toOpacity, 1.0);
        EXPECT_EQ(page->mode, CVGGraphicsItem::VGGI_MODE_EDIT);
        EXPECT_EQ(page->modeNeed, CVGGraphicsItem::VGGI_MODE_EDIT);
    }
    EXPECT_EQ(book.region(0, 0)->animOpaqRedField, nullptr);

    Book other(&gl, nullptr, 1, 0);
    other.page(0)->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
    EXPECT_EQ(other.page(0)->animOpaqRedField, nullptr) << "a page addressed directly does not fade";
}

// Brings a removed, detached region back: it becomes live, is reparented under the given page,
// takes that page's scaleView of 3 and its edit mode, and loses its selection.
TEST(ItemModel, Unhibernate)
{
    CVGGL gl(nullptr);
    Book book(&gl, nullptr, 1, 1);
    book.page(0)->setScaleView(3);
    book.page(0)->mode = CVGGraphicsItem::VGGI_MODE_EDIT;
    CVGGraphicsItem *region = book.region(0, 0);
    region->selected = true;
    region->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
    region->setParentItem(nullptr);

    region->unhibernate(book.page(0));
    EXPECT_EQ(region->stateDel, CVGGraphicsItem::VGGI_LIVE);
    EXPECT_EQ(region->getParent(), book.page(0));
    EXPECT_EQ(region->scaleView, 3.0);
    EXPECT_EQ(region->mode, CVGGraphicsItem::VGGI_MODE_EDIT);
    EXPECT_FALSE(region->selected);
    EXPECT_TRUE(region->isVisible());
    EXPECT_TRUE(region->isEnabled());

    // Without a parent: top-level, own scale and mode kept.
    CVGGraphicsItem lone(&gl, book.page(0));
    lone.scaleView = 5;
    lone.setStateDel(CVGGraphicsItem::VGGI_REMOVING);
    // The item was built under page 0, yet it ends with no parent item, so a null argument
    // detaches it.
    lone.unhibernate(nullptr);
    EXPECT_EQ(lone.parentItem(), nullptr);
    EXPECT_EQ(lone.scaleView, 5.0);
    // Page 0 is in edit mode, yet this item keeps overview mode, because no parent was passed to
    // copy the mode from.
    EXPECT_EQ(lone.mode, CVGGraphicsItem::VGGI_MODE_OVERVIEW);

    // A live item is left alone.
    CVGGraphicsItem live(&gl, nullptr);
    // A live item is not reparented, even when a page is passed.
    live.unhibernate(book.page(0));
    EXPECT_EQ(live.parentItem(), nullptr);
}

// hibernate drops the metric and source-opacity animations. After that, startAnimMetric returns
// false, while startAnimOpaqSource builds a new animation.
TEST(ItemModel, HibernateDropsAnimations)
{
    CVGGL gl(nullptr);
    CVGGraphicsItem item(&gl, nullptr);
    // Setting the metric values is what creates animMetric, as the assertion two lines down
    // confirms.
    item.setAnimMetricValues(QPointF(0, 0), QPointF(10, 0), 1, 1, 1, 1, false);
    item.startAnimOpaqSource(0, 1);
    ASSERT_NE(item.animMetric, nullptr);
    item.hibernate();
    EXPECT_EQ(item.animMetric, nullptr);
    EXPECT_EQ(item.animOpaqSource, nullptr);
    EXPECT_FALSE(item.startAnimMetric());
    EXPECT_TRUE(item.startAnimOpaqSource(0, 1)) << "made again on demand";
}

// The destructor's code 9 comes while the item is whole.
class DestroyWatcher : public QObject
{
    Q_OBJECT
public:
    // True only if animMetric, animOpaqContent, labelImage and textureContent were all still set
    // when the last destroyed code arrived.
    bool sawWhole = false;
    // Counts destroyed codes only; every other code returns before this count.
    int codes = 0;
public slots:
    void slotChangeItem(CVGGraphicsItem *item, int code)
    {
        if (code != CVGGraphicsItem::VGGI_CC_DESTROYED)
            return;
        ++codes;
        sawWhole = item->animMetric && item->animOpaqContent && item->labelImage && item->textureContent;
    }
};

// Builds an item holding a metric animation, a content fade, a label image and a content texture,
// then deletes it. Exactly one destroyed code must arrive, and it must come while all four are
// still present.
TEST(ItemModel, DestroyedCodeComesFirst)
{
    CVGGL gl(nullptr);
    TempBook book;
    DestroyWatcher watcher;
    auto *item = new CVGGraphicsItem(&gl, nullptr);
    // SIGNAL/SLOT string connections are matched at run time, so the signature text must match the
    // declared signal and slot exactly; a mismatch only gives a warning and the watcher never
    // counts.
    QObject::connect(item, SIGNAL(signalChangeItem(CVGGraphicsItem *, int)), &watcher,
                     SLOT(slotChangeItem(CVGGraphicsItem *, int)));
    item->setType(CVGGraphicsItem::VGGI_PAGE);
    item->setAnimMetricValues(QPointF(0, 0), QPointF(1, 1), 1, 1, 1, 1, false);
    item->startAnimOpaqContent(0, 1);
    // On a page, setOrderGlobal is what creates labelImage, which the watcher checks.
    item->setOrderGlobal(0);
    item->setSourceContent(book.path("book/none.jpg"), &book.storage);
    delete item;
    EXPECT_EQ(watcher.codes, 1);
    EXPECT_TRUE(watcher.sawWhole);
}

// Each created item takes the record's wrapper, mode, scales, storage, makeup, callback context
// and change receiver. Type and depth come from the parent: none gives a container at depth 0, a
// container gives a page at 1, a page gives a region at 2.
TEST(ItemModel, SetUpRecordWiresLikeTheScene)
{
    CVGGL gl(nullptr);
    TempBook book;
    CVGMakeup makeup;
    ChangeLog log;
    Breaker breaker;
    CVGItemSetup setup;
    setup.gl = &gl;
    setup.mode = CVGGraphicsItem::VGGI_MODE_EDIT;
    setup.scaleView = 2;
    setup.scale = 0.5;
    setup.storage = &book.storage;
    setup.makeup = &makeup;
    setup.loadCallback = &Breaker::call;
    setup.loadCallbackContext = &breaker;
    setup.changeReceiver = &log;

    CVGGraphicsItem *spread = setup.create(nullptr);
    CVGGraphicsItem *page = setup.create(spread);
    CVGGraphicsItem *region = setup.create(page);
    struct Row {
        const char *what;
        CVGGraphicsItem *item;
        int depth, type;
    } rows[] = {
        {"no parent: spread", spread, 0, CVGGraphicsItem::VGGI_CONTAINER},
        {"under a spread: page", page, 1, CVGGraphicsItem::VGGI_PAGE},
        {"under a page: region", region, 2, CVGGraphicsItem::VGGI_REGION},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.item->depth, r.depth) << r.what;
        EXPECT_EQ(r.item->type, r.type) << r.what;
        EXPECT_EQ(r.item->mode, CVGGraphicsItem::VGGI_MODE_EDIT) << r.what;
        EXPECT_EQ(r.item->storage, &book.storage) << r.what;
        EXPECT_EQ(r.item->makeup, &makeup) << r.what;
        EXPECT_EQ(r.item->loadCallbackContext, &breaker) << r.what;
        EXPECT_EQ(r.item->scaleView, 2.0) << r.what;
        EXPECT_EQ(r.item->scale, 0.5) << r.what;
    }
    // Adopting again does not connect twice.
    setup.apply(page);
    page->doSignalChangeItem(CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED);
    EXPECT_EQ(log.count(page, CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 1);
    EXPECT_TRUE(page->loadCallbackCall());
    // QGraphicsItem deletes its child items with it, so deleting the spread also removes the page
    // and the region, and all three report destroyed.
    delete spread;
    EXPECT_EQ(log.count(nullptr, CVGGraphicsItem::VGGI_CC_DESTROYED), 3);
}

// On the GUI thread the report runs at once: a blocking queued emit to its
// own thread would never be delivered.
TEST(ItemModel, ReportOnTheGuiThreadRunsAtOnce)
{
    CVGGL gl(nullptr);
    Book book(&gl, nullptr, 1, 0);
    // On the GUI thread the report is logged at once, with no event loop running.
    book.page(0)->doSignalLoadTextures();
    EXPECT_EQ(book.log.count(book.page(0), CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 1);
    book.page(0)->check();  // a loader pass on the GUI thread reports the same way
    // Two calls give two entries, so each pass reports exactly once.
    EXPECT_EQ(book.log.count(book.page(0), CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 2);
}

// Without any wrapper an item still keeps, loads and paints its overview.
TEST(ItemModel, NoWrapperAtAll)
{
    TempBook book;
    // Passes nullptr where the other tests pass a wrapper, so loading, painting and previewing
    // here all run without one.
    Book pages(nullptr, &book.storage, 1, 1);
    CVGGraphicsItem *region = pages.region(0, 0);
    region->setSourceContent(writeImage(book.path("book/a.png"), plain(20, 20, Qt::red)));
    ASSERT_TRUE(region->loadTextureContent());
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE);
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    pages.page(0)->paint(&painter, nullptr, nullptr);
    // Rendering content with no wrapper must return without touching the loaded state checked
    // below.
    region->reenderContent(region->vertexes, region->contentVertexes, region->textureVertexes, 0, 0);
    painter.end();
    pages.page(0)->paintToPreview(QSize(100, 50), true);
    // paintToPreview makes no preview without a wrapper.
    EXPECT_EQ(pages.page(0)->preview, nullptr);
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE) << "nothing rendered, nothing released";
}

// An empty name, or a name that is exactly the placeholder, gives the fixed default label with
// order + 1, so order 4 gives 5. A placeholder inside text is replaced at every occurrence (order
// 0 gives "Page 1 of 1"), and matching is case-sensitive.
TEST(ItemModel, LabelText)
{
    struct Row {
        const char *what;
        QString name;
        int order;
        QString label;
    } rows[] = {
        {"no name", QString(), 4, QString::fromUtf8("c\u0442\u0440. 5")},
        {"the placeholder alone", QStringLiteral("%PAGE_NUM%"), 4, QString::fromUtf8("c\u0442\u0440. 5")},
        {"placeholder among words", QStringLiteral("Page %PAGE_NUM% of %PAGE_NUM%"), 0, QStringLiteral("Page 1 of 1")},
        {"a plain name", QStringLiteral("Cover"), 4, QStringLiteral("Cover")},
        {"placeholder case matters", QStringLiteral("%page_num%"), 4, QStringLiteral("%page_num%")},
    };
    for (const Row &r : rows)
        EXPECT_EQ(CVGGraphicsItem::labelText(r.name, r.order), r.label) << r.what;
    // The first letter is the Latin c, the rest Cyrillic.
    const QString label = CVGGraphicsItem::labelText(QString(), 0);
    EXPECT_EQ(label.at(0).unicode(), 'c');
    EXPECT_EQ(label.at(1).script(), QChar::Script_Cyrillic);
    EXPECT_EQ(label.at(2).script(), QChar::Script_Cyrillic);
}

namespace {

// Pixels of the light label face in `image`: brighter than the box (26) and
// the text's shadow (70); antialiased edges make the face itself vary.
int facePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 120)
                ++n;
    return n;
}

} // namespace

// The rows fit a box width equal to the page width minus 20, floored at 0 and capped at the label
// image's width plus 20. So 21 gives 1 and 10 gives 0, both with no face drawn, while 300 gives
// the full image width plus 20.
TEST(ItemModel, LabelBoxNeverNegative)
{
    CVGGL gl(nullptr);
    CVGMakeup makeup;
    struct Row {
        const char *what;
        double width;
        bool textShown;
        double boxWidth;  // -1: the image's width + 20
    } rows[] = {
        {"wide page", 300, true, -1},
        {"page narrower than the box margins", 10, false, 0},
        {"page just wider than the margins", 21, false, 1},
    };
    for (const Row &r : rows) {
        CVGGraphicsItem page(&gl, nullptr);
        page.setType(CVGGraphicsItem::VGGI_PAGE);
        page.makeup = &makeup;
        page.setRect(QRectF(0, 0, r.width, 100));
        // setOrderGlobal creates labelImage, which the expected width below reads.
        page.setOrderGlobal(0);
        QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
        // A black fill means that any pixel facePixels counts was drawn by drawLabel.
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        painter.translate(200, 100);
        page.drawLabel(&painter);
        painter.end();
        // For a label image 40 pixels wide, a negative boxWidth gives an expected width of 60.
        const double expected = r.boxWidth < 0 ? page.labelImage->width() + 20 : r.boxWidth;
        EXPECT_NEAR(page.rectLabel.width(), expected, 1e-9) << r.what;
        EXPECT_EQ(facePixels(canvas) > 0, r.textShown) << r.what;
    }
}

#include "item_model_test.moc"
