// One item-property undo record: snapshots of items, whether it is an
// intermediate state of a longer edit, and its time stamp. GUI thread.
#ifndef CVGGIUNDORECORD_H
#define CVGGIUNDORECORD_H

#include "cvggiundoitem.h"

#include <QList>

class QGraphicsItem;

class CVGGIUndoRecord
{
public:
    CVGGIUndoRecord() = default;
    // An entry for every item of the list but makeup content items, in order.
    explicit CVGGIUndoRecord(const QList<QGraphicsItem *> &items);

    // Refreshes every entry, then sorts them by sibling index.
    void alignedWithItem();
    // A new record with copies of the entries whose change() is true.
    CVGGIUndoRecord changes();

    QList<CVGGIUndoItem> items;
    bool intermediate = false;
    qint64 time = 0;  // milliseconds since the epoch; 0 until committed
};

#endif // CVGGIUNDORECORD_H
