// A drop slot: an invisible frame on a live, unselected page that a page
// drag can end on (it shows green while it is the target), and that flies
// the page's preview from its old place to its new one after a reorder. It
// takes no mouse button and does not mark its page selected. GUI thread.
#ifndef CVGCTRLPAGEPRIVACEITEM_H
#define CVGCTRLPAGEPRIVACEITEM_H

#include "cvgctrlitem.h"

#include <QPointer>

class CVGCtrlPagePrivace;
class CVGGraphicsItem;

class CVGCtrlPagePrivaceItem : public CVGCtrlItem
{
    Q_OBJECT

public:
    explicit CVGCtrlPagePrivaceItem(CVGCtrlPagePrivace *layer);
    ~CVGCtrlPagePrivaceItem() override;

    bool pageMovable() const;

    void animMetricCompliteEvent() override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QPointer<CVGGraphicsItem> homeParent;
    int homeIndex = 0;
    bool showsPreview = false;
};

#endif // CVGCTRLPAGEPRIVACEITEM_H
