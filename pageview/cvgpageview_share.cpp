// CVGPageView: binding a scene, the small slots the scripts reach, turning
// the edited spread, and handing selections to the active control. GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"
#include "cvgpageviewtoolbox.h"

#include <controls/cvgctrlgeom.h>
#include <controls/cvgctrlpage.h>

using namespace pvitem;

CVGPageViewScene *CVGPageView::createScene()
{
    // The scene is owned by the view and gets the view's shared objects at once.
    auto *s = new CVGPageViewScene(this);
    setSceneFromParent(s);
    return s;
}

void CVGPageView::setSceneFromParent(CVGPageViewScene *s)
{
    if (!s)
        return;
    // Hands over the view's shared objects and rescales every spread for preview. Scenes made
    // elsewhere can be bound through this too.
    s->view = this;
    s->gl = gl;
    s->storage = storage;
    s->makeup = makeup;
    for (QGraphicsItem *g : qAsConst(s->containers))
        if (CVGGraphicsItem *spread = as(g))
            spread->setScale(1.0, scaleViewPreview, scaleViewPreviewMax);
}

bool CVGPageView::setPagePermission(QString text)
{
    if (!scene)
        return false;
    // The pass adds and drops makeup items under pages the loader checks.
    CVGLoaderPause pause(this);
    return scene->setPagePermission(text);
}

void CVGPageView::setMode(QString)
{
    if (!scene)
        return;
    if (mode == VGPV_EDIT)
        setMode(VGPV_PREVIEW, scene->editedContainer);
    else
        setMode(VGPV_EDIT, scene->clickedContainer);
}

int CVGPageView::getCountPages()
{
    return scene ? scene->pagesAll.size() : 0;
}

int CVGPageView::getCountContainers()
{
    return scene ? scene->containers.size() : 0;
}

void CVGPageView::setSnapMode(int value)
{
    if (scene && scene->ctrlGeom)
        scene->ctrlGeom->snapMode = value;
}

void CVGPageView::setContentResizeMode(int value)
{
    if (scene && scene->ctrlGeom)
        scene->ctrlGeom->setContentResizeMode(value);
}

void CVGPageView::releaseControls()
{
    if (!scene || !scene->ctrl)
        return;
    // Empties the control, then refreshes it without a mouse event.
    scene->ctrl->setItems(QList<QGraphicsItem *>());
    controlRefresh(nullptr);
}

void CVGPageView::setItemsToControl(QList<QGraphicsItem *> list)
{
    if (scene && scene->ctrl)
        scene->ctrl->setItems(list);
}

void CVGPageView::controlRefresh(QGraphicsSceneMouseEvent *event)
{
    if (!scene || !scene->ctrl)
        return;
    // Edit uses no horizontal scroll offset, while Preview passes scrollHDelta. In any other mode
    // the control is left as it is.
    if (mode == VGPV_EDIT)
        scene->ctrl->updateItems(scaleViewEdit, 0, event);
    else if (mode == VGPV_PREVIEW)
        scene->ctrl->updateItems(scaleViewPreview, scrollHDelta, event);
}

void CVGPageView::calcControls(QGraphicsSceneMouseEvent *event)
{
    controlRefresh(event);
}

void CVGPageView::turnOtherContainer(CVGGraphicsItem *item)
{
    if (!item || !scene)
        return;
    // The turn is to the spread holding the item; an item outside any spread does nothing.
    CVGGraphicsItem *target = item->getParent(CVGGraphicsItem::VGGI_CONTAINER);
    if (!target)
        return;
    // Outside Edit mode the turn is the switch to Edit on that spread, so
    // the mode, the active control and signalChangeMode agree.
    if (mode != VGPV_EDIT) {
        setMode(VGPV_EDIT, target);
        return;
    }
    CVGBusyScope busy(this, "spread turn");
    if (!busy.ok())
        return;
    // If the shown spreads can't be left, the turn stops before anything changes.
    if (!leaveShownSpreads())
        return;

    const bool wasAnimated = animate;
    // Animation is off while the spread is laid out and scrolled, and the previous setting is
    // restored afterwards.
    animate = false;
    target->layoutScale = 1.0;
    target->setScale(1.0);
    showOnlySpread(target, true);
    paintBox->setPosMasterScroll(Qt::Vertical, 0);
    calcScroll(Qt::Vertical, true);
    calcScroll(Qt::Horizontal, true);
    if (mode == VGPV_EDIT) {
        toolBox->setSliderMinValue(scaleMinEdit);
        toolBox->setSliderMaxValue(scaleMaxEdit);
        setScaleStep(scaleStepEdit, VGPV_EDIT);
    }
    paintBox->setModeScroll(CVGPageViewPaintBox::VGPVPB_DIRECT);
    calcViewMetrics();
    calcScale(toolBox->minimum);
    setPrevFromCurent();
    calcItemsMetrics(VGPV_CC_EDIT_CONTAINER);
    // A spread with no child items is put into edit mode and completed here directly.
    if (childItemsOf(target).isEmpty()) {
        target->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
        setModeComplite(true);
    }
    animate = wasAnimated;
    setIdle(VGPV_IDLE_BUSY, 400);
    emit signalChangeMode(QStringLiteral("Edit"));
    update();
    thread.start();
}
