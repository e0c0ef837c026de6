// One entry of a JSON context menu: a rich-text label that reports itself to
// the root menu while the pointer is on it and opens its submenu on hover.
// GUI thread only.
#ifndef CDXCONTEXTMENUITEM_H
#define CDXCONTEXTMENUITEM_H

#include <QLabel>

class CDXContextMenu;

class CDXContextMenuItem : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(CDXContextMenuItem)
public:
    CDXContextMenuItem(const QString &caption, const QString &eventId, QWidget *parent = nullptr);
    ~CDXContextMenuItem() override;

    // The label text: the caption in a table, with the submenu arrow when the
    // entry has a submenu. The caption is rich text, unescaped.
    void setCaption(const QString &caption);
    // `style` empty means the base style; grey text and a forbidden cursor are
    // added for a disabled entry, bold for an important one.
    void setAdditionalStyles(const QString &style);
    // A submenu from `json` under this entry; marks the entry, stores the menu nowhere.
    CDXContextMenu *addChild(const QString &json);

    QString eventId() const { return m_eventId; }
    // The entry's own enabled flag: a disabled entry still gets hover events.
    bool isItemEnabled() const { return m_enabled; }
    void setItemEnabled(bool enabled) { m_enabled = enabled; }
    bool isImportant() const { return m_important; }
    void setImportant(bool important) { m_important = important; }
    bool hasSubMenu() const { return m_hasSubMenu; }
    void setHasSubMenu(bool has) { m_hasSubMenu = has; }
    CDXContextMenu *rootMenu() const { return m_rootMenu; }
    void setRootMenu(CDXContextMenu *menu) { m_rootMenu = menu; }
    CDXContextMenu *ownerMenu() const { return m_ownerMenu; }
    void setOwnerMenu(CDXContextMenu *menu) { m_ownerMenu = menu; }
    CDXContextMenu *subMenu() const { return m_subMenu; }
    void setSubMenu(CDXContextMenu *menu) { m_subMenu = menu; }
    QString baseStyle() const { return m_baseStyle; }

    static QString hoverStyle();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void enter();

    QString m_eventId;
    bool m_hasSubMenu = false;
    bool m_enabled = true;
    bool m_important = false;
    CDXContextMenu *m_rootMenu = nullptr;
    CDXContextMenu *m_ownerMenu = nullptr;
    CDXContextMenu *m_subMenu = nullptr;  // a child of this entry
    QString m_baseStyle;
};

#endif // CDXCONTEXTMENUITEM_H
