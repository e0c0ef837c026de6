/*
 * Menu entries drive the menu tree from hover and press events. Entering an entry writes its event
 * id, or an empty message when it is disabled, into the root menu's outMessage, hides the submenus
 * its owner has open, applies the hover style and, for an enabled entry with a submenu, shows that
 * submenu beside it. Leaving restores the style and clears the message, and a press on an enabled
 * leaf closes the root menu. The submenu shown is the one given to setSubMenu; addChild only
 * creates it.
 */
#include "cdxcontextmenuitem.h"

#include "cdxcontextmenu.h"

#include <QEvent>
#include <QMouseEvent>

namespace {

const char kBaseStyle[] =
    "background: #ffffff; padding: 10px 18px 10px 18px; font-size: 12pt; font-family: Helvetica; "
    "border-bottom-style: outset; border-bottom-width: 1px; border-bottom-color: #eeeeee;";
const char kHoverStyle[] =
    "background: #dddddd;padding: 10px 18px 10px 18px; font-size: 12pt; font-family: Helvetica;"
    "border-bottom-style: outset;border-bottom-width: 1px;border-bottom-color: #eeeeee;";

} // namespace

CDXContextMenuItem::CDXContextMenuItem(const QString &caption, const QString &eventId, QWidget *parent)
    : QLabel(caption, parent), m_eventId(eventId), m_baseStyle(QString::fromLatin1(kBaseStyle))
{
    setTextFormat(Qt::RichText);
    setStyleSheet(m_baseStyle);
}

CDXContextMenuItem::~CDXContextMenuItem() = default;

QString CDXContextMenuItem::hoverStyle()
{
    return QString::fromLatin1(kHoverStyle);
}

void CDXContextMenuItem::setCaption(const QString &caption)
{
    if (m_hasSubMenu) {
        setText(QStringLiteral("<table width=\"100%\"><tr width=\"100%\" valign=\"middle\"><td width=\"95%\">")
                + caption
                + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;</td><td width=\"4%\" align=\"right\">"
                                 "<img src=\":/Resources/rTr.png\"></td></tr></table>"));
    } else {
        setText(QStringLiteral("<table width=\"100%\"><tr width=\"100%\" valign=\"middle\"><td width=\"99%\">")
                + caption + QStringLiteral("</td></tr></table>"));
    }
}

void CDXContextMenuItem::setAdditionalStyles(const QString &style)
{
    QString s = style.isEmpty() ? m_baseStyle : style;
    if (m_enabled) {
        setCursor(Qt::PointingHandCursor);
    } else {
        s += QStringLiteral(" color: #cccccc;");
        setCursor(Qt::ForbiddenCursor);
    }
    if (m_important)
        s += QStringLiteral(" font-weight: bold;");
    setStyleSheet(s);
}

CDXContextMenu *CDXContextMenuItem::addChild(const QString &json)
{
    m_hasSubMenu = true;
    return new CDXContextMenu(json, this, m_rootMenu);
}

void CDXContextMenuItem::enter()
{
    if (m_rootMenu)
        m_rootMenu->setOutMessage(m_enabled ? m_eventId : QString());
    // Runs before this entry's own submenu opens, so a submenu left open by a sibling entry is
    // hidden first.
    if (m_ownerMenu)
        m_ownerMenu->hideSubMenus();
    setAdditionalStyles(hoverStyle());

    if (m_hasSubMenu && m_enabled && m_subMenu && m_ownerMenu) {
        // Laid out first, so the height() read just below is the submenu's laid-out height.
        m_subMenu->refreshMenu();
        const int m = m_ownerMenu->margin();
        // Right of the entry and centred on it: with the owner at (100, 50), margin 6, the entry
        // at (0, 30) sized 200 by 40 and a submenu 100 high, the point is (306, 56).
        const QPoint point(m_ownerMenu->x() + m + x() + width(),
                           m_ownerMenu->y() + m + y() + height() / 2 - m_subMenu->height() / 2);
        m_subMenu->checkGeometry(point);
        m_subMenu->show();  // shown without activation: the focus stays on the root menu
    }
}

bool CDXContextMenuItem::event(QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        enter();
    } else if (event->type() == QEvent::Leave) {
        setAdditionalStyles(QString());
        if (m_rootMenu)
            m_rootMenu->setOutMessage(QString());
    }
    // The plain widget handling, as the entry has always had it.
    return QWidget::event(event);
}

void CDXContextMenuItem::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    // Presses on disabled entries or on entries with a submenu do nothing; closing the root menu
    // ends the whole tree.
    if (!m_hasSubMenu && m_enabled && m_rootMenu)
        m_rootMenu->close();
}
