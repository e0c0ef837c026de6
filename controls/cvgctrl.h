// The base of every control layer of the page view: a graphics item group
// over the book scene that keeps a handle frame for each page item it handles
// (or one bounding box around several), and the virtual interface through
// which the page view drives whichever layer is active. The page view calls
// only this interface; the frames call the mouse hooks of their own layer.
//
// Calling contract: the page view hands a new selection with setItems and
// then calls updateItems with the current scale and shift (Edit: the Edit view
// scale and 0; Preview: the Preview view scale and the horizontal scroll shift
// of the last layout), passing the press event when the selection comes from
// a plain press; it calls updateControls with the same pair after its layout
// passes. `shift` is a horizontal offset in scene pixels. On a mode change
// both layers are disabled and the mode's layer is enabled again when the
// switch completes.
//
// GUI thread only. The layer owns its frames through the item tree; the
// handled page items are not owned.
#ifndef CVGCTRL_H
#define CVGCTRL_H

#include "cvgctrlitem.h"

#include <QGraphicsItemGroup>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class CVGCtrlAnchor;
class CVGGraphicsItem;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QGraphicsSceneWheelEvent;
class QKeyEvent;

class CVGCtrl : public QObject, public QGraphicsItemGroup
{
    Q_OBJECT

public:
    // Adds itself to `scene` (z value 100, no mouse buttons of its own).
    CVGCtrl(QGraphicsScene *scene, QGraphicsItem *parent);
    // Deletes the frames while the layer is whole: they never call into a
    // layer that is going.
    ~CVGCtrl() override;

    // A copy of the handled items.
    QList<QGraphicsItem *> getItems() const;
    // Makes or deletes the bounding-box frame of a multiple selection.
    void setEnableBBoxControl(bool on);
    // The item's unrotated rectangle in scene pixels at `scale`, centred
    // where the item (or its running animation's target) stands.
    static QRectF mapItemToScene(CVGGraphicsItem *item, double scale);
    // The oriented bounding rectangle of a point set for the bounding box;
    // the outputs are untouched without a bounding-box frame.
    void calcBoundingRect(const QPolygonF &points, QRectF &rect, double &angleFrom, double &angleTo);
    // The layer's frames (children that are frames), in child order.
    QList<CVGCtrlItem *> frames() const;
    // The four corners of mapItemToScene turned by the item's total rotation.
    static QPolygonF rotatedItemRect(CVGGraphicsItem *item, double scale);

    // --- the interface the page view and the frames drive ---
    // Enables and shows the group, or disables and hides it.
    virtual void setEnabled(bool enabled);
    // Stores the selection; frames change at the next updateItems.
    virtual void setItems(QList<QGraphicsItem *> items);
    virtual bool inAnimMetric() const;
    virtual bool inAnimOpaq() const;
    // Rebuilds the frames for the stored items; `event` is the press that
    // made the selection, or none.
    virtual void updateItems(double scale, double shift, QGraphicsSceneMouseEvent *event);
    // Moves the existing frames to their items' geometry, animated.
    virtual void updateControls(double scale, double shift);
    // 0 normal, 1 the long-press photo drag.
    virtual void setMode(int mode);

    // Item commands (the geometry control and the page control fill them in).
    virtual void delItem();
    virtual void clearItemSource();
    virtual void clearItemContent();
    virtual void clearItem();
    virtual void setTextItem(QString text);
    virtual void setTextFontItem(QString font);
    virtual void setTextSizeItem(int size);
    virtual void setTextAlignItem(int align);
    virtual void setTextColorItem(unsigned int color);
    virtual void setTextVectorItem(bool vector);
    virtual void setOpaqItem(int value);
    virtual void setRItem(int value);
    virtual void setGItem(int value);
    virtual void setBItem(int value);
    virtual void setMirrorItem(int value);
    virtual void setBgColorItem(unsigned int color);
    virtual void upItemZLevel();
    virtual void downItemZLevel();
    virtual void upItemZLevelForce(int count);
    virtual void downItemZLevelForce(int count);
    virtual void beginUndo();
    virtual void commitUndo();
    virtual void resjectUndo();
    virtual void beginUndoExternal();
    virtual void commitUndoExternal();
    virtual void rejectUndoExternal();
    // Keys the page view passes on after its own key map.
    virtual void sceneKeyPressEvent(QKeyEvent *event);

    // Frame life and the frames' mouse hooks.
    virtual void addControlEvent(CVGCtrlItem *control);
    virtual void removeControlEvent(CVGCtrlItem *control);
    virtual void boundingBoxControlEvent(CVGCtrlItem *control, QRectF rect, double angleFrom, double angleTo,
                                         double shift);
    virtual void mouseControlPressEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event);
    virtual void mouseControlReleaseEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event);
    virtual void mouseControlMoveEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event);
    virtual void mouseControlDoubleClickEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event);
    virtual void mouseControlTapEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event);
    virtual void wheelControlEvent(CVGCtrlItem *control, QGraphicsSceneWheelEvent *event);
    virtual void mouseAnhorPressEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event);
    virtual void mouseAnhorReleaseEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor,
                                        QGraphicsSceneMouseEvent *event);
    virtual void mouseAnhorMoveEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneMouseEvent *event);
    virtual void mouseAnhorDoubleClickEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor,
                                            QGraphicsSceneMouseEvent *event);
    virtual void wheelAnhorEvent(CVGCtrlItem *control, CVGCtrlAnchor *anchor, QGraphicsSceneWheelEvent *event);
    virtual void mouseEnterItemEvent(CVGGraphicsItem *item);
    virtual void mouseLeaveItemEvent(CVGGraphicsItem *item);
    QRectF boundingRect() const override;
    virtual CVGCtrlItem *createBoundingBoxControl();
    virtual CVGCtrlItem *createControl();
    virtual CVGCtrlItem *addControl(CVGGraphicsItem *item, CVGCtrlItem *control);
    virtual void removeControl(CVGCtrlItem *control);
    virtual bool restoreControl(CVGCtrlItem *control);
    // The mouse grab of a frame or of one of its handles ended before the
    // release that would have ended it (another grabber, a hidden frame).
    virtual void mouseGrabLostEvent(CVGCtrlItem *control);

    QGraphicsScene *scene;
    CVGCtrlItem *bboxControl = nullptr;          // a child; lives until turned off
    QPointer<CVGCtrlItem> grabbedControl;        // cleared when its frame goes
    QList<QGraphicsItem *> items;
    bool multiSelection = false;
    bool controlsShown = false;
    int rotateSnapStep = 45;        // degrees
    int rotateSnapStepShift = 15;   // degrees, with Shift
    int rotateSnapTolerance = 3;    // degrees
    double scaleView = 1.0;                      // until the first updateItems or updateControls
    int animMetricCount = 0;
    int animOpaqCount = 0;
    bool animMetricRunning = false;
    bool animOpaqRunning = false;
    int mode = 0;
};

#endif // CVGCTRL_H
