/*
 * Layer of snap-target outlines for the geometry control: it loads the two snap-point pictures
 * every outline points to, builds outlines through createControl, and shows a newly added outline
 * only when it is flagged always shown.
 */
#include "cvgctrlgeomprivace.h"

#include "controlsresources.h"
#include "cvgctrlgeom.h"
#include "cvgctrlgeomprivaceitem.h"

CVGCtrlGeomPrivace::CVGCtrlGeomPrivace(QGraphicsScene *scene_, QGraphicsItem *parent, CVGCtrlGeom *g)
    : CVGCtrl(scene_, parent), geom(g)
{
    vgInitControlsResources();
    setAcceptedMouseButtons(Qt::NoButton);
    pointImage = QImage(QStringLiteral(":/Resources/ic6.png"));
    pagePointImage = QImage(QStringLiteral(":/Resources/ic13.png"));
}

CVGCtrlGeomPrivace::~CVGCtrlGeomPrivace()
{
    // The outlines' points show these pictures: the outlines go first.
    const QList<QGraphicsItem *> children = childItems();
    // Iterates over a copy of the child list, so deleting children does not disturb the loop.
    for (QGraphicsItem *child : children)
        if (dynamic_cast<CVGCtrlItem *>(child))
            delete child;
}

CVGCtrlItem *CVGCtrlGeomPrivace::createControl()
{
    return new CVGCtrlGeomPrivaceItem(this);
}

void CVGCtrlGeomPrivace::addControlEvent(CVGCtrlItem *control)
{
    auto *t = dynamic_cast<CVGCtrlGeomPrivaceItem *>(control);
    // A control that is not an outline counts as hidden; shown ones get full opacity, the others
    // start at zero opacity, disabled and invisible.
    const bool shown = t && t->alwaysShown;
    control->setOpacity(shown ? 1.0 : 0.0);
    control->QGraphicsItem::setEnabled(shown);
    control->QGraphicsItem::setVisible(shown);
}
