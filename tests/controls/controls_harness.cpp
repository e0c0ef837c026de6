#include "controls_harness.h"

#include "../common/bookfixture.h"

#include <controls/cvgctrlanchor.h>
#include <controls/cvgctrlgeomitem.h>
#include <controls/cvgctrlgeomopaqanim.h>
#include <controls/cvgctrlgeomprivace.h>
#include <controls/cvgctrlmetricanim.h>
#include <controls/cvgctrlopaqanim.h>
#include <document/cvgxmlfactoryold.h>
#include <render/cvggiundoapply.h>
#include <render/cvggiundoengine.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

void finish(QAbstractAnimation *a)
{
    if (a && a->state() == QAbstractAnimation::Running)
        a->setCurrentTime(a->duration());
}

void finishItems(CVGGraphicsItem *item)
{
    if (!item)
        return;
    item->setAnimToEnd();
    for (QGraphicsItem *child : item->childItems())
        finishItems(dynamic_cast<CVGGraphicsItem *>(child));
}

void finishLayer(CVGCtrl *layer)
{
    if (!layer)
        return;
    for (CVGCtrlItem *frame : layer->frames()) {
        finish(frame->animMetric);
        finish(frame->animOpaq);
        if (auto *g = dynamic_cast<CVGCtrlGeomItem *>(frame))
            finish(g->contentOpaqAnim);
    }
}

} // namespace

void HarnessScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A frame or handle that takes the button gets the press as Qt delivers it.
    for (QGraphicsItem *g : items(event->scenePos())) {
        if (!(g->acceptedMouseButtons() & event->button()) || !g->isEnabled() || !g->isVisible())
            continue;
        if (dynamic_cast<CVGCtrlItem *>(g) || dynamic_cast<CVGCtrlAnchor *>(g)) {
            QGraphicsScene::mousePressEvent(event);
            return;
        }
    }
    if (!geom || event->button() != Qt::LeftButton)
        return;
    // The topmost live content item whose outline holds the point.
    CVGGraphicsItem *hit = nullptr;
    for (QGraphicsItem *g : items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        auto *c = dynamic_cast<CVGGraphicsItem *>(g);
        if (c && c->type == CVGGraphicsItem::VGGI_REGION && c->stateDel == CVGGraphicsItem::VGGI_LIVE
            && c->kind != CVGGraphicsItem::VGGI_KIND_MAKEUP) {
            hit = c;
            break;
        }
    }
    QList<QGraphicsItem *> list = geom->getItems();
    if (event->modifiers() & Qt::ControlModifier) {
        if (hit && !list.contains(hit))
            list.append(hit);
        geom->setItems(list);
        geom->updateItems(scaleEdit, 0, nullptr);
        return;
    }
    list.clear();
    if (hit)
        list.append(hit);
    geom->setItems(list);
    geom->updateItems(scaleEdit, 0, hit ? event : nullptr);
}

void HarnessView::keyPressEvent(QKeyEvent *event)
{
    if (auto *s = dynamic_cast<HarnessScene *>(scene()))
        if (s->geom)
            s->geom->sceneKeyPressEvent(event);
}

ControlsHarness::ControlsHarness()
{
    const QString text = bookfixture::makeBook(m_dir.path(), 1, false, true, false, true);
    if (text.isEmpty())
        return;
    scene = std::make_unique<HarnessScene>(nullptr, &bookfixture::storage(), nullptr);
    {
        CVGXMLFactoryOld reader(&bookfixture::storage());
        if (!reader.deserialize(text, scene.get()))
            return;
    }
    if (scene->containers.isEmpty())
        return;
    spread = dynamic_cast<CVGGraphicsItem *>(scene->containers.first());
    spread->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
    spread->setScale(1.0, kScale);
    geom = new CVGCtrlGeom(scene.get(), nullptr);
    scene->geom = geom;
    scene->scaleEdit = kScale;
    scene->setSceneRect(-100, -100, 1100, 900);

    view = std::make_unique<HarnessView>(scene.get());
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setFrameShape(QFrame::NoFrame);
    view->resize(1100, 900);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return;
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    m_ok = true;
}

ControlsHarness::~ControlsHarness()
{
    view.reset();
    scene.reset();
}

CVGGraphicsItem *ControlsHarness::page(int index) const
{
    return dynamic_cast<CVGGraphicsItem *>(scene->pagesAll.value(index));
}

CVGGraphicsItem *ControlsHarness::region(int pageIndex, const QString &name) const
{
    CVGGraphicsItem *p = page(pageIndex);
    if (!p)
        return nullptr;
    for (QGraphicsItem *g : p->childItems()) {
        auto *c = dynamic_cast<CVGGraphicsItem *>(g);
        if (c && c->name == name)
            return c;
    }
    return nullptr;
}

CVGCtrlGeomItem *ControlsHarness::frameOf(CVGGraphicsItem *item) const
{
    for (CVGCtrlItem *frame : geom->frames())
        if (frame->item == item && frame->removeState == 0)
            return dynamic_cast<CVGCtrlGeomItem *>(frame);
    return nullptr;
}

void ControlsHarness::select(const QList<CVGGraphicsItem *> &items)
{
    QList<QGraphicsItem *> list;
    for (CVGGraphicsItem *i : items)
        list.append(i);
    geom->setItems(list);
    geom->updateItems(kScale, 0, nullptr);
    settle();
}

void ControlsHarness::settle()
{
    for (int round = 0; round < 4; ++round) {
        finishLayer(geom);
        if (geom)
            finishLayer(geom->snapTargets);
        finishItems(spread);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QPoint ControlsHarness::toView(const QPointF &p) const
{
    return view->mapFromScene(p);
}

void ControlsHarness::press(const QPointF &p, Qt::KeyboardModifiers mods, Qt::MouseButton button)
{
    QTest::mousePress(view->viewport(), button, mods, toView(p));
}

void ControlsHarness::move(const QPointF &p, Qt::KeyboardModifiers mods)
{
    QTest::mouseEvent(QTest::MouseMove, view->viewport(), Qt::NoButton, mods, toView(p));
}

void ControlsHarness::release(const QPointF &p, Qt::KeyboardModifiers mods, Qt::MouseButton button)
{
    QTest::mouseRelease(view->viewport(), button, mods, toView(p));
}

void ControlsHarness::drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers mods)
{
    press(from, mods);
    const QPointF d = to - from;
    const int steps = std::max(1, int(std::ceil(std::max(std::abs(d.x()), std::abs(d.y())) / 10.0)));
    for (int i = 1; i <= steps; ++i)
        move(from + d * (double(i) / steps), mods);
    release(to, mods);
}

void ControlsHarness::key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(view.get(), k, mods);
}

QPointF ControlsHarness::at(CVGCtrlAnchor *anchor)
{
    return anchor->mapToScene(anchor->rectShape.center());
}

QString ControlsHarness::bookXml() const
{
    CVGXMLFactoryOld writer(&bookfixture::storage());
    return writer.serialize(scene.get());
}

namespace {

bool step(CVGGraphicsItem *spread, bool redo)
{
    qint64 newest = 0;
    QList<CVGGraphicsItem *> pages;
    for (QGraphicsItem *g : spread->childItems()) {
        auto *p = dynamic_cast<CVGGraphicsItem *>(g);
        if (!p || !p->undoEngine)
            continue;
        pages.append(p);
        newest = std::max(newest, redo ? p->undoEngine->redoTime() : p->undoEngine->undoTime());
    }
    if (newest <= 0)
        return false;
    for (CVGGraphicsItem *p : qAsConst(pages))
        if ((redo ? p->undoEngine->redoTime() : p->undoEngine->undoTime()) == newest)
            applyUndoRecords(redo ? p->undoEngine->redo() : p->undoEngine->undo());
    return true;
}

} // namespace

bool ControlsHarness::undo()
{
    const bool done = step(spread, false);
    settle();
    return done;
}

bool ControlsHarness::redo()
{
    const bool done = step(spread, true);
    settle();
    return done;
}
