// The page-structure undo of the book scene: which spreads the book holds, in
// which order, and which pages each holds. Keeps references to the live
// items, never copies; changes no item (the page view rebuilds the book from
// what undo and redo return). A member of its book's history: a step it
// records ends every redo of the book. GUI thread; no locks.
#ifndef CVGPGUNDOENGINE_H
#define CVGPGUNDOENGINE_H

#include "cvgpgundorecord.h"
#include "cvgundohistory.h"

#include <QList>

class QGraphicsItem;

class CVGPGUndoEngine final : public CVGUndoHistory::Member
{
public:
    CVGPGUndoEngine() = default;
    CVGPGUndoEngine(const CVGPGUndoEngine &) = delete;
    CVGPGUndoEngine &operator=(const CVGPGUndoEngine &) = delete;

    void clearRedo() override;

    // Snapshots the spreads of `containers` as the pending record.
    void begin(const QList<QGraphicsItem *> &containers);
    // False, changing nothing, without a pending record.
    bool commit();
    // The snapshot to restore; the present book (`containers`) goes to the
    // other list. Empty when there is nothing to undo (redo).
    QList<CVGPGUndoItem> undo(const QList<QGraphicsItem *> &containers);
    QList<CVGPGUndoItem> redo(const QList<QGraphicsItem *> &containers);

    QList<CVGPGUndoRecord> undoRecords;  // newest first
    QList<CVGPGUndoRecord> redoRecords;  // newest first
    CVGPGUndoRecord pending;
    int limit = 100;
};

#endif // CVGPGUNDOENGINE_H
