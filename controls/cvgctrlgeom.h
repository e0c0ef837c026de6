// The geometry control, the control layer of Edit mode: over every selected
// content item an item control with its handles, over a multiple selection a
// bounding box; moves, resizes, rotates and snaps the items and the pictures
// inside them, and carries the property, clearing and stacking commands with
// their undo brackets. It owns the snap-target layer's state; the scene owns
// the snap-target layer itself.
//
// Every edit is one item-property undo step of the selection's spread: a
// press-to-release gesture opens at most one step and closes exactly it on
// every way the gesture can end (release, lost grab, mode switch, disabling,
// a new selection); an external bracket makes everything up to its commit
// one step. Lengths are scene pixels (the page view's zoom) unless noted.
// GUI thread only; the commands that animate wait in a bounded event loop
// without user input (uiWaitWhile).
#ifndef CVGCTRLGEOM_H
#define CVGCTRLGEOM_H

#include "cvgctrl.h"
#include "cvgctrlgeomitem.h"
#include "cvgctrlgeomprivace.h"
#include "cvgctrlpoint.h"
#include "cvgsnaprec.h"
#include "smousestate.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRectF>

class CVGCtrlGeom : public CVGCtrl
{
    Q_OBJECT

public:
    CVGCtrlGeom(QGraphicsScene *scene, QGraphicsItem *parent);
    ~CVGCtrlGeom() override;

    void setEnabled(bool enabled) override;
    // Also takes the spread of the first item as `container` and hands the
    // snap-target layer the spread's pages and their other live items.
    void setItems(QList<QGraphicsItem *> items) override;
    bool inAnimMetric() const override;
    bool inAnimOpaq() const override;
    void updateItems(double scale, double shift, QGraphicsSceneMouseEvent *event) override;
    void updateControls(double scale, double shift) override;
    // A non-zero mode freezes the display (the long-press photo drag).
    void setMode(int mode) override;
    void delItem() override;
    void clearItemSource() override;
    void clearItemContent() override;
    void clearItem() override;
    void setTextItem(QString text) override;
    void setTextFontItem(QString font) override;
    void setTextSizeItem(int size) override;
    void setTextAlignItem(int align) override;
    void setTextColorItem(unsigned int color) override;
    void setTextVectorItem(bool vector) override;
    // Opacity and colour factors are stored as given (value / 255; colours
    // capped at 1): painting clamps them.
    void setOpaqItem(int value) override;
    void setRItem(int value) override;
    void setGItem(int value) override;
    void setBItem(int value) override;
    // 0 none, 1 left-right, 2 top-bottom, 3 both; other values change nothing.
    void setMirrorItem(int value) override;
    void setBgColorItem(unsigned int color) override;
    void upItemZLevel() override;
    void downItemZLevel() override;
    void upItemZLevelForce(int flag) override;
    void downItemZLevelForce(int flag) override;
    void beginUndo() override;
    void commitUndo() override;
    void resjectUndo() override;
    // The external bracket acts on the spread it opened on; a second begin
    // while one is open is ignored.
    void beginUndoExternal() override;
    void commitUndoExternal() override;
    void rejectUndoExternal() override;
    // The spread the open external bracket acts on; null when none is open
    // or it opened without a selection.
    CVGGraphicsItem *undoExternalContainer() const;
    void sceneKeyPressEvent(QKeyEvent *event) override;
    void addControlEvent(CVGCtrlItem *control) override;
    void removeControlEvent(CVGCtrlItem *control) override;
    void mouseControlPressEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event) override;
    void mouseControlReleaseEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event) override;
    void mouseControlMoveEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event) override;
    void mouseControlDoubleClickEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event) override;
    void mouseControlTapEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event) override;
    void wheelControlEvent(CVGCtrlItem *control, QGraphicsSceneWheelEvent *event) override;
    void mouseAnhorPressEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event) override;
    void mouseAnhorReleaseEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event) override;
    void mouseAnhorMoveEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event) override;
    void mouseAnhorDoubleClickEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor,
                                    QGraphicsSceneMouseEvent *event) override;
    void wheelAnhorEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneWheelEvent *event) override;
    CVGCtrlItem *createBoundingBoxControl() override;
    CVGCtrlItem *createControl() override;
    void mouseGrabLostEvent(CVGCtrlItem *control) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Selection.
    QList<CVGCtrlGeomItem *> controlsAtPoint(QPointF scenePoint);
    void setSelInMultisel(bool value);
    void checkAnhorState(CVGCtrlItem *control, bool active);

    // Snapping.
    int checkSnapmode(CVGCtrlGeomItem *control);
    bool snapLineCompare(CVGCtrlPoint *line, CVGCtrlPoint *point, QPointF &pos, double &distance);
    bool getSnapLineFromAnhor(CVGCtrlGeomItem *control, CVGCtrlAnchor *anchor, QPointer<CVGCtrlPoint> &lineA,
                              QPointer<CVGCtrlPoint> &lineB);
    bool updateSnap(CVGCtrlGeomItem *control, CVGCtrlAnchor *anchor, CVGCtrlPoint *line, bool exactOnly,
                    bool keepPoints);
    void snapLineState(CVGCtrlPoint *line, int state);
    void snapLinesOn(CVGCtrlItem *control, CVGCtrlAnchor *anchor);
    void snapOn(CVGCtrlItem *control);
    void snapLinesOff(CVGCtrlItem *control);
    // The control's rect that puts the dragged side on the marker's first
    // match; false and (0, 0, 0, 0) without one, or when the rect would not
    // be finite and positive.
    bool getSnapMetrics(CVGCtrlGeomItem *control, CVGCtrlAnchor *anchor, CVGCtrlPoint *line, bool symmetric,
                        bool proportional, QRectF &rect);

    // Keys: nudges the selection by 1 (10 with Shift) scene pixels.
    void moveOnButton(CVGCtrlItem *control, unsigned int key, bool shift);
    // 0 and 3 scale the picture with the frame, 1 keeps its size, 2 refits from the press.
    void setContentResizeMode(int value);
    void intermediateUndo();

    QPointer<CVGCtrlGeomItem> multiselControl;
    QPointer<CVGGraphicsItem> container;     // the spread of the first selected item
    QPixmap frameTileH;
    QPixmap frameTileV;
    QPixmap contentLineV;
    QPixmap contentLineH;
    QPixmap snapTileV;
    QPixmap snapTileH;
    QPixmap targetFill;
    QImage handleImages[16];
    QPointer<CVGCtrlGeomPrivace> snapTargets;   // the scene owns it
    bool selInMultisel = false;
    QList<CVGSnapRec> snapX;
    QList<CVGSnapRec> snapY;
    QList<CVGSnapRec> snapShown;
    QPointer<CVGCtrlPoint> snapLineA;
    QPointer<CVGCtrlPoint> snapLineB;
    int snapMode = 0;                        // 0 none, 1 axis-aligned, 2 along the item; others act as 0
    int snapModeUsed = 0;
    bool undoExternal = false;
    sMouseState mouseState;
    QRectF pressRectContent;                 // the picture at a handle press, item units
    double pressRotationContent = 0.0;
    int contentResizeMode = 3;

private:
    friend class CVGCtrlGeomItem;

    // The gesture's undo step: opened once per press, closed exactly once.
    void beginGesture();
    void endGesture();
    // Every live item control with an item (the bounding box excluded).
    QList<CVGCtrlGeomItem *> itemControls() const;
    // The items of the live item controls, the bounding box excluded.
    QList<CVGGraphicsItem *> handledItems() const;
    void fadeForPress(CVGCtrlItem *control);
    void fadeForRelease(CVGCtrlItem *control);
    void resizeStep(CVGCtrlGeomItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event, double dwp,
                    double dhp, bool proportional, bool command);
    void rotateStep(CVGCtrlGeomItem *control, CVGCtrlAnchor *anchor, double delta);
    void contentMove(CVGCtrlGeomItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event);
    void contentRotate(CVGCtrlGeomItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event);
    void contentScale(CVGCtrlGeomItem *control, QGraphicsSceneMouseEvent *event);
    void contentRefit(CVGCtrlGeomItem *control, CVGCtrlAnchor *anchor, const QRectF &clipBefore, bool proportional,
                      bool command, double m);
    void writeContent(CVGCtrlGeomItem *control, const QRectF &rect);
    // One property change on every handled item, as one undo step.
    template <typename F>
    void forEachHandled(F change);
    void clearLayers(bool source, bool content);
    void snapShowLists();

    bool m_gestureOpen = false;
    QPointer<CVGGraphicsItem> m_externalContainer;   // the spread the external bracket opened on
};

#endif // CVGCTRLGEOM_H
