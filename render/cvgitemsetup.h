// What the book scene hands every page item it makes or adopts: the view's
// wrapper, mode and scales, the storage and decoration painter, the loader's
// callback and the receiver of the change codes. The scene's createItem,
// addItem and setItemFromParent are this record's create() and apply().
// GUI thread.
//
// The owner of the wrapper (the page view) clears its items' textures
// (clearTextures on every spread) with the wrapper's context current before
// it deletes the wrapper, so that no GL name outlives its context.
#ifndef CVGITEMSETUP_H
#define CVGITEMSETUP_H

#include "cvggraphicsitem.h"

class QGraphicsItem;
class QObject;

class CVGItemSetup
{
public:
    // A new item under `parent` (may be none), made with `gl`, then apply().
    CVGGraphicsItem *create(QGraphicsItem *parent) const;
    // Depth and type from the item's present parent (none: a spread of depth
    // 0; a spread parent: a page; deeper: a region element), the mode from
    // depth 0 with the view scale and scale, the storage, the painter, the
    // load callback; the change codes go to `changeReceiver` unless the item
    // already has a receiver.
    void apply(CVGGraphicsItem *item) const;

    CVGGL *gl = nullptr;
    int mode = CVGGraphicsItem::VGGI_MODE_OVERVIEW;
    double scaleView = 1.0;
    double scale = 1.0;
    CVGStorage *storage = nullptr;
    CVGMakeup *makeup = nullptr;
    CVGGraphicsItem::LoadCallback loadCallback = nullptr;
    void *loadCallbackContext = nullptr;
    // Any object with a slot slotChangeItem(CVGGraphicsItem*, int). Code 9
    // comes from the item's destructor: the receiver forgets the item
    // everywhere and must not touch it afterwards.
    QObject *changeReceiver = nullptr;
};

#endif // CVGITEMSETUP_H
