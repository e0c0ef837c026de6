/*
 * Wraps each spread among the given items in an undo entry, in list order, skipping every other
 * item.
 */
#include "cvgpgundorecord.h"

#include "cvggraphicsitem.h"

CVGPGUndoRecord::CVGPGUndoRecord(const QList<QGraphicsItem *> &list)
{
    for (QGraphicsItem *g : list) {
        auto *item = dynamic_cast<CVGGraphicsItem *>(g);
        if (item && item->type == CVGGraphicsItem::VGGI_CONTAINER)
            items.append(CVGPGUndoItem(item));
    }
}
