// CVGPageView: the selection's commands, handed to the scene's active control
// (the geometry control in Edit mode, the page arrangement control in
// Preview, where only the delete command acts), and new empty image and text
// regions at a screen point. A command that would change the book while
// another one waits for its animations is refused with a warning. GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewcanvas.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"

#include <controls/cvgctrl.h>

using namespace pvitem;

bool CVGPageView::busyRefuses(const char *what) const
{
    // Any nonzero m_busy refuses the command and logs the reason.
    if (m_busy == 0)
        return false;
    qCWarning(lcPageView) << what << "refused: the view is waiting inside another operation";
    return true;
}

// Null when there is no scene or control, or while busy. Each command below forwards only when
// this is non-null, so a refused command does nothing.
CVGCtrl *CVGPageView::commandControl(const char *what)
{
    if (!scene || !scene->ctrl || busyRefuses(what))
        return nullptr;
    return scene->ctrl;
}

void CVGPageView::delItem()
{
    if (CVGCtrl *c = commandControl("delete"))
        c->delItem();
}

void CVGPageView::clearItemContent()
{
    if (CVGCtrl *c = commandControl("clear content"))
        c->clearItemContent();
}

void CVGPageView::clearItemSource()
{
    if (CVGCtrl *c = commandControl("clear source"))
        c->clearItemSource();
}

void CVGPageView::clearItem()
{
    if (CVGCtrl *c = commandControl("clear"))
        c->clearItem();
}

void CVGPageView::upItemZLevel()
{
    if (CVGCtrl *c = commandControl("raise"))
        c->upItemZLevel();
}

void CVGPageView::downItemZLevel()
{
    if (CVGCtrl *c = commandControl("lower"))
        c->downItemZLevel();
}

void CVGPageView::upItemZLevelForce()
{
    if (CVGCtrl *c = commandControl("raise to top"))
        c->upItemZLevelForce(0);
}

void CVGPageView::downItemZLevelForce()
{
    if (CVGCtrl *c = commandControl("lower to bottom"))
        c->downItemZLevelForce(0);
}

void CVGPageView::setItemText(QString text)
{
    if (CVGCtrl *c = commandControl("text"))
        c->setTextItem(text);
}

void CVGPageView::setItemTextFont(QString font)
{
    if (CVGCtrl *c = commandControl("font"))
        c->setTextFontItem(font);
}

void CVGPageView::setItemTextSize(int size)
{
    if (CVGCtrl *c = commandControl("font size"))
        c->setTextSizeItem(size);
}

void CVGPageView::setItemTextAlign(int align)
{
    if (CVGCtrl *c = commandControl("text alignment"))
        c->setTextAlignItem(align);
}

void CVGPageView::setItemTextColor(uint color)
{
    if (CVGCtrl *c = commandControl("text colour"))
        c->setTextColorItem(color);
}

void CVGPageView::setItemTextVector(bool vector)
{
    if (CVGCtrl *c = commandControl("vector text"))
        c->setTextVectorItem(vector);
}

void CVGPageView::setItemOpaq(int value)
{
    if (CVGCtrl *c = commandControl("opacity"))
        c->setOpaqItem(value);
}

void CVGPageView::setItemR(int value)
{
    if (CVGCtrl *c = commandControl("red"))
        c->setRItem(value);
}

void CVGPageView::setItemG(int value)
{
    if (CVGCtrl *c = commandControl("green"))
        c->setGItem(value);
}

void CVGPageView::setItemB(int value)
{
    if (CVGCtrl *c = commandControl("blue"))
        c->setBItem(value);
}

void CVGPageView::setItemMirror(int value)
{
    if (CVGCtrl *c = commandControl("mirror"))
        c->setMirrorItem(value);
}

void CVGPageView::setItemBgColor(uint color)
{
    if (CVGCtrl *c = commandControl("background colour"))
        c->setBgColorItem(color);
}

// The undo bracket also goes through the busy check, so it cannot be opened or closed while a
// command waits.
void CVGPageView::beginUndo()
{
    if (CVGCtrl *c = commandControl("undo bracket"))
        c->beginUndoExternal();
}

void CVGPageView::commitUndo()
{
    if (CVGCtrl *c = commandControl("undo bracket"))
        c->commitUndoExternal();
}

void CVGPageView::rejectUndo()
{
    if (CVGCtrl *c = commandControl("undo bracket"))
        c->rejectUndoExternal();
}

void CVGPageView::addItemImage(int x, int y)
{
    addItemAt(QPoint(x, y), CVGGraphicsItem::VGGI_KIND_IMAGE);
}

void CVGPageView::addItemText(int x, int y)
{
    addItemAt(QPoint(x, y), CVGGraphicsItem::VGGI_KIND_TEXT);
}

// Creates a square region whose side is a third of the page's shorter side in item units, at the
// screen point. It is centred on the page when the point hits only a page's label. Example: a
// 300x600 bounding box at scale 2 gives d = 300 / 2 / 3 = 50; the centred square's top left is 75
// - 25, 150 - 25 = 50, 125.
void CVGPageView::addItemAt(const QPoint &screenPos, int kind)
{
    const double s = scaleViewEdit;
    // A view scale that is not positive would make the square NaN.
    if (!scene || mode != VGPV_EDIT || !(s > 0.0) || !std::isfinite(s) || busyRefuses("new region"))
        return;
    const QPointF at =
        paintBox->canvas->mapToScene(paintBox->canvas->viewport()->mapFromGlobal(screenPos));
    // With no spread under the point, the edited spread is used.
    CVGGraphicsItem *spread = itemAt(at, CVGGraphicsItem::VGGI_CONTAINER);
    if (!spread)
        spread = liveOrNull(scene->editedContainer);
    if (!spread)
        return;
    spread->updateScaleChild(true);
    CVGGraphicsItem *page = itemAt(at, CVGGraphicsItem::VGGI_PAGE);
    bool centred = false;
    if (!page) {
        for (CVGGraphicsItem *p : childItemsOf(spread)) {
            if (p->type == CVGGraphicsItem::VGGI_PAGE && live(p) && p->rectLabel.contains(p->mapFromScene(at))) {
                page = p;
                centred = true;
                break;
            }
        }
    }
    if (!page || page->lock != 0)
        return;
    CVGBusyScope busy(this, "new region");
    if (!busy.ok())
        return;
    CVGGraphicsItem *anchor = nullptr;
    // The new region goes below the first makeup or vector-text child, so those stay above it.
    for (CVGGraphicsItem *c : childItemsOf(page)) {
        if (c->kind == CVGGraphicsItem::VGGI_KIND_MAKEUP
            || (c->kind == CVGGraphicsItem::VGGI_KIND_TEXT && c->text.vector)) {
            anchor = c;
            break;
        }
    }
    const QRectF bounds = page->boundingRect();
    const double w = bounds.width();
    const double h = bounds.height();
    const double d = std::min(w, h) / s / 3.0;
    QPointF topLeft;
    if (centred) {
        topLeft = QPointF(w / 2 / s - d / 2, h / 2 / s - d / 2);
    } else {
        const QPointF p = page->mapFromScene(at);
        // The point is shifted by half the bounding size, divided by the scale into item units,
        // then moved by half the square so the point becomes its centre.
        topLeft = QPointF((p.x() + w / 2) / s - d / 2, (p.y() + h / 2) / s - d / 2);
    }
    QPointer<CVGGraphicsItem> item;
    {
        CVGLoaderPause pause(this);
        item = scene->createItem(page);
        item->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
        item->kind = kind;
        item->setRect(QRectF(topLeft, QSizeF(d, d)));
        item->setScaleView(s);
        item->setScale(1.0);
        item->setScaleContent(1.0);
        // Created as removing and turned live inside the step, so the undo entry records the
        // region appearing.
        item->stateDel = CVGGraphicsItem::VGGI_REMOVING;
        if (anchor)
            item->stackBefore(anchor);
        CVGUndoJoin step(this, page);
        step.begin();
        item->stateDel = CVGGraphicsItem::VGGI_LIVE;
        step.commit();
    }
    const QRectF r = item->rect;
    const QRectF c = item->rectContent;
    // The rect stays and the scale goes from 0 to 1, so the region grows in place; waitForItem
    // then waits for it.
    if (item->setAnimMetricValues(r, r, 0.0, 0.0, c, c, item->rotationContent, item->rotationContent, 0.0, 1.0, 1.0,
                                  1.0, item->scaleView, item->scaleView, false))
        item->startAnimMetric();
    waitForItem(item);
}
