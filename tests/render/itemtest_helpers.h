// Shared by the page-item tests: a book's folders with a real storage, image
// files, a change-code recorder, an item tree printed as text, and a loader
// that runs on a thread of its own while the test pumps the GUI thread.
#ifndef ITEMTEST_HELPERS_H
#define ITEMTEST_HELPERS_H

#include "render/cvggl.h"
#include "render/cvggraphicsitem.h"

#include "storage/cvgstorage.h"
#include "tools/waituntil.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace itemtest {

inline std::string str(const QString &text)
{
    return text.toStdString();
}

// A project's folders on a temporary folder, registered with a real storage:
// "book:\\", "pages:\\" (book/pages), "style:\\" and "web_cache:\\".
class TempBook
{
public:
    TempBook();
    QString path(const QString &relative) const { return root.path() + QLatin1Char('/') + relative; }

    QTemporaryDir root;
    CVGStorage storage;
};

// Writes `image` as JPEG (quality 95) or PNG by the path's suffix; makes folders.
QString writeImage(const QString &path, const QImage &image);
// An opaque image of w x h filled with `color`.
QImage plain(int w, int h, const QColor &color);

// Records the change codes it is sent (connect an item's signalChangeItem).
class ChangeLog : public QObject
{
    Q_OBJECT
public:
    int count(const CVGGraphicsItem *item, int code) const;
    QList<QPair<const CVGGraphicsItem *, int>> events;
    // The thread each code arrived on.
    QList<Qt::HANDLE> threads;
public slots:
    void slotChangeItem(CVGGraphicsItem *item, int code);
};

// Spread, page and region as the scene wires them: one gl, one storage.
struct Book
{
    explicit Book(CVGGL *gl, CVGStorage *storage, int pages = 1, int regionsPerPage = 1);
    ~Book();
    CVGGraphicsItem *page(int i) const { return pages.at(i); }
    CVGGraphicsItem *region(int page, int i) const;

    CVGGraphicsItem *spread = nullptr;
    QList<CVGGraphicsItem *> pages;
    ChangeLog log;
};

// The item and its descendants, one line per item, every property the undo
// engines keep (doubles with 17 digits); live children in stacking order,
// then the removed ones by GUID.
QString dumpTree(const CVGGraphicsItem *item);

// Runs `work` on a thread of its own and pumps the GUI thread's posted calls
// until it returns (the loader's reports are blocking queued calls). False
// when it did not end within `ms`.
bool runLoader(const std::function<void()> &work, int ms = 20000);

// Pumps the GUI thread until `done` or `ms` pass, looking often: a loader
// thread may be waiting on its posted calls.
inline bool pumpUntil(const std::function<bool()> &done, int ms = 10000)
{
    return waitUntil(done, ms, 200);
}

// A load callback that answers false from its `breakAt`-th call on (0: never).
struct Breaker
{
    std::atomic<int> calls{0};
    int breakAt = 0;
    static bool call(void *self, CVGGraphicsItem *);
};

} // namespace itemtest

#endif // ITEMTEST_HELPERS_H
