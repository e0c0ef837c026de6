/*
 * Builds the snapshots for a list of scene items, refreshes them and orders them by stacking
 * place, and picks out the entries whose items changed since then.
 */
#include "cvggiundorecord.h"

#include "cvggraphicsitem.h"

#include <algorithm>

CVGGIUndoRecord::CVGGIUndoRecord(const QList<QGraphicsItem *> &list)
{
    for (QGraphicsItem *g : list) {
        auto *item = dynamic_cast<CVGGraphicsItem *>(g);
        if (!item)
            continue;
        // Makeup regions are skipped, so they never enter an undo record.
        if (item->type == CVGGraphicsItem::VGGI_REGION && item->kind == CVGGraphicsItem::VGGI_KIND_MAKEUP)
            continue;
        items.append(CVGGIUndoItem(item));
    }
}

void CVGGIUndoRecord::alignedWithItem()
{
    for (CVGGIUndoItem &entry : items)
        entry.alignedWithItem();
    std::sort(items.begin(), items.end(),
              [](const CVGGIUndoItem &a, const CVGGIUndoItem &b) { return a.siblingIndex < b.siblingIndex; });
}

CVGGIUndoRecord CVGGIUndoRecord::changes()
{
    CVGGIUndoRecord result;
    for (CVGGIUndoItem &entry : items)
        if (entry.change())
            result.items.append(entry);
    return result;
}
