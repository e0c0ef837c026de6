// A shown page view on the shared book fixture's storage, with its own drag
// window, and the helpers the view tests share: books built in code or read
// from the fixture, waiting on the event loop, pixels of the canvas.
#ifndef VIEWFIXTURE_H
#define VIEWFIXTURE_H

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class CVGDrag;
class CVGGraphicsItem;
class CVGPageView;
class CVGPageViewScene;
class CVGStorage;
class QGraphicsItem;

namespace viewtest {

// Runs the event loop until `done` holds or `ms` (times the test time
// factor, common/testtime.h) passed; whether it held.
bool waitUntil(const std::function<bool()> &done, int ms = 2000);
// Runs the event loop for `ms` milliseconds, not scaled: time for the code
// under test to act, never a wait for a state.
void pump(int ms);

CVGGraphicsItem *item(QGraphicsItem *g);

// The fixture project's preview folder ("pages:\\"), registered and empty;
// empty on failure.
QString emptyPreviewFolder();

// Runs the event loop until no item or control of the view animates (at
// most `ms`, scaled).
void settle(CVGPageView *view, int ms = 3000);
// settle, then until the view's loader (when it runs) rests with every
// picture it was asked for applied: a book read back before that may still
// lack a photo's size.
void settleLoads(CVGPageView *view, int ms = 10000);

struct View
{
    explicit View(QSize size = QSize(1000, 700), bool show = true);
    ~View();

    // A scene of spreads of the given page sizes (millimetres), each page with
    // the background colour of its spread from `colours` (cycled), entered
    // and shown.
    CVGPageViewScene *openSpreads(const QList<QList<QSizeF>> &spreads, const QList<QColor> &colours = {});
    // A scene read from book XML (the fixture's books) and shown; null when
    // the reader refused the text.
    CVGPageViewScene *openBook(const QString &xml);
    // Edit mode on the spread, waiting until the switch completed (a switch
    // completes when the spread's pictures are in). Limits are scaled.
    bool edit(CVGGraphicsItem *spread, int ms = 6000);
    bool preview(int ms = 6000);
    // Resizes the view so that the canvas' viewport gets exactly `size`.
    bool setViewportSize(const QSize &size);
    // Waits until the loader has loaded the items' content pictures (`ms`
    // scaled). The load state is the loader's: it is read with the loader
    // stopped, and the loader gets 50 ms between two looks.
    bool contentLoaded(const QList<CVGGraphicsItem *> &items, int ms = 3000);
    // A photo region under `page` at `rect` showing the file at `path` (its
    // content at `content` when that is valid), made with the loader stopped:
    // items come under a page only then.
    CVGGraphicsItem *addPhoto(CVGGraphicsItem *page, const QRectF &rect, const QString &path,
                              const QRectF &content = QRectF());
    // The canvas as drawn now (viewport pixels).
    QImage grabCanvas();
    QWidget *viewport();

    std::unique_ptr<CVGDrag> drag;
    std::unique_ptr<CVGPageView> view;
};

} // namespace viewtest

#endif // VIEWFIXTURE_H
