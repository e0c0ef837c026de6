// CVGPageView: construction and destruction, showing a scene, resetting,
// switching modes, the zoom ranges, the synchronisation of removed items and
// the reaction to item change notices.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewidletimer.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"
#include "cvgpageviewtoolbox.h"

#include <controls/cvgctrlgeom.h>
#include <controls/cvgctrlpage.h>
#include <controls/cvgdrag.h>
#include <render/cvggipreview.h>
#include <render/cvggl.h>
#include <render/cvgmakeup.h>
#include <storage/cvgstorage.h>

#include <QBoxLayout>
#include <QGLWidget>
#include "pageslock_p.h"

using namespace pvitem;

// When storage_ or makeup_ is null, the view creates its own and records that in
// ownStorage/ownMakeup, so the destructor deletes only what it created.
CVGPageView::CVGPageView(CVGStorage *storage_, CVGDrag *drag_, CVGMakeup *makeup_, QWidget *parent)
    : QWidget(parent), thread(this), drag(drag_)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ownStorage = storage_ == nullptr;
    ownMakeup = makeup_ == nullptr;
    storage = storage_ ? storage_ : new CVGStorage;
    makeup = makeup_ ? makeup_ : new CVGMakeup;

    toolBox = new CVGPageViewToolBox(this);
    paintBox = new CVGPageViewPaintBox(this);
    idleTimer = new CVGPageViewIdleTimer(this);

    // With no GL widget in the paint box, the GL wrapper gets a null context.
    gl = new CVGGL(paintBox->glWidget ? const_cast<QGLContext *>(paintBox->glWidget->context()) : nullptr);

    // The view starts hidden; setScene() shows it once a scene is set.
    setEmpty(true);
    if (drag)
        drag->addWidget(this);

    auto *box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(toolBox, 0);
    box->addWidget(paintBox, 0);
    setLayout(box);

    setFocusPolicy(Qt::ClickFocus);
    resize(800, 400);

    // Queued, so slotSynhronize always runs on this widget's thread while the loader thread waits
    // for it.
    connect(&thread, &CVGPageViewThread::signalSynhronize, this, &CVGPageView::slotSynhronize,
            Qt::QueuedConnection);
}

CVGPageView::~CVGPageView()
{
    // The loader thread stops first, so nothing reads the scene while it is deleted; the paint box
    // is detached before the scene goes.
    thread.stop();
    if (scene) {
        paintBox->setScene(nullptr);
        // The items free their GL names while the canvas' context is current.
        gl->makeCurrent();
        delete scene;
        scene = nullptr;
    }
    // Only what the constructor created is freed, so a caller's storage and makeup outlive the
    // view.
    if (ownStorage)
        delete storage;
    storage = nullptr;
    if (ownMakeup)
        delete makeup;
    makeup = nullptr;
    delete gl;
    gl = nullptr;
    delete idleTimer;
    idleTimer = nullptr;
}

void CVGPageView::setScene(CVGPageViewScene *newScene)
{
    // A null scene, or the scene already shown, changes nothing. The old scene is deleted, so a
    // caller must not keep a pointer to it.
    if (!newScene || newScene == scene)
        return;
    // The loader is stopped before the old scene goes and restarted last, once the new scene is
    // laid out.
    thread.stop();
    if (scene) {
        CVGPageViewScene *old = scene;
        paintBox->setScene(nullptr);
        // m_pagesLoaded holds items of the old scene, so it is cleared before they are deleted.
        m_pagesLoaded.clear();
        gl->makeCurrent();
        delete old;
        scene = nullptr;
    }
    scrolling = false;
    newScene->containersIter = 0;
    {
        // pagesIter is reset under the scene's mutex, the same lock that guards pagesAll in
        // slotSynhronize.
        CVGPagesLock lock(&newScene->mutex);
        newScene->pagesIter = 0;
    }
    newScene->pagesSelectedIter = 0;
    scene = newScene;
    paintBox->setScene(scene);
    setEmpty(false);
    calcScale(toolBox->minimum);
    toolBox->setSliderValue(scalePreview);
    setSceneFromParent(scene);
    setPosScroll(Qt::Horizontal, 0, false);
    setPrevFromCurent();
    calcItemsMetrics(VGPV_CC_SCENE);
    thread.start();
    emit signalOpenProduct();
}

void CVGPageView::reset()
{
    // Restores the defaults of the view state only; the scene is kept.
    thread.stop();
    empty = true;
    animate = true;
    idle = VGPV_IDLE_NORMAL;
    scrolling = false;
    hasScroll = false;
    modeComplite = true;
    mode = VGPV_PREVIEW;
    rectView = rectViewPrev = rectScene = rectScenePrev = QRectF();
    rows = columns = 1;
    scrollH = scrollHPrev = scrollHDelta = scrollV = scrollVPrev = 0;
    panH = panV = masterHPrev = 0;
    scalePreview = scaleViewPreview = scaleViewPreviewMax = 1.0;
    scaleEdit = scaleViewEdit = 1.0;
    rotateME = rotateMP = 0.0;
    fitWidth = fitHeight = 1.0;
    baseSize = 512;
    gap = 60;
    cellWidth = cellHeight = 1.0;
    marginEdit = QPoint(50, 50);
    // Preview zoom runs from 0.3 to 1.0 and edit zoom from 1.0 to 5.0. The toolbox gets the
    // preview range below, because reset leaves the view in preview mode.
    scaleMinPreview = 0.3;
    scaleMaxPreview = 1.0;
    scaleStepPreview = 5;
    scaleMinEdit = 1.0;
    scaleMaxEdit = 5.0;
    scaleStepEdit = 10;
    mouseState.clear();
    movedOut = pressOnBackground = rubberBandActive = freeScrollActive = spaceHeld = false;
    longPressArmed = dragActive = false;
    tickCount = candidateIndex = 0;
    pressScenePos = QPointF();
    rubberBand = QRectF();

    paintBox->setVisibleView(false);
    paintBox->setModeScroll(CVGPageViewPaintBox::VGPVPB_ANIMATED);
    toolBox->setSliderMinValue(scaleMinPreview);
    toolBox->setSliderMaxValue(scaleMaxPreview);
    setScaleStep(scaleStepPreview, VGPV_PREVIEW);
    toolBox->setSliderValue(scalePreview);
    // Also drops the storage's record of book use.
    if (storage)
        storage->clearHashBookUse();
}

void CVGPageView::setEmpty(bool on)
{
    empty = on;
    paintBox->setVisibleView(!on);
    paintBox->update();
}

void CVGPageView::setMode(VGPVMode newMode, CVGGraphicsItem *item)
{
    // When the busy scope cannot be taken, the request is dropped rather than queued.
    CVGBusyScope busy(this, "mode switch");
    if (!busy.ok())
        return;
    setModeImpl(newMode, item);
}

void CVGPageView::setModeImpl(VGPVMode newMode, CVGGraphicsItem *item)
{
    // Without a scene there is nothing to lay out, so only the mode is stored.
    if (!scene) {
        mode = newMode;
        return;
    }
    // With a book shown, a mode without its spread would lay the view out
    // for one mode and show the other.
    if (!item) {
        qCWarning(lcPageView) << "mode switch refused: no spread named";
        return;
    }
    if (newMode == mode)
        return;
    // An item outside any spread names nothing to show: nothing changes.
    CVGGraphicsItem *spread = item->getParent(CVGGraphicsItem::VGGI_CONTAINER);
    if (!spread) {
        qCWarning(lcPageView) << "mode switch refused: the item lies in no spread";
        return;
    }
    // Stops the loader and clears the selection and the loaded pages; thread.start() at the end
    // restarts the loader.
    if (!leaveShownSpreads())
        return;
    mode = newMode;

    if (newMode == VGPV_EDIT) {
        showOnlySpread(spread, false);
        // Keeps the overview's horizontal scroll position, or 0 when there is no scroll bar.
        masterHPrev = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
        toolBox->setSliderMinValue(scaleMinEdit);
        toolBox->setSliderMaxValue(scaleMaxEdit);
        setScaleStep(scaleStepEdit, VGPV_EDIT);
        paintBox->setModeScroll(CVGPageViewPaintBox::VGPVPB_DIRECT);
        // With animation, the spread reports VGGI_CC_SCALE_END, and slotChangeItem finishes the
        // switch once its pages have loaded.
        if (animate)
            spread->notifyScaleEnd = true;
        calcViewMetrics();
        calcScale(toolBox->minimum);
        setPrevFromCurent();
        calcItemsMetrics(VGPV_CC_EDIT_CONTAINER);
        // A spread that moved without an animation reports no end: it is
        // ready as soon as its pages are.
        if (!spread->inProcessScale()) {
            spread->notifyScaleEnd = false;
            // Without pages nothing will report textures either.
            if (childItemsOf(spread).isEmpty()) {
                spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
                setModeComplite(true);
            }
        }
        setIdle(VGPV_IDLE_BUSY, 400);
        emit signalChangeMode(QStringLiteral("Edit"));
    } else {
        // Controls stay disabled until the switch completes; setModeComplite(true) then re-enables
        // the page control chosen here.
        scene->ctrl = scene->ctrlPage;
        setModeComplite(false);
        scene->editedContainer = nullptr;
        paintBox->setModeScroll(CVGPageViewPaintBox::VGPVPB_ANIMATED);
        toolBox->setSliderMinValue(scaleMinPreview);
        toolBox->setSliderMaxValue(scaleMaxPreview);
        setScaleStep(scaleStepPreview, VGPV_PREVIEW);
        toolBox->setSliderValue(scalePreview);
        // Every spread returns to overview at full layout scale, with its textures dropped.
        for (QGraphicsItem *g : qAsConst(scene->containers)) {
            CVGGraphicsItem *s = as(g);
            if (!s)
                continue;
            s->setMode(CVGGraphicsItem::VGGI_MODE_OVERVIEW);
            s->layoutScale = 1.0;
            s->clearTextures();
        }
        if (animate)
            spread->notifyScaleEnd = true;
        else
            setModeComplite(true);
        calcViewMetrics();
        setPrevFromCurent();
        calcItemsMetrics(VGPV_CC_VIEW_MODE);
        // Placed without an animation (out of view): no end notice will come.
        if (animate && !spread->inProcessScale()) {
            spread->notifyScaleEnd = false;
            spread->setZValue(0);
            setModeComplite(true);
        }
        setIdle(VGPV_IDLE_BUSY, 400);
        emit signalChangeMode(QStringLiteral("Preview"));
    }
    update();
    thread.start();
}

// Stores `value` in the edit or preview slot chosen by m, and returns true only when m is the
// current mode, so the toolbox shows it only then. For example, setScaleMax(3.0, VGPV_EDIT) in
// preview mode sets scaleMaxEdit and leaves the slider alone; setModeImpl applies it on entering
// Edit. For any other mode nothing is stored.
bool CVGPageView::storeZoomSetting(double value, VGPVMode m, double &edit, double &preview)
{
    if (m == VGPV_EDIT)
        edit = value;
    else if (m == VGPV_PREVIEW)
        preview = value;
    else
        return false;
    return m == mode;
}

void CVGPageView::setScaleMin(double value, VGPVMode m)
{
    if (storeZoomSetting(value, m, scaleMinEdit, scaleMinPreview))
        toolBox->setSliderMinValue(value);
}

void CVGPageView::setScaleMax(double value, VGPVMode m)
{
    if (storeZoomSetting(value, m, scaleMaxEdit, scaleMaxPreview))
        toolBox->setSliderMaxValue(value);
}

void CVGPageView::setScaleStep(double value, VGPVMode m)
{
    if (storeZoomSetting(value, m, scaleStepEdit, scaleStepPreview))
        toolBox->setSliderStep(value);
}

// Returns false when the scene is gone once the loader has stopped; the caller then leaves the
// mode unchanged.
bool CVGPageView::leaveShownSpreads()
{
    releaseControls();
    scene->ctrlGeom->setEnabled(false);
    scene->ctrlPage->setEnabled(false);
    thread.stop();
    if (!scene)
        return false;  // the scene went while the loader stopped
    scene->clearPagesSelected();
    // Readiness must be earned again: each page re-enters m_pagesLoaded on its next
    // VGGI_CC_TEXTURES_LOADED notice.
    m_pagesLoaded.clear();
    return true;
}

// Hides every other spread at scale 0 behind the chosen one, which gets z 1 and the need for Edit.
// Only the chosen spread's pages go into pagesSelected, with the iterator back at 0.
void CVGPageView::showOnlySpread(CVGGraphicsItem *spread, bool othersToOverview)
{
    scene->ctrl = scene->ctrlGeom;
    setModeComplite(false);
    scene->editedContainer = spread;
    for (QGraphicsItem *g : qAsConst(scene->containers)) {
        CVGGraphicsItem *s = as(g);
        if (!s || s == spread)
            continue;
        s->setZValue(0);
        s->layoutScale = 0.0;
        s->setScale(0.0);
        // setMode sets the need too; set first, it would hide that the pages
        // of a spread still loading were on their way to Edit mode.
        if (othersToOverview)
            s->setMode(CVGGraphicsItem::VGGI_MODE_OVERVIEW);
        s->clearTextures();
    }
    spread->setModeNeed(CVGGraphicsItem::VGGI_MODE_EDIT);
    spread->setZValue(1);
    for (CVGGraphicsItem *p : childItemsOf(spread))
        if (p->type == CVGGraphicsItem::VGGI_PAGE)
            scene->pagesSelected.append(p);
    scene->pagesSelectedIter = 0;
}

void CVGPageView::setModeComplite(bool complete)
{
    // Completion enables both boxes and the scene's current control. An incomplete mode disables
    // only the boxes; leaveShownSpreads is what disables the controls.
    modeComplite = complete;
    paintBox->setEnableControls(complete);
    toolBox->setEnableControls(complete);
    if (complete && scene && scene->ctrl)
        scene->ctrl->setEnabled(true);
}

// True when every page of the spread has loaded textures and has stopped fading its preview, and
// the spread has stopped scaling; a spread without pages is ready at once. For example, two pages
// with only one in m_pagesLoaded give false. A non-container is never ready.
bool CVGPageView::checkModeComplite(CVGGraphicsItem *spread)
{
    if (!spread || spread->type != CVGGraphicsItem::VGGI_CONTAINER)
        return false;
    const QList<CVGGraphicsItem *> pages = childItemsOf(spread);
    for (CVGGraphicsItem *p : pages)
        if (!m_pagesLoaded.contains(p) || p->inProcessOpaqPreview())
            return false;
    return pages.isEmpty() || !spread->inProcessScale();
}

// A page also counts as loaded when it rests in overview with a preview image, even if it never
// reported its textures.
bool CVGPageView::isPageLoaded(const QGraphicsItem *g) const
{
    if (m_pagesLoaded.contains(g))
        return true;
    const auto *page = dynamic_cast<const CVGGraphicsItem *>(g);
    return page && page->type == CVGGraphicsItem::VGGI_PAGE && page->mode == CVGGraphicsItem::VGGI_MODE_OVERVIEW
        && page->modeNeed == CVGGraphicsItem::VGGI_MODE_OVERVIEW && page->previewImage();
}

void CVGPageView::setItemLoadCallback(CVGGraphicsItem *item)
{
    if (item)
        item->setLoadCallback(&thread, &CVGPageViewThread::callLoadStatic);
}

// Each notice from an item moves a mode switch, a preview fade or an item's removal one step on.
void CVGPageView::slotChangeItem(CVGGraphicsItem *item, int code)
{
    if (!item)
        return;
    // A destroyed item leaves the loaded set, and the scene drops its own references unless the
    // scene itself is being destroyed.
    if (code == CVGGraphicsItem::VGGI_CC_DESTROYED) {
        m_pagesLoaded.remove(item);
        if (scene && !scene->destroying) {
            scene->finallyDeleteItem(item);
            scene->forgetItem(item);
        }
        return;
    }
    CVGGraphicsItem *spread = item->getParent(CVGGraphicsItem::VGGI_CONTAINER);
    auto settled = [](const CVGGraphicsItem *i) {
        return i->mode == CVGGraphicsItem::VGGI_MODE_OVERVIEW && i->modeNeed == CVGGraphicsItem::VGGI_MODE_OVERVIEW;
    };
    auto waitsForEdit = [](const CVGGraphicsItem *i) {
        return i->mode == CVGGraphicsItem::VGGI_MODE_OVERVIEW && i->modeNeed == CVGGraphicsItem::VGGI_MODE_EDIT;
    };
    auto enterEdit = [this](CVGGraphicsItem *s) {
        s->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
        setModeComplite(true);
    };
    const bool page = item->type == CVGGraphicsItem::VGGI_PAGE;
    switch (code) {
    case CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED:
        // Only pages count toward a spread's readiness, and the last page to load may complete a
        // pending switch to Edit.
        if (!page)
            break;
        m_pagesLoaded.insert(item);
        if (waitsForEdit(item) && checkModeComplite(spread))
            enterEdit(spread);
        break;
    case CVGGraphicsItem::VGGI_CC_PREVIEW_READY:
        if (!page || item->mode != CVGGraphicsItem::VGGI_MODE_OVERVIEW)
            break;
        // A visible spread fades the preview in. Otherwise the preview shows at full opacity at
        // once, and no fade-end notice follows.
        if (spread && animate && spread->visibleInView) {
            item->notifyFadePreview = true;
            item->startAnimOpaqPreview(0.0, 1.0);
        } else {
            item->fadePreview = 1.0;
            item->update();
        }
        break;
    case CVGGraphicsItem::VGGI_CC_METRIC_END:
        // Ends a removal animation: the item is marked removed and queued, and slotSynhronize then
        // takes it out of the scene's lists.
        if (item->stateDel != CVGGraphicsItem::VGGI_REMOVING)
            break;
        item->setStateDel(CVGGraphicsItem::VGGI_REMOVED);
        if (scene)
            scene->queueRemoval(item);
        break;
    case CVGGraphicsItem::VGGI_CC_SCALE_END:
        if (item->type != CVGGraphicsItem::VGGI_CONTAINER)
            break;
        // A spread that has settled in overview ends a switch to preview; a spread waiting for
        // Edit also needs its pages to be ready.
        if (settled(item)) {
            item->updateScaleChild(true);
            item->setZValue(0);
            setModeComplite(true);
        }
        if (waitsForEdit(item) && checkModeComplite(item))
            enterEdit(item);
        break;
    case CVGGraphicsItem::VGGI_CC_FADE_PREVIEW_END:
        // A page's fade can be the last thing checkModeComplite waits for, because it refuses
        // pages that are still fading.
        if (page && spread && waitsForEdit(item) && checkModeComplite(spread))
            enterEdit(spread);
        break;
    default:
        break;
    }
}

void CVGPageView::slotSynhronize()
{
    if (!scene)
        return;
    // While the loop runs it reads the lists: only while it waits here may
    // they change. A request it gave up (stopped meanwhile) is stale.
    if (thread.isRunning() && !thread.syncWanted())
        return;
    // Its destructor runs on every return from here on, clearing m_inSynchronisation and calling
    // syncDone(); the early returns above do neither.
    struct Done
    {
        CVGPageView *view;
        ~Done()
        {
            view->m_inSynchronisation = false;
            view->thread.syncDone();
        }
    } done{this};
    m_inSynchronisation = true;
    bool spreadOut = false;
    // The loop walks a copy, so the list is not traversed while items are removed and deleted.
    const QList<QGraphicsItem *> pending = scene->itemsToRemove;
    for (QGraphicsItem *g : pending) {
        CVGGraphicsItem *item = as(g);
        // Only items whose removal animation has ended are taken out; the others are still dropped
        // from the list by clearItemsToRemove below.
        if (!item || item->stateDel != CVGGraphicsItem::VGGI_REMOVED)
            continue;
        scene->forgetItem(item);
        m_pagesLoaded.remove(item);
        if (item->scene() == scene)
            scene->removeItem(item);
        if (item->type == CVGGraphicsItem::VGGI_PAGE) {
            // pagesAll changes under the scene's mutex. pagesIter goes back to 0, since an index
            // into the old list may now be past its end or point at another page.
            CVGPagesLock lock(&scene->mutex);
            if (scene->pagesAll.removeAll(item) > 0)
                scene->pagesIter = 0;
            scene->countPages = scene->pagesAll.size();
        } else if (item->type == CVGGraphicsItem::VGGI_CONTAINER) {
            if (scene->containers.removeAll(item) > 0) {
                scene->containersIter = 0;
                // countContainers counts only spreads that are still live, not every entry left in
                // the list.
                int liveCount = 0;
                for (QGraphicsItem *c : qAsConst(scene->containers))
                    if (live(as(c)))
                        ++liveCount;
                scene->countContainers = liveCount;
                spreadOut = true;
            }
        }
        // Items that undoUses still references are hibernated; the rest are deleted.
        if (item->undoUses > 0)
            scene->hibernateItem(item, 0);
        else
            scene->deleteItem(item);
    }
    scene->clearItemsToRemove();
    // Container metrics are recomputed once, after all the removals.
    if (spreadOut)
        calcContainersChanged(VGPV_CC_SYNCHRONIZE);
}
