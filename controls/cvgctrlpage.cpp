#include "cvgctrlpage.h"

CVGCtrlPage::CVGCtrlPage(QGraphicsScene *scene, QGraphicsItem *parent)
    : CVGCtrl(scene, parent)
{
    setZValue(101);
}

CVGCtrlPage::~CVGCtrlPage() = default;

void CVGCtrlPage::equalizeChildsFromList(QList<QGraphicsItem *> pages)
{
    // No frames yet: only selected pages that left the book are forgotten.
    QList<QGraphicsItem *> kept;
    for (QGraphicsItem *g : qAsConst(items))
        if (pages.contains(g))
            kept.append(g);
    items = kept;
}
