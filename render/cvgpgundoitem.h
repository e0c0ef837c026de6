// One entry of a page-structure undo snapshot: a spread with the pages that
// were live in it, or one page. Holds its item through the item's undo use
// count. GUI thread.
#ifndef CVGPGUNDOITEM_H
#define CVGPGUNDOITEM_H

#include <QList>
#include <QPointer>

class CVGGraphicsItem;

class CVGPGUndoItem
{
public:
    explicit CVGPGUndoItem(CVGGraphicsItem *item = nullptr);
    CVGPGUndoItem(const CVGPGUndoItem &other);
    // Lowers the old item's count and raises the new one's.
    CVGPGUndoItem &operator=(const CVGPGUndoItem &other);
    ~CVGPGUndoItem();

    // An entry for every live page among the item's children, in child order.
    void addChilds(CVGGraphicsItem *item);

    QPointer<CVGGraphicsItem> item;
    QPointer<CVGGraphicsItem> parent;
    QList<CVGPGUndoItem> children;
};

#endif // CVGPGUNDOITEM_H
