// CVGPageView: pointer and keyboard input. The scene hands every mouse and
// key event here first; a mouse event reaches the items (the active
// control's handles) only when it leaves here accepted. GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"
#include "cvgpageviewtoolbox.h"

#include <controls/cursorpos.h>
#include <controls/cvgctrlanchor.h>
#include <controls/cvgctrlgeom.h>
#include <controls/cvgctrlitem.h>
#include <controls/cvgdrag.h>
#include <imagelib/vgformat.h>
#include <render/cvggiopaqanim.h>
#include <imagelib/vgstream.h>
#include <pool/vgqimage.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>

using namespace pvitem;

namespace {

// Records whether these helpers have pushed an override cursor, so at most one of theirs is on
// Qt's override stack.
bool g_cursorSet = false;

// Live image regions of `page` at a scene point, topmost first.
QList<QGraphicsItem *> imageRegionsAt(QGraphicsScene *scene, CVGGraphicsItem *page, const QPointF &at)
{
    // Only direct children of the given page are kept, topmost first as scene->items returns them.
    QList<QGraphicsItem *> out;
    for (QGraphicsItem *g : scene->items(at)) {
        CVGGraphicsItem *r = as(g);
        if (r && live(r) && r->type == CVGGraphicsItem::VGGI_REGION && r->kind == CVGGraphicsItem::VGGI_KIND_IMAGE
            && r->parentItem() == page)
            out.append(r);
    }
    return out;
}

// A picture of at most 128 pixels a side from an image file; null when it
// cannot be read.
QImage dragPicture(const QString &path)
{
    QtStdFileInput in;
    // Any failure to open or decode gives a null picture, which stops the long-press drag before
    // it starts.
    if (path.isEmpty() || in.Open(path) != 0)
        return QImage();
    _VG_IM_FMT format = VG_FMT_UNKNOWN;
    int sw = 0, sh = 0, w = 0, h = 0;
    _VG_IM_COLOR srcLayout = VG_IM_NONE, layout = VG_IM_NONE;
    lvgptr_2 pixels;
    if (!decodeStream(&in, format, sw, sh, srcLayout, pixels, w, h, layout, nullptr, 128, VG_IM_NONE, false))
        return QImage();
    return qimageFromPlanes(pixels, w, h, layout);
}

} // namespace

void setAppCursor(const QCursor &cursor)
{
    // The previous override is popped before the new one is pushed, so the cursor is replaced
    // rather than stacked.
    if (g_cursorSet)
        QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(cursor);
    g_cursorSet = true;
}

void restoreAppCursor()
{
    if (!g_cursorSet)
        return;
    QApplication::restoreOverrideCursor();
    g_cursorSet = false;
}

// Returns the topmost item of the given type under the point, or null when there is none or no
// scene.
CVGGraphicsItem *CVGPageView::itemAt(const QPointF &scenePos, int level)
{
    if (!scene)
        return nullptr;
    for (QGraphicsItem *g : scene->items(scenePos)) {
        CVGGraphicsItem *item = as(g);
        if (item && item->type == level)
            return item;
    }
    return nullptr;
}

void CVGPageView::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    // Focus on entry lets Space, zoom and shortcut keys arrive without a click first.
    setFocus(Qt::OtherFocusReason);
}

void CVGPageView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The event stays unaccepted, so the items do not receive it, unless mousePressEventPriv
    // declines the press.
    event->setAccepted(false);
    if (!scene || !scene->ctrl)
        return;
    // The press state is recorded before the mode check so that moves and the release can use it
    // even during a mode change.
    mouseState.update(event);
    pressScrollPos = QPoint(panH, panV);
    lastCursorPos = globalCursorPos();
    movedOut = pressOnBackground = rubberBandActive = false;
    pressScenePos = event->scenePos();
    rubberBand = QRectF(pressScenePos, QSizeF(1, 1));
    if (!modeComplite)
        return;
    // While dragging, pressing both buttons steps to the next candidate, wrapping: with 3
    // candidates, index 2 goes to 0.
    if (dragActive) {
        if (mouseState.both && !scene->dropCandidates.isEmpty()) {
            const int n = scene->dropCandidates.size();
            candidateIndex = candidateIndex < n - 1 ? candidateIndex + 1 : 0;
            setItemsToControl({scene->dropCandidates.at(candidateIndex)});
            controlRefresh(nullptr);
        }
        return;
    }
    // With Space held, a press starts panning instead of selecting.
    if (spaceHeld) {
        setFreeScroll(true);
        return;
    }
    setFreeScroll(false);
    // The press is copied so the long-press timer can replay it in mouseTapEvent later.
    pressEvent.setScenePos(event->scenePos());
    pressEvent.setScreenPos(event->screenPos());
    pressEvent.setButton(event->button());
    pressEvent.setButtons(event->buttons());
    pressEvent.setModifiers(event->modifiers());
    // Only a plain left press arms the long press, and it clears the previous drop candidates.
    if (mouseState.leftOnly) {
        longPressArmed = true;
        tickCount = 0;
        candidateIndex = 0;
        scene->dropCandidates.clear();
    } else {
        longPressArmed = false;
    }
    // Returning true means the press was handled here; false passes it on to the items.
    event->setAccepted(!mousePressEventPriv(event));
}

bool CVGPageView::mousePressEventPriv(QGraphicsSceneMouseEvent *event)
{
    if (!scene || !scene->ctrl)
        return true;
    QList<QGraphicsItem *> selection = scene->ctrl->getItems();
    if (mode != VGPV_PREVIEW && mode != VGPV_EDIT)
        return true;
    // Any press other than a plain left one goes to the items.
    if (!mouseState.leftOnly)
        return false;
    const QPointF at = event->scenePos();

    if (mode == VGPV_PREVIEW) {
        CVGGraphicsItem *previous = scene->clickedPage;
        CVGGraphicsItem *spread = itemAt(at, CVGGraphicsItem::VGGI_CONTAINER);
        CVGGraphicsItem *pressed = itemAt(at, CVGGraphicsItem::VGGI_PAGE);
        if (spread)
            spread->updateScaleChild(true);
        scene->clickedContainer = spread;
        scene->clickedPage = pressed;
        QList<CVGGraphicsItem *> pages;
        int frames = 0;
        // Items are walked topmost first: a handle anywhere under the point takes the press,
        // frames of the active control are counted, and pages are collected.
        for (QGraphicsItem *g : scene->items(at)) {
            if (dynamic_cast<CVGCtrlAnchor *>(g))
                return false;  // a handle takes the press
            if (auto *f = dynamic_cast<CVGCtrlItem *>(g)) {
                // Only the active layer's frames: snap outlines and drop slots do not count.
                if (f->marksSelection && f->ctrl == scene->ctrl)
                    ++frames;
            } else if (CVGGraphicsItem *p = as(g); p && p->type == CVGGraphicsItem::VGGI_PAGE) {
                pages.append(p);
            }
        }
        // A press on empty space drops the selection and may start a rubber band.
        if (pages.isEmpty() && frames == 0) {
            releaseControls();
            pressOnBackground = true;
            return true;
        }
        CVGGraphicsItem *page = pages.value(0);
        // A range needs both ends in the book; otherwise it is a plain press.
        const bool range = mouseState.shiftOnly && previous && pressed && scene->pagesAll.contains(previous)
            && scene->pagesAll.contains(pressed);
        if (mouseState.controlOnly) {
            if (!page)
                return false;
            if (page->selected)
                selection.removeAll(page);
            else
                selection.append(page);
        } else if (range) {
            // The two ends are unselected, then live pages are added from the lower index upwards
            // until an already selected page is reached; with page 4 selected, a range from 2 to 6
            // adds pages 2, 3 and 4.
            previous->selected = false;
            pressed->selected = false;
            const int a = scene->pagesAll.indexOf(previous);
            const int b = scene->pagesAll.indexOf(pressed);
            for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
                CVGGraphicsItem *p = as(scene->pagesAll.at(i));
                if (!live(p))
                    continue;
                if (!selection.contains(p))
                    selection.append(p);
                if (p->selected)
                    break;
            }
        } else {
            if (!page)
                return false;
            if (frames > 0 || page->selected)
                return false;  // the press goes to the selection's frame (a page drag)
            // A page that is not live gives an empty selection.
            selection = live(page) ? QList<QGraphicsItem *>{page} : QList<QGraphicsItem *>();
        }
        setItemsToControl(selection);
        controlRefresh(mouseState.controlOnly || range ? nullptr : event);
        return true;
    }

    CVGGraphicsItem *spread = itemAt(at, CVGGraphicsItem::VGGI_CONTAINER);
    CVGGraphicsItem *page = itemAt(at, CVGGraphicsItem::VGGI_PAGE);
    // Outside every spread, a page of the edited spread can still be hit through its label.
    if (!spread) {
        page = nullptr;
        for (CVGGraphicsItem *p : childItemsOf(scene->editedContainer))
            if (p->type == CVGGraphicsItem::VGGI_PAGE && p->rectLabel.contains(p->mapFromScene(at))) {
                page = p;
                break;
            }
    } else {
        spread->updateScaleChild(true);
    }
    // A press on a locked page goes to the items.
    if (page && page->lock != 0)
        return false;
    scene->clickedContainer = spread;
    scene->clickedPage = page;
    scene->clickedItem = nullptr;
    CVGGraphicsItem *clicked = nullptr;
    QList<CVGCtrlItem *> frames;
    for (QGraphicsItem *g : scene->items(at)) {
        // Only visible, enabled items that accept the left button can claim the press.
        const bool takesPress = g->isVisible() && g->isEnabled() && (g->acceptedMouseButtons() & Qt::LeftButton);
        if (takesPress && dynamic_cast<CVGCtrlAnchor *>(g))
            return false;  // a handle takes the press
        if (auto *f = dynamic_cast<CVGCtrlItem *>(g)) {
            if (takesPress && f->marksSelection && f->ctrl == scene->ctrl)
                frames.append(f);
            continue;
        }
        CVGGraphicsItem *r = as(g);
        // The clicked item is the topmost live region under the point that is a direct child of
        // the page and not makeup.
        if (page && r && live(r) && r->type == CVGGraphicsItem::VGGI_REGION
            && r->kind != CVGGraphicsItem::VGGI_KIND_MAKEUP && r->parentItem() == page) {
            clicked = r;
            break;
        }
    }
    scene->clickedItem = clicked;
    // On a page's empty area, the page itself becomes the selection.
    if (!clicked && frames.isEmpty()) {
        releaseControls();
        pressOnBackground = true;
        if (page) {
            setItemsToControl({page});
            controlRefresh(event);
        }
        return true;
    }
    bool emptied = false;
    // When the frame under the point belongs to a page, an empty press counts as background, while
    // a press on a region clears the selection so the region can be chosen instead.
    if (!frames.isEmpty() && frames.first()->item && frames.first()->item->type == CVGGraphicsItem::VGGI_PAGE) {
        if (!clicked) {
            pressOnBackground = true;
        } else {
            selection.clear();
            frames.clear();
            emptied = true;
        }
    }
    // Ctrl toggles the clicked region in or out of the selection.
    if (mouseState.controlOnly) {
        if (clicked) {
            if (clicked->selected)
                selection.removeAll(clicked);
            else
                selection.append(clicked);
        } else if (!emptied) {
            return false;
        }
    } else if (mouseState.shiftOnly) {
        if (!emptied)
            return false;  // Shift adds nothing in Edit mode
    } else if (clicked && frames.isEmpty() && !clicked->selected) {
        selection = {clicked};
    } else if (!emptied) {
        return false;  // the press goes to the item's frame (a move)
    }
    setItemsToControl(selection);
    controlRefresh(event);
    return true;
}

void CVGPageView::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    event->setAccepted(false);
    // Any movement disarms the long press.
    longPressArmed = false;
    tickCount = 0;
    if (!scene)
        return;
    if (dragActive) {
        // During a drag, the drop candidates follow the cursor over unlocked pages only.
        if (drag)
            drag->process();
        CVGGraphicsItem *page = itemAt(event->scenePos(), CVGGraphicsItem::VGGI_PAGE);
        if (page && page->lock == 0)
            updateDropCandidates(page, event->scenePos());
        return;
    }
    const QPointF d = event->scenePos() - pressScenePos;
    // Movement counts once it passes 2 pixels on either axis; a right-button drag that far starts
    // panning.
    if (!movedOut && (std::fabs(d.x()) > 2 || std::fabs(d.y()) > 2)) {
        movedOut = true;
        if (mouseState.rightOnly)
            setFreeScroll(true);
    }
    if (freeScrollActive) {
        // Preview scrolls horizontally by the cursor's screen movement since the last event; Edit
        // pans both axes from the press: scroll 100 with the press at x 300 and the cursor now at
        // 280 gives 120.
        if (mode == VGPV_PREVIEW) {
            const QPoint now = globalCursorPos();
            const int h = (hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0) + (lastCursorPos.x() - now.x());
            setPosScroll(Qt::Horizontal, h, true);
            lastCursorPos = now;
        } else if (mode == VGPV_EDIT) {
            const int h = truncInt(pressScrollPos.x() + (pressScenePos.x() - event->scenePos().x()));
            const int v = truncInt(pressScrollPos.y() + (pressScenePos.y() - event->scenePos().y()));
            setPosScroll(Qt::Horizontal, h, false);
            setPosScroll(Qt::Vertical, v, false);
            setPrevFromCurent();
            panH = h;
            panV = v;
            calcItemsMetrics(VGPV_CC_SCROLL);
        }
        return;
    }
    // A press that was not on background is passed to the items, so a frame can move its
    // selection.
    if (!pressOnBackground) {
        event->setAccepted(true);
        return;
    }
    if (!mouseState.leftOnly)
        return;
    rubberBandActive = false;
    if (!modeComplite)
        return;
    // The rubber band tracks every move, but selection starts only after it passes 5 pixels on one
    // axis.
    rubberBand = QRectF(pressScenePos, QSizeF(d.x(), d.y()));
    if (std::fabs(d.x()) <= 5 && std::fabs(d.y()) <= 5)
        return;
    rubberBandActive = true;
    scene->update(scene->sceneRect());
    selectInRubberBand();
}

void CVGPageView::selectInRubberBand()
{
    // Preview selects live pages; Edit selects live non-makeup regions whose own page was also
    // hit, is unlocked and belongs to the edited spread.
    const QList<QGraphicsItem *> hit = scene->items(rubberBand.normalized(), Qt::IntersectsItemShape);
    QList<QGraphicsItem *> selection;
    if (mode == VGPV_PREVIEW) {
        for (QGraphicsItem *g : hit) {
            CVGGraphicsItem *p = as(g);
            if (p && p->type == CVGGraphicsItem::VGGI_PAGE && live(p))
                selection.append(p);
        }
    } else if (mode == VGPV_EDIT) {
        QList<CVGGraphicsItem *> pages;
        for (QGraphicsItem *g : hit) {
            CVGGraphicsItem *p = as(g);
            if (p && p->type == CVGGraphicsItem::VGGI_PAGE
                && p->getParent(CVGGraphicsItem::VGGI_CONTAINER) == scene->editedContainer)
                pages.append(p);
        }
        for (QGraphicsItem *g : hit) {
            CVGGraphicsItem *r = as(g);
            if (!r || r->type != CVGGraphicsItem::VGGI_REGION || !live(r)
                || r->kind == CVGGraphicsItem::VGGI_KIND_MAKEUP)
                continue;
            CVGGraphicsItem *page = r->getParent(CVGGraphicsItem::VGGI_PAGE);
            if (page && pages.contains(page) && page->lock == 0
                && r->getParent(CVGGraphicsItem::VGGI_CONTAINER) == scene->editedContainer)
                selection.append(r);
        }
    }
    setItemsToControl(selection);
    controlRefresh(nullptr);
}

void CVGPageView::updateDropCandidates(CVGGraphicsItem *page, const QPointF &scenePos)
{
    // The current candidate keeps its place when it is still under the cursor; otherwise the first
    // candidate is shown.
    QGraphicsItem *current = candidateIndex >= 0 && candidateIndex < scene->dropCandidates.size()
                                 ? scene->dropCandidates.at(candidateIndex)
                                 : nullptr;
    scene->dropCandidates = imageRegionsAt(scene, page, scenePos);
    const int at = current ? scene->dropCandidates.indexOf(current) : -1;
    candidateIndex = at < 0 ? 0 : at;
    QList<QGraphicsItem *> shown;
    if (candidateIndex < scene->dropCandidates.size())
        shown.append(scene->dropCandidates.at(candidateIndex));
    setItemsToControl(shown);
    controlRefresh(nullptr);
}

void CVGPageView::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->setAccepted(false);
    if (!scene)
        return;
    // Every release ends a rubber band, background press and armed long press.
    pressOnBackground = rubberBandActive = longPressArmed = false;
    tickCount = 0;
    if (dragActive) {
        // Only the left button ends a drag.
        if (event->button() != Qt::LeftButton)
            return;
        dragActive = false;
        // The dragged item is read before the drag window is released.
        QPointer<CVGGraphicsItem> dragged = drag ? as(drag->pageItem) : nullptr;
        if (drag)
            drag->release();
        if (!scene)
            return;
        scene->dropCandidates.clear();
        // Mode 0 returns the control to the state it had before mouseTapEvent set mode 1.
        if (scene->ctrl)
            scene->ctrl->setMode(0);
        // A drag that did not end in an exchange (dropped elsewhere, or over
        // no target) brings the photo back: unless a fade back in already
        // runs, the fade out of the pick-up is turned round.
        if (dragged) {
            const CVGGIOpaqAnim *fade = dragged->animOpaqContent;
            const bool comingBack = dragged->inProcessOpaqContent() && fade && fade->toOpacity >= 1.0;
            if (!comingBack && (dragged->fadeContent < 1.0 || dragged->inProcessOpaqContent())) {
                dragged->stopAnimOpaqContent();
                dragged->startAnimOpaqContent(dragged->fadeContent, 1.0);
            }
        }
        return;
    }
    // A right click without panning is replayed as a plain left press with the same modifiers, so
    // the item under the cursor is selected before the menu opens.
    if (mouseState.rightOnly && !freeScrollActive) {
        const sMouseState kept = mouseState;
        mouseState.clear();
        mouseState.left = mouseState.leftOnly = true;
        mouseState.control = kept.control;
        mouseState.shift = kept.shift;
        mouseState.controlOnly = kept.controlOnly;
        mouseState.shiftOnly = kept.shiftOnly;
        mousePressEventPriv(event);
        queryMenu(event->screenPos());
    }
    setFreeScroll(false);
    mouseState.clear();
    event->setAccepted(true);
    if (scene)
        scene->update(scene->sceneRect());
}

void CVGPageView::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!scene || dragActive)
        return;
    CVGGraphicsItem *spread = itemAt(event->scenePos(), CVGGraphicsItem::VGGI_CONTAINER);
    mouseState.update(event);
    if (mode == VGPV_EDIT) {
        // In Edit, a left double-click outside every spread returns to Preview; any other
        // double-click opens the menu.
        if (!spread && mouseState.leftOnly)
            setMode(VGPV_PREVIEW, scene->editedContainer);
        else
            queryMenu(event->screenPos());
    } else if (mode == VGPV_PREVIEW) {
        // In Preview, a left double-click on a live spread opens it in Edit.
        if (spread && live(spread) && mouseState.leftOnly)
            setMode(VGPV_EDIT, spread);
    }
    mouseState.clear();
}

void CVGPageView::keyPressEvent(QKeyEvent *event)
{
    const bool command = event->modifiers() & Qt::ControlModifier;
    bool dropped = false;
    switch (event->key()) {
    case Qt::Key_Space:
        // Auto-repeat is ignored: with the left button held and not yet moved, Space starts
        // panning; with no button held, it shows the open hand.
        if (!event->isAutoRepeat() && !spaceHeld) {
            spaceHeld = true;
            if (mouseState.leftOnly) {
                if (!movedOut)
                    setFreeScroll(true);
            } else if (!mouseState.rightOnly && !freeScrollActive) {
                restoreAppCursor();
                setAppCursor(Qt::OpenHandCursor);
            }
        }
        break;
    case Qt::Key_Plus:
    case Qt::Key_Minus: {
        double scale = 0;
        // A refused zoom step marks the key as dropped, so the control does not see it either.
        if (toolBox->stepScale(event->key() == Qt::Key_Plus ? 1 : -1, &scale))
            setScale(scale);
        else
            dropped = true;
        break;
    }
    case Qt::Key_C:
        if (command)
            copyItem();
        break;
    case Qt::Key_V:
        if (command)
            pasteItem();
        break;
    case Qt::Key_Y:
        if (command)
            redo();
        break;
    case Qt::Key_Z:
        if (command)
            undo();
        break;
    case Qt::Key_Escape:
        if (scene && mode == VGPV_EDIT)
            setMode(VGPV_PREVIEW, scene->editedContainer);
        break;
    case Qt::Key_Insert:
        // Ctrl+Insert adds a spread after the current one; Insert alone adds one before it.
        if (command)
            addNextContainer();
        else
            addPrevContainer();
        break;
    case Qt::Key_Left:
        // Ctrl+Left and Ctrl+Right do not turn spreads here; like every key except a refused zoom,
        // they still reach the control.
        if (scene && mode == VGPV_EDIT && !command)
            turnPrevContainer();
        break;
    case Qt::Key_Right:
        if (scene && mode == VGPV_EDIT && !command)
            turnNextContainer();
        break;
    case Qt::Key_PageUp:
        if (scene && mode == VGPV_EDIT)
            turnPrevContainer();
        break;
    case Qt::Key_PageDown:
        if (scene && mode == VGPV_EDIT)
            turnNextContainer();
        break;
    default:
        break;
    }
    if (!dropped && scene && scene->ctrl)
        scene->ctrl->sceneKeyPressEvent(event);
}

void CVGPageView::keyReleaseEvent(QKeyEvent *event)
{
    // The cursor is restored only when panning has not taken it over.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && spaceHeld) {
        spaceHeld = false;
        if (!freeScrollActive)
            restoreAppCursor();
    }
}

void CVGPageView::setFreeScroll(bool on)
{
    // Calls that do not change the state do nothing.
    if (on == freeScrollActive)
        return;
    freeScrollActive = on;
    if (on) {
        setAppCursor(Qt::ClosedHandCursor);
        return;
    }
    restoreAppCursor();
    // When panning stops with Space still held, the open hand returns.
    if (spaceHeld)
        setAppCursor(Qt::OpenHandCursor);
    const int h = hasScroll ? paintBox->getPosScroll(Qt::Horizontal) : 0;
    const int v = hasScroll ? paintBox->getPosScroll(Qt::Vertical) : 0;
    // Metrics are recalculated only when the scroll bars moved during the pan.
    if (h != panH || v != panV) {
        setPrevFromCurent();
        panH = h;
        panV = v;
        calcItemsMetrics(VGPV_CC_SCROLL);
    }
}

void CVGPageView::parentTimerEvent()
{
    if (!longPressArmed)
        return;
    // tickCount starts at 0 when the press arms the long press, so the tenth tick replays the
    // press; any move or release disarms it first.
    if (tickCount == 9) {
        longPressArmed = false;
        tickCount = 0;
        mouseTapEvent(&pressEvent);
        return;
    }
    ++tickCount;
}

void CVGPageView::mouseTapEvent(QGraphicsSceneMouseEvent *event)
{
    // A long press starts a drag only in Edit, when a single loaded image region on an unlocked
    // page is under the geometry control.
    if (mode != VGPV_EDIT || !scene || !drag || !scene->ctrlGeom)
        return;
    const QList<QGraphicsItem *> held = scene->ctrlGeom->getItems();
    if (held.isEmpty() || scene->ctrlGeom->multiSelection)
        return;
    CVGGraphicsItem *region = as(held.first());
    if (!region || region->type != CVGGraphicsItem::VGGI_REGION || region->kind != CVGGraphicsItem::VGGI_KIND_IMAGE)
        return;
    {
        // The load state is the loader's to write.
        CVGLoaderPause pause(this);
        if (region->stateContent != CVGGraphicsItem::VGGI_LOAD_DONE)
            return;
    }
    CVGGraphicsItem *page = region->getParent(CVGGraphicsItem::VGGI_PAGE);
    if (!page || page->lock != 0)
        return;
    QImage picture = dragPicture(region->srcContentDecode);
    if (picture.isNull())
        return;
    drag->setImage(&picture);
    drag->setImageGeometry(QRect(0, 0, picture.width(), picture.height()));
    // The grab point is the picture's centre; dropEvent subtracts it when placing a new item.
    drag->grabOffset = QPoint(picture.width() / 2, picture.height() / 2);
    drag->fromPage = true;
    drag->pageItem = region;
    drag->exec(this);
    // The region's photo fades out while it is carried; mouseReleaseEvent turns this round when no
    // exchange happens.
    region->startAnimOpaqContent(1.0, 0.0);
    scene->dropCandidates.clear();
    scene->ctrl->setMode(1);
    scene->dropCandidates = imageRegionsAt(scene, page, event->scenePos());
    // The dragged region itself starts as the current candidate when it is under the press.
    const int at = scene->dropCandidates.indexOf(region);
    candidateIndex = at < 0 ? 0 : at;
    QList<QGraphicsItem *> shown;
    if (candidateIndex < scene->dropCandidates.size())
        shown.append(scene->dropCandidates.at(candidateIndex));
    setItemsToControl(shown);
    controlRefresh(nullptr);
    // Set last, so the move and release handlers treat events as a drag only once it is fully set
    // up.
    dragActive = true;
}

void CVGPageView::turnPrevContainer()
{
    turnBy(-1);
}

void CVGPageView::turnNextContainer()
{
    turnBy(1);
}

void CVGPageView::turnBy(int step)
{
    if (!scene || !scene->editedContainer || scene->containers.isEmpty())
        return;
    const int at = scene->containers.indexOf(scene->editedContainer);
    if (at < 0)
        return;
    // The neighbouring spread, wrapping; spreads on their way out are passed over.
    CVGGraphicsItem *target = scene->editedContainer;
    const int n = scene->containers.size();
    for (int k = 1; k <= n; ++k) {
        // The modulo wraps both ways: with 5 spreads, at 0 and step -1, k = 1 gives ((0 - 1) % 5 +
        // 5) % 5 = 4; when no other spread is live the loop reaches the current one at k = n.
        CVGGraphicsItem *s = as(scene->containers.at(((at + k * step) % n + n) % n));
        if (live(s)) {
            target = s;
            break;
        }
    }
    // The current spread is focused before the view is resized and turned to the target.
    scene->focusContainer = scene->editedContainer;
    resizeViewEvent();
    turnOtherContainer(target);
    resizeViewEvent();
}
