// The scriptable context menu: entries and nested submenus described by JSON
// ({"items": [{"caption", "eventId", "enabled", "important", "items"}]}),
// shown at a point or beside a rectangle, kept on the screen of the mouse
// pointer, with a pointer image in its margin aimed at where it was opened.
// The chosen entry's event id comes back through signalClose (empty when the
// menu closed with no enabled entry under the pointer). Made hidden by the
// script global "CDXContextMenu"; a closed menu is hidden, not deleted.
// GUI thread only.
#ifndef CDXCONTEXTMENU_H
#define CDXCONTEXTMENU_H

#include "cdxfloatbox.h"

#include <QImage>
#include <QList>
#include <QVariantMap>

class CDXContextMenuItem;

class CDXContextMenu : public CDXFloatBox
{
    Q_OBJECT
    Q_DISABLE_COPY(CDXContextMenu)
    Q_PROPERTY(QString outMessage READ outMessage WRITE setOutMessage)
public:
    // Where the menu stands relative to its anchor.
    enum DropSide { RightOfPoint = 0, LeftOfPoint = 1, AboveRect = 2, BelowRect = 3 };

    // `parentMenu` null makes a top menu; submenus take the top menu of their tree.
    CDXContextMenu(const QString &json, QWidget *parent = nullptr, CDXContextMenu *parentMenu = nullptr);
    ~CDXContextMenu() override;

    QString outMessage() const { return m_outMessage; }
    void setOutMessage(const QString &message) { m_outMessage = message; }

    void initFromJSON(const QVariantMap &map);
    void initDropImages();
    // Lays the entries out once, before the first show.
    void refreshMenu();
    void hideSubMenus();
    void showMenu(const QPoint &point);
    // Opening at a point (also for submenus), and beside the rectangle `anchor`.
    void checkGeometry(QPoint point);
    void checkGeometry(QPoint point, const QRect &anchor);
    // An entry parented to this menu but outside its layout (kept for scripts).
    CDXContextMenuItem *addItem(const QString &caption, const QString &eventId);
    void setRestriction(const QString &eventId, bool enabled);
    void setRestrictions(const QVariantMap &map);

    CDXContextMenu *rootMenu() const { return m_rootMenu; }
    CDXContextMenu *ownerMenu() const { return m_ownerMenu; }
    void setOwnerMenu(CDXContextMenu *menu) { m_ownerMenu = menu; }
    const QList<CDXContextMenuItem *> &items() const { return m_items; }
    const QList<CDXContextMenu *> &subMenus() const { return m_subMenus; }
    int dropSide() const { return m_dropSide; }
    int horizontalShift() const { return m_horizontalShift; }
    int verticalShift() const { return m_verticalShift; }

signals:
    // On closing, with the root menu's outMessage.
    void signalClose(QString message);

public slots:
    void showMenu(int x, int y);
    // Above the rectangle when dropPos is "top", else below it.
    void showMenu(int x, int y, int width, int height, QString dropPos);
    void setRestrictions(QString json);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QRect pointerScreenGeometry() const;

    CDXContextMenu *m_rootMenu;
    QImage m_leftImage;    // the pointer image in its four orientations
    QImage m_rightImage;
    QImage m_bottomImage;
    QImage m_topImage;
    int m_horizontalShift = 0;
    int m_verticalShift = 0;
    bool m_firstShowPending = true;
    int m_dropSide = RightOfPoint;
    QString m_outMessage;
    CDXContextMenu *m_ownerMenu = nullptr;
    QList<CDXContextMenu *> m_subMenus;       // owned by their entries (Qt parents)
    QList<CDXContextMenuItem *> m_items;      // owned through Qt parents
};

#endif // CDXCONTEXTMENU_H
