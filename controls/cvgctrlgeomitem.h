// The geometry control's frame over one content item (or the bounding box of
// a multiple selection): sixteen grab handles (four edges, four corners, four
// proportional corners, rotation, and the picture's move, rotate and scale),
// twelve snap-line markers, the orange frame bands and the picture frame.
// Works in its own coordinates: rectLocal = (-w/2, -h/2, w, h). GUI thread.
#ifndef CVGCTRLGEOMITEM_H
#define CVGCTRLGEOMITEM_H

#include "cvgctrlitem.h"

class CVGCtrlAnchor;
class CVGCtrlGeom;
class CVGCtrlGeomOpaqAnim;
class CVGCtrlPoint;

class CVGCtrlGeomItem : public CVGCtrlItem
{
    Q_OBJECT

public:
    CVGCtrlGeomItem(CVGCtrl *layer, CVGCtrlGeom *geom);
    ~CVGCtrlGeomItem() override;

    bool anhorIsTop(CVGCtrlAnchor *anchor) const;
    bool anhorIsLeft(CVGCtrlAnchor *anchor) const;
    bool anhorIsRight(CVGCtrlAnchor *anchor) const;
    bool anhorIsBottom(CVGCtrlAnchor *anchor) const;
    bool anhorIsAngular(CVGCtrlAnchor *anchor) const;   // the eight corner handles
    bool anhorIsAverage(CVGCtrlAnchor *anchor) const;   // the four edge handles
    bool anhorIsScale(CVGCtrlAnchor *anchor) const;     // the four proportional corner handles
    bool anhorIsContent(CVGCtrlAnchor *anchor) const;   // the three picture handles
    // The handle that stays put when `anchor` is dragged; none for others.
    CVGCtrlAnchor *anhorAnti(CVGCtrlAnchor *anchor) const;

    void startAnimContentOpaq(double from, double to);
    void animContentOpaqEvent(double value);
    void updateMetricEvent() override;
    void updateRotationEvent() override;
    void updateContentEvent() override;
    // Shows or hides the handles for the item's kind, load state and the
    // layer's selection state.
    void updateAnhorsStateEvent();
    // Places the twelve snap-line markers.
    void calcSnapLines();
    // Every handle of this frame, in creation order.
    QList<CVGCtrlAnchor *> anchors() const;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    CVGCtrlGeom *geom;
    CVGCtrlGeomOpaqAnim *contentOpaqAnim = nullptr;   // owned, made on first use
    CVGCtrlAnchor *rotateAnchor;
    CVGCtrlAnchor *topAnchor;
    CVGCtrlAnchor *rightAnchor;
    CVGCtrlAnchor *bottomAnchor;
    CVGCtrlAnchor *leftAnchor;
    CVGCtrlAnchor *topLeftScaleAnchor;
    CVGCtrlAnchor *topRightScaleAnchor;
    CVGCtrlAnchor *bottomLeftScaleAnchor;
    CVGCtrlAnchor *bottomRightScaleAnchor;
    CVGCtrlAnchor *topLeftAnchor;
    CVGCtrlAnchor *topRightAnchor;
    CVGCtrlAnchor *bottomLeftAnchor;
    CVGCtrlAnchor *bottomRightAnchor;
    CVGCtrlAnchor *contentMoveAnchor;
    CVGCtrlAnchor *contentRotateAnchor;
    CVGCtrlAnchor *contentScaleAnchor;
    CVGCtrlPoint *snapLines[12];
    QRectF bandTop;
    QRectF bandBottom;
    QRectF bandLeft;
    QRectF bandRight;
    QRectF rotateStem;
    QRectF contentRotateStem;
    QRectF contentScaleStem;
    QRectF contentShade;
    QRectF contentBandTop;
    QRectF contentBandBottom;
    QRectF contentBandLeft;
    QRectF contentBandRight;
    double contentOpacity = 0.0;
    bool contentFrameShown = false;
};

#endif // CVGCTRLGEOMITEM_H
