/*
 * Builds and configures items from a shared settings record. create makes an item with the
 * record's GL wrapper under a parent and then calls apply. apply sets depth and type from the
 * parent, the mode and scales, the storage (under the item's lock), the painter and the load
 * callback. It connects the change signal only when the item has no receiver yet.
 */
#include "cvgitemsetup.h"

CVGGraphicsItem *CVGItemSetup::create(QGraphicsItem *parent) const
{
    auto *item = new CVGGraphicsItem(gl, parent);
    apply(item);
    return item;
}

void CVGItemSetup::apply(CVGGraphicsItem *item) const
{
    if (!item)
        return;
    if (auto *parent = dynamic_cast<CVGGraphicsItem *>(item->parentItem())) {
        item->depth = parent->depth + 1;
        // Under a parent of depth 0 the item is a page; any deeper parent makes it a region.
        item->setType(parent->depth == 0 ? CVGGraphicsItem::VGGI_PAGE : CVGGraphicsItem::VGGI_REGION);
    } else {
        item->depth = 0;
        item->setType(CVGGraphicsItem::VGGI_CONTAINER);
    }
    item->setMode(CVGGraphicsItem::VGGIMode(mode), 0);
    item->setScaleView(scaleView);
    item->setScale(scale);
    {
        // The loader reads the storage under the item's lock.
        std::lock_guard<std::mutex> lock(item->m_lock);
        item->storage = storage;
    }
    item->makeup = makeup;
    item->setLoadCallback(loadCallbackContext, loadCallback);
    if (changeReceiver && !item->checkSignalChangeItem())
        QObject::connect(item, SIGNAL(signalChangeItem(CVGGraphicsItem *, int)), changeReceiver,
                         SLOT(slotChangeItem(CVGGraphicsItem *, int)));
}
