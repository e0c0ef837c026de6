/*
 * Builds a popup menu from JSON. Each entry of "items" becomes an item widget; an entry with items
 * of its own also gets a nested CDXContextMenu, parented to that item, that shares the top menu as
 * its root. Showing first runs a one-time show and hide that gives the items full-width styles,
 * then places the box beside a point or above or below a rectangle on the pointer's screen,
 * recording the side and any shift so that paintEvent draws the arrow at the anchor. Losing focus
 * or closing hides every submenu level and emits the root's outMessage; restrictions enable or
 * disable items by eventId at every level.
 */
#include "cdxcontextmenu.h"

#include "cdxcontextmenuitem.h"
#include "popupslog.h"
#include "popupsupport.h"
#include "qtjson.h"

#include <QCloseEvent>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <QTransform>
#include <QVBoxLayout>

CDXContextMenu::CDXContextMenu(const QString &json, QWidget *parent, CDXContextMenu *parentMenu)
    : CDXFloatBox(parent), m_rootMenu(this)
{
    initDropImages();

    // A submenu shows without taking focus and reports to the top menu; only the top menu takes
    // focus on a click, so its focus loss is what closes the whole tree.
    if (parentMenu) {
        m_rootMenu = parentMenu;
        setAttribute(Qt::WA_ShowWithoutActivating);
    } else {
        setFocusPolicy(Qt::ClickFocus);
    }

    bool ok = true;
    const QVariant value = QtJson::parse(json, ok);
    // A parse failure is only logged; the menu is then built from whatever map the value converts
    // to.
    if (!ok)
        qCDebug(lcPopups) << "ERROR: can't read json";
    initFromJSON(value.toMap());
}

CDXContextMenu::~CDXContextMenu() = default;

void CDXContextMenu::initDropImages()
{
    m_leftImage = QImage(QStringLiteral(":/Resources/dropout.png"));
    // The arrow file points one way; the other three sides are mirrored or rotated copies of it.
    m_rightImage = m_leftImage.mirrored(true, false);
    m_topImage = m_leftImage.transformed(QTransform().rotate(90), Qt::FastTransformation);
    m_bottomImage = m_topImage.mirrored(false, true);
}

void CDXContextMenu::initFromJSON(const QVariantMap &map)
{
    auto *layout = new QVBoxLayout(m_contentWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    const QVariantList entries = map.value(QStringLiteral("items")).toList();
    for (const QVariant &v : entries) {
        const QVariantMap element = v.toMap();
        const QString caption = element.value(QStringLiteral("caption")).toString();
        const QString eventId = element.value(QStringLiteral("eventId")).toString();
        // A missing "enabled" converts to false: the entry is disabled.
        const bool enabled = element.value(QStringLiteral("enabled")).toBool();
        const bool important = element.value(QStringLiteral("important")).toBool();

        auto *item = new CDXContextMenuItem(caption, eventId, this);
        item->setRootMenu(m_rootMenu);
        m_items.append(item);
        item->setOwnerMenu(this);
        item->setItemEnabled(enabled);
        item->setImportant(important);
        item->setAdditionalStyles(QString());

        // An "items" key holding an empty list counts as no submenu.
        const bool hasChildren = !element.value(QStringLiteral("items")).toList().isEmpty();
        if (!hasChildren)
            item->setCaption(caption);
        layout->addWidget(item);

        if (hasChildren) {
            // The submenu reads its own copy of the element, "items" included.
            auto *subMenu = new CDXContextMenu(QString::fromUtf8(QtJson::serialize(element)), item, m_rootMenu);
            subMenu->setOwnerMenu(this);
            m_subMenus.append(subMenu);
            item->setSubMenu(subMenu);
            item->setHasSubMenu(true);
            item->setCaption(caption);
        }
    }
}

void CDXContextMenu::refreshMenu()
{
    // Only the first call does anything; the flag stays false afterwards.
    if (!m_firstShowPending)
        return;
    // Shown and hidden around the style change, so the menu is still hidden when this returns.
    show();
    for (CDXContextMenuItem *item : qAsConst(m_items))
        item->setAdditionalStyles(item->baseStyle() + QStringLiteral(" width: 100%;"));
    hide();
    m_firstShowPending = false;
}

void CDXContextMenu::hideSubMenus()
{
    // Depth first: each submenu hides its own submenus before it hides itself.
    for (CDXContextMenu *subMenu : qAsConst(m_subMenus)) {
        subMenu->hideSubMenus();
        subMenu->hide();
    }
}

void CDXContextMenu::showMenu(const QPoint &point)
{
    refreshMenu();
    // Centred vertically on the point: for y 500 and a height of 200 the top goes to 400.
    checkGeometry(QPoint(point.x(), point.y() - height() / 2));
    show();
    setFocus(Qt::OtherFocusReason);
}

void CDXContextMenu::showMenu(int x, int y)
{
    showMenu(QPoint(x, y));
}

void CDXContextMenu::showMenu(int x, int y, int width, int height, QString dropPos)
{
    refreshMenu();
    QPoint anchor;
    if (dropPos == QLatin1String("top")) {
        m_dropSide = AboveRect;
        // Only "top" places the menu above the rectangle; any other value, empty included, places
        // it below.
        anchor.setY(y - this->height());
    } else {
        m_dropSide = BelowRect;
        anchor.setY(y + height);
    }
    // Centred over the rectangle: x 100, width 40 and a 200-wide menu give x 20.
    anchor.setX(x + width / 2 - this->width() / 2);
    checkGeometry(anchor, QRect(x, y, width, height));
    show();
    setFocus(Qt::OtherFocusReason);
}

QRect CDXContextMenu::pointerScreenGeometry() const
{
    const QScreen *screen = popupScreenAt(QCursor::pos());
    return screen ? screen->geometry() : QRect();
}

void CDXContextMenu::checkGeometry(QPoint point)
{
    m_horizontalShift = 0;
    m_verticalShift = 0;
    // Each call starts again from the right of the point with no shift.
    m_dropSide = RightOfPoint;
    const QRect screen = pointerScreenGeometry();
    int x = point.x();
    int y = point.y();

    // On a screen whose right edge is 1919, x 1800 with width 200 reaches 2000 and flips to 1600;
    // a submenu whose owner is 150 wide moves on to 1600 + 12 - 150 = 1462.
    if (x + width() > screen.right() + 1) {
        m_dropSide = LeftOfPoint;
        x -= width();
        if (m_ownerMenu)  // back over the owner, 12 pixels into it
            x += 12 - m_ownerMenu->width();
    }
    if (y < screen.top()) {
        // A push down records a negative shift: y -30 on a screen starting at 0 gives shift -30
        // and y 0.
        m_verticalShift = y - screen.top();
        y = screen.top();
    }
    if (y + height() > screen.bottom() + 1) {
        // A push up records a positive shift: y 1000, height 200 and bottom 1079 give shift 120
        // and y 880, and the arrow moves 120 rows down to stay on the point.
        m_verticalShift = (y + height()) - (screen.bottom() + 1);
        y = screen.bottom() + 1 - height();
    }
    // The left screen edge is not tested here.
    move(x, y);
}

void CDXContextMenu::checkGeometry(QPoint point, const QRect &anchor)
{
    m_horizontalShift = 0;
    m_verticalShift = 0;
    const QRect screen = pointerScreenGeometry();
    int x = point.x();
    int y = point.y();

    // How far the menu runs past the right edge: x 1800, width 200 and right edge 1919 give 80, so
    // x becomes 1720 and the arrow moves 80 pixels right.
    const int d = x + width() - 1 - screen.right();
    if (d >= 1) {
        m_horizontalShift = d;
        x -= d;
    } else if (x < screen.left()) {
        m_horizontalShift = x - screen.left();
        x = screen.left();
    }
    // Vertically the menu flips to the other side of the rectangle instead of sliding, so the
    // vertical shift stays 0; the flipped place is not checked again.
    if (y + height() > screen.bottom() + 1) {
        y = anchor.top() - height();
        m_dropSide = AboveRect;
    } else if (y < screen.top()) {
        y = anchor.bottom() + 1;
        m_dropSide = BelowRect;
    }
    move(x, y);
}

CDXContextMenuItem *CDXContextMenu::addItem(const QString &caption, const QString &eventId)
{
    // Unlike the entries read from JSON, this item gets no owner menu and is not put in the
    // layout.
    auto *item = new CDXContextMenuItem(caption, eventId, this);
    item->setRootMenu(m_rootMenu);
    m_items.append(item);
    return item;
}

void CDXContextMenu::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const int w = width();
    const int h = height();
    const int m = m_margin;
    // Truncated towards zero; the shifts keep the pointer on the anchor after
    // the menu was pushed to stay on the screen.
    const int px = int(m_horizontalShift + (w / 2) - 6.5);
    const int py = int(m_verticalShift + (h / 2) - 6.5);

    QPainter painter(this);
    switch (m_dropSide) {
    // A menu right of its point has its arrow on the left edge, and a menu above its rectangle has
    // it on the bottom edge; each arrow faces the anchor.
    case RightOfPoint: painter.drawImage(QPoint(0, py), m_leftImage); break;
    case LeftOfPoint: painter.drawImage(QPoint(w - m, py), m_rightImage); break;
    case AboveRect: painter.drawImage(QPoint(px, h - m), m_bottomImage); break;
    case BelowRect: painter.drawImage(QPoint(px, 0), m_topImage); break;
    default: break;
    }
}

void CDXContextMenu::focusOutEvent(QFocusEvent *event)
{
    Q_UNUSED(event);
    // Only a visible menu closes, so focus lost while hidden emits nothing.
    if (isVisible()) {
        hideSubMenus();
        close();
    }
}

void CDXContextMenu::closeEvent(QCloseEvent *event)
{
    // Submenus are windows of their own: hiding this one leaves them on the
    // screen, so a press in a submenu would leave it floating after the close.
    hideSubMenus();
    hide();
    // Every level emits the root's message, so a listener gets the same value whichever menu
    // closed.
    emit signalClose(m_rootMenu->outMessage());
    event->accept();
}

void CDXContextMenu::setRestriction(const QString &eventId, bool enabled)
{
    for (CDXContextMenuItem *item : qAsConst(m_items)) {
        // Only the first item with this eventId in this menu changes; setRestrictions still visits
        // every submenu, so matches at other levels change too.
        if (item->eventId() == eventId) {
            item->setItemEnabled(enabled);
            // The extra styles go back to none, as they were when the item was made.
            item->setAdditionalStyles(QString());
            return;
        }
    }
}

void CDXContextMenu::setRestrictions(QString json)
{
    bool ok = true;
    const QVariantMap map = QtJson::parse(json, ok).toMap();
    if (!ok)
        qCDebug(lcPopups) << "ERROR: can't read json";
    setRestrictions(map);
}

void CDXContextMenu::setRestrictions(const QVariantMap &map)
{
    const QVariantList entries = map.value(QStringLiteral("items")).toList();
    for (const QVariant &v : entries) {
        const QVariantMap entry = v.toMap();
        // A missing "enabled" converts to false and disables the item.
        setRestriction(entry.value(QStringLiteral("eventId")).toString(),
                       entry.value(QStringLiteral("enabled")).toBool());
    }
    // The whole map goes down, and each level looks up its own items in it.
    for (CDXContextMenu *subMenu : qAsConst(m_subMenus))
        subMenu->setRestrictions(map);
}
