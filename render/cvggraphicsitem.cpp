// CVGGraphicsItem: construction, levels, modes, removal and hibernation, the
// book-use counts, hover fades and the signal helpers.
#include "cvggraphicsitem.h"

#include "cvggimetricanim.h"
#include "cvggiopaqanim.h"
#include "cvggipreview.h"
#include "cvggiundoengine.h"
#include "cvggraphicsitem_p.h"
#include "cvgtexture.h"

#include "storage/cvgstorage.h"

#include <QGraphicsSceneWheelEvent>
#include <QThread>
#include <QUuid>

namespace {

// A UUID as 32 uppercase hex digits with no braces or hyphens; each item draws three independent
// ones, for itself, its mask and its image.
QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

} // namespace

CVGGraphicsItem::CVGGraphicsItem(CVGGL *gl_, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsItem(parent), gl(gl_), text(gl_)
{
    setCacheMode(QGraphicsItem::NoCache);
    guid = newGuid();
    guidMask = newGuid();
    guidImage = newGuid();
    // A call from another thread waits while the GUI thread uploads the textures.
    connect(this, SIGNAL(signalLoadTextures()), this, SLOT(slotLoadTextures()), Qt::BlockingQueuedConnection);
}

CVGGraphicsItem::~CVGGraphicsItem()
{
    // Receivers still see a complete item.
    emit signalChangeItem(this, VGGI_CC_DESTROYED);
    // The helpers are deleted only after the signal, and each pointer is nulled so that later
    // steps of destruction never see a freed object.
    delete animMetric;
    animMetric = nullptr;
    for (CVGGIOpaqAnim **fade : {&animOpaqSource, &animOpaqContent, &animOpaqText, &animOpaqPreview, &animOpaqRedField}) {
        delete *fade;
        *fade = nullptr;
    }
    delete textureSrc;
    textureSrc = nullptr;
    delete textureContent;
    textureContent = nullptr;
    delete preview;
    preview = nullptr;
    delete undoEngine;
    undoEngine = nullptr;
    delete labelImage;
    labelImage = nullptr;
}

// Walks upward from this item, the item itself included, and returns the first item of type
// `wanted`. It returns null when no item matches or when the chain reaches a parent that is not of
// this class.
CVGGraphicsItem *CVGGraphicsItem::getParent(VGGIType wanted)
{
    for (CVGGraphicsItem *item = this; item; item = item->getParent())
        if (item->type == wanted)
            return item;
    return nullptr;
}

CVGGraphicsItem *CVGGraphicsItem::getParent() const
{
    return dynamic_cast<CVGGraphicsItem *>(parentItem());
}

void CVGGraphicsItem::setType(VGGIType t)
{
    type = t;
    // Only pages take hover events, which drive the red field fade in edit mode.
    setAcceptHoverEvents(t == VGGI_PAGE);
}

void CVGGraphicsItem::setOrderGlobal(int order)
{
    orderGlobal = order;
    // Only pages work out their first and last flags; without a parent both flags stay false.
    if (type != VGGI_PAGE)
        return;
    firstPage = false;
    lastPage = false;
    if (QGraphicsItem *parent = parentItem()) {
        const QList<QGraphicsItem *> siblings = parent->childItems();
        // A page is first when no live sibling comes before it in childItems order; removing or
        // removed siblings before it do not count.
        bool liveBefore = false;
        for (QGraphicsItem *sibling : siblings) {
            if (sibling == this)
                break;
            auto *s = dynamic_cast<CVGGraphicsItem *>(sibling);
            if (s && s->stateDel == VGGI_LIVE)
                liveBefore = true;
        }
        firstPage = !liveBefore;
        // Last means being the parent's final child, whatever that child's state.
        lastPage = !siblings.isEmpty() && siblings.last() == this;
    }
    updateLabel();
}

void CVGGraphicsItem::setMode(VGGIMode newMode, int callDepth)
{
    // callDepth 0 is the item the call started on and 1 its direct children. Only a page one level
    // down fades its red field in when going from overview to edit, and only the starting item
    // rescales its children.
    if (newMode == VGGI_MODE_EDIT && mode == VGGI_MODE_OVERVIEW && callDepth == 1 && type == VGGI_PAGE)
        fadeRedFieldTowards(1.0);
    // A page whose spread was still loading is in overview with Edit needed;
    // it leaves Edit mode all the same.
    if (callDepth == 1 && newMode == VGGI_MODE_OVERVIEW && (mode == VGGI_MODE_EDIT || modeNeed == VGGI_MODE_EDIT)
        && type == VGGI_PAGE) {
        paintPreviewAsEdited();
    }
    mode = newMode;
    {
        // modeNeed is written under m_lock, and the loader is woken afterwards to act on the new
        // value.
        std::lock_guard<std::mutex> lock(m_lock);
        modeNeed = newMode;
    }
    wakeLoader();
    if (callDepth == 0 && newMode == VGGI_MODE_EDIT)
        updateScaleChild(true);
    // Recurses into every child of this class with the depth one higher, so the whole subtree ends
    // in the new mode.
    for (QGraphicsItem *child : childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
            c->setMode(newMode, callDepth + 1);
}

void CVGGraphicsItem::setModeNeed(VGGIMode newMode, int callDepth)
{
    {
        // Unlike setMode, only the needed mode changes, across the whole subtree; `mode` and the
        // fades are left alone.
        std::lock_guard<std::mutex> lock(m_lock);
        modeNeed = newMode;
    }
    wakeLoader();
    for (QGraphicsItem *child : childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
            c->setModeNeed(newMode, callDepth + 1);
}

void CVGGraphicsItem::setStateDel(VGGIStateDel state, int)
{
    // States only move forward: removed is final, and removing can become only removed. From live
    // any state is accepted; removing then live is ignored.
    if (stateDel == VGGI_REMOVED)
        return;
    if (stateDel == VGGI_REMOVING && state != VGGI_REMOVED)
        return;
    stateDel = state;
    if (state == VGGI_REMOVED) {
        // A removed item is hidden and disabled, so it neither paints nor takes input.
        hide();
        setEnabled(false);
    }
    wakeLoader();
}

bool CVGGraphicsItem::delChild(CVGGraphicsItem *child)
{
    if (!child)
        return false;
    // Marks the child removing unless it is already removing or removed.
    if (child->stateDel != VGGI_REMOVING && child->stateDel != VGGI_REMOVED)
        child->stateDel = VGGI_REMOVING;
    child->notifyMetricEnd = true;
    const QRectF r = child->rect;
    const QRectF c = child->rectContent;
    const double rot = child->rotation();
    // Every metric is animated from its present value to itself except scale, which goes to 0, so
    // the child shrinks away in place; notifyMetricEnd makes the end of that shrink be reported as
    // VGGI_CC_METRIC_END.
    if (child->setAnimMetricValues(r, r, rot, rot, c, c, child->rotationContent, child->rotationContent,
                                   child->scale, 0.0, child->scaleContent, child->scaleContent, child->scaleView,
                                   child->scaleView, false)) {
        child->startAnimMetric();
        return true;
    }
    // Already shrinking to 0: that shrink ends the removal.
    CVGGIMetricAnim *anim = child->animMetric;
    if (anim && anim->running && anim->active[CVGGIMetricAnim::ActiveScale] && anim->targetTotalTo == 0.0)
        return true;
    // Nothing to animate (the child is at scale 0 already): the removal ends now.
    if (child->notifyMetricEnd) {
        child->notifyMetricEnd = false;
        child->doSignalChangeItem(VGGI_CC_METRIC_END);
    }
    return true;
}

void CVGGraphicsItem::hibernate()
{
    // Frees the textures and every animation while keeping the item's properties.
    clearTextures();
    delete animMetric;
    animMetric = nullptr;
    for (CVGGIOpaqAnim **fade : {&animOpaqSource, &animOpaqContent, &animOpaqText, &animOpaqPreview, &animOpaqRedField}) {
        delete *fade;
        *fade = nullptr;
    }
}

void CVGGraphicsItem::unhibernate(QGraphicsItem *newParent)
{
    // Only a removing or removed item can be revived; a live one is left as it is.
    if (stateDel != VGGI_REMOVING && stateDel != VGGI_REMOVED)
        return;
    // A running shrink to 0 would finish the removal, so it is stopped before the item turns live.
    if (stateDel == VGGI_REMOVING && animMetric && animMetric->running
        && animMetric->active[CVGGIMetricAnim::ActiveScale] && animMetric->targetTotalTo == 0.0)
        animMetric->stopForRevival();
    stateDel = VGGI_LIVE;
    setParentItem(newParent);
    // Takes the view scale and the mode from a parent of this class and recomputes the metrics for
    // them.
    if (auto *p = dynamic_cast<CVGGraphicsItem *>(newParent)) {
        scaleView = p->scaleView;
        mode = p->mode;
        updateMetrics();
    }
    // A revived item comes back unselected, visible and enabled, reversing what setStateDel does
    // on removal.
    selected = false;
    show();
    setEnabled(true);
}

void CVGGraphicsItem::addHashUseSrc()
{
    // Counts go to the storage only when one is set and the hash is non-empty, so an item without
    // an image counts nothing.
    if (storage && !hashUseSrc.isEmpty())
        storage->addHashBookUse(hashUseSrc);
}

void CVGGraphicsItem::addHashUseContent()
{
    if (storage && !hashUseContent.isEmpty())
        storage->addHashBookUse(hashUseContent);
}

void CVGGraphicsItem::delHashUseSrc()
{
    if (storage && !hashUseSrc.isEmpty())
        storage->delHashBookUse(hashUseSrc);
}

void CVGGraphicsItem::delHashUseContent()
{
    if (storage && !hashUseContent.isEmpty())
        storage->delHashBookUse(hashUseContent);
}

void CVGGraphicsItem::setVisibleInView(bool visible, bool visible2)
{
    if (visibleInView != visible || visibleInView2 != visible2) {
        visibleInView = visible;
        visibleInView2 = visible2;
    }
}

bool CVGGraphicsItem::checkSignalChangeItem() const
{
    return receivers(SIGNAL(signalChangeItem(CVGGraphicsItem *, int))) > 0;
}

bool CVGGraphicsItem::checkSignalLoadTextures() const
{
    return receivers(SIGNAL(signalLoadTextures())) > 0;
}

void CVGGraphicsItem::doSignalLoadTextures()
{
    // On the item's own thread the slot runs directly; from another thread the blocking queued
    // connection holds the caller until the slot has run.
    if (QThread::currentThread() == thread())
        slotLoadTextures();
    else
        emit signalLoadTextures();
}

void CVGGraphicsItem::doSignalChangeItem(int code)
{
    // Off the item's thread the code is passed to postChangeItem instead of being emitted
    // directly.
    if (QThread::currentThread() == thread())
        emit signalChangeItem(this, code);
    else
        postChangeItem(code);
}

QRectF CVGGraphicsItem::boundingRect() const
{
    // Bounds and shape are both rectBounding, so hit tests cover the whole rectangle.
    return rectBounding;
}

QPainterPath CVGGraphicsItem::shape() const
{
    QPainterPath path;
    path.addRect(rectBounding);
    return path;
}

void CVGGraphicsItem::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    // Taken here: a wheel turn over an item scrolls neither the items below
    // nor the view.
    event->accept();
}

void CVGGraphicsItem::hoverMoveEvent(QGraphicsSceneHoverEvent *)
{
}

void CVGGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    // The red field fades in on hover enter and out on hover leave, in edit mode only.
    if (mode == VGGI_MODE_EDIT)
        fadeRedFieldTowards(1.0);
}

void CVGGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    if (mode == VGGI_MODE_EDIT)
        fadeRedFieldTowards(0.0);
}

void CVGGraphicsItem::fadeRedFieldTowards(double target)
{
    // The fade starts from the present fadeRedField value.
    startAnimOpaqRedField(fadeRedField, target);
}
