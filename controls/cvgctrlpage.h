// The page arrangement control, active in Preview mode: frames the selected
// pages (CVGCtrlPageItem), lets the user drag them onto the drop slot of
// another page to reorder the book, deletes them (the delete command and the
// Delete key), and flies frames and slots to the pages' new places. Pages
// without MOVE keep their numbers and show the alarm icon when dragged;
// pages without DELETE stay. Every reorder or deletion is one page-structure
// undo step of the book (CVGPageArrangeHost, found through the scene).
//
// The drop-slot layer is made beside the control in the same scene; the
// scene owns and deletes it. GUI thread.
#ifndef CVGCTRLPAGE_H
#define CVGCTRLPAGE_H

#include "cvgctrl.h"
#include "smousestate.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>

class CVGCtrlPageItem;
class CVGCtrlPagePrivace;
class CVGCtrlPagePrivaceItem;
class CVGPageArrangeHost;

class CVGCtrlPage : public CVGCtrl
{
    Q_OBJECT

public:
    CVGCtrlPage(QGraphicsScene *scene, QGraphicsItem *parent);
    ~CVGCtrlPage() override;

    void setEnabled(bool enabled) override;
    void setItems(QList<QGraphicsItem *> items) override;
    bool inAnimMetric() const override;
    bool inAnimOpaq() const override;
    void updateItems(double scale, double shift, QGraphicsSceneMouseEvent *event) override;
    void updateControls(double scale, double shift) override;
    // Deletes the selected pages that may be deleted; see the file's notes.
    void delItem() override;
    void sceneKeyPressEvent(QKeyEvent *event) override;
    void mouseControlPressEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event) override;
    void mouseControlReleaseEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event) override;
    void mouseControlMoveEvent(CVGCtrlItem *control, QGraphicsSceneMouseEvent *event) override;
    void mouseGrabLostEvent(CVGCtrlItem *control) override;
    CVGCtrlItem *createControl() override;

    // Frames and slots fly to their pages (or rest there).
    void equalizeChilds();
    // After a page undo or redo: frames and slots of pages outside `pages`
    // go, the others fly to their pages.
    void equalizeChildsFromList(const QList<QGraphicsItem *> &pages);
    // Ends a drag on `slot` (none: the carried frames fly back).
    void dropEvent(CVGCtrlPagePrivaceItem *slot);
    void changeTargetEvent(CVGCtrlPagePrivaceItem *from, CVGCtrlPagePrivaceItem *to);

    // The book behind the scene, or none when the scene is not a book.
    CVGPageArrangeHost *host() const;
    QList<CVGCtrlPageItem *> pageControls() const;

    QPointer<CVGCtrlPagePrivace> slotLayer;
    QPointer<CVGCtrlPagePrivaceItem> target;
    int dragState = 0;   // 1 while a drag (or a refused drag) runs
    QElapsedTimer dragTime;
    QImage alarmIcon;
    sMouseState mouseState;

private:
    void equalizeBoth();
};

#endif // CVGCTRLPAGE_H
