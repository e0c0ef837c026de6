/*
 * Keeps a page's undo as record lists. begin snapshots items into `pending`, intermediate and
 * commit turn `pending` into change records, and undo and redo move the newest step between the
 * two lists. A step is one main record plus the intermediate records in front of it, and only main
 * records count towards `steps` and `limit`.
 */
#include "cvggiundoengine.h"

#include "cvggraphicsitem.h"

#include <QSet>

void CVGGIUndoEngine::clearRedo()
{
    redoRecords.clear();
}

void CVGGIUndoEngine::begin(const QList<QGraphicsItem *> &items)
{
    pending = CVGGIUndoRecord(items);
    intermediateRecords.clear();
}

bool CVGGIUndoEngine::join(const QList<QGraphicsItem *> &items)
{
    if (pending.items.isEmpty())
        return false;
    QSet<const QGraphicsItem *> held;
    for (const CVGGIUndoItem &entry : qAsConst(pending.items))
        held.insert(static_cast<const QGraphicsItem *>(entry.item.data()));
    QList<QGraphicsItem *> fresh;
    for (QGraphicsItem *g : items)
        if (!held.contains(g))
            fresh.append(g);
    pending.items.append(CVGGIUndoRecord(fresh).items);
    return true;
}

bool CVGGIUndoEngine::intermediate()
{
    if (pending.items.isEmpty())
        return false;
    CVGGIUndoRecord record = pending.changes();
    if (record.items.isEmpty())
        return false;
    record.alignedWithItem();
    record.intermediate = true;
    intermediateRecords.prepend(record);
    return true;
}

bool CVGGIUndoEngine::commit(qint64 ms)
{
    if (pending.items.isEmpty())
        return false;
    CVGGIUndoRecord record = pending.changes();
    const bool changed = !record.items.isEmpty();
    if (changed) {
        record.time = ms;
        undoRecords.prepend(record);
        ++steps;
        // Newest first, each to the front: the oldest ends up at the very front.
        for (CVGGIUndoRecord &step : intermediateRecords) {
            step.time = ms;
            undoRecords.prepend(step);
        }
        // Over the limit, the oldest main record is dropped, and then the intermediate records
        // that now trail the list, which belonged to that step. With a limit of 100, a 101st step
        // drops step 1 together with all of its intermediates.
        if (steps > limit) {
            undoRecords.removeLast();
            --steps;
            while (!undoRecords.isEmpty() && undoRecords.last().intermediate)
                undoRecords.removeLast();
        }
        // Recording a new step ends the local redo, and stepRecorded passes the step on so that
        // the rest of the book's redo ends too.
        redoRecords.clear();
        stepRecorded();
    }
    pending.items.clear();
    intermediateRecords.clear();
    return changed;
}

void CVGGIUndoEngine::reject()
{
    pending.items.clear();
    intermediateRecords.clear();
}

// Takes the newest step off `from` and puts its copies, the main record
// refreshed from the items, at the front of `to` in the same shape.
QList<CVGGIUndoRecord> CVGGIUndoEngine::move(QList<CVGGIUndoRecord> &from, QList<CVGGIUndoRecord> &to)
{
    QList<CVGGIUndoRecord> result;
    while (!from.isEmpty()) {
        // Records are taken from the front up to and including the first main record. So [I1, I2,
        // M, ...], with I1 the oldest, yields [I1, I2, M].
        result.append(from.takeFirst());
        if (!result.last().intermediate)
            break;
    }
    // Prepending from last to first leaves `to` holding the copies in the same order as the
    // result, and only the main copy is realigned.
    for (int i = result.size() - 1; i >= 0; --i) {
        CVGGIUndoRecord copy = result.at(i);
        if (!copy.intermediate)
            copy.alignedWithItem();
        to.prepend(copy);
    }
    return result;
}

QList<CVGGIUndoRecord> CVGGIUndoEngine::undo()
{
    if (undoRecords.isEmpty())
        return {};
    QList<CVGGIUndoRecord> result = move(undoRecords, redoRecords);
    // Only a main record at the end means a whole step moved; a list holding nothing but
    // intermediate records leaves the count as it is.
    if (!result.last().intermediate)
        --steps;
    return result;
}

QList<CVGGIUndoRecord> CVGGIUndoEngine::redo()
{
    if (redoRecords.isEmpty())
        return {};
    QList<CVGGIUndoRecord> result = move(redoRecords, undoRecords);
    if (!result.last().intermediate)
        ++steps;
    return result;
}

qint64 CVGGIUndoEngine::undoTime() const
{
    return undoRecords.isEmpty() ? 0 : undoRecords.first().time;
}

qint64 CVGGIUndoEngine::redoTime() const
{
    return redoRecords.isEmpty() ? 0 : redoRecords.first().time;
}
