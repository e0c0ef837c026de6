// Applies item-property undo records (what CVGGIUndoEngine::undo and redo
// return) to their items, record by record, setting only what each entry's
// change flags name and restoring removal and stacking through the entry's
// deletion state and next sibling. Entries whose item is gone are skipped.
// GUI thread.
#ifndef CVGGIUNDOAPPLY_H
#define CVGGIUNDOAPPLY_H

#include "cvggiundorecord.h"

#include <QList>

class CVGGraphicsItem;

// How removals are done and undone; the page view implements it to keep its
// scene's lists. The defaults (no host): revive unhibernates under the parent,
// counts the book uses again and restores scale 1; remove starts the parent's
// delChild.
class CVGUndoApplyHost
{
public:
    virtual ~CVGUndoApplyHost() = default;
    virtual void reviveItem(CVGGraphicsItem *item, CVGGraphicsItem *parent) = 0;
    virtual void removeItem(CVGGraphicsItem *item) = 0;
};

void applyUndoRecords(const QList<CVGGIUndoRecord> &records, CVGUndoApplyHost *host = nullptr);

#endif // CVGGIUNDOAPPLY_H
