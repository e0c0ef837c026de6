#include "cvgctrlgeom.h"

#include <render/cvggraphicsitem.h>

CVGCtrlGeom::CVGCtrlGeom(QGraphicsScene *scene, QGraphicsItem *parent)
    : CVGCtrl(scene, parent)
{
}

CVGCtrlGeom::~CVGCtrlGeom() = default;

void CVGCtrlGeom::setItems(QList<QGraphicsItem *> list)
{
    CVGCtrl::setItems(list);
    container = nullptr;
    if (!list.isEmpty())
        if (auto *first = dynamic_cast<CVGGraphicsItem *>(list.first()))
            container = first->getParent(CVGGraphicsItem::VGGI_CONTAINER);
}

void CVGCtrlGeom::setContentResizeMode(int value)
{
    contentResizeMode = value;
}
