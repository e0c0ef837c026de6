/*
 * Builds the view tests' helpers on the shared event-loop tools and on the book fixture's storage.
 * View creates its own CVGDrag, then a CVGPageView on that drag, shows it and waits for the window
 * to be exposed. Scenes come either from lists of page sizes or from book XML, and are handed to
 * setScene. Mode switches are requested with setMode and then polled until modeComplite holds for
 * the requested mode. Anything that touches loader-owned state is done under a CVGLoaderPause.
 */
#include "viewfixture.h"

#include "../common/bookfixture.h"
#include "../common/pageviewstate.h"
#include "../common/testtime.h"
#include "../common/viewportsize.h"
#include "tools/waituntil.h"

#include <controls/cvgdrag.h>
#include <document/cvgxmlfactoryold.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewcanvas.h>
#include <pageview/cvgpageviewpaintbox.h>
#include <pageview/cvgpageviewscene.h>
#include <pageview/cvgpageviewthread.h>
#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QTest>

namespace viewtest {

// Forwards to the common waitUntil, which scales the limit by the test time factor.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    return ::waitUntil(done, ms, 1000);
}

void pump(int ms)
{
    pumpEvents(ms);
}

// Returns null for any QGraphicsItem that is not a CVGGraphicsItem.
CVGGraphicsItem *item(QGraphicsItem *g)
{
    return dynamic_cast<CVGGraphicsItem *>(g);
}

// Returns an empty string when "pages:\\" does not decode to this folder or the folder cannot be
// created again.
QString emptyPreviewFolder()
{
    const QString folder = bookfixture::bookFolder() + QStringLiteral("/pages/");
    QDir(folder).removeRecursively();
    // Registered once a process; a second call finds it in place.
    CVGStorage &s = bookfixture::storage();
    s.addPathInEncoder(QStringLiteral("pages:\\\\"), folder, true);
    if (s.pathDecode(QStringLiteral("pages:\\\\")) != folder || !QDir().mkpath(folder))
        return QString();
    return folder;
}

// The short pumps give queued events a turn before and after the wait on the animations.
void settle(CVGPageView *view, int ms)
{
    pump(30);
    waitUntil([view]() { return !pageViewAnimating(view); }, ms);
    pump(30);
}

// The loader counts as done when it is stopped or resting unwoken; a settle runs on each side of
// that wait.
void settleLoads(CVGPageView *view, int ms)
{
    settle(view);
    waitUntil([view]() { return !view->thread.isRunning() || view->thread.restsUnwoken(); }, ms);
    settle(view);
}

// The drag window is made first because the view is given its pointer. With a null makeup the view
// makes and owns its own. A failed exposure wait is ignored here.
View::View(QSize size, bool show)
    : drag(std::make_unique<CVGDrag>()),
      view(std::make_unique<CVGPageView>(&bookfixture::storage(), drag.get(), nullptr))
{
    view->resize(size);
    if (show) {
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get(), scaledMs(5000));
        pump(20);
    }
}

// The view goes first: it leaves the drag window's targets as it is destroyed, so the drag window
// must still exist then.
View::~View()
{
    view.reset();
    drag.reset();
}

// `i` counts spreads, so every page of spread i gets colours[i % n]. With two colours, spreads 0,
// 1 and 2 get colours 0, 1 and 0.
CVGPageViewScene *View::openSpreads(const QList<QList<QSizeF>> &spreads, const QList<QColor> &colours)
{
    CVGPageViewScene *scene = view->createScene();
    int i = 0;
    for (const QList<QSizeF> &pages : spreads) {
        CVGGraphicsItem *spread = scene->createItem(nullptr);
        for (const QSizeF &size : pages) {
            CVGGraphicsItem *p = scene->createItem(spread);
            p->setRect(QRectF(QPointF(0, 0), size));
            p->dpi = 300;
            if (!colours.isEmpty())
                p->bgColor = colours.at(i % colours.size());
        }
        scene->addItem(spread, 0);
        ++i;
    }
    view->setScene(scene);
    return scene;
}

CVGPageViewScene *View::openBook(const QString &xml)
{
    CVGPageViewScene *scene = view->createScene();
    CVGXMLFactoryOld reader(&bookfixture::storage());
    // When the reader fails, the unshown scene is deleted here and null is returned.
    if (!reader.deserialize(xml, scene)) {
        delete scene;
        return nullptr;
    }
    view->setScene(scene);
    return scene;
}

// The mode is checked as well as modeComplite, so a completed switch to another mode does not
// count.
bool View::edit(CVGGraphicsItem *spread, int ms)
{
    view->setMode(CVGPageView::VGPV_EDIT, spread);
    return waitUntil([this]() { return view->modeComplite && view->mode == CVGPageView::VGPV_EDIT; }, ms);
}

bool View::preview(int ms)
{
    // Without a scene no switch is requested, but the wait still runs.
    if (view->scene)
        view->setMode(CVGPageView::VGPV_PREVIEW, view->scene->editedContainer);
    return waitUntil([this]() { return view->modeComplite && view->mode == CVGPageView::VGPV_PREVIEW; }, ms);
}

bool View::setViewportSize(const QSize &size)
{
    return ::setViewportSize(view.get(), viewport(), size);
}

CVGGraphicsItem *View::addPhoto(CVGGraphicsItem *page, const QRectF &rect, const QString &path,
                                const QRectF &content)
{
    CVGLoaderPause pause(view.get());
    CVGGraphicsItem *photo = view->scene->createItem(page);
    photo->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
    photo->setRect(rect);
    photo->setSourceContent(path);
    if (content.isValid())
        photo->setRectContent(content);
    return photo;
}

// Runs at least once even with a zero limit, giving the loader 50 ms before each look.
bool View::contentLoaded(const QList<CVGGraphicsItem *> &items, int ms)
{
    const int limit = scaledMs(ms);
    QElapsedTimer clock;
    clock.start();
    do {
        pump(50);
        CVGLoaderPause pause(view.get());
        bool all = true;
        for (CVGGraphicsItem *i : items)
            all = all && i->stateContent == CVGGraphicsItem::VGGI_LOAD_DONE;
        if (all)
            return true;
    } while (clock.elapsed() < limit);
    return false;
}

QWidget *View::viewport()
{
    return view->paintBox->canvas->viewport();
}

// The repaint draws the viewport synchronously before it is read. A GL viewport is read from its
// frame buffer; any other viewport through QWidget::grab.
QImage View::grabCanvas()
{
    view->paintBox->canvas->viewport()->repaint();
    if (auto *gl = qobject_cast<QGLWidget *>(viewport()))
        return gl->grabFrameBuffer();
    return viewport()->grab().toImage();
}

} // namespace viewtest
