// The geometry control's commands on the selection: properties, deletion,
// clearing a source picture, a picture or both, and the stacking order.
#include "controls_harness.h"

#include "../common/bookfixture.h"

#include <controls/uiwait.h>
#include <storage/cvgstorage.h>

#include <QCoreApplication>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The clearing commands wait for their fades: the test plays them at once.
struct SettleWaits
{
    // Each step of a UI wait runs h.settle(). Declared after the harness, this object is destroyed
    // first, so the hook, which holds a reference to h, is cleared before h goes.
    explicit SettleWaits(ControlsHarness &h)
    {
        setUiWaitStepHookForTest([&h] { h.settle(); });
    }
    ~SettleWaits() { setUiWaitStepHookForTest(nullptr); }
};

// Lists the names of the page's region children in stacking order, lowest first; children that are
// not CVGGraphicsItem are skipped.
QStringList order(CVGGraphicsItem *page)
{
    QStringList out;
    for (QGraphicsItem *g : page->childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(g))
            out << c->name;
    return out;
}

// Page 0 holds only the named items, stacked in the given order (lowest first).
void keepOnly(ControlsHarness &h, const QStringList &names)
{
    CVGGraphicsItem *page = h.page(0);
    h.pauseLoader();   // it walks the children
    // Deletes each region whose name is not listed.
    for (QGraphicsItem *g : page->childItems()) {
        auto *c = dynamic_cast<CVGGraphicsItem *>(g);
        if (c && !names.contains(c->name))
            h.scene->deleteItem(c);
    }
    h.resumeLoader();
    // From the second-highest name down, each named item is put just below the next: for {a, b,
    // c}, b goes below c, then a below b.
    for (int i = names.size() - 2; i >= 0; --i)
        h.region(0, names[i])->stackBefore(h.region(0, names[i + 1]));
}

// Page 0 keeps only `start` (in that order, the caption as vector text) and
// the control handles `handled`.
void stage(ControlsHarness &h, const QStringList &start, const QStringList &handled)
{
    keepOnly(h, start);
    // The caption is made vector text only when keepOnly kept it.
    if (CVGGraphicsItem *c = h.region(0, "caption"))
        c->setVectorText(true);
    QList<CVGGraphicsItem *> sel;
    for (const QString &n : handled)
        sel << h.region(0, n);
    h.select(sel);
}

} // namespace

TEST(Commands, Properties)
{
    // Each row runs one command on a photo and a caption selected together, then checks the stored
    // values. Colour channels are n/255: green 51 gives 0.2 and blue -5 gives about -0.0196. Red
    // 300 is capped at 1.0, while opacity 300 stays 300/255. Align 1 expects 132, which is
    // Qt::AlignHCenter (4) plus Qt::AlignVCenter (128); align 5 expects left. The background
    // colour's 0x80 alpha is dropped, so the expected QColor is opaque.
    struct Row {
        const char *what;
        std::function<void(CVGCtrlGeom *)> command;
        std::function<bool(CVGGraphicsItem *image, CVGGraphicsItem *text)> check;
    } rows[] = {
        {"opacity 128", [](CVGCtrlGeom *g) { g->setOpaqItem(128); },
         [](CVGGraphicsItem *i, CVGGraphicsItem *t) { return i->opacity == 128 / 255.0 && t->opacity == 128 / 255.0; }},
        {"opacity 300 is stored as given", [](CVGCtrlGeom *g) { g->setOpaqItem(300); },
         [](CVGGraphicsItem *i, CVGGraphicsItem *) { return i->opacity == 300 / 255.0; }},
        {"red 300 is capped", [](CVGCtrlGeom *g) { g->setRItem(300); },
         [](CVGGraphicsItem *i, CVGGraphicsItem *) { return i->colorR == 1.0; }},
        {"green 51", [](CVGCtrlGeom *g) { g->setGItem(51); },
         [](CVGGraphicsItem *i, CVGGraphicsItem *) { return i->colorG == 0.2; }},
        {"blue -5 is stored", [](CVGCtrlGeom *g) { g->setBItem(-5); },
         [](CVGGraphicsItem *i, CVGGraphicsItem *) { return i->colorB == -5 / 255.0; }},
        {"mirror 2", [](CVGCtrlGeom *g) { g->setMirrorItem(2); },
         [](CVGGraphicsItem *i, CVGGraphicsItem *) { return i->mirror == 2; }},
        {"mirror 9 changes nothing", [](CVGCtrlGeom *g) { g->setMirrorItem(9); },
         [](CVGGraphicsItem *i, CVGGraphicsItem *) { return i->mirror == 0; }},
        {"background colour, opaque", [](CVGCtrlGeom *g) { g->setBgColorItem(0x80112233u); },
         [](CVGGraphicsItem *i, CVGGraphicsItem *) { return i->bgColor == QColor(0x11, 0x22, 0x33); }},
        {"align 1 centres", [](CVGCtrlGeom *g) { g->setTextAlignItem(1); },
         [](CVGGraphicsItem *, CVGGraphicsItem *t) { return t->text.align == 132; }},
        {"align 5 is left", [](CVGCtrlGeom *g) { g->setTextAlignItem(5); },
         [](CVGGraphicsItem *, CVGGraphicsItem *t) { return t->text.align == Qt::AlignLeft; }},
        {"text colour changes only the text", [](CVGCtrlGeom *g) { g->setTextColorItem(0x00FF00); },
         [](CVGGraphicsItem *i, CVGGraphicsItem *t) { return t->text.color == QColor(0, 255, 0) && i->text.color == QColor(Qt::black); }},
        {"text size", [](CVGCtrlGeom *g) { g->setTextSizeItem(20); },
         [](CVGGraphicsItem *, CVGGraphicsItem *t) { return t->text.fontSize == 20; }},
        {"text", [](CVGCtrlGeom *g) { g->setTextItem(QStringLiteral("new")); },
         [](CVGGraphicsItem *, CVGGraphicsItem *t) { return t->text.sourceText == QLatin1String("new"); }},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        CVGGraphicsItem *image = h.region(0, "photo");
        CVGGraphicsItem *text = h.region(0, "caption");
        // Opacity is set to 1 first so the opacity rows start from a known value.
        image->opacity = 1.0;
        h.select({image, text});
        r.command(h.geom);
        EXPECT_TRUE(r.check(image, text)) << r.what;
        // No command may drop either item from the selection.
        EXPECT_EQ(h.geom->getItems().size(), 2) << r.what;
    }
}

TEST(Commands, DeleteNeverAPage)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    CVGGraphicsItem *a = h.region(0, "photo");
    CVGGraphicsItem *b = h.region(0, "small 0");
    // The page itself is in the selection, next to two regions.
    h.geom->setItems({a, b, h.page(0)});
    h.geom->updateItems(2, 0, nullptr);
    // Deletion marks the two regions as being removed and leaves the page live. The regions stay
    // in the scene, but they leave the selection and lose their selected flag.
    h.geom->delItem();
    EXPECT_EQ(a->stateDel, int(CVGGraphicsItem::VGGI_REMOVING));
    EXPECT_EQ(b->stateDel, int(CVGGraphicsItem::VGGI_REMOVING));
    EXPECT_EQ(h.page(0)->stateDel, int(CVGGraphicsItem::VGGI_LIVE));
    EXPECT_EQ(a->scene(), h.scene) << "kept for undo";
    EXPECT_FALSE(h.geom->getItems().contains(a));
    EXPECT_FALSE(a->selected);
}

TEST(Commands, Clearing)
{
    struct Row {
        const char *what;
        // Each row calls a clearing member through a pointer to member and states which of the two
        // pictures it must remove.
        void (CVGCtrlGeom::*command)();
        bool sourceGone, pictureGone;
    } rows[] = {
        {"source picture", &CVGCtrlGeom::clearItemSource, true, false},
        {"picture", &CVGCtrlGeom::clearItemContent, false, true},
        {"both", &CVGCtrlGeom::clearItem, true, true},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        SettleWaits waits(h);
        CVGGraphicsItem *item = h.region(0, QStringLiteral("фото 0"));
        ASSERT_TRUE(item);
        ASSERT_NE(item->stateSrc, int(CVGGraphicsItem::VGGI_LOAD_NONE));
        ASSERT_NE(item->stateContent, int(CVGGraphicsItem::VGGI_LOAD_NONE));
        // A clip smaller than the item, as its border's opaque part gives.
        item->setRectClipRaw(QRectF(0.1, 0.1, 0.8, 0.8));
        const QByteArray srcKey = item->hashUseSrc;
        const QByteArray contentKey = item->hashUseContent;
        // These are the use counts of both picture keys in the shared storage before the command.
        // A cleared picture must lower its own count by exactly one and leave the other count
        // alone.
        const int srcUses = bookfixture::storage().valieHashBookUse(srcKey);
        const int contentUses = bookfixture::storage().valieHashBookUse(contentKey);
        h.select({item});
        (h.geom->*r.command)();
        EXPECT_EQ(item->getSrcEncode().isEmpty(), r.sourceGone) << r.what;
        EXPECT_EQ(item->getSrcContentEncode().isEmpty(), r.pictureGone) << r.what;
        EXPECT_EQ(bookfixture::storage().valieHashBookUse(srcKey), srcUses - (r.sourceGone ? 1 : 0)) << r.what;
        EXPECT_EQ(bookfixture::storage().valieHashBookUse(contentKey), contentUses - (r.pictureGone ? 1 : 0))
            << r.what;
        // Both fades must end at 1 once the command returns.
        EXPECT_EQ(item->fadeSource, 1.0);
        EXPECT_EQ(item->fadeContent, 1.0);
        if (r.sourceGone) {
            // Without a source picture, the clip goes back to the whole item.
            EXPECT_EQ(item->rectClipRaw, QRectF(0, 0, 1, 1)) << r.what;
        }
        if (r.pictureGone) {
            EXPECT_EQ(item->scaleContent, 1.0) << r.what;
        }
        if (r.sourceGone && !r.pictureGone) {
            // The picture grew to cover the whole item.
            EXPECT_LE(item->rectContent.left(), 1e-6);
            EXPECT_GE(item->rectContent.right(), item->rect.width() - 1e-6);
        }
    }
}

// Each row keeps only `start` on page 0 in that order, selects `handled` and moves it one step;
// `expect` is the order afterwards, lowest first. In "two runs", small 0 passes photo and tilted
// passes small 1, each by one place.
TEST(Commands, StackingOneStep)
{
    struct Row {
        const char *what;
        QStringList start;
        QStringList handled;
        bool up;
        QStringList expect;
    } rows[] = {
        {"up past one", {"photo", "small 0", "small 1"}, {"small 0"}, true, {"photo", "small 1", "small 0"}},
        {"down past one", {"photo", "small 0", "small 1"}, {"small 0"}, false, {"small 0", "photo", "small 1"}},
        {"two runs each pass one", {"small 0", "photo", "tilted", "small 1"}, {"small 0", "tilted"}, true,
         {"photo", "small 0", "small 1", "tilted"}},
        {"already at the top", {"photo", "small 0", "small 1"}, {"small 1"}, true, {"photo", "small 0", "small 1"}},
        {"makeup is never passed", {"photo", "spine"}, {"photo"}, true, {"photo", "spine"}},
        {"an image never passes a vector text", {"photo", "caption"}, {"photo"}, true, {"photo", "caption"}},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        SettleWaits waits(h);
        stage(h, r.start, r.handled);
        if (r.up)
            h.geom->upItemZLevel();
        else
            h.geom->downItemZLevel();
        EXPECT_EQ(order(h.page(0)), r.expect) << r.what;
    }
}

// Forcing to the top or bottom moves the selection past all other items while keeping its own
// order, so photo and small 1 end above or below small 0 and tilted. The spine is makeup: without
// vector text it stays below the pictures. Once the caption is vector text, the order becomes
// pictures, vector text, makeup, so the spine ends on top.
TEST(Commands, StackingToTopAndBottom)
{
    struct Row {
        const char *what;
        QStringList start;
        QStringList handled;
        bool top;
        // `flag` is passed as given; every row uses 0.
        int flag;
        QStringList expect;
    } rows[] = {
        {"to the top", {"photo", "small 0", "small 1", "tilted"}, {"photo", "small 1"}, true, 0,
         {"small 0", "tilted", "photo", "small 1"}},
        {"to the bottom", {"photo", "small 0", "small 1", "tilted"}, {"photo", "small 1"}, false, 0,
         {"photo", "small 1", "small 0", "tilted"}},
        {"makeup below the pictures stays without vector text", {"spine", "photo", "small 0"}, {"photo"}, true, 0,
         {"spine", "small 0", "photo"}},
        {"with vector text: pictures, vector text, makeup", {"spine", "caption", "photo", "small 0"}, {"photo"},
         true, 0, {"small 0", "photo", "caption", "spine"}},
    };
    for (const Row &r : rows) {
        ControlsHarness h;
        ASSERT_TRUE(h.ok());
        SettleWaits waits(h);
        stage(h, r.start, r.handled);
        if (r.top)
            h.geom->upItemZLevelForce(r.flag);
        else
            h.geom->downItemZLevelForce(r.flag);
        EXPECT_EQ(order(h.page(0)), r.expect) << r.what;
    }
}

TEST(Commands, VectorTextFlag)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    SettleWaits waits(h);
    keepOnly(h, {"caption", "photo", "small 0"});
    CVGGraphicsItem *text = h.region(0, "caption");
    CVGGraphicsItem *image = h.region(0, "photo");
    // These are non-default values, so a reset to 1 by the flag shows.
    text->opacity = 0.5;
    text->colorR = 0.2;
    h.select({text, image});
    // Flag 1 also makes the caption vector text, which resets its opacity of 0.5 and its red of
    // 0.2 to 1.
    h.geom->upItemZLevelForce(1);
    EXPECT_TRUE(text->text.vector);
    EXPECT_EQ(text->opacity, 1.0);
    EXPECT_EQ(text->colorR, 1.0);
    // Both rose within the plain group, keeping their order; the flag comes after.
    EXPECT_EQ(order(h.page(0)), (QStringList{"small 0", "caption", "photo"}));
    // Already vector: nothing changes and the selection stays.
    h.geom->setTextVectorItem(true);
    EXPECT_EQ(h.geom->getItems().size(), 2);
    // Off again: the text goes below and loses the flag.
    h.geom->setTextVectorItem(false);
    EXPECT_FALSE(text->text.vector);
    // Switching vector text off leaves only the text selected; the photo drops out of the
    // selection.
    EXPECT_EQ(h.geom->getItems(), (QList<QGraphicsItem *>{text}));
}

TEST(Commands, OverlappingItemSlidesAsideAndBack)
{
    ControlsHarness h;
    ASSERT_TRUE(h.ok());
    SettleWaits waits(h);
    keepOnly(h, {"small 0", "small 1"});
    CVGGraphicsItem *a = h.region(0, "small 0");
    CVGGraphicsItem *b = h.region(0, "small 1");
    b->setRect(QRectF(30, 160, 40, 30));   // overlaps small 0
    // Both rectangles are kept to check that raising small 0 leaves neither item moved once
    // settled.
    const QRectF ra = a->rect, rb = b->rect;
    h.select({a});
    // One step up puts small 0 above small 1 at once. The order is checked before settle, the
    // positions after.
    h.geom->upItemZLevel();
    EXPECT_EQ(order(h.page(0)), (QStringList{"small 1", "small 0"}));
    h.settle();
    EXPECT_EQ(a->rect, ra);
    EXPECT_NEAR(b->rect.x(), rb.x(), 1e-9);
    EXPECT_NEAR(b->rect.y(), rb.y(), 1e-9);
}
