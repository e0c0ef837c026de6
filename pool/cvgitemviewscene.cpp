/*
 * Keeps one pool sheet's items in four places that must agree: the display-ordered `items` list
 * that the worker also reads, the scene's key `hash`, the storage's pool-item map shared by all
 * sheets, and the graphics scene itself. New items come in through addItems or insertItems, which
 * filter records with checkItem, build each item with makeItem and register it with addItem or
 * insertItem. Removal has two phases: delItem only marks an item and queues it in `preDelList`,
 * and delFromPreDelList later hands finished items to removeItem, which unlinks the item
 * everywhere and deletes it. Mouse events go to the owning view before the graphics scene's own
 * handling; drag and key events go to the view only.
 */
#include "cvgitemviewscene.h"

#include "cvgitem.h"
#include "cvgitemview.h"
#include "cvgitemviewsheetbtn.h"
#include "cvgitemviewtoolbox.h"
#include "poollog.h"

#include "document/cvgxmlfactoryold.h"
#include "document/xmlescape.h"
#include "storage/cvgstorage.h"

#include <QCryptographicHash>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

// Locks the worker's item lock when there is a worker.
class WorkerLock
{
public:
    explicit WorkerLock(std::mutex *mutex)
        : m(mutex)
    {
        if (m)
            m->lock();
    }
    ~WorkerLock()
    {
        if (m)
            m->unlock();
    }
    WorkerLock(const WorkerLock &) = delete;
    WorkerLock &operator=(const WorkerLock &) = delete;

private:
    std::mutex *m;
};

// The key is the upper-case hex MD5 of the path's UTF-8 bytes, always 32 characters.
QByteArray md5Key(const QString &path)
{
    return QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

bool carriableByXml(const QString &text)
{
    // True only when stripping non-XML characters changes nothing.
    return bookxml::stripNonXml(text) == text;
}

} // namespace

CVGImageMode strToImageMode(const QString &text)
{
    // Walks every mode from imdImage through imdLayout and compares its name, so text outside that
    // range gives imdUndefined.
    for (int m = imdImage; m <= imdLayout; ++m) {
        if (imageModeToStr(CVGImageMode(m)) == text)
            return CVGImageMode(m);
    }
    return imdUndefined;
}

CVGItemViewScene::CVGItemViewScene(CVGItemView *owner)
    : QGraphicsScene(owner)
    , sheetButton(new CVGItemViewSheetBtn(this, nullptr))
    , view(owner)
{
    // Items are moved and rescaled often, so the scene keeps no spatial index.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

CVGItemViewScene::~CVGItemViewScene()
{
    // Removes queued items first, including those still animating, so they are not deleted twice
    // through `items`.
    delFromPreDelList(true);
    // The remaining items go with the graphics scene; their keys leave the
    // storage's map where it points at them.
    const QList<CVGItem *> left = items;
    {
        // The list is emptied under the lock before any item is freed, so the worker never reads a
        // deleted item.
        WorkerLock lock(workerMutex());
        items.clear();
    }
    for (CVGItem *item : left) {
        // Another sheet may have replaced the shared entry, so only an entry that points at this
        // item is erased.
        if (storage) {
            auto &map = storage->poolItems();
            auto it = map.find(item->key);
            if (it != map.end() && it.value() == item)
                map.erase(it);
        }
        QGraphicsScene::removeItem(item);
        delete item;
    }
    // `sheetButton` is a QPointer, so a button already destroyed gives null here.
    delete sheetButton.data();
}

std::mutex *CVGItemViewScene::workerMutex() const
{
    // Without a view there is no worker, and WorkerLock then locks nothing.
    return view ? &view->thread.itemMutex : nullptr;
}

void CVGItemViewScene::addInPoolEvent(CVGItemView *owner)
{
    // Rebinds the sheet to a new view, so the storage, makeup and scale are re-read and every item
    // gets the view's metrics again.
    view = owner;
    if (!view)
        return;
    storage = view->storage;
    makeup = view->makeup;
    storedScale = view->scaleMin;
    for (CVGItem *item : qAsConst(items))
        setParentMetrics(item);
    if (view->toolBox && sheetButton) {
        sheetButton->toolBox = view->toolBox;
        sheetButton->setParent(view->toolBox);
        // The button now lives in the tool box, so the button positions are recalculated.
        view->toolBox->calcBtnPos();
    }
}

void CVGItemViewScene::delFromPoolEvent()
{
    if (sheetButton)
        sheetButton->delEvent();
}

void CVGItemViewScene::setCurrentInPoolEvent()
{
    if (sheetButton)
        sheetButton->setCurrentEvent();
}

bool CVGItemViewScene::isCurrent() const
{
    return view && view->currentScene == this;
}

void CVGItemViewScene::setParentMetrics(CVGItem *item)
{
    if (!item || !view)
        return;
    item->setMetric(view->itemMetric);
    item->setScaleParent(view->scale);
    item->checker = &view->checkerImage;
    item->storage = view->storage;
    item->makeup = view->makeup;
}

CVGItem *CVGItemViewScene::createItem()
{
    // The item has no parent and is not yet in `items`, the hash or the scene; addItem or
    // insertItem must follow.
    CVGItem *item = new CVGItem(nullptr);
    setParentMetrics(item);
    return item;
}

void CVGItemViewScene::addHash(const QByteArray &key, CVGItem *item)
{
    // QHash::insert replaces any entry for the key, in this scene's hash and in the storage's map
    // alike.
    hash.insert(key, item);
    if (storage) {
        storage->poolItems().insert(key, item);
        // A photo already placed in the book shows it at once.
        item->useCount = storage->valieHashBookUse(key);
    }
}

void CVGItemViewScene::addItem(CVGItem *item)
{
    if (!item)
        return;
    setParentMetrics(item);
    {
        // Only the list append needs the lock, because the worker reads `items` and never the
        // graphics scene.
        WorkerLock lock(workerMutex());
        items.append(item);
    }
    QGraphicsScene::addItem(item);
    // `liveCount` counts the items not yet marked for deletion; delItem lowers it.
    ++liveCount;
    addHash(item->key, item);
}

void CVGItemViewScene::insertItem(CVGItem *item, int index)
{
    if (!item)
        return;
    setParentMetrics(item);
    {
        WorkerLock lock(workerMutex());
        // The index is clamped: with 3 items, -5 inserts at 0 and 99 appends at 3.
        items.insert(qBound(0, index, items.size()), item);
    }
    QGraphicsScene::addItem(item);
    ++liveCount;
    addHash(item->key, item);
}

void CVGItemViewScene::insertItem(CVGItem *item, CVGItem *before)
{
    const int at = items.indexOf(before);
    // A `before` that is not in the list appends the item.
    insertItem(item, at < 0 ? items.size() : at);
}

bool CVGItemViewScene::checkItem(const CVGItemRec &rec) const
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A(?:([A-F0-9]+)|(.+[.]jpg)|(.+[.]jpeg)|(.+[.]png)|(.+[.]png))\\z"),
        QRegularExpression::CaseInsensitiveOption);
    // The name starts after the last '/', '\\' or ':'; with none of them, cut is -1 and the whole
    // string is used. For example, "C:\\pics\\a.JPG" gives "a.JPG", which matches because the
    // match ignores case.
    const int cut = std::max({rec.src.lastIndexOf(QLatin1Char('/')), rec.src.lastIndexOf(QLatin1Char('\\')),
                              rec.src.lastIndexOf(QLatin1Char(':'))});
    const QString name = rec.src.mid(cut + 1);
    if (!pattern.match(name).hasMatch()) {
        qCInfo(lcPool) << "Pool entry skipped (not a JPEG, PNG or stored photo):" << rec.src;
        return false;
    }
    // The pool file could not carry it, and a re-read would lose the item.
    if (!carriableByXml(rec.src)) {
        qCWarning(lcPool) << "Pool entry refused: its path holds characters XML cannot carry:" << rec.src;
        return false;
    }
    const QString decoded = storage ? storage->pathDecode(rec.src) : rec.src;
    // Rejects a photo already in this sheet, compared by the key of its decoded path.
    return !hash.contains(md5Key(decoded));
}

QList<CVGItemRec> CVGItemViewScene::checkItems(const QList<CVGItemRec> &recs) const
{
    QList<CVGItemRec> out;
    for (const CVGItemRec &rec : recs) {
        if (checkItem(rec))
            out.append(rec);
    }
    return out;
}

CVGItem *CVGItemViewScene::makeItem(const CVGItemRec &rec)
{
    CVGItem *item = createItem();
    item->setSource(rec.src, nullptr);
    item->compositeXml = rec.pageXml;
    item->isComposite = rec.composite;
    item->srcWidth = rec.srcWidth;
    item->srcHeight = rec.srcHeight;
    item->srcChan = rec.srcChan;
    item->fileTime = rec.srcTime;
    // A layout's page XML is kept beside its preview from the start, so the
    // layout can be rendered again whatever happens to the sheet.
    if (item->isComposite && !item->compositeXml.isEmpty() && storage) {
        // The XML file sits beside the encoded source under the same name plus "X", and an
        // existing file is kept. A failed write is only logged; the item is still returned.
        const QString x = item->srcEncoded + QLatin1Char('X');
        if (!storage->fileExists(x) && !storage->fileWrite(x, item->compositeXml, false))
            qCWarning(lcPool) << "Layout page XML not written beside" << item->srcPath;
    }
    return item;
}

CVGItem *CVGItemViewScene::addItems(const QList<CVGItemRec> &recs)
{
    CVGItem *first = nullptr;
    for (const CVGItemRec &rec : checkItems(recs)) {
        // Checked again because each addItem grows the hash, so a second record for the same photo
        // in one batch is refused.
        if (!checkItem(rec))
            continue;
        CVGItem *item = makeItem(rec);
        addItem(item);
        if (!first)
            first = item;
    }
    return first;
}

CVGItem *CVGItemViewScene::insertItems(const QList<CVGItemRec> &recs, int index, const QPointF &point)
{
    CVGItem *first = nullptr;
    // Each after the one before, so several dropped files keep their order.
    int at = index;
    for (const CVGItemRec &rec : checkItems(recs)) {
        // Checked again because each insertItem grows the hash, so a repeated photo in one drop is
        // refused.
        if (!checkItem(rec))
            continue;
        CVGItem *item = makeItem(rec);
        item->setPos(point);
        insertItem(item, at++);
        if (!first)
            first = item;
    }
    return first;
}

bool CVGItemViewScene::delItem(CVGItem *item, bool animate)
{
    if (!item)
        return false;
    const int st = item->getState();
    // A second call for the same item returns false and does not queue it or count it twice.
    if (st == CVGItem::stDeleting || st == CVGItem::stDeleted)
        return false;
    // Only a visible item animates out; any other item is stDeleted at once, so the next
    // delFromPreDelList(false) removes it.
    item->setState(animate && item->visibleInView ? CVGItem::stDeleting : CVGItem::stDeleted);
    item->scaleTarget = 0;
    item->setSelected(false);
    preDelList.append(item);
    --liveCount;
    // `preDelCountPrev` keeps the count from before this change, so a reader can tell whether the
    // count rose or fell.
    preDelCountPrev = preDelCount;
    ++preDelCount;
    return true;
}

void CVGItemViewScene::delSelectedItems(bool animate)
{
    // The selection is copied before it is cleared. Graphics items that are not CVGItem cast to
    // null, and delItem ignores them.
    const QList<QGraphicsItem *> chosen = selectedItems();
    clearSelection();
    for (QGraphicsItem *g : chosen)
        delItem(dynamic_cast<CVGItem *>(g), animate);
}

void CVGItemViewScene::delAllItems(bool animate)
{
    const QList<QGraphicsItem *> all = QGraphicsScene::items();
    clearSelection();
    for (QGraphicsItem *g : all)
        delItem(dynamic_cast<CVGItem *>(g), animate);
}

void CVGItemViewScene::delNotExistingItems(bool animate)
{
    if (!storage)
        return;
    // The list is copied so the loop does not read `items` while items are being marked.
    const QList<CVGItem *> all = items;
    for (CVGItem *item : all) {
        if (item->vanished && !storage->fileExists(item->srcPath))
            delItem(item, animate);
    }
}

void CVGItemViewScene::delFromPreDelList(bool all)
{
    // The list is copied because removeItem edits `preDelList`. With `all` false, items still
    // animating stay queued.
    const QList<CVGItem *> pending = preDelList;
    for (CVGItem *item : pending) {
        const int st = item->getState();
        if (st == CVGItem::stDeleted || (all && st == CVGItem::stDeleting))
            removeItem(item);
    }
}

void CVGItemViewScene::removeItem(CVGItem *item)
{
    if (!item)
        return;
    {
        WorkerLock lock(workerMutex());
        preDelList.removeOne(item);
        const int at = items.indexOf(item);
        if (at >= 0) {
            items.removeAt(at);
            // The worker resumes at the removed item's index, which now holds its successor. For
            // example, removing index 2 of 5 leaves `iterThread` at 2, the former item 3.
            iterThread = at;
        }
        if (iterThread > items.size())
            iterThread = 0;
    }
    if (markerBefore == item)
        markerBefore = nullptr;
    if (markerAfter == item)
        markerAfter = nullptr;
    QGraphicsScene::removeItem(item);
    // As in the storage map, only a hash entry that points at this item is erased.
    auto h = hash.find(item->key);
    if (h != hash.end() && h.value() == item)
        hash.erase(h);
    if (storage) {
        // Another sheet may hold the same photo: its entry stays.
        auto &map = storage->poolItems();
        auto it = map.find(item->key);
        if (it != map.end() && it.value() == item)
            map.erase(it);
    }
    delete item;
    preDelCountPrev = preDelCount;
    --preDelCount;
}

CVGItem *CVGItemViewScene::itemFromIterThreadInc()
{
    // An out-of-range position wraps to 0. For example, with 3 items and `iterThread` 3, this
    // returns items[0] and leaves `iterThread` at 1.
    if (iterThread >= items.size() || iterThread < 0)
        iterThread = 0;
    if (items.isEmpty())
        return nullptr;
    return items.at(iterThread++);
}

void CVGItemViewScene::setIterThread(int index)
{
    WorkerLock lock(workerMutex());
    // The position may equal the list size, which makes iterThreadIsEnd true.
    iterThread = qBound(0, index, items.size());
}

void CVGItemViewScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    // Files never go onto a style sheet.
    if (isStyle)
        event->ignore();
}

void CVGItemViewScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    if (view)
        view->dragMoveEvent(event);
}

void CVGItemViewScene::dragLeaveEvent(QGraphicsSceneDragDropEvent *event)
{
    if (view)
        view->dragLeaveEvent(event);
}

void CVGItemViewScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    if (view)
        view->dropEvent(event);
}

void CVGItemViewScene::keyPressEvent(QKeyEvent *event)
{
    if (view)
        view->keyPressEvent(event);
}

void CVGItemViewScene::keyReleaseEvent(QKeyEvent *event)
{
    if (view)
        view->keyReleaseEvent(event);
}

void CVGItemViewScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The selection is recorded before the view and the scene handle the press, so it can be
    // compared with the selection after the press.
    const QList<QGraphicsItem *> before = selectedItems();
    if (view)
        view->mousePressEvent(event);
    QGraphicsScene::mousePressEvent(event);
    // A right press on an unselected item leaves it the only selected one.
    if (!before.isEmpty() && selectedItems().size() > before.size()) {
        for (QGraphicsItem *g : before)
            g->setSelected(false);
    }
}

void CVGItemViewScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (view)
        view->mouseMoveEvent(event);
    QGraphicsScene::mouseMoveEvent(event);
}

void CVGItemViewScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (view)
        view->mouseReleaseEvent(event);
    QGraphicsScene::mouseReleaseEvent(event);
}
