// The JSON context menu: entries and submenus from the description, the result
// by hover and press, restrictions, and placement at the four screen edges
// (one 1280 x 1024 Xvfb screen per test).
#include "popups_test_helpers.h"

#include "popups/cdxcontextmenu.h"
#include "popups/cdxcontextmenuitem.h"
#include "common/testtime.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char kTwoEntries[] = R"({"items": [
  {"caption": "A", "eventId": "a", "enabled": true},
  {"caption": "B", "eventId": "b"}]})";

const char kWithSubmenu[] = R"({"items": [
  {"caption": "Copy", "eventId": "copy", "enabled": true, "important": true},
  {"caption": "Arrange", "eventId": "arrange", "enabled": true, "items": [
     {"caption": "Left", "eventId": "left", "enabled": true},
     {"caption": "Right", "eventId": "right", "enabled": true},
     {"caption": "Deeper", "eventId": "deeper", "enabled": true, "items": [
        {"caption": "Bottom", "eventId": "bottom", "enabled": true}]}]},
  {"caption": "Delete", "eventId": "delete", "enabled": true}]})";

void press(QWidget *w)
{
    sendMouse(w, QEvent::MouseButtonPress, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
}

QRect screen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

} // namespace

TEST(CDXContextMenu, EnabledAndDisabledEntries)
{
    CDXContextMenu menu(QString::fromUtf8(kTwoEntries));
    // The spy records each emission of signalClose; its single argument is the eventId of the
    // entry that closed the menu.
    QSignalSpy closed(&menu, SIGNAL(signalClose(QString)));
    ASSERT_EQ(menu.items().size(), 2);
    CDXContextMenuItem *a = menu.items().at(0);
    CDXContextMenuItem *b = menu.items().at(1);
    // For a top-level entry both the root and the owner are the menu itself.
    EXPECT_EQ(a->rootMenu(), &menu);
    EXPECT_EQ(a->ownerMenu(), &menu);
    EXPECT_TRUE(a->isItemEnabled());
    EXPECT_EQ(a->cursor().shape(), Qt::PointingHandCursor);
    // Captions are rendered as rich text inside a table cell of 99% width, so the check looks for
    // that exact markup around "A".
    EXPECT_TRUE(a->text().contains(QStringLiteral("<td width=\"99%\">A</td>")));
    // A missing "enabled" is false: grey, forbidden, not choosable.
    EXPECT_FALSE(b->isItemEnabled());
    EXPECT_EQ(b->cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_TRUE(b->styleSheet().contains(QStringLiteral("color: #cccccc;")));

    // The point 400, 300 is far from every screen edge, so no clamping or shift takes part here.
    menu.showMenu(400, 300);
    ASSERT_TRUE(menu.isVisible());

    // Hovering a disabled entry leaves the result empty, and a press on it neither closes the menu
    // nor emits signalClose.
    sendEnter(b);
    EXPECT_EQ(menu.outMessage(), QString());
    press(b);
    EXPECT_TRUE(menu.isVisible()) << "a disabled entry does not close the menu";
    sendLeave(b);

    // Hovering an enabled entry both sets the menu's outMessage to that entry's eventId and puts
    // the #dddddd highlight at the front of the entry's style sheet.
    sendEnter(a);
    EXPECT_EQ(menu.outMessage(), QStringLiteral("a"));
    EXPECT_TRUE(a->styleSheet().startsWith(QStringLiteral("background: #dddddd;")));
    press(a);
    EXPECT_FALSE(menu.isVisible());
    // Exactly one close signal, carrying "a", the id of the hovered and pressed entry.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("a"));

    // Leaving an entry clears the result again.
    sendLeave(a);
    EXPECT_EQ(menu.outMessage(), QString());
}

TEST(CDXContextMenu, SubmenuOpensBesideItsEntry)
{
    CDXContextMenu menu(QString::fromUtf8(kWithSubmenu));
    QSignalSpy closed(&menu, SIGNAL(signalClose(QString)));
    ASSERT_EQ(menu.items().size(), 3);
    // Only entries that carry an "items" array get a submenu, so the three top entries yield one
    // submenu, the one for "Arrange".
    ASSERT_EQ(menu.subMenus().size(), 1);
    CDXContextMenuItem *arrange = menu.items().at(1);
    CDXContextMenu *sub = menu.subMenus().at(0);
    EXPECT_TRUE(arrange->hasSubMenu());
    EXPECT_EQ(arrange->subMenu(), sub);
    // An entry with a submenu shows the arrow image resource in its rich text, and the entry
    // marked "important" is drawn bold.
    EXPECT_TRUE(arrange->text().contains(QStringLiteral("<img src=\":/Resources/rTr.png\">")));
    EXPECT_TRUE(menu.items().at(0)->styleSheet().contains(QStringLiteral("font-weight: bold;")));
    // At both depths checked, rootMenu is the top of the tree, while ownerMenu of the first
    // submenu is the menu one level up.
    EXPECT_EQ(sub->rootMenu(), &menu);
    EXPECT_EQ(sub->ownerMenu(), &menu);
    ASSERT_EQ(sub->subMenus().size(), 1);
    EXPECT_EQ(sub->subMenus().at(0)->rootMenu(), &menu);
    // Submenus show without activating, so activation stays with the root menu; the focus-loss
    // test below depends on that.
    EXPECT_TRUE(sub->testAttribute(Qt::WA_ShowWithoutActivating));

    menu.showMenu(300, 400);
    sendEnter(arrange);
    ASSERT_TRUE(sub->isVisible());
    // Entry coordinates are relative to the menu's content, which sits margin pixels inside the
    // menu's frame. So the submenu's left edge meets the entry's right edge, and the submenu is
    // centred vertically on the entry's middle.
    const int m = menu.margin();
    EXPECT_EQ(sub->x(), menu.x() + m + arrange->x() + arrange->width());
    EXPECT_EQ(sub->y(), menu.y() + m + arrange->y() + arrange->height() / 2 - sub->height() / 2);
    EXPECT_EQ(sub->dropSide(), CDXContextMenu::RightOfPoint);
    press(arrange);
    // Pressing an entry that owns a submenu keeps the tree open and emits nothing.
    EXPECT_TRUE(menu.isVisible()) << "an entry with a submenu does not close the menu";

    // Hovering a submenu entry sets the root's result, not the submenu's.
    sendLeave(arrange);
    // The second entry of the submenu, "Right".
    CDXContextMenuItem *right = sub->items().at(1);
    sendEnter(right);
    EXPECT_EQ(menu.outMessage(), QStringLiteral("right"));
    // The result is kept on the root menu, so a caller reads it from one place however deep the
    // hovered entry is.
    EXPECT_EQ(sub->outMessage(), QString());

    // Another entry of the top menu hides the open submenu.
    sendLeave(right);
    sendEnter(menu.items().at(2));
    EXPECT_FALSE(sub->isVisible());
    sendLeave(menu.items().at(2));

    // A press on a submenu entry closes the whole tree with that entry's id.
    sendEnter(arrange);
    sendLeave(arrange);
    sendEnter(right);
    saveScreenshot(QStringLiteral("contextmenu"));
    press(right);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(sub->isVisible());
    // One signal for the whole tree, with the submenu entry's id.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("right"));
}

TEST(CDXContextMenu, Restrictions)
{
    struct Row
    {
        // The row's label appears in the failure trace. copy, left and bottom are the expected
        // enabled states of "Copy", "Left" and "Bottom", one entry from each of the three depths.
        const char *what;
        const char *json;
        bool copy, left, bottom;  // enabled afterwards
    };
    // Restrictions are matched by eventId anywhere in the tree, even two levels down. An entry
    // without "enabled" disables its target, an unknown id changes nothing, and text that is not
    // JSON is logged and otherwise ignored.
    const Row rows[] = {
        {"top entry", R"({"items": [{"eventId": "copy", "enabled": false}]})", false, true, true},
        {"entry in a submenu", R"({"items": [{"eventId": "left", "enabled": false}]})", true, false, true},
        {"two levels down", R"({"items": [{"eventId": "bottom"}]})", true, true, false},
        {"unknown id", R"({"items": [{"eventId": "nothing", "enabled": false}]})", true, true, true},
        {"not JSON", "items: copy", true, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh menu for each row, so each restriction starts from the tree where every entry is
        // enabled.
        CDXContextMenu menu(QString::fromUtf8(kWithSubmenu));
        // The capture starts before setRestrictions, so the parse error of the last row is
        // recorded.
        LogCapture log;
        menu.setRestrictions(QString::fromUtf8(row.json));
        CDXContextMenu *sub = menu.subMenus().at(0);
        EXPECT_EQ(menu.items().at(0)->isItemEnabled(), row.copy);
        EXPECT_EQ(sub->items().at(0)->isItemEnabled(), row.left);
        EXPECT_EQ(sub->subMenus().at(0)->items().at(0)->isItemEnabled(), row.bottom);
        // The cursor follows the new enabled state: a pointing hand when enabled, forbidden when
        // not.
        EXPECT_EQ(sub->items().at(0)->cursor().shape(), row.left ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        // The read error is expected for the "not JSON" row and for no other row.
        EXPECT_EQ(log.contains(QStringLiteral("ERROR: can't read json")), std::string(row.what) == "not JSON");
    }

    // Enabling again restores the normal look.
    CDXContextMenu menu(QString::fromUtf8(kTwoEntries));
    // Restrictions can also enable an entry. "b" starts disabled because its flag is missing, and
    // once enabled its grey #cccccc colour is gone from the style sheet.
    menu.setRestrictions(QStringLiteral(R"({"items": [{"eventId": "b", "enabled": true}]})"));
    EXPECT_TRUE(menu.items().at(1)->isItemEnabled());
    EXPECT_FALSE(menu.items().at(1)->styleSheet().contains(QStringLiteral("#cccccc")));
}

TEST(CDXContextMenu, UnreadableDescriptionGivesAnEmptyMenu)
{
    LogCapture log;
    // The description is cut off inside the first entry, so parsing fails. The menu is then built
    // with no entries and no submenus rather than from a partial tree.
    CDXContextMenu menu(QStringLiteral("{\"items\": [{\"caption\": \"A\""));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: can't read json")));
    EXPECT_TRUE(menu.items().isEmpty());
    EXPECT_TRUE(menu.subMenus().isEmpty());
}

// Opening at a point: the left edge is not tested in this form.
TEST(CDXContextMenu, AtAPointNearTheScreenEdges)
{
    const QRect s = screen();
    struct Row
    {
        const char *what;
        QPoint at;
        int dropSide;
        // The row's label appears in the failure trace; at is the point the menu is opened at and
        // dropSide the side expected for it.
        bool leftOfPoint;   // x = at.x - width, else x = at.x
        int pinned;         // -1: y = at.y - h/2; 0: top edge; 1: bottom edge
    };
    // Near the right edge the menu flips to the left of the point. Near the top or bottom it is
    // clamped to the screen, and the distance it was moved becomes verticalShift. The row at x =
    // -40 still opens to the right of the point, unmoved.
    const Row rows[] = {
        {"in the middle", QPoint(400, 500), CDXContextMenu::RightOfPoint, false, -1},
        {"near the right edge", QPoint(s.right() - 10, 500), CDXContextMenu::LeftOfPoint, true, -1},
        {"near the bottom edge", QPoint(400, s.bottom() - 5), CDXContextMenu::RightOfPoint, false, 1},
        {"near the top edge", QPoint(400, 3), CDXContextMenu::RightOfPoint, false, 0},
        {"near the left edge", QPoint(-40, 500), CDXContextMenu::RightOfPoint, false, -1},
        {"bottom-right corner", QPoint(s.right() - 2, s.bottom() - 2), CDXContextMenu::LeftOfPoint, true, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CDXContextMenu menu(QString::fromUtf8(kWithSubmenu));
        // Parking the real pointer in the screen's corner keeps its hover from reaching any menu.
        QCursor::setPos(s.topLeft() + QPoint(1, 1));  // away from every menu
        menu.showMenu(row.at.x(), row.at.y());
        const int w = menu.width();
        const int h = menu.height();
        EXPECT_EQ(menu.dropSide(), row.dropSide);
        EXPECT_EQ(menu.x(), row.leftOfPoint ? row.at.x() - w : row.at.x());
        // The expected y starts centred on the point. For the bottom row, with the point at y =
        // 1018 on a 1024-high screen, y = 1018 - h/2 is pinned to 1024 - h, so the shift is the
        // overshoot h - h/2 - 6. For the top row at y = 3 the shift is 3 - h/2, which is negative.
        int y = row.at.y() - h / 2;
        int shift = 0;
        if (row.pinned == 0) {
            shift = y - s.top();
            y = s.top();
        } else if (row.pinned == 1) {
            shift = y + h - (s.bottom() + 1);
            y = s.bottom() + 1 - h;
        }
        EXPECT_EQ(menu.y(), y);
        EXPECT_EQ(menu.verticalShift(), shift);
        // Opening at a point never moves the menu sideways.
        EXPECT_EQ(menu.horizontalShift(), 0);

        // The pointer image (white) sits in the margin on the anchor's side,
        // moved by the shift so that it still aims at the anchor.
        const QImage image = menu.grab().toImage();
        // Columns inside the 6 x 13 triangle near its base, on its middle row.
        const int py = int(shift + h / 2 - 6.5) + 6;
        // Column 4 from the anchor-side edge must be white, and the mirrored column on the far
        // side must not be, so the pointer sits on one side only.
        const int px = row.leftOfPoint ? w - 5 : 4;
        const int other = row.leftOfPoint ? 4 : w - 5;
        EXPECT_EQ(QColor(image.pixel(px, py)), QColor(Qt::white)) << "at " << px << "," << py;
        EXPECT_NE(QColor(image.pixel(other, py)), QColor(Qt::white));
    }
}

TEST(CDXContextMenu, BesideARectangleNearTheScreenEdges)
{
    const QRect s = screen();
    struct Row
    {
        const char *what;
        QRect anchor;
        // The row's label appears in the failure trace. dropPos is the preferred side passed to
        // showMenu ("top", "bottom" or empty), and dropSide is the side expected after placement.
        const char *dropPos;
        int dropSide;
        int xPinned;  // -1: centred on the anchor, 0: left edge, 1: right edge
        bool above;   // the menu's bottom meets the anchor's top, else its top the anchor's bottom
    };
    // A "top" request near the top edge falls back to below, and an empty request near the bottom
    // edge yields above. When the centred menu would cross a screen side, x is clamped to that
    // side.
    const Row rows[] = {
        {"top in the middle", QRect(400, 500, 60, 20), "top", CDXContextMenu::AboveRect, -1, true},
        {"bottom in the middle", QRect(400, 500, 60, 20), "bottom", CDXContextMenu::BelowRect, -1, false},
        {"top near the top edge goes below", QRect(400, 10, 60, 20), "top", CDXContextMenu::BelowRect, -1, false},
        {"other near the bottom edge goes above", QRect(400, s.bottom() - 30, 60, 20), "", CDXContextMenu::AboveRect,
         -1, true},
        {"near the right edge", QRect(s.right() - 30, 500, 20, 20), "bottom", CDXContextMenu::BelowRect, 1, false},
        {"near the left edge", QRect(0, 500, 20, 20), "top", CDXContextMenu::AboveRect, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CDXContextMenu menu(QString::fromUtf8(kWithSubmenu));
        QCursor::setPos(s.topLeft() + QPoint(1, 1));  // away from every menu
        const QRect &r = row.anchor;
        // This showMenu overload takes the anchor rectangle and the preferred side.
        menu.showMenu(r.x(), r.y(), r.width(), r.height(), QString::fromLatin1(row.dropPos));
        const int w = menu.width();
        const int h = menu.height();
        EXPECT_EQ(menu.dropSide(), row.dropSide);
        // Worked: the anchor (400, 500, 60, 20) centres the menu at 430 - w/2.
        const int centred = r.x() + r.width() / 2 - w / 2;
        int x = centred;
        if (row.xPinned == 0)
            x = s.left();
        else if (row.xPinned == 1)
            x = s.right() + 1 - w;
        EXPECT_EQ(menu.x(), x);
        // The clamp distance is kept as horizontalShift. It is negative when the menu is pinned to
        // the left edge and positive when pinned to the right.
        EXPECT_EQ(menu.horizontalShift(), centred - x);
        // QRect::bottom is inclusive. For the anchor at y 500 with height 20, bottom() is 519, so
        // a menu below starts at 520, and a menu above ends on row 499.
        EXPECT_EQ(menu.y(), row.above ? r.top() - h : r.bottom() + 1);
        EXPECT_EQ(menu.verticalShift(), 0);

        // The pointer image in the top or bottom margin, moved by the shift.
        const QImage image = menu.grab().toImage();
        // The triangle is centred on w/2 moved by the horizontal shift, and px is the column at
        // its middle. Row 4 from the top or 5 from the bottom lies in the margin facing the
        // anchor.
        const int px = int(menu.horizontalShift() + w / 2 - 6.5) + 6;
        const int py = row.above ? h - 5 : 4;
        EXPECT_EQ(QColor(image.pixel(px, py)), QColor(Qt::white)) << "at " << px << "," << py;
    }
}

TEST(CDXContextMenu, SubmenuNearTheRightEdgeOpensOverItsOwner)
{
    const QRect s = screen();
    CDXContextMenu menu(QString::fromUtf8(kWithSubmenu));
    QCursor::setPos(s.topLeft() + QPoint(1, 1));  // away from every menu
    // The point is 10 pixels from the right edge, so the root menu itself opens to the left of it.
    menu.showMenu(s.right() - 10, 500);  // the menu itself opens to the left
    CDXContextMenuItem *arrange = menu.items().at(1);
    CDXContextMenu *sub = menu.subMenus().at(0);
    sendEnter(arrange);
    ASSERT_TRUE(sub->isVisible());
    const int m = menu.margin();
    // The global x of the entry's right edge, where a submenu opening to the right would begin.
    const int right = menu.x() + m + arrange->x() + arrange->width();
    EXPECT_EQ(sub->dropSide(), CDXContextMenu::LeftOfPoint);
    // Flipped to the left, the submenu's expected x subtracts both its own width and the whole
    // owner menu's width from that edge, then adds 12. This places it over the owner instead of
    // beyond the screen.
    EXPECT_EQ(sub->x(), right - sub->width() + 12 - menu.width());
}

TEST(CDXContextMenu, LosingTheFocusClosesTheTree)
{
    // A second window, shown first, that later takes activation away from the menu.
    QWidget other;
    other.setGeometry(20, 20, 100, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, scaledMs(5000)));

    CDXContextMenu menu(QString::fromUtf8(kWithSubmenu));
    QSignalSpy closed(&menu, SIGNAL(signalClose(QString)));
    menu.showMenu(400, 400);
    // The menu must be the active window first, otherwise its deactivation could not be observed.
    menu.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu, scaledMs(5000)));
    EXPECT_TRUE(menu.hasFocus());
    sendEnter(menu.items().at(1));
    CDXContextMenu *sub = menu.subMenus().at(0);
    ASSERT_TRUE(sub->isVisible());

    // Activating the other window closes the root and its open submenu together and emits one
    // close signal.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, scaledMs(5000)));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(sub->isVisible());
    ASSERT_EQ(closed.count(), 1);
    // The entry under the pointer was the submenu's owner entry.
    EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("arrange"));
}
