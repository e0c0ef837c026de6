// The page arrangement control, active in Preview mode: frames the selected
// pages, drags them to reorder the book and deletes them. The page view
// reads its drag state and, after a page-level undo or redo, hands it the
// pages the step leaves in the book. GUI thread.
#ifndef CVGCTRLPAGE_H
#define CVGCTRLPAGE_H

#include "cvgctrl.h"
#include "smousestate.h"

class CVGCtrlPage : public CVGCtrl
{
    Q_OBJECT

public:
    CVGCtrlPage(QGraphicsScene *scene, QGraphicsItem *parent);
    ~CVGCtrlPage() override;

    // Drops the frames of pages that are not in `pages`, refits the others
    // and orders both frame layers as the list.
    void equalizeChildsFromList(QList<QGraphicsItem *> pages);

    int dragState = 0;   // 1 while a page is being dragged
    sMouseState mouseState;
};

#endif // CVGCTRLPAGE_H
