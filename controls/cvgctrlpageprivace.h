// The drop-slot layer of the page arrangement control: one slot on every
// live page that is not selected, below the page controls (z 100 against
// 101). Slots start invisible (opacity 0.01). The scene owns the layer.
// GUI thread.
#ifndef CVGCTRLPAGEPRIVACE_H
#define CVGCTRLPAGEPRIVACE_H

#include "cvgctrl.h"

#include <QPointer>

class CVGCtrlPage;

class CVGCtrlPagePrivace : public CVGCtrl
{
    Q_OBJECT

public:
    CVGCtrlPagePrivace(QGraphicsScene *scene, QGraphicsItem *parent, CVGCtrlPage *pageCtrl);
    ~CVGCtrlPagePrivace() override;

    CVGCtrlItem *createControl() override;
    void addControlEvent(CVGCtrlItem *control) override;
    void removeControlEvent(CVGCtrlItem *control) override;
    // Slots whose page moved fly there showing its preview; the others rest.
    void equalizeChilds();

    QPointer<CVGCtrlPage> pageCtrl;
};

#endif // CVGCTRLPAGEPRIVACE_H
