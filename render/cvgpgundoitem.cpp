/*
 * An undo entry holds its item through a QPointer and also raises the item's undo use count for as
 * long as the entry lives. Each constructor raises the count, the destructor lowers it, and
 * assignment moves the count from the old item to the new one. A spread entry nests entries for
 * its live pages.
 */
#include "cvgpgundoitem.h"

#include "cvggraphicsitem.h"
#include "cvgundouse_p.h"

CVGPGUndoItem::CVGPGUndoItem(CVGGraphicsItem *item_)
    : item(item_)
{
    if (!item_)
        return;
    vgUndoUseRaise(item_);
    parent = item_->getParent();
    if (item_->type == CVGGraphicsItem::VGGI_CONTAINER)
        addChilds(item_);
}

CVGPGUndoItem::CVGPGUndoItem(const CVGPGUndoItem &other)
    : item(other.item), parent(other.parent), children(other.children)
{
    vgUndoUseRaise(item.data());
}

CVGPGUndoItem &CVGPGUndoItem::operator=(const CVGPGUndoItem &other)
{
    if (this == &other)
        return *this;
    CVGGraphicsItem *old = item.data();
    item = other.item;
    parent = other.parent;
    children = other.children;
    // The new item is raised before the old one is lowered, so assigning an entry for the same
    // item never lets its count pass through zero.
    vgUndoUseRaise(item.data());
    vgUndoUseLower(old);
    return *this;
}

CVGPGUndoItem::~CVGPGUndoItem()
{
    vgUndoUseLower(item.data());
}

void CVGPGUndoItem::addChilds(CVGGraphicsItem *container)
{
    if (!container)
        return;
    for (QGraphicsItem *child : container->childItems()) {
        auto *page = dynamic_cast<CVGGraphicsItem *>(child);
        // Deleted pages and non-page children are left out; pages are not containers, so nesting
        // stops at one level.
        if (page && page->type == CVGGraphicsItem::VGGI_PAGE && page->stateDel == CVGGraphicsItem::VGGI_LIVE)
            children.append(CVGPGUndoItem(page));
    }
}
