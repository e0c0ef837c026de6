// The geometry control's snap-target layer: one outline per target (the
// pages of the selected item's spread and their live unselected content
// items), driven by the geometry control. No bounding box, no mouse buttons.
// The scene owns it. GUI thread.
#ifndef CVGCTRLGEOMPRIVACE_H
#define CVGCTRLGEOMPRIVACE_H

#include "cvgctrl.h"

#include <QImage>
#include <QPointer>

class CVGCtrlGeom;

class CVGCtrlGeomPrivace : public CVGCtrl
{
    Q_OBJECT

public:
    CVGCtrlGeomPrivace(QGraphicsScene *scene, QGraphicsItem *parent, CVGCtrlGeom *geom);
    ~CVGCtrlGeomPrivace() override;

    CVGCtrlItem *createControl() override;
    // Page outlines show at once; the others wait hidden for a drag.
    void addControlEvent(CVGCtrlItem *control) override;

    QPointer<CVGCtrlGeom> geom;
    QImage pointImage;       // a target's snap point
    QImage pagePointImage;   // a page's snap point
};

#endif // CVGCTRLGEOMPRIVACE_H
