// What the storage needs of a pool item to show how often the open book uses
// its photo.
#ifndef CVGBOOKUSEITEM_H
#define CVGBOOKUSEITEM_H

#include <QObject>

// Implemented by the pool item (a QObject that declares
// Q_INTERFACES(CVGBookUseItem)); the storage reaches it through qobject_cast
// on the guarded references of its pool-item map. GUI thread only.
class CVGBookUseItem
{
public:
    virtual ~CVGBookUseItem() = default;

    // Stores the count (0: not in the book) and repaints the whole item.
    virtual void setUseCount(int count) = 0;
};

#define CVGBookUseItem_iid "photobook.CVGBookUseItem/1.0"
Q_DECLARE_INTERFACE(CVGBookUseItem, CVGBookUseItem_iid)

#endif // CVGBOOKUSEITEM_H
