// One page-structure snapshot: an entry per spread of a list, in list order.
#ifndef CVGPGUNDORECORD_H
#define CVGPGUNDORECORD_H

#include "cvgpgundoitem.h"

#include <QList>

class QGraphicsItem;

class CVGPGUndoRecord
{
public:
    CVGPGUndoRecord() = default;
    // Spreads only, whatever their deletion state; other items are skipped.
    explicit CVGPGUndoRecord(const QList<QGraphicsItem *> &items);

    QList<CVGPGUndoItem> items;
};

#endif // CVGPGUNDORECORD_H
