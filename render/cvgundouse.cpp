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
    if (item->undoUses <= 0 && item->stateDel == CVGGraphicsItem::VGGI_REMOVED)
        item->deleteLater();
}
