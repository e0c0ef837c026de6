// The item attribute table on page-item records and on live items.
#include "doctest_helpers.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// One table row for RecordMember: the item type written into a fresh record before the call, one
// attribute name and value applied at one element kind, and a predicate over the record
// afterwards. `what` labels the row in failure output through SCOPED_TRACE.
struct RecordRow
{
    const char *what;
    int type;      // the record's item type before the call
    const char *name;
    QString value;
    int kind;      // element kind
    std::function<bool(const CVGGIProxyItem &)> check;
};

// Each row applies one attribute to a fresh record, so no row sees another's changes. The angle
// rows expect the rotation to be 360 minus the angle, taken modulo 360. For example, 90 gives 270,
// -90 gives 90, and 720.5 is 0.5 past two turns, giving 359.5. Colour and opacity values are
// expected to be divided by 255 with no cap in a record: opaq 300 gives about 1.18, and r 510
// gives 2.0. Lengths that are NaN, overflow, or exceed 100,000 mm in size are expected to read as
// 0.
TEST(AttrTable, RecordMember)
{
    const RecordRow rows[] = {
        {"left of IMAGE is the content rect", 0, "left", "12.5", 2,
         [](const CVGGIProxyItem &r) { return r.rectContent.x() == 12.5 && r.rect.x() == 0; }},
        {"left of MASK changes a record's rect", 0, "left", "7", 3, [](const CVGGIProxyItem &r) { return r.rect.x() == 7; }},
        {"width keeps x", 0, "width", "30", 1,
         [](const CVGGIProxyItem &r) { return r.rect.width() == 30 && r.rect.x() == 0; }},
        {"angle 90 gives rotation 270", 0, "angle", "90", 1, [](const CVGGIProxyItem &r) { return r.rotation == 270; }},
        {"angle -90 gives 90", 0, "angle", "-90", 1, [](const CVGGIProxyItem &r) { return r.rotation == 90; }},
        {"angle 360 gives 0", 0, "angle", "360", 1, [](const CVGGIProxyItem &r) { return r.rotation == 0; }},
        {"angle 720.5 gives 359.5", 0, "angle", "720.5", 1,
         [](const CVGGIProxyItem &r) { return std::fabs(r.rotation - 359.5) < 1e-9; }},
        {"opaq 300 is not capped", 0, "opaq", "300", 1,
         [](const CVGGIProxyItem &r) { return r.opacity == 300 / 255.0; }},
        {"r 510 stays 2 in a record", 0, "r", "510", 1, [](const CVGGIProxyItem &r) { return r.colorR == 2.0; }},
        {"opaq 255.0 is no integer", 0, "opaq", "255.0", 1, [](const CVGGIProxyItem &r) { return r.opacity == 0; }},
        {"opaq on IMAGE of a content item ignored", 0, "opaq", "0", 2,
         [](const CVGGIProxyItem &r) { return r.opacity == 1.0; }},
        {"opaq on IMAGE of a page sets the page", 1, "opaq", "0", 2,
         [](const CVGGIProxyItem &r) { return r.opacity == 0.0; }},
        {"bgcolor as the 32-bit value", 0, "bgcolor", "CC0000", 1,
         [](const CVGGIProxyItem &r) { return r.bgColor == 0xCC0000u; }},
        {"bgcolor not hexadecimal gives 0", 0, "bgcolor", "zz", 1,
         [](const CVGGIProxyItem &r) { return r.bgColor == 0u; }},
        {"flip YX gives 3", 0, "flip", "YX", 2, [](const CVGGIProxyItem &r) { return r.mirror == 3; }},
        {"flip in lower case leaves the mode", 0, "flip", "y", 2, [](const CVGGIProxyItem &r) { return r.mirror == 0; }},
        {"selected 2 sets the flag", 0, "selected", "2", 1, [](const CVGGIProxyItem &r) { return r.selected; }},
        {"selected -1 clears it", 0, "selected", "-1", 1, [](const CVGGIProxyItem &r) { return !r.selected; }},
        {"Type with a capital is ignored", 0, "Type", "text", 1,
         [](const CVGGIProxyItem &r) { return r.kind == 1 && r.typeText.isEmpty(); }},
        {"type keeps its text and sets the kind", 0, "type", "gadget", 1,
         [](const CVGGIProxyItem &r) { return r.kind == 5 && r.typeText == "gadget"; }},
        {"a page type keeps the kind", 1, "type", "cover", 0,
         [](const CVGGIProxyItem &r) { return r.kind == 1 && r.typeText == "cover"; }},
        {"storage:// is only path-checked", 0, "src", "storage://a\\b.jpg", 2,
         [](const CVGGIProxyItem &r) { return r.srcContent == "storage:\\\\a/b.jpg"; }},
        {"srcDecode of MASK", 0, "srcDecode", "C:\\x\\y.png", 3,
         [](const CVGGIProxyItem &r) { return r.srcDecode == "C:/x/y.png"; }},
        {"guid of MASK", 0, "guid", "M1", 3, [](const CVGGIProxyItem &r) { return r.guidMask == "M1" && r.guid.isEmpty(); }},
        {"uuid of IMAGE", 0, "uuid", "I1", 2, [](const CVGGIProxyItem &r) { return r.guidImage == "I1"; }},
        {"padding kept as a number", 0, "padding-right", "2.5", 3,
         [](const CVGGIProxyItem &r) { return r.padding[2] == 2.5; }},
        {"side3 formula", 1, "side3", "w/10", 0, [](const CVGGIProxyItem &r) { return r.side[2] == "w/10"; }},
        {"_hashUse as ASCII bytes", 0, "_hashUse", "ABC", 2,
         [](const CVGGIProxyItem &r) { return r.hashUseContent == "ABC" && r.hashUseSrc.isEmpty(); }},
        {"NaN length reads as 0", 0, "width", "nan", 1, [](const CVGGIProxyItem &r) { return r.rect.width() == 0; }},
        {"1e39 length reads as 0", 0, "height", "1e39", 1, [](const CVGGIProxyItem &r) { return r.rect.height() == 0; }},
        {"length beyond 100,000 mm reads as 0", 0, "left", "-100000.5", 1,
         [](const CVGGIProxyItem &r) { return r.rect.x() == 0; }},
        {"infinite angle reads as 0", 0, "angle", "inf", 1, [](const CVGGIProxyItem &r) { return r.rotation == 0; }},
        {"view capped at 64", 1, "view", "1000", 0, [](const CVGGIProxyItem &r) { return r.view == 64; }},
        {"an unknown name is ignored", 0, "colour", "1", 1, [](const CVGGIProxyItem &r) { return r.dpi == 200; }},
    };
    // One factory serves every row; only the record is recreated per row.
    CVGXMLFactoryOld f(&storage());
    for (const RecordRow &row : rows) {
        SCOPED_TRACE(row.what);
        CVGGIProxyItem r;
        // The type must be set before the call because some attributes depend on it: opaq at kind
        // 2 changes the opacity only when the type is 1.
        r.type = row.type;
        // The name arrives as Latin-1 text because the table holds plain C strings.
        f.setValueByAttr(QString::fromLatin1(row.name), row.value, r, row.kind);
        EXPECT_TRUE(row.check(r));
    }
}

// One table row for ItemMember: `type` 1 targets the page itself, any other value targets a new
// content item of kind 0 on that page, and `check` inspects the live item afterwards.
struct ItemRow
{
    const char *what;
    int type;
    QStringList attrs;   // name, value, kind as text, ... applied in order
    std::function<bool(CVGGraphicsItem *)> check;
};

// This mirrors RecordMember on live scene items, where the same attribute can end differently: r
// 510 is expected to cap at 1.0 instead of 2.0. For picture kinds, the later of mirr and flip
// wins. The region kind is expected to follow the picture source, so a book photo turns a clipart
// or text region into kind 1 while gadget and makeup regions keep theirs. A GUID that holds a path
// or is longer than 64 characters is expected to be replaced by a 32-character one.
TEST(AttrTable, ItemMember)
{
    const ItemRow rows[] = {
        {"angle of a REGION", 0, {"angle", "90", "1"}, [](CVGGraphicsItem *i) { return i->rotation() == 270; }},
        {"r 510 caps at 1 on an item", 0, {"r", "510", "1"}, [](CVGGraphicsItem *i) { return i->colorR == 1.0; }},
        {"opaq 300 not capped", 0, {"opaq", "300", "1"}, [](CVGGraphicsItem *i) { return i->opacity == 300 / 255.0; }},
        {"left on a MASK leaves a live item", 0, {"left", "9", "3"}, [](CVGGraphicsItem *i) { return i->rect.x() == 10; }},
        {"opaq on IMAGE of a region ignored", 0, {"opaq", "0", "2"}, [](CVGGraphicsItem *i) { return i->opacity == 1.0; }},
        {"opaq on IMAGE of a page", 1, {"opaq", "0", "2"}, [](CVGGraphicsItem *i) { return i->opacity == 0.0; }},
        {"bgcolor CC0000 opaque", 0, {"bgcolor", "CC0000", "0"},
         [](CVGGraphicsItem *i) { return i->bgColor == QColor(204, 0, 0, 255); }},
        {"bgcolor not hexadecimal is black", 0, {"bgcolor", "red", "0"},
         [](CVGGraphicsItem *i) { return i->bgColor == QColor(0, 0, 0, 255); }},
        {"mirr then flip: flip wins", 0, {"mirr", "1", "2", "flip", "X", "2"}, [](CVGGraphicsItem *i) { return i->mirror == 2; }},
        {"flip then mirr: mirr wins", 0, {"flip", "X", "2", "mirr", "3", "2"}, [](CVGGraphicsItem *i) { return i->mirror == 3; }},
        {"clipart region with a book photo is an image", 0,
         {"type", "clipart", "1", "src", "book:\\\\F1", "2"}, [](CVGGraphicsItem *i) { return i->kind == 1; }},
        {"clipart region with a style picture is a clipart", 0,
         {"type", "clipart", "1", "src", "style:\\\\cliparts/c1.png", "2"}, [](CVGGraphicsItem *i) { return i->kind == 4; }},
        {"text region with an image becomes an image", 0,
         {"type", "text", "1", "src", "book:\\\\F1", "2"}, [](CVGGraphicsItem *i) { return i->kind == 1; }},
        {"gadget region stays a gadget", 0,
         {"type", "gadget", "1", "src", "style:\\\\gadgets/g1.png", "2"}, [](CVGGraphicsItem *i) { return i->kind == 5; }},
        {"makeup region stays makeup", 0,
         {"type", "makeup", "1", "src", "style:\\\\cliparts/c2.png", "2"}, [](CVGGraphicsItem *i) { return i->kind == 3; }},
        {"a page type name forgets the region kind", 0,
         {"type", "gadget", "1", "type", "cover", "0", "src", "book:\\\\F1", "2"}, [](CVGGraphicsItem *i) { return i->kind == 1; }},
        {"src of IMAGE is path-checked", 0, {"src", "book:\\\\F2", "2"},
         [](CVGGraphicsItem *i) { return i->getSrcContentEncode() == "book:\\\\F2"; }},
        {"a storage:// picture: the item resolves it and adds .jpg", 0, {"src", "storage://a/b", "2"},
         [](CVGGraphicsItem *i) { return i->storageSource && i->srcContentDecode.endsWith("b.jpg"); }},
        {"a storage:// mask gets .png", 0, {"src", "storage://a/m", "3"},
         [](CVGGraphicsItem *i) { return i->storageSource && i->srcDecode.endsWith("m.png"); }},
        {"sw and sh of IMAGE", 0, {"sw", "640", "2", "sh", "480", "2"},
         [](CVGGraphicsItem *i) { return i->srcContentWidth == 640 && i->srcContentHeight == 480 && i->srcWidth == 0; }},
        {"plain GUID kept", 0, {"guid", "{ABC-1_2}", "1"}, [](CVGGraphicsItem *i) { return i->guid == "{ABC-1_2}"; }},
        {"path GUID refused", 0, {"guid", "../../x", "1"},
         [](CVGGraphicsItem *i) { return i->guid != "../../x" && i->guid.size() == 32; }},
        {"GUID of 65 characters refused", 0, {"guid", QString(65, QLatin1Char('A')), "1"},
         [](CVGGraphicsItem *i) { return i->guid.size() == 32; }},
        {"paddings reset to 0", 0, {"padding-left", "5", "3"}, [](CVGGraphicsItem *i) { return i->padding[0] == 0; }},
        {"NaN width reads as 0", 0, {"width", "nan", "1"}, [](CVGGraphicsItem *i) { return i->rect.width() == 0; }},
        {"view capped at 64", 1, {"view", "99", "0"}, [](CVGGraphicsItem *i) { return i->view == 64; }},
    };
    // Every row builds its own scene, with one single-page spread, so items never carry state from
    // an earlier row.
    for (const ItemRow &row : rows) {
        SCOPED_TRACE(row.what);
        auto scene = newScene();
        addSpread(*scene, 1);
        CVGGraphicsItem *p = page(*scene, 0);
        // The region is placed at (10, 20), which is why the MASK left row expects x to stay 10.
        CVGGraphicsItem *item = row.type == 1 ? p : addRegion(*scene, p, 0);
        CVGXMLFactoryOld f(&storage());
        // Attributes go in as name, value, kind triples, in order. The `i + 2` bound stops a
        // trailing incomplete triple from being read, and the kind text converts with toInt.
        for (int i = 0; i + 2 < row.attrs.size(); i += 3)
            f.setValueByAttr(row.attrs[i], row.attrs[i + 1], item, row.attrs[i + 2].toInt());
        EXPECT_TRUE(row.check(item));
    }
}

// A kind 1 region on page 0 receives two keys as kind 2, then one as kind 3. The expected use
// counts are 0, 1 and 1. Replacing K1 with K2 in the kind 2 slot gives back K1's use. K3 fills the
// separate kind 3 slot, hashUseSrc, so it does not touch K2.
TEST(AttrTable, ItemMemberCountsUsesOnce)
{
    // A second key on one picture gives back the first key's use.
    auto scene = newScene();
    addSpread(*scene, 1);
    CVGGraphicsItem *r = addRegion(*scene, page(*scene, 0), 1);
    CVGXMLFactoryOld f(&storage());
    // The counts are shared storage state, so clearing them first makes the expected values
    // independent of earlier tests.
    storage().clearHashBookUse();
    f.setValueByAttr("_hashUse", "K1", r, 2);
    f.setValueByAttr("_hashUse", "K2", r, 2);
    f.setValueByAttr("_hashUse", "K3", r, 3);
    EXPECT_EQ(storage().valieHashBookUse("K1"), 0);
    EXPECT_EQ(storage().valieHashBookUse("K2"), 1);
    EXPECT_EQ(storage().valieHashBookUse("K3"), 1);
    EXPECT_EQ(r->hashUseContent, "K2");
    EXPECT_EQ(r->hashUseSrc, "K3");
}

} // namespace
