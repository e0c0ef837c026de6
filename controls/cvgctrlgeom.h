// The geometry control, active in Edit mode: moves, resizes and rotates the
// selected content items and the pictures inside them. GUI thread.
#ifndef CVGCTRLGEOM_H
#define CVGCTRLGEOM_H

#include "cvgctrl.h"

class CVGCtrlGeom : public CVGCtrl
{
    Q_OBJECT

public:
    CVGCtrlGeom(QGraphicsScene *scene, QGraphicsItem *parent);
    ~CVGCtrlGeom() override;

    // Also takes the spread of the first item as `container`.
    void setItems(QList<QGraphicsItem *> items) override;
    void setContentResizeMode(int value);

    CVGGraphicsItem *container = nullptr;   // spread of the first selected item
    int snapMode = 0;                       // 0 none, 1 axis-aligned, 2 along the item
    int snapModeUsed = 0;
    bool undoExternal = false;
    int contentResizeMode = 3;
};

#endif // CVGCTRLGEOM_H
