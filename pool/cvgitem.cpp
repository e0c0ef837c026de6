/*
 * Binds a pool item to its source and carries the GUI-thread half of its check. checkInputs copies
 * the fields into a plain value, runItemCheck or runItemLoad works on that copy, and applyCheck
 * writes the result back only if the key and state still match. Geometry flows from metric,
 * scaleParent and scale into scaleGlobal, and then through calcRects into the bounding, frame and
 * image rectangles. The animation moves and scales the item through animEvent, which also ends a
 * delete once the shrink reaches zero.
 */
#include "cvgitem.h"

#include "storage/cvgstorage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QGraphicsSceneMouseEvent>

#include <cmath>

namespace {
const QLatin1String kTempTag("temp:\\\\");
const QLatin1String kStyleTag("style:\\\\");

QByteArray md5Key(const QString &path)
{
    // Upper-case hex MD5 of the UTF-8 path: 32 characters, and the same path always gives the same
    // key and cache name.
    return QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}
} // namespace

CVGItem::CVGItem(QGraphicsItem *parent)
    : QObject(nullptr)
    , QGraphicsItem(parent)
    , anim(this)
{
    setCacheMode(NoCache, QSize());
    setAcceptHoverEvents(true);
    QGraphicsItem::setPos(QPointF(0, 0));
    setFlag(ItemIsSelectable, true);
    // All scales start at 0, so frame and image rects begin empty and the bounds are the 16-unit
    // margin square (-8, -8, 16, 16).
    calcRects();
}

CVGItem::~CVGItem()
{
    // Calls the base stop directly; CVGItemAnim::stop would leave a deleting shrink running.
    anim.QVariantAnimation::stop();
    // A layout's page XML stays beside its rendered preview, to render again.
    if (isComposite && !compositeXml.isEmpty() && storage) {
        // The encoded source with 'X' appended names the XML file that runItemCheck reads for a
        // layout whose rendered file is gone; a file already there is left as it is.
        const QString x = srcEncoded + QLatin1Char('X');
        if (!storage->fileExists(x))
            storage->fileWrite(x, compositeXml, false);
    }
}

void CVGItem::setSource(const QString &path, CVGStorage *newStorage)
{
    if (newStorage)
        storage = newStorage;
    // Without storage the path is used raw, and the cache path is just the key.
    if (!storage) {
        srcPath = srcEncoded = path;
        key = md5Key(path);
        cachePath = QString::fromLatin1(key);
        return;
    }
    // Decoding and then encoding again means srcEncoded is always the storage's encoding of the
    // decoded path, whatever form came in.
    srcPath = storage->pathDecode(path);
    srcEncoded = storage->pathEncode(srcPath);
    // The key hashes the decoded path, so two encodings of one file share the same key and cache
    // file.
    key = md5Key(srcPath);
    cachePath = storage->pathDecode(kTempTag + QString::fromLatin1(key));
    isStyle = srcEncoded.contains(kStyleTag);
    if (isStyle)
        webCachePath = storage->getWebCasheName(srcEncoded);
}

CVGItemInputs CVGItem::checkInputs() const
{
    // A copy by value, including the atomic state's current value, so the worker reads no field of
    // the item.
    CVGItemInputs in;
    in.storage = storage;
    in.srcPath = srcPath;
    in.srcEncoded = srcEncoded;
    in.cachePath = cachePath;
    in.webCachePath = webCachePath;
    in.compositeXml = compositeXml;
    in.key = key;
    in.state = state.load();
    in.metric = int(metric);
    in.sourcePresent = sourcePresent;
    in.cacheValid = cacheValid;
    in.useWebCache = useWebCache;
    in.isStyle = isStyle;
    in.isComposite = isComposite;
    in.vanished = vanished;
    in.srcWidth = srcWidth;
    in.srcHeight = srcHeight;
    in.srcChan = srcChan;
    in.srcTime = srcTime;
    in.fileTime = fileTime;
    in.failedSize = failedSize;
    in.failedTime = failedTime;
    return in;
}

int CVGItem::applyCheck(const CVGItemResult &r)
{
    // A result made before a setSource (another key) or before a state change, such as a delete,
    // is dropped and 0 is returned.
    if (r.key != key || r.fromState != state.load())
        return 0;
    const CVGItemInputs &a = r.after;
    webCachePath = a.webCachePath;
    compositeXml = a.compositeXml;
    sourcePresent = a.sourcePresent;
    cacheValid = a.cacheValid;
    useWebCache = a.useWebCache;
    vanished = a.vanished;
    srcWidth = a.srcWidth;
    srcHeight = a.srcHeight;
    srcChan = a.srcChan;
    srcTime = a.srcTime;
    fileTime = a.fileTime;
    failedSize = a.failedSize;
    failedTime = a.failedTime;
    if (r.newThumbnail)
        thumbnail = r.thumbnail.isNull() ? nullptr : std::make_unique<QImage>(r.thumbnail);
    // Goes through storeState so that a deleting or deleted state also turns off selection.
    if (a.state != state.load())
        storeState(a.state);
    // Code 3 is what runItemCheck sets when a load ends. Without a thumbnail the item shows the
    // metric square. With one, the base rect is the image centred on the origin: 128×96 gives
    // (-64, -48, 128, 96).
    if (r.placeholder || (r.code == 3 && !thumbnail)) {
        setPlaceholder();
    } else if (r.code == 3 && thumbnail) {
        baseImageRect = QRectF(-thumbnail->width() / 2.0, -thumbnail->height() / 2.0, thumbnail->width(),
                               thumbnail->height());
    }
    // A finished load sets the target scale to full unless hidden, and marks the item for
    // painting.
    if (r.code == 3) {
        scaleTarget = hidden ? 0 : 1;
        paintPending = true;
    }
    calcRects();
    return r.code;
}

int CVGItem::check()
{
    // Wall-clock milliseconds, because settled() compares them with file modification times.
    const CVGItemResult r = runItemCheck(checkInputs(), QDateTime::currentMSecsSinceEpoch());
    return applyCheck(r);
}

bool CVGItem::load()
{
    // Only an item in state loading loads; any other state returns false and nothing changes.
    if (state.load() != stLoading)
        return false;
    CVGItemResult r;
    r.key = key;
    // fromState matches the current state, so applyCheck accepts this result.
    r.fromState = stLoading;
    r.after = checkInputs();
    const bool ok = runItemLoad(r.after, r);
    // A failure puts the result's state back to new, so a later check tries again.
    if (!ok && state.load() != stMissing)
        r.after.state = stNew;
    applyCheck(r);
    return ok;
}

void CVGItem::storeState(int value)
{
    state.store(value);
    if (value == stDeleting || value == stDeleted)
        setFlag(ItemIsSelectable, false);
}

void CVGItem::setState(CVGItemState value)
{
    const int now = state.load();
    // Missing, deleting and deleted cannot go back to new, missing, loading or loaded through
    // here; a move to deleting, deleted or waiting still passes.
    const bool locked = now == stMissing || now == stDeleting || now == stDeleted;
    if (locked && (value == stNew || value == stMissing || value == stLoading || value == stLoaded))
        return;
    storeState(value);
}

void CVGItem::release()
{
    // Drops the pixels and the source size. Only live items return to new, so a later check loads
    // them again.
    thumbnail.reset();
    srcWidth = srcHeight = srcChan = 0;
    const int now = state.load();
    if (now != stMissing && now != stDeleting && now != stDeleted)
        state.store(stNew);
}

void CVGItem::setPlaceholder()
{
    // A square of side metric centred on the origin: metric 128 gives (-64, -64, 128, 96) for a
    // 96-high image but (-64, -64, 128, 128) here.
    baseImageRect = QRectF(-metric / 2, -metric / 2, metric, metric);
}

void CVGItem::calcRects()
{
    // Must come before the bounds change so the scene updates its index for the old bounds.
    prepareGeometryChange();
    const double p = scaleParent;
    const double m = metric;
    const double g = scaleGlobal;
    // The bounds use only the view scale plus an 8-unit margin: p 1 and m 128 give (-72, -72, 144,
    // 144). Frame and image use scaleGlobal, view scale × show factor, so an item shrinks inside
    // unchanged bounds.
    boundRect = QRectF(-8 - p * m / 2, -8 - p * m / 2, p * m + 16, p * m + 16);
    frameRect = QRectF(-m * g / 2, -m * g / 2, m * g, m * g);
    if (baseImageRect.isNull())
        setPlaceholder();
    // The image rect is the base rect scaled by scaleGlobal.
    imageRect = QRectF(baseImageRect.x() * g, baseImageRect.y() * g, baseImageRect.width() * g,
                       baseImageRect.height() * g);
    update();
}

void CVGItem::setMetric(double value)
{
    if (value == metric)
        return;
    metric = value;
    // Without a thumbnail the placeholder follows the new metric; a loaded image keeps its size.
    if (!thumbnail)
        setPlaceholder();
    calcRects();
}

void CVGItem::setScaleParent(double value)
{
    if (value == scaleParent)
        return;
    scaleParent = value;
    calcRects();
}

void CVGItem::setScale(double value)
{
    if (value == scale)
        return;
    scale = value;
    // scaleGlobal is computed again from the stored view scale and the new show factor.
    scaleGlobal = scaleParent * scale;
    calcRects();
}

void CVGItem::setScaleGlobal(double viewScale, double showFactor)
{
    if (viewScale == scaleParent && showFactor == scale)
        return;
    scaleParent = viewScale;
    scale = showFactor;
    scaleGlobal = viewScale * showFactor;
    calcRects();
}

void CVGItem::setHidden(bool value)
{
    hidden = value;
    scaleTarget = value ? 0 : 1;
}

void CVGItem::setVisibleInView(bool now, bool before)
{
    // Repaints only when either flag changes.
    const bool changed = now != visibleInView || before != visibleBefore;
    visibleInView = now;
    visibleBefore = before;
    if (changed)
        update();
}

void CVGItem::setPos(const QPointF &p)
{
    const QPointF here = pos();
    // Moves below 1e-12 in both axes are skipped, so the scene does no work for rounding noise.
    if (std::abs(here.x() - p.x()) <= 1e-12 && std::abs(here.y() - p.y()) <= 1e-12)
        return;
    QGraphicsItem::setPos(p);
}

bool CVGItem::setAnimValues(const QPointF &from, const QPointF &to, double showFrom, double showTo,
                            double viewFrom, double viewTo, bool force)
{
    return anim.setValues(from, to, showFrom, showTo, viewFrom, viewTo, force);
}

void CVGItem::animEvent(const QPointF &position, double viewScale, double showFactor, bool moving, bool scaling)
{
    if (moving)
        setPos(position);
    if (scaling) {
        // When a deleting item's shrink reaches zero it becomes deleted and unselectable, and
        // paint then draws nothing.
        if (showFactor <= 0 && state.load() == stDeleting) {
            setFlag(ItemIsSelectable, false);
            state.store(stDeleted);
        }
        setScaleGlobal(viewScale, showFactor);
    }
}

void CVGItem::setUseCount(int count)
{
    useCount = count;
    update();
}

QPainterPath CVGItem::shape() const
{
    QPainterPath path;
    path.addRect(imageRect);
    return path;
}

QRectF CVGItem::boundingRect() const
{
    return boundRect;
}

void CVGItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A right press keeps a selection for the context menu.
    if (event->buttons() == Qt::RightButton) {
        // Returns without calling the base, so a right press only selects this item and goes no
        // further.
        setSelected(true);
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}
