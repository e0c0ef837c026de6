/*
 * Runs a pool item's check and load on a copied inputs value, away from the item, so a worker
 * thread can call them. runItemCheck moves through the item's states (new, missing, waiting,
 * loaded) and returns the next fields and a code. runItemLoad takes the thumbnail from the cache
 * when it is marked valid; otherwise it decodes the source and writes a fresh cache. A hook, set
 * under a lock, is called before each decode, and poolClockMs counts from its first call.
 */
#include "cvgitemcheck.h"

#include "cvgitemcacherecord.h"
#include "poollog.h"
#include "vgqimage.h"

#include "imagelib/cdct.h"
#include "imagelib/vgformat.h"
#include "storage/cvgstorage.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryFile>

#include <cstdio>

#include <cstdlib>

namespace {

// Guards the hook, which can be set while workers are decoding.
QMutex g_hookLock;
std::function<void(const QString &)> g_decodeHook;

void decodeHook(const QString &path)
{
    QMutexLocker lock(&g_hookLock);
    // Called under the lock, so setting a new hook waits for a running one to return.
    if (g_decodeHook)
        g_decodeHook(path);
}

// The same numbers as CVGItem's states; deleting and deleted are not named, so the switch's
// default handles them.
enum ItemState { stNew = 0, stMissing = 1, stLoading = 4, stWaiting = 5, stLoaded = 6 };

// A file still being written (changed within the last second, or dated just
// ahead of the clock) is left for a later pass. Opening it for appending
// would prove nothing on Linux and creates missing files.
bool settled(const QFileInfo &info, qint64 nowMs)
{
    const qint64 age = nowMs - info.lastModified().toMSecsSinceEpoch();
    // Within ±1 s of now counts as still being written: modified 300 ms ago gives age 300, not
    // settled; 5 s ago, settled.
    return age >= 1000 || age <= -1000;
}

// P: the file the item shows.
QString shownPath(const CVGItemInputs &in)
{
    return in.isStyle && in.useWebCache ? in.webCachePath : in.srcPath;
}

bool underLayouts(const QString &encoded)
{
    return encoded.startsWith(QLatin1String("layouts:\\\\"), Qt::CaseInsensitive);
}

void clearThumbnail(CVGItemResult &out)
{
    // A new, null thumbnail with zero sizes, so applyCheck drops the old picture.
    out.newThumbnail = true;
    out.thumbnail = QImage();
    out.after.srcWidth = 0;
    out.after.srcHeight = 0;
    out.after.srcChan = 0;
}

// A temporary file beside the cache, renamed over it: a reader never sees a
// half file. No sync to disk: a cache torn by a crash is unreadable and
// rebuilt from its source.
bool writeCache(const QString &cachePath, const char *bytes, qint64 size)
{
    // The X's make a unique temporary name in the cache's own directory.
    QTemporaryFile file(cachePath + QLatin1String(".XXXXXX"));
    file.setAutoRemove(true);
    if (!file.open() || file.write(bytes, size) != size || !file.flush()) {
        qCWarning(lcPool) << "Thumbnail cache" << cachePath << "not written:" << file.errorString();
        return false;
    }
    // On failure the temporary file is still set to auto-remove, so it is deleted.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(cachePath).constData()) != 0) {
        qCWarning(lcPool) << "Thumbnail cache" << cachePath << "not written: rename failed";
        return false;
    }
    // The temporary file is now the cache and must not be removed.
    file.setAutoRemove(false);
    return true;
}

// Decode of a source file (B of the load); fills the thumbnail fields.
bool loadFromSource(const CVGItemInputs &in, const QString &path, CVGItemResult &out)
{
    QtStdFileInput input;
    if (input.Open(path) != 0) {
        qCWarning(lcPool) << "Pool photo" << path << "not loaded: cannot open it";
        return false;
    }
    out.after.srcTime = out.after.fileTime = input.fileTime;
    decodeHook(path);
    setNumThreads(1);
    _VG_IM_FMT format = VG_FMT_UNKNOWN;
    int srcW = 0, srcH = 0, outW = 0, outH = 0;
    _VG_IM_COLOR srcLayout = VG_IM_NONE, outLayout = VG_IM_NONE;
    lvgptr_2 planes;
    // decodeStream is given the metric and returns both the source size (srcW, srcH) and the
    // output size (outW, outH); the source size is recorded.
    const bool decoded = decodeStream(&input, format, srcW, srcH, srcLayout, planes, outW, outH, outLayout, nullptr,
                                      in.metric, VG_IM_NONE, false);
    setNumThreads(1);
    if (!decoded) {
        qCWarning(lcPool) << "Pool photo" << path << "not loaded:" << getLibVgErrorStr();
        return false;
    }
    const int chan = getChanFromColor(outLayout);
    // Only 1, 3 or 4 channels are accepted.
    if (chan != 1 && chan != 3 && chan != 4) {
        qCWarning(lcPool) << "Pool photo" << path << "not loaded: unsupported layout" << int(outLayout);
        return false;
    }
    out.after.srcWidth = srcW;
    out.after.srcHeight = srcH;
    out.after.srcChan = chan;

    // The cache first, while the planes are still ours; a failed write keeps
    // the thumbnail and only leaves the cache invalid.
    const QByteArray text = CVGItemCacheRecord::text(in.srcEncoded, srcW, srcH, chan, out.after.srcTime).toUtf8();
    CCDCTData texts;
    texts.str_1(text.constData());
    CVGMemBuffOutput memory;
    bool cached = false;
    _VG_IM_COLOR written = VG_IM_NONE;
    // JPEG at quality 92 into a memory buffer opened at 64 KiB, with the record attached as text.
    if (memory.Open(64 * 1024) == 0
        && encodeStreamCDCT(planes, outW, outH, outLayout, &memory, written, &texts, 92, CDCT_COMPRESS_JPEG)) {
        uint64_t size = 0;
        memory.Size(size);
        cached = writeCache(in.cachePath, reinterpret_cast<const char *>(memory.Data()), qint64(size));
    } else {
        qCWarning(lcPool) << "Thumbnail cache of" << path << "not encoded:" << getLibVgErrorStr();
    }
    // The buffer is freed whether or not encoding succeeded.
    memory.Free();
    out.after.cacheValid = cached;

    out.thumbnail = qimageFromPlanes(planes, outW, outH, outLayout);
    out.newThumbnail = true;
    if (out.thumbnail.isNull()) {
        qCWarning(lcPool) << "Pool photo" << path << "not loaded: no thumbnail image";
        return false;
    }
    return true;
}

// A of the load: true when the cache gave the thumbnail; false sends the
// caller to the source (the cache is unreadable, stale or another path's).
bool loadFromCache(const CVGItemInputs &in, const QString &shown, CVGItemResult &out)
{
    QtStdFileInput input;
    if (input.Open(in.cachePath) != 0)
        return false;
    decodeHook(in.cachePath);
    _VG_IM_FMT format = VG_FMT_UNKNOWN;
    int srcW = 0, srcH = 0, outW = 0, outH = 0;
    _VG_IM_COLOR srcLayout = VG_IM_NONE, outLayout = VG_IM_NONE;
    lvgptr_2 planes;
    CCDCTData texts;
    if (!decodeStream(&input, format, srcW, srcH, srcLayout, planes, outW, outH, outLayout, &texts, in.metric,
                      VG_IM_NONE, false)) {
        qCInfo(lcPool) << "Thumbnail cache" << in.cachePath << "unreadable, rebuilt:" << getLibVgErrorStr();
        return false;
    }
    // A cache without text is accepted, and the item's stored sizes and times stay unchanged.
    if (texts.text1) {
        // The text describes the cached picture only: it never changes the
        // item's source or key.
        const CVGItemCacheRecord record = CVGItemCacheRecord::parse(QString::fromUtf8(texts.text1));
        // A record without src, or one for another decoded path, means the cache does not belong
        // to this source.
        if (!record.valid || in.storage->pathDecode(record.src) != in.srcPath) {
            qCInfo(lcPool) << "Thumbnail cache" << in.cachePath << "belongs to another file, rebuilt";
            return false;
        }
        // Compared with the source time stored at write; any difference sends the caller to the
        // source.
        out.after.fileTime = qint64(in.storage->getFileTime(shown));
        if (out.after.fileTime != record.srcTime)
            return false;  // stale
        out.after.srcWidth = record.srcWidth;
        out.after.srcHeight = record.srcHeight;
        out.after.srcChan = record.srcChan;
        out.after.srcTime = record.srcTime;
    }
    out.thumbnail = qimageFromPlanes(planes, outW, outH, outLayout);
    out.newThumbnail = true;
    // A null image counts as a failure.
    return !out.thumbnail.isNull();
}

} // namespace

bool CVGItemInputs::operator==(const CVGItemInputs &o) const
{
    return storage == o.storage && srcPath == o.srcPath && srcEncoded == o.srcEncoded && cachePath == o.cachePath
        && webCachePath == o.webCachePath && compositeXml == o.compositeXml && key == o.key && state == o.state
        && metric == o.metric && sourcePresent == o.sourcePresent && cacheValid == o.cacheValid
        && useWebCache == o.useWebCache && isStyle == o.isStyle && isComposite == o.isComposite
        && vanished == o.vanished && srcWidth == o.srcWidth && srcHeight == o.srcHeight && srcChan == o.srcChan
        && srcTime == o.srcTime && fileTime == o.fileTime && failedSize == o.failedSize
        && failedTime == o.failedTime;
}

bool CVGItemResult::changed(const CVGItemInputs &before) const
{
    // True when the worker has anything to hand back: code 0, no thumbnail, no placeholder and
    // equal fields give false.
    return code != 0 || newThumbnail || placeholder || after != before;
}

qint64 poolClockMs()
{
    // Started once, on the first call (a function-local static); each call returns milliseconds
    // since then.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void setPoolDecodeHookForTest(std::function<void(const QString &)> hook)
{
    QMutexLocker lock(&g_hookLock);
    g_decodeHook = std::move(hook);
}

bool runItemLoad(const CVGItemInputs &in, CVGItemResult &out)
{
    const QString shown = shownPath(in);
    // The cache is tried only when marked valid and a storage exists, since loadFromCache asks the
    // storage for paths and times.
    if (in.cacheValid && in.storage) {
        if (loadFromCache(in, shown, out))
            return true;
        // The cache is marked invalid; loadFromSource sets it again after a successful write.
        out.after.cacheValid = false;
    }
    if (loadFromSource(in, shown, out))
        return true;
    // When both fail, the result carries a null thumbnail and zero sizes.
    clearThumbnail(out);
    return false;
}

CVGItemResult runItemCheck(const CVGItemInputs &in, qint64 nowMs)
{
    CVGItemResult out;
    out.key = in.key;
    out.fromState = in.state;
    out.after = in;
    CVGItemInputs &a = out.after;
    CVGStorage *storage = in.storage;
    // Without storage the result equals the inputs, with code 0.
    if (!storage)
        return out;

    // Sets missing with code 3; when a file is given, its size and time are recorded so the
    // missing state tries again only after the file changes.
    auto placeholder = [&](const QFileInfo *failedFile) {
        out.placeholder = true;
        a.state = stMissing;
        if (failedFile) {
            a.failedSize = failedFile->size();
            a.failedTime = failedFile->lastModified().toMSecsSinceEpoch();
        }
        clearThumbnail(out);
        out.code = 3;
    };
    // Load of a present, settled file; otherwise nothing changes yet.
    auto load = [&](const QString &path) {
        const QFileInfo info(path);
        if (!settled(info, nowMs)) {
            // Not settled: the whole result returns to the inputs, undoing any field set before
            // load (such as useWebCache), with code 0.
            out = CVGItemResult();
            out.key = in.key;
            out.fromState = in.state;
            out.after = in;
            return;
        }
        a.sourcePresent = true;
        a.vanished = false;
        // The cache file's existence stands for validity; loadFromCache still checks its record.
        a.cacheValid = storage->fileExists(in.cachePath);
        a.state = stLoading;
        if (runItemLoad(a, out)) {
            a.state = stLoaded;
            a.failedSize = a.failedTime = -1;
            out.code = 3;
        } else {
            placeholder(&info);
        }
    };
    auto composite = [&]() {
        // For a layout, waiting watches the source path through webCachePath and hands the page
        // XML to the storage; the item waits until that file exists.
        a.webCachePath = in.srcPath;
        a.state = stWaiting;
        storage->getCompositeElement(in.srcPath, a.compositeXml);
    };

    switch (in.state) {
    case stNew: {
        // A style tries its own file, then the web cache copy; otherwise it asks the storage
        // through getWebStyleElement and waits.
        const bool exists = storage->fileExists(in.srcPath);
        if (in.isStyle) {
            if (exists) {
                a.useWebCache = false;
                load(in.srcPath);
            } else if (!in.webCachePath.isEmpty() && storage->fileExists(in.webCachePath)) {
                a.useWebCache = true;
                load(in.webCachePath);
            } else {
                storage->getWebStyleElement(in.srcPath, in.webCachePath);
                a.state = stWaiting;
            }
        } else if (exists) {
            load(in.srcPath);
        } else if (underLayouts(in.srcEncoded) && in.isComposite && !in.compositeXml.isEmpty()) {
            composite();
        } else if (underLayouts(in.srcEncoded) && storage->fileExists(in.srcPath + QLatin1Char('X'))) {
            a.compositeXml = storage->fileRead(in.srcPath + QLatin1Char('X'));
            composite();
        } else {
            a.sourcePresent = false;
            placeholder(nullptr);
        }
        break;
    }
    case stMissing: {
        const QString path = shownPath(in);
        const QFileInfo info(path);
        // Still absent or still being written: the item stays missing with code 0.
        if (!info.exists() || !settled(info, nowMs))
            break;
        // A file that failed to load is tried again only once it changed.
        if (in.sourcePresent && info.size() == in.failedSize
            && info.lastModified().toMSecsSinceEpoch() == in.failedTime)
            break;
        // Loading is the state CVGItem::load requires; the cache is marked invalid so a load
        // decodes the source.
        a.state = stLoading;
        a.sourcePresent = true;
        a.cacheValid = false;
        out.code = 2;
        break;
    }
    case stWaiting:
        // The awaited file appeared: back to new with the XML cleared, so the next check loads it
        // like any other.
        if (storage->fileExists(in.webCachePath)) {
            a.state = stNew;
            a.compositeXml.clear();
            out.code = 2;
        }
        break;
    case stLoaded: {
        const QString path = shownPath(in);
        const QFileInfo info(path);
        if (info.exists()) {
            // Rendered and downloaded copies are not compared by time.
            if (in.isComposite || in.isStyle)
                break;
            a.fileTime = info.lastModified().toMSecsSinceEpoch();
            // Same time as when loaded: nothing to do, code 0.
            if (a.fileTime == in.srcTime)
                break;
            if (!settled(info, nowMs)) {
                a.fileTime = in.fileTime;  // still being written: a later pass
                break;
            }
            // Changed and settled: the cache becomes invalid and code 2 is returned, while the
            // state stays loaded.
            a.cacheValid = false;
            out.code = 2;
        } else if (in.isComposite || in.isStyle) {
            // A rendered or downloaded copy went away: fetch it again.
            a.state = stNew;
            a.useWebCache = false;
            out.code = 2;
        } else {
            // A plain source that is gone: missing, vanished, code 1 and the placeholder rect;
            // newThumbnail is not set, so applyCheck keeps the old image.
            a.state = stMissing;
            a.sourcePresent = false;
            a.vanished = true;
            out.placeholder = true;
            out.code = 1;
        }
        break;
    }
    default:
        break;
    }
    return out;
}
