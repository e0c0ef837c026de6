// One snap target's outline: 23 snap points (centre, the scene-aligned
// bounding box's rows and columns, the target's own corners and edge middles,
// and a page's half-page lines), its bands, and its highlight. Takes no
// mouse button and does not mark its item selected. GUI thread.
#ifndef CVGCTRLGEOMPRIVACEITEM_H
#define CVGCTRLGEOMPRIVACEITEM_H

#include "cvgctrlitem.h"

class CVGCtrlGeomPrivace;
class CVGCtrlPoint;

class CVGCtrlGeomPrivaceItem : public CVGCtrlItem
{
    Q_OBJECT

public:
    explicit CVGCtrlGeomPrivaceItem(CVGCtrlGeomPrivace *layer);

    void calcSnapPoints();
    void updateMetricEvent() override;
    void updateRotationEvent() override;
    void animOpaqCompliteEvent() override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    CVGCtrlGeomPrivace *targets;
    QRectF bounds;                // scene-aligned box of the rotated rect, about the centre
    CVGCtrlPoint *snapPoints[23];
    QRectF bandTop;
    QRectF bandBottom;
    QRectF bandLeft;
    QRectF bandRight;
    bool highlighted = false;
    bool hasHalfLines = false;    // a page in a spread that does not hold two pages
    bool isPage = false;
    bool alwaysShown = false;
};

#endif // CVGCTRLGEOMPRIVACEITEM_H
