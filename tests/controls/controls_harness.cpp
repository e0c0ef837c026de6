/*
 * Builds the one-spread fixture book, shows it in a real page view switched to Edit mode, and
 * drives it with QTest mouse and key events mapped from scene points to the canvas viewport. The
 * constructor works in a fixed order: book text, view shown and exposed, scene read from XML,
 * canvas sized, Edit mode reached, loads settled. It sets the ok flag only at the very end, so any
 * early return leaves ok() false. settle() jumps animations to their end and flushes deferred
 * deletions. idle() adds a bounded wait for the page loader, stopping its thread around each look
 * at the load states. undo() and redo() first check the page undo engines' times, so they can
 * report whether a step existed.
 */
#include "controls_harness.h"

#include "../common/bookfixture.h"
#include "../common/testtime.h"
#include "../common/viewportsize.h"
#include "tools/waituntil.h"

#include <controls/cvgctrlanchor.h>
#include <controls/cvgctrlgeomitem.h>
#include <controls/cvgctrlgeomopaqanim.h>
#include <controls/cvgctrlgeomprivace.h>
#include <controls/cvgctrlmetricanim.h>
#include <controls/cvgctrlopaqanim.h>
#include <controls/cvgdrag.h>
#include <document/cvgxmlfactoryold.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewcanvas.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <render/cvggiundoengine.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Jumps a running animation to its last frame so its end state applies at once; a null or stopped
// animation is left alone, so later settle rounds do nothing more to it.
void finish(QAbstractAnimation *a)
{
    if (a && a->state() == QAbstractAnimation::Running)
        a->setCurrentTime(a->duration());
}

void finishItems(CVGGraphicsItem *item)
{
    // Children that are not CVGGraphicsItem cast to null and return here, so their own descendants
    // are not visited either.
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
    // Every frame of the layer, live or being removed, has its metric and opacity animations
    // ended, and geometry frames also have their content opacity animation ended.
    for (CVGCtrlItem *frame : layer->frames()) {
        finish(frame->animMetric);
        finish(frame->animOpaq);
        if (auto *g = dynamic_cast<CVGCtrlGeomItem *>(frame))
            finish(g->contentOpaqAnim);
    }
}

// The load states are the loader's: read them only while it is stopped.
bool loading(CVGGraphicsItem *item)
{
    if (!item)
        return false;
    // An item counts as loading while either its source or its content state is pending or
    // waiting; the search then descends into children and stops at the first busy one.
    const int states[] = {item->stateSrc, item->stateContent};
    for (int s : states)
        if (s == CVGGraphicsItem::VGGI_LOAD_PENDING || s == CVGGraphicsItem::VGGI_LOAD_WAITING)
            return true;
    for (QGraphicsItem *child : item->childItems())
        if (loading(dynamic_cast<CVGGraphicsItem *>(child)))
            return true;
    return false;
}

} // namespace

ControlsHarness::ControlsHarness()
{
    // The photos go where the book's "book:\\" paths lead.
    const QString text = bookfixture::makeBook(bookfixture::bookFolder(), 1, false, true, false, true);
    // An empty book text means the fixture failed; returning here leaves m_ok false for ok() to
    // report.
    if (text.isEmpty())
        return;
    dragWindow = std::make_unique<CVGDrag>();
    view = std::make_unique<CVGPageView>(&bookfixture::storage(), dragWindow.get(), nullptr);
    view->resize(1000, 800);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get(), scaledMs(5000)))
        return;
    scene = view->createScene();
    {
        CVGXMLFactoryOld reader(&bookfixture::storage());
        // On a failed read the scene is deleted and the pointer cleared before the view is given
        // it below, so no later method reaches a dead scene.
        if (!reader.deserialize(text, scene)) {
            delete scene;
            scene = nullptr;
            return;
        }
    }
    view->setScene(scene);
    // A book with no containers has no spread to edit, and the bench stays not ok.
    if (scene->containers.isEmpty())
        return;
    // A canvas of 890 x 700: the spread (420 x 297 mm, less the view's 50
    // pixel margins) fits at exactly 2 pixels a millimetre.
    if (!setViewportSize(view.get(), canvas(), QSize(890, 700))) {
        qWarning("controls bench: canvas %dx%d", canvas()->width(), canvas()->height());
        return;
    }

    // The first container is taken as the spread that Edit mode opens.
    spread = dynamic_cast<CVGGraphicsItem *>(scene->containers.first());
    view->setMode(CVGPageView::VGPV_EDIT, spread);
    // The switch completes when the spread's pictures are in; the limit is a
    // ceiling, stretched by the test time factor.
    if (!waitUntil([this] { return view->modeComplite && view->mode == CVGPageView::VGPV_EDIT; }, 6000)) {
        qWarning("controls bench: the switch to Edit did not complete");
        return;
    }
    geom = scene->ctrlGeom;
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    idle();
    // The tolerance 1e-12 admits only rounding differences, so the bench is ok only when the Edit
    // scale came out at kScale.
    m_ok = geom && std::abs(view->scaleViewEdit - kScale) < 1e-12;
    if (!m_ok)
        qWarning("controls bench: scale %g, canvas %dx%d", view->scaleViewEdit, canvas()->width(), canvas()->height());
}

ControlsHarness::~ControlsHarness()
{
    // A loader a test left paused is restarted first, and the view is destroyed before the drag
    // window whose pointer it was given.
    resumeLoader();
    view.reset();
    dragWindow.reset();
}

QWidget *ControlsHarness::canvas() const
{
    return view->paintBox->canvas->viewport();
}

CVGGraphicsItem *ControlsHarness::page(int index) const
{
    // QList::value gives a null pointer for an index out of range, so page() returns null instead
    // of asserting.
    return dynamic_cast<CVGGraphicsItem *>(scene->pagesAll.value(index));
}

CVGGraphicsItem *ControlsHarness::region(int pageIndex, const QString &name) const
{
    CVGGraphicsItem *p = page(pageIndex);
    if (!p)
        return nullptr;
    // Only the page's direct children are searched, and the first one with a matching name wins.
    for (QGraphicsItem *g : p->childItems()) {
        auto *c = dynamic_cast<CVGGraphicsItem *>(g);
        if (c && c->name == name)
            return c;
    }
    return nullptr;
}

CVGCtrlGeomItem *ControlsHarness::frameOf(CVGGraphicsItem *item) const
{
    // Frames with a nonzero removeState are skipped; a live frame that is not a geometry frame
    // yields null. geom must be set.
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
    view->setItemsToControl(list);
    // The controls are recalculated after the selection changes, then settled so the frames stand
    // at their final geometry.
    view->calcControls(nullptr);
    settle();
}

void ControlsHarness::settle()
{
    // Several rounds, so animations started or deletions posted during one round are caught by the
    // next.
    for (int round = 0; round < 4; ++round) {
        finishLayer(geom);
        if (geom)
            finishLayer(geom->snapTargets);
        finishItems(spread);
        // processEvents alone does not deliver DeferredDelete, so it is sent explicitly to run
        // pending deleteLater calls.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void ControlsHarness::idle()
{
    settle();
    // A look at the load states with the loader stopped, then 50 ms for it
    // between two looks.
    const int limit = scaledMs(5000);
    QElapsedTimer clock;
    clock.start();
    // A paused loader cannot finish, so the wait is skipped rather than spent up to the limit.
    while (!m_loaderPaused && clock.elapsed() < limit) {
        // The thread is stopped only around the read of the states and restarted at once if it had
        // been running.
        const bool running = view->thread.isRunning();
        if (running)
            view->thread.stop();
        const bool busy = loading(spread);
        if (running)
            view->thread.start();
        if (!busy)
            break;
        pumpEvents(50);
    }
    settle();
}

void ControlsHarness::pauseLoader()
{
    // Pausing twice, or while the thread is not running, changes nothing; only a pause made here
    // is undone by resumeLoader().
    if (!m_loaderPaused && view->thread.isRunning()) {
        view->thread.stop();
        m_loaderPaused = true;
    }
}

void ControlsHarness::resumeLoader()
{
    if (m_loaderPaused) {
        m_loaderPaused = false;
        view->thread.start();
    }
}

QPoint ControlsHarness::toView(const QPointF &p) const
{
    // mapFromScene rounds to whole viewport pixels.
    return view->paintBox->canvas->mapFromScene(p);
}

void ControlsHarness::press(const QPointF &p, Qt::KeyboardModifiers mods, Qt::MouseButton button)
{
    QTest::mousePress(canvas(), button, mods, toView(p));
}

void ControlsHarness::move(const QPointF &p, Qt::KeyboardModifiers mods)
{
    QTest::mouseEvent(QTest::MouseMove, canvas(), Qt::NoButton, mods, toView(p));
}

void ControlsHarness::release(const QPointF &p, Qt::KeyboardModifiers mods, Qt::MouseButton button)
{
    QTest::mouseRelease(canvas(), button, mods, toView(p));
}

void ControlsHarness::drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers mods)
{
    press(from, mods);
    const QPointF d = to - from;
    // The longest axis distance over 10, rounded up, at least 1: a drag of (25, -7) gives
    // ceil(2.5) = 3 moves at 1/3, 2/3 and the end; a zero drag still makes one move at the press
    // point.
    const int steps = std::max(1, int(std::ceil(std::max(std::abs(d.x()), std::abs(d.y())) / 10.0)));
    for (int i = 1; i <= steps; ++i)
        move(from + d * (double(i) / steps), mods);
    release(to, mods);
}

void ControlsHarness::key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    // The page view takes the keys (click focus) and hands the rest to the control.
    QTest::keyClick(view.get(), k, mods);
}

QPointF ControlsHarness::at(CVGCtrlAnchor *anchor)
{
    // The handle's shape rectangle is in its own coordinates, so its centre is mapped to the
    // scene.
    return anchor->mapToScene(anchor->rectShape.center());
}

QString ControlsHarness::bookXml() const
{
    CVGXMLFactoryOld writer(&bookfixture::storage());
    return writer.serialize(scene);
}

namespace {

qint64 newest(CVGGraphicsItem *spread, bool redo)
{
    // Largest undo or redo time over the spread's direct children that have an undo engine; 0 when
    // none does, which undo() and redo() read as no step.
    qint64 t = 0;
    for (QGraphicsItem *g : spread->childItems()) {
        auto *p = dynamic_cast<CVGGraphicsItem *>(g);
        if (p && p->undoEngine)
            t = std::max(t, redo ? p->undoEngine->redoTime() : p->undoEngine->undoTime());
    }
    return t;
}

} // namespace

bool ControlsHarness::undo()
{
    // Without a positive time the view is not called, and false tells the test that nothing was
    // undone.
    if (newest(spread, false) <= 0)
        return false;
    view->undo();
    // After the undo the loader reloads what changed, so XML read after this compares with XML
    // read before the edit.
    idle();
    return true;
}

bool ControlsHarness::redo()
{
    if (newest(spread, true) <= 0)
        return false;
    view->redo();
    idle();
    return true;
}
