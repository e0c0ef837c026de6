// CVGGraphicsItem: the item-property undo hooks. A page keeps its own engine,
// a member of its scene's undo history; a spread forwards to its pages and
// stamps all of them with one time. GUI thread.
#include "cvggraphicsitem.h"

#include "cvggiundoengine.h"

#include <QDateTime>
#include <QGraphicsScene>

#include <algorithm>
#include <atomic>

qint64 CVGGraphicsItem::nextUndoStamp()
{
    static std::atomic<qint64> last{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 previous = last.load();
    qint64 next;
    do {
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

namespace {

template <typename F>
void forEachChild(CVGGraphicsItem *item, F f)
{
    for (QGraphicsItem *child : item->childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
            f(c);
}

} // namespace

void CVGGraphicsItem::beginUndo()
{
    if (type == VGGI_PAGE) {
        if (!undoEngine)
            undoEngine = new CVGGIUndoEngine;
        // The page's steps are steps of its book's one history.
        if (QGraphicsScene *book = scene())
            undoEngine->setHistory(CVGUndoHistory::of(book));
        QList<QGraphicsItem *> items;
        items.append(this);
        items.append(childItems());
        undoEngine->begin(items);
    } else if (type == VGGI_CONTAINER) {
        forEachChild(this, [](CVGGraphicsItem *c) { c->beginUndo(); });
    }
}

void CVGGraphicsItem::joinUndo()
{
    if (type == VGGI_PAGE) {
        if (!undoEngine)
            return;
        QList<QGraphicsItem *> items;
        items.append(this);
        items.append(childItems());
        undoEngine->join(items);
    } else if (type == VGGI_CONTAINER) {
        forEachChild(this, [](CVGGraphicsItem *c) { c->joinUndo(); });
    }
}

void CVGGraphicsItem::intermediateUndo()
{
    if (type == VGGI_PAGE) {
        if (undoEngine)
            undoEngine->intermediate();
    } else if (type == VGGI_CONTAINER) {
        forEachChild(this, [](CVGGraphicsItem *c) { c->intermediateUndo(); });
    }
}

void CVGGraphicsItem::commitUndo()
{
    if (type == VGGI_PAGE) {
        if (undoEngine)
            undoEngine->commit(nextUndoStamp());
    } else if (type == VGGI_CONTAINER) {
        // One stamp for every page of the edit, so undo takes them together.
        const qint64 stamp = nextUndoStamp();
        forEachChild(this, [stamp](CVGGraphicsItem *c) {
            if (c->type == VGGI_PAGE && c->undoEngine)
                c->undoEngine->commit(stamp);
        });
    }
}

void CVGGraphicsItem::rejectUndo()
{
    if (type == VGGI_PAGE) {
        if (undoEngine)
            undoEngine->reject();
    } else if (type == VGGI_CONTAINER) {
        forEachChild(this, [](CVGGraphicsItem *c) {
            if (c->type == VGGI_PAGE && c->undoEngine)
                c->undoEngine->reject();
        });
    }
}
