#include "cvgundouse_p.h"

#include "cvggraphicsitem.h"

void vgUndoUseRaise(CVGGraphicsItem *item)
{
    if (item)
        ++item->undoUses;
}

void vgUndoUseLower(CVGGraphicsItem *item)
{
    if (!item)
        return;
    --item->undoUses;
    // Only an item the page view has taken out of the tree: one still under
    // its page (waiting for the synchronisation) is walked by the loader, and
    // the synchronisation deletes it itself once no entry holds it.
    if (item->undoUses <= 0 && item->stateDel == CVGGraphicsItem::VGGI_REMOVED && !item->parentItem()
        && !item->scene())
        item->deleteLater();
}
