// One snap match of the geometry control: the target outline, the moving
// control's marker and the target's point that matched, the point's place in
// the marker's coordinates, its signed offset across the marker, and the
// rotation difference. The pointers are guarded: a frame that goes clears them.
#ifndef CVGSNAPREC_H
#define CVGSNAPREC_H

#include "cvgctrlgeomprivaceitem.h"
#include "cvgctrlpoint.h"

#include <QPointer>

struct CVGSnapRec
{
    QPointer<CVGCtrlGeomPrivaceItem> target;
    QPointer<CVGCtrlPoint> line;
    QPointer<CVGCtrlPoint> point;   // none for a rotation match
    double x = 0.0;
    double y = 0.0;
    double distance = 0.0;          // y for a horizontal marker, x for a vertical one
    double angle = 0.0;             // rotation difference (rotation matches and mode 2)
};

#endif // CVGSNAPREC_H
