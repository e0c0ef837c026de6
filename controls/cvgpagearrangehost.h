// What the page arrangement control needs of the open book: its pages and
// spreads in book order, two product limits, the item maker and the
// page-structure undo step around a new page order. The book scene
// implements it; the control finds it through its QGraphicsScene, so this
// folder does not depend on the page view. GUI thread.
#ifndef CVGPAGEARRANGEHOST_H
#define CVGPAGEARRANGEHOST_H

#include <QList>

class CVGGraphicsItem;
class QGraphicsItem;

class CVGPageArrangeHost
{
public:
    virtual ~CVGPageArrangeHost();

    virtual QList<QGraphicsItem *> arrangePages() const = 0;
    virtual QList<QGraphicsItem *> arrangeContainers() const = 0;
    virtual int arrangePagesMinCount() const = 0;
    virtual int arrangeSampleNumber() const = 0;
    // A new item under `parent` bound to the view (a page under a spread).
    virtual CVGGraphicsItem *createItem(QGraphicsItem *parent) = 0;
    virtual void beginUndo() = 0;
    virtual void commitUndo() = 0;
    // Pages left out leave the book; the listed ones refill the spreads in order.
    virtual void reorganizePages(QList<QGraphicsItem *> pages) = 0;
};

#endif // CVGPAGEARRANGEHOST_H
