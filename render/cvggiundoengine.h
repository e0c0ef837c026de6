// The item-property undo of one page: snapshots of the page and its content
// items taken before an edit, kept as time-stamped steps (a main record and
// the intermediate records of a long edit), at most `limit` steps. Changes no
// item: the page view applies what undo and redo return. A member of its
// book's history: a step it records ends every redo of the book. GUI thread;
// no locks.
#ifndef CVGGIUNDOENGINE_H
#define CVGGIUNDOENGINE_H

#include "cvggiundorecord.h"
#include "cvgundohistory.h"

#include <QList>

class QGraphicsItem;

class CVGGIUndoEngine final : public CVGUndoHistory::Member
{
public:
    CVGGIUndoEngine() = default;
    CVGGIUndoEngine(const CVGGIUndoEngine &) = delete;
    CVGGIUndoEngine &operator=(const CVGGIUndoEngine &) = delete;

    void clearRedo() override;

    void begin(const QList<QGraphicsItem *> &items);
    // Adds entries, as they are now, for the items of the list the open step
    // holds none for (made since it began), so that a command joining the
    // step is undone with it. False without an open step.
    bool join(const QList<QGraphicsItem *> &items);
    bool intermediate();
    // `ms`: milliseconds since the epoch, shared by all pages of one edit.
    bool commit(qint64 ms);
    void reject();
    // The newest step: its intermediate records, oldest first, then its main record.
    QList<CVGGIUndoRecord> undo();
    QList<CVGGIUndoRecord> redo();
    qint64 undoTime() const;
    qint64 redoTime() const;

    QList<CVGGIUndoRecord> undoRecords;          // newest first
    QList<CVGGIUndoRecord> redoRecords;          // newest first
    CVGGIUndoRecord pending;
    QList<CVGGIUndoRecord> intermediateRecords;  // newest first
    int limit = 100;
    int steps = 0;

private:
    static QList<CVGGIUndoRecord> move(QList<CVGGIUndoRecord> &from, QList<CVGGIUndoRecord> &to);
};

#endif // CVGGIUNDOENGINE_H
