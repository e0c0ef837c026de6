/*
 * Keeps two newest-first lists of page-structure snapshots. begin stores a snapshot as pending.
 * commit moves it onto the undo list, caps that list at limit and clears the redo list. undo and
 * redo each pop a snapshot from one list, push a fresh snapshot of the present book onto the
 * other, and return the popped entries for the caller to rebuild from.
 */
#include "cvgpgundoengine.h"

void CVGPGUndoEngine::clearRedo()
{
    redoRecords.clear();
}

void CVGPGUndoEngine::begin(const QList<QGraphicsItem *> &containers)
{
    pending = CVGPGUndoRecord(containers);
}

bool CVGPGUndoEngine::commit()
{
    if (pending.items.isEmpty())
        return false;
    undoRecords.prepend(pending);
    // Over the limit the oldest snapshot drops: with limit 100, the 101st kept commit removes the
    // first.
    if (undoRecords.size() > limit)
        undoRecords.removeLast();
    redoRecords.clear();
    pending = CVGPGUndoRecord();
    stepRecorded();
    return true;
}

QList<CVGPGUndoItem> CVGPGUndoEngine::undo(const QList<QGraphicsItem *> &containers)
{
    if (undoRecords.isEmpty())
        return {};
    const CVGPGUndoRecord taken = undoRecords.takeFirst();
    // The present book is snapshotted before returning, so a later redo can bring it back.
    redoRecords.prepend(CVGPGUndoRecord(containers));
    return taken.items;
}

QList<CVGPGUndoItem> CVGPGUndoEngine::redo(const QList<QGraphicsItem *> &containers)
{
    if (redoRecords.isEmpty())
        return {};
    const CVGPGUndoRecord taken = redoRecords.takeFirst();
    undoRecords.prepend(CVGPGUndoRecord(containers));
    return taken.items;
}
