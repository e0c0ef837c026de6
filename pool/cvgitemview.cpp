/*
 * Runs the pool widget on the GUI thread: it builds the tool box and paint box, creates or borrows
 * the storage and makeup, keeps the list of sheets and the one shown, and imports photos, pool
 * files and layouts into sheets. The worker thread reports through two signals. Each report
 * carries a handshake number and a sheet generation that are checked under the worker's lock, so
 * reports from before a stop or a sheet switch are dropped. Changes to `currentScene` or to the
 * sheet list happen between stopThread and startThread. Removed sheets are parked in `delScenes`
 * and freed only on the worker's lists-check report or in freeSceneList.
 */
#include "cvgitemview.h"

#include "cvgitem.h"
#include "cvgitemviewpaintbox.h"
#include "cvgitemviewscene.h"
#include "cvgitemviewsheetbtn.h"
#include "cvgitemviewtoolbox.h"
#include "cvgtooltip.h"
#include "poollog.h"

#include "controls/cvgdrag.h"
#include "controls/cvgmenucontext.h"
#include "document/cvgxmlfactoryold.h"
#include "render/cvgmakeup.h"
#include "script/cvgscriptengine.h"
#include "storage/cvgstorage.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// A null storage or makeup argument makes the view create its own and set the own* flag, so the
// destructor deletes only what the view made.
CVGItemView::CVGItemView(CVGStorage *storageArg, CVGDrag *dragArg, CVGMakeup *makeupArg, QGLWidget *shareWidget)
    : QWidget(nullptr)
    , drag(dragArg)
    , thread(this)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    CVGToolTip::registerWithStorage();
    toolBox = new CVGItemViewToolBox(this);
    paintBox = new CVGItemViewPaintBox(this, shareWidget);
    ownStorage = storageArg == nullptr;
    storage = storageArg ? storageArg : new CVGStorage();
    ownMakeup = makeupArg == nullptr;
    makeup = makeupArg ? makeupArg : new CVGMakeup();
    if (drag)
        drag->addWidget(this);
    // setEmpty goes through paintBox, so the paint box must already exist at this point.
    setEmpty(true);
    setScaleMin(0.61f);
    setScaleMax(1.3f);
    setScaleStep(10);
    setPrevFromCurent();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(toolBox);
    box->addWidget(paintBox);
    box->addSpacing(0);
    // The worker's results come in here. Both slots take the worker's lock before they touch any
    // item.
    connect(&thread, &CVGItemViewThread::listsCheckSignal, this, &CVGItemView::threadListsCheckEvent);
    connect(&thread, &CVGItemViewThread::itemCheckSignal, this, &CVGItemView::threadItemCheckEvent);

    // The side fits the largest thumbnail: 128 * 1.3 gives 166 px. The squares are 10 px, light
    // grey and white, with (x/10 + y/10) odd giving grey.
    const int side = int(itemMetric * scaleMax);
    checkerImage = QImage(side, side, QImage::Format_RGB888);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            checkerImage.setPixel(x, y, ((x / 10) + (y / 10)) % 2 ? 0xffc8c8c8 : 0xffffffff);
    }
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(200, 180);
    // The worker starts last, once the widgets, storage and scale are all set.
    startThread();
}

CVGItemView::~CVGItemView()
{
    // The worker reads the current sheet's items and the storage, so it is stopped before either
    // is freed.
    thread.stopWorker();
    if (storage && storage->toolTip())
        storage->toolTip()->hide();
    freeSceneList();
    if (ownStorage)
        delete storage;
    if (ownMakeup)
        delete makeup;
    storage = nullptr;
    makeup = nullptr;
}

// Used around every change of `currentScene` or the sheet list, which the worker may read only
// while those stay fixed.
void CVGItemView::stopThread()
{
    thread.loopBreak();
    thread.stopWorker();
}

void CVGItemView::startThread()
{
    thread.start(QThread::InheritPriority);
}

QString CVGItemView::currentSceneCaption()
{
    if (!currentScene || !currentScene->sheetButton)
        return QString();
    return currentScene->sheetButton->caption;
}

QString CVGItemView::currentSceneMode()
{
    return imageModeToStr(currentScene ? currentScene->mode : imdUndefined);
}

bool CVGItemView::currentSceneIsStyle()
{
    return currentScene && currentScene->isStyle;
}

void CVGItemView::setCurrentScene(CVGItemViewScene *s)
{
    if (s == currentScene)
        return;
    // The worker reads `currentScene`, so it stays stopped for the whole switch.
    stopThread();
    if (currentScene) {
        currentScene->markerBefore = nullptr;
        currentScene->markerAfter = nullptr;
        // The leaving sheet keeps its scale and scroll position, and they are restored when it is
        // shown again.
        currentScene->storedScale = scale;
        currentScene->storedScrollPos = getScrollPos();
    }
    scrolling = false;
    currentScene = s;
    paintBox->setScene(s);
    thread.loopBreak();
    if (s) {
        s->markerBefore = nullptr;
        s->markerAfter = nullptr;
        setEmpty(false);
        // The view metrics are computed before the stored scroll and scale are applied, because
        // those depend on the column layout.
        calcViewMetrics(-1);
        setScrollPos(int(s->storedScrollPos));
        calcScale(s->storedScale);
        toolBox->setSliderValue(scale);
        setPrevFromCurent();
        calcItemsMetrics(orderSwitch);
        toolBox->calcBtnPos();
    } else {
        setEmpty(true);
        toolBox->calcBtnPos();
    }
    startThread();
}

CVGItemViewScene *CVGItemView::createScene()
{
    auto *s = new CVGItemViewScene(this);
    s->addInPoolEvent(this);
    return s;
}

void CVGItemView::addScene(CVGItemViewScene *s)
{
    if (!s || scenes.contains(s))
        return;
    scenes.append(s);
    s->addInPoolEvent(this);
}

void CVGItemView::delScene(CVGItemViewScene *s)
{
    if (!s || scenes.isEmpty())
        return;
    const int at = scenes.indexOf(s);
    if (at < 0)
        return;
    scenes.removeAt(at);
    if (s == currentScene) {
        // The next sheet shown is the one that slid into the removed index, or else the last one.
        // With A,B,C, removing C shows B and removing A shows B.
        CVGItemViewScene *next = nullptr;
        if (at < scenes.size())
            next = scenes.at(at);
        else if (!scenes.isEmpty())
            next = scenes.last();
        setCurrentScene(next);
    }
    // The sheet is not deleted here. The worker may still count it through `delScenesCount`, so it
    // waits for the next lists-check report.
    delScenes.append(s);
    ++delScenesCount;
    s->delFromPoolEvent();
}

void CVGItemView::delFromDelScens()
{
    if (delScenesCount == 0)
        return;
    // The list is copied and cleared before deleting, so a destructor that reaches back into the
    // view finds no parked sheets.
    const QList<CVGItemViewScene *> gone = delScenes;
    delScenes.clear();
    delScenesCount = 0;
    qDeleteAll(gone);
}

void CVGItemView::freeSceneList()
{
    // `currentScene` and the paint box let go of the sheets before they are deleted, and any pool
    // drag that refers to their items is ended.
    currentScene = nullptr;
    paintBox->setScene(nullptr);
    setEmpty(true);
    endPoolDrag();
    delFromDelScens();
    const QList<CVGItemViewScene *> all = scenes;
    scenes.clear();
    qDeleteAll(all);
}

void CVGItemView::reset()
{
    stopThread();
    freeSceneList();
    // The storage's pool items are emptied as well, so a reset forgets every loaded item, not just
    // the sheets.
    if (storage)
        storage->poolItems().clear();
    toolBox->calcBtnPos();
    startThread();
}

void CVGItemView::setEmpty(bool value)
{
    empty = value;
    paintBox->setViewVisible(!value);
}

void CVGItemView::setStorage(CVGStorage *value)
{
    if (!value || value == storage)
        return;
    // A storage the view created is deleted. The new one is only borrowed, so it is never deleted
    // here.
    if (ownStorage)
        delete storage;
    storage = value;
    ownStorage = false;
}

void CVGItemView::setMakeup(CVGMakeup *value)
{
    if (!value || value == makeup)
        return;
    if (ownMakeup)
        delete makeup;
    makeup = value;
    ownMakeup = false;
}

void CVGItemView::threadListsCheckEvent(quint64 seq, quint64 generation)
{
    // markHandled runs even when the report is stale, so the worker's handshake always completes.
    thread.lockLock();
    if (thread.isCurrent(seq, generation)) {
        delFromDelScens();
        for (CVGItemViewScene *s : qAsConst(scenes)) {
            if (s->preDelCount > 0)
                s->delFromPreDelList(s != currentScene);
        }
        // The layout is recomputed once, when the shown sheet's pending deletions have just
        // dropped to zero.
        if (currentScene && currentScene->preDelCount == 0 && currentScene->preDelCountPrev > 0) {
            currentScene->preDelCountPrev = 0;
            calcItemsMetrics(orderFreed);
        }
    }
    thread.markHandled(seq, poolClockMs());
    thread.lockUnlock();
}

void CVGItemView::threadItemCheckEvent(const CVGItemResult &result)
{
    thread.lockLock();
    // Results queued before a stop or a sheet switch, or for an item that
    // left the sheet meanwhile, are dropped.
    if (thread.isCurrent(result.seq, result.generation) && currentScene) {
        CVGItem *item = currentScene->hash.value(result.key);
        // Matching both the key and the pointer drops a result whose item was replaced under the
        // same key after the check began.
        if (item && item == result.item) {
            switch (item->applyCheck(result)) {
            case 1:
                delNotExistingItems();
                break;
            case 2:
                // Code 2 frees the loaded data and sets `recheck`, so the worker loads the item
                // again on its next pass.
                item->release();
                thread.recheck = true;
                currentScene->save();
                break;
            case 3:
                itemSized(item);
                break;
            default:
                break;
            }
        }
    }
    // `postedMs` lets the worker measure how long the GUI thread took to handle the result.
    thread.markHandled(result.seq, result.postedMs);
    thread.lockUnlock();
}

void CVGItemView::delNotExistingItems()
{
    if (!currentScene)
        return;
    // The layout before removal is recorded and the right edge is taken before deleting, so the
    // remaining items glide from where they stood.
    setPrevFromCurent();
    calcItemsMetrics(orderBeforeRemove);
    const int edge = getScrollViewPos();
    currentScene->delNotExistingItems(animate);
    keepRightEdge(edge, orderAfterRemove);
    currentScene->save();
}

void CVGItemView::delItem(CVGItem *item)
{
    if (!currentScene)
        return;
    const int edge = getScrollViewPos();
    // Unlike the other removals, this one does not record the earlier layout and does not save the
    // sheet.
    currentScene->delItem(item, animate);
    keepRightEdge(edge, orderAfterRemove);
}

void CVGItemView::delSelectedItems()
{
    if (!currentScene)
        return;
    setPrevFromCurent();
    calcItemsMetrics(orderBeforeRemove);
    const int edge = getScrollViewPos();
    currentScene->delSelectedItems(animate);
    keepRightEdge(edge, orderAfterRemove);
    currentScene->save();
}

void CVGItemView::delAllItems()
{
    if (!currentScene)
        return;
    setPrevFromCurent();
    calcItemsMetrics(orderBeforeRemove);
    const int edge = getScrollViewPos();
    currentScene->delAllItems(animate);
    keepRightEdge(edge, orderAfterRemove);
    currentScene->save();
}

CVGItemViewScene *CVGItemView::addSceneFromXML(const QString &path, const QString &caption, CVGImageMode mode,
                                               bool isStyle, bool saveable)
{
    if (!storage)
        return nullptr;
    // A missing pool file is created empty. If that write fails, no sheet is made.
    if (!storage->fileExists(path) && !storage->fileWrite(path, CVGItemViewScene::emptyPoolText(), false)) {
        qCWarning(lcPool) << "Pool file" << storage->pathDecode(path) << "cannot be created";
        return nullptr;
    }
    QList<CVGItemRec> recs;
    QString error;
    // A partly readable file still yields the records read before the error, and `whole` says
    // whether it read to the end.
    const bool whole = CVGItemViewScene::readPoolText(storage->fileRead(path), &recs, &error);
    auto *s = new CVGItemViewScene(this);
    s->addInPoolEvent(this);
    s->mode = mode;
    s->isStyle = isStyle;
    s->saveable = saveable;
    if (s->sheetButton)
        s->sheetButton->caption = caption;
    s->setSource(path);
    if (!whole) {
        qCWarning(lcPool) << "Pool file" << storage->pathDecode(path) << "read up to an error (" << error
                          << "); the items before it are kept and the file is kept as .bak before it is rewritten";
        s->backupPending = true;
    }
    scenes.append(s);
    s->addInPoolEvent(this);
    // Each path becomes a record with only `src` set, and everything else is left for the worker
    // to find.
    s->addItems(recs);
    return s;
}

bool CVGItemView::addItemsFromList(const QStringList &paths)
{
    if (!currentScene)
        return false;
    QList<CVGItemRec> recs;
    for (const QString &p : paths) {
        CVGItemRec rec;
        rec.src = p;
        recs.append(rec);
    }
    // The result is true whenever a sheet is shown, even if addItems added nothing. Relayout and
    // saving happen only when it reports an addition.
    if (currentScene->addItems(recs)) {
        calcViewMetrics(-1);
        calcItemsMetrics(orderAfterAdd);
        currentScene->save();
    }
    return true;
}

bool CVGItemView::addLayoutsFromXML(const QString &pathOrXml)
{
    return addLayoutsFromXML(pathOrXml, true, QPointF(0, 0), -1);
}

namespace {
QByteArray md5Hex(const QString &text)
{
    // Gives 32 uppercase hex characters of the MD5 of the UTF-8 text, so identical pages get
    // identical sources.
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

// Layouts kept outside the project name their images relative to their own
// folder: "book:\\" in each src value becomes that folder (XML-escaped, as
// the value stands in XML text).
QString rebaseSources(const QString &page, const QString &folder)
{
    const QLatin1String bookTag("book:\\\\");
    const QString escapedFolder = folder.toHtmlEscaped();
    QString out = page;
    int from = 0;
    for (;;) {
        // Each "src" is followed to the next quoted value. After a rewrite, the search goes on
        // just past the new closing quote.
        const int s = out.indexOf(QLatin1String("src"), from);
        if (s < 0)
            break;
        const int open = out.indexOf(QLatin1Char('"'), s);
        if (open < 0)
            break;
        const int close = out.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0)
            break;
        QString value = out.mid(open + 1, close - open - 1);
        if (value.contains(bookTag)) {
            value.remove(bookTag);
            // The tag is removed and the folder prepended. For example, folder `C:/a&b` and value
            // `book:\\p.jpg` give `C:/a&amp;bp.jpg`.
            value.prepend(escapedFolder);
            out.replace(open + 1, close - open - 1, value);
            from = open + 1 + value.size() + 1;
        } else {
            from = close + 1;
        }
    }
    return out;
}
} // namespace

bool CVGItemView::addLayoutsFromXML(const QString &pathOrXml, bool lock, const QPointF &point, int index)
{
    if (scenes.isEmpty() || !storage)
        return false;
    CVGItemViewScene *sheet = nullptr;
    // The target is the shown sheet if it holds layouts, otherwise the first layout sheet in the
    // list.
    if (currentScene && currentScene->mode == imdLayout) {
        sheet = currentScene;
    } else {
        for (CVGItemViewScene *s : qAsConst(scenes)) {
            if (s->mode == imdLayout) {
                sheet = s;
                break;
            }
        }
    }
    if (!sheet)
        return false;
    if (lock) {
        // Waits for the check the worker is running.
        thread.itemMutex.lock();
        thread.itemMutex.unlock();
    }
    // A string naming an existing file is read as a file. Anything else is taken as the XML
    // itself.
    const bool isFile = storage->fileExists(pathOrXml);
    const QString text = isFile ? storage->xmlRead(pathOrXml) : pathOrXml;
    CVGXMLFactoryOld factory(storage);
    QList<QString> pages = factory.splitToPage(text);
    if (pages.isEmpty())
        return false;
    if (isFile) {
        const QString folder = storage->filePath(pathOrXml);
        // The rebase is skipped when the layout's folder is itself inside the project.
        if (!storage->pathEncode(folder).contains(QLatin1String("book:\\\\"))) {
            for (QString &page : pages)
                page = rebaseSources(page, folder);
        }
    }
    QList<CVGItemRec> recs;
    for (const QString &page : qAsConst(pages)) {
        CVGItemRec rec;
        // The key comes from the page text, so importing the same page twice yields the same
        // source.
        rec.src = QStringLiteral("layouts:\\\\") + QString::fromLatin1(md5Hex(page));
        rec.pageXml = page;
        rec.composite = true;
        recs.append(rec);
    }
    const int edge = getScrollViewPos();
    // A non-negative index inserts the records at that position and point. Otherwise they are
    // appended.
    CVGItem *first = index >= 0 ? sheet->insertItems(recs, index, point) : sheet->addItems(recs);
    if (first && sheet == currentScene) {
        calcViewMetrics(-1);
        keepRightEdgeScroll(edge, 0);
        // New items appended are placed first, so only the others glide.
        if (index < 0)
            calcItemsMetrics(orderPlace);
        calcItemsMetrics(orderAfterAdd);
        // The worker's iteration restarts at the first new item, so the layouts get thumbnails
        // first.
        sheet->setIterThread(sheet->items.indexOf(first));
    }
    // The sheet is saved even when it is not the one shown.
    sheet->save();
    return true;
}

void CVGItemView::plusBtnClickEvent()
{
    CVGItemViewScene *s = createScene();
    addScene(s);
    setCurrentScene(s);
}

void CVGItemView::sceneBtnClickEvent(CVGItemViewScene *s)
{
    setCurrentScene(s);
}

void CVGItemView::queryMenu(const QPoint &pos)
{
    if (!scriptEngine) {
        qCWarning(lcPool) << "context menu: no script engine to ask";
        return;
    }
    // Lives for the time of the signal only; the wrapper does not own it
    // (the scripts meet a deleted object if they keep it).
    CVGMenuContext context(scriptEngine);
    // The context lives on the stack, so scripts may use it only while the signal is being
    // handled.
    context.position = pos;
    context.contextName = QStringLiteral("pool");
    context.selectedCountValue = currentScene ? currentScene->selectedItems().size() : 0;
    emit signalQueryMenu(CVGMenuContext::wrap(scriptEngine, &context));
}
