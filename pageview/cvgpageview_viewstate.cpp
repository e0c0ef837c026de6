// CVGPageView: view state the scripts and the root set (storage, painter,
// scroll positions, the controls' enabled state), page previews before a
// save, finding items by GUID, and the calls that ask the HTML interface to
// save, start or prepare a project. GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewmasterscroll.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"
#include "cvgpageviewtoolbox.h"

#include <controls/cvgctrl.h>
#include <render/cvgmakeup.h>
#include <storage/cvgstorage.h>

#include <QScrollBar>

using namespace pvitem;

void CVGPageView::setStorage(CVGStorage *value)
{
    if (!value || value == storage)
        return;
    if (ownStorage)
        delete storage;
    storage = value;
    ownStorage = false;
}

void CVGPageView::setMakeup(CVGMakeup *value)
{
    if (!value || value == makeup)
        return;
    if (ownMakeup)
        delete makeup;
    makeup = value;
    ownMakeup = false;
}

void CVGPageView::setEnableControls(bool on)
{
    paintBox->setEnableControls(on);
    toolBox->setEnableControls(on);
}

void CVGPageView::setPosMasterScroll(Qt::Orientation orientation, int value)
{
    paintBox->setPosMasterScroll(orientation == Qt::Horizontal ? Qt::Horizontal : Qt::Vertical, value);
    calcScroll(orientation, true);
}

void CVGPageView::setPosViewScroll(Qt::Orientation orientation, int value)
{
    paintBox->setPosViewScroll(orientation, value);
    calcScroll(orientation, false);
    scrolling = false;
}

void CVGPageView::setPosViewMasterScroll(Qt::Orientation orientation, int value)
{
    const Qt::Orientation o = orientation == Qt::Horizontal ? Qt::Horizontal : Qt::Vertical;
    QScrollBar *bar = paintBox->master(o);
    paintBox->setPosMasterScroll(o, value - (bar ? bar->pageStep() : 0));
    calcScroll(orientation, true);
}

void CVGPageView::updateControls()
{
    if (!scene || !scene->ctrl)
        return;
    if (mode == VGPV_EDIT)
        scene->ctrl->updateControls(scaleViewEdit, 0);
    else if (mode == VGPV_PREVIEW)
        scene->ctrl->updateControls(scaleViewPreview, scrollHDelta);
}

void CVGPageView::prepareToSave()
{
    if (!scene)
        return;
    CVGLoaderPause pause(this);
    // Also while the spread still loads: an undo or redo may have changed
    // its pages already.
    if (CVGGraphicsItem *spread = liveOrNull(scene->editedContainer))
        spread->paintPreviewAsEdited();
    for (QGraphicsItem *g : qAsConst(scene->pagesAll)) {
        CVGGraphicsItem *page = as(g);
        if (!page)
            continue;
        // The file name follows the page's GUID by the rule the loader reads.
        page->checkPreview();
        page->savePreview();
    }
}

CVGGraphicsItem *CVGPageView::getItemByGUID(const QString &guid)
{
    if (!scene)
        return nullptr;
    for (QGraphicsItem *g : qAsConst(scene->pagesAll)) {
        CVGGraphicsItem *page = as(g);
        if (!live(page))
            continue;
        if (page->guid == guid)
            return page;
        for (CVGGraphicsItem *c : childItemsOf(page))
            if (live(c) && c->guid == guid)
                return c;
    }
    return nullptr;
}

QVariant CVGPageView::callJavaScriptExternal(const QString &function, const QVariant &value)
{
    return emit signalCallJavaScriptExternal(function, value);
}

void CVGPageView::saveProject()
{
    callJavaScriptExternal(QStringLiteral("saveProject"), QVariant(QString()));
}

void CVGPageView::newProject()
{
    callJavaScriptExternal(QStringLiteral("newProject"), QVariant(QString()));
}

void CVGPageView::prepareProject()
{
    callJavaScriptExternal(QStringLiteral("prepareProject"), QVariant(QString()));
}

QSize CVGPageView::sizeHint() const
{
    return size();
}
