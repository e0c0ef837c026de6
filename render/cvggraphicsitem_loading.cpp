// CVGGraphicsItem: the loader pass (loader thread) and its hand-over to the
// GUI thread.
//
// The loader copies paths and states under m_lock, decodes without it, and
// writes the new state back only when no setSource came in between (the
// picture's generation). What a decode means for painting goes into a record
// that slotApplyLoaded applies on the GUI thread.
//
// A pass that only draws a page's preview decodes each picture at about the
// size it takes in the preview; editing reloads such a texture at full size.
#include "cvggraphicsitem.h"

#include "cvggipreview.h"
#include "cvgtexture.h"
#include "glentries_p.h"
#include "renderlog.h"
#include "vglock_p.h"

#include "storage/cvgstorage.h"

#include "imagelib/vgimage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// Page items decode at most this many pixels a side, in up to kTextureLevels
// halvings.
const int kTextureSize = 1024;
const int kTextureLevels = 4;
// Smallest decode for a preview: small regions still get a few texels.
const int kPreviewMinSize = 64;

// The decode limit for a picture drawn `pixels` wide into a preview: the
// power of two at or above it, so the JPEG decoder reduces in the DCT domain
// (at 1/8 it reads no AC scan of a progressive photo). 0: not known yet.
int previewDecodeSize(int pixels)
{
    if (pixels <= 0)
        return kTextureSize;
    int size = kPreviewMinSize;
    while (size < pixels && size < kTextureSize)
        size *= 2;
    return size;
}

bool onThreadOf(const QObject *object)
{
    return QThread::currentThread() == object->thread();
}

// The loader's "go on?" during a long decode: the item's load callback, asked
// at most every kAskEveryMs of decoding (the page view's callback sleeps for
// its idle interval, which per row of a photo would be far too slow).
struct GoOnCheck
{
    static const int kAskEveryMs = 25;
    CVGGraphicsItem *item = nullptr;
    QElapsedTimer clock;
    bool stopped = false;
    bool forPreview = false;  // the pass only feeds the page's preview

    static bool ask(void *self)
    {
        auto *check = static_cast<GoOnCheck *>(self);
        if (check->stopped)
            return false;
        if (check->clock.elapsed() < kAskEveryMs)
            return true;
        check->clock.restart();
        check->stopped = !check->item->loadCallbackCall();
        return !check->stopped;
    }
};

// The check of the pass running on this thread, if any.
thread_local GoOnCheck *currentGoOn = nullptr;

// Loading steps taken on this thread (see loaderWorkCount).
thread_local quint64 workDone = 0;

// Set while finishLoads runs on this thread: no loader's pauses or stop
// apply to it.
thread_local bool finishingLoads = false;

std::mutex wakeMutex;
std::condition_variable wakeCondition;
std::atomic<quint64> wakeCount{0};

// A call the loader hands to the item's thread.
class LoaderCallEvent : public QEvent
{
public:
    explicit LoaderCallEvent(std::function<void()> call_)
        : QEvent(CVGGraphicsItem::loaderCallEventType()), call(std::move(call_))
    {
    }
    std::function<void()> call;
};

} // namespace

QEvent::Type CVGGraphicsItem::loaderCallEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool CVGGraphicsItem::event(QEvent *event)
{
    // A loader's call comes through Qt's event queue, whose lock
    // ThreadSanitizer does not see: what the loader wrote is ours now.
    tsanAcquire(event);
    if (event->type() != loaderCallEventType())
        return QObject::event(event);
    static_cast<LoaderCallEvent *>(event)->call();
    return true;
}

void CVGGraphicsItem::wakeLoader()
{
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        ++wakeCount;
    }
    wakeCondition.notify_all();
}

quint64 CVGGraphicsItem::loaderWakeCount()
{
    return wakeCount.load();
}

bool CVGGraphicsItem::waitLoaderWake(quint64 seen, int ms)
{
    std::unique_lock<std::mutex> lock(wakeMutex);
    return wakeCondition.wait_for(lock, std::chrono::milliseconds(ms), [seen]() { return wakeCount.load() != seen; });
}

quint64 CVGGraphicsItem::loaderWorkCount()
{
    return workDone;
}

void CVGGraphicsItem::postLoaderCall(std::function<void()> call)
{
    auto *event = new LoaderCallEvent(std::move(call));
    tsanRelease(event);
    QCoreApplication::postEvent(this, event);
}

void CVGGraphicsItem::setLoadCallback(void *context, LoadCallback function)
{
    if (!context && !function)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        loadCallbackContext = context;
        loadCallback = function;
    }
    wakeLoader();
}

bool CVGGraphicsItem::loadCallbackCall()
{
    if (finishingLoads)
        return true;
    LoadCallback function;
    void *context;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        function = loadCallback;
        context = loadCallbackContext;
    }
    return function ? function(context, this) : true;
}

void CVGGraphicsItem::check()
{
    GoOnCheck goOn;
    goOn.item = this;
    goOn.clock.start();
    GoOnCheck *outer = currentGoOn;
    currentGoOn = &goOn;
    CVGGoOnScope scope(&GoOnCheck::ask, &goOn);
    struct Restore
    {
        GoOnCheck *outer;
        ~Restore() { currentGoOn = outer; }
    } restore{outer};

    int need;
    bool hasPreview;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        need = modeNeed;
        hasPreview = m_hasPreview;
    }
    if (need == VGGI_MODE_EDIT) {
        loadTextures(0);
    } else if (need == VGGI_MODE_OVERVIEW) {
        // Far from view a page's preview waits in its file or packed; it is
        // drawn here once when it has neither.
        const bool far = type == VGGI_PAGE && !m_nearView.load();
        if (hasPreview) {
            clearTextures();
            if (far && parkPreview())
                ++workDone;
            return;
        }
        if (far && previewKept())
            return;
        goOn.forPreview = true;
        ++workDone;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_zeroFadePreview = true;
        }
        if (!unpackPreview() && !loadPreview())
            loadTextures(0);
        postApply();
        // Drawn far from view (the drawing is done: the GUI thread ran it
        // while this pass waited): packed now, not a whole round later.
        if (far)
            parkPreview();
    }
}

bool CVGGraphicsItem::waitsForPreview() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return type == VGGI_PAGE && modeNeed == VGGI_MODE_OVERVIEW && !m_hasPreview;
}

void CVGGraphicsItem::notePreviewNeed()
{
    // The preview draws the item at scaleTexture pixels a millimetre, at most
    // kTextureSize a side; the content picture at its content rect's size.
    auto pixels = [this](const QSizeF &size) {
        const double side = scaleTexture * std::max(size.width(), size.height());
        return std::isfinite(side) && side > 0 ? int(std::ceil(std::min(side, double(kTextureSize)))) : 0;
    };
    m_previewPixelsSrc.store(pixels(rect.size()), std::memory_order_relaxed);
    m_previewPixelsContent.store(pixels(rectContent.size()), std::memory_order_relaxed);
}

bool CVGGraphicsItem::anyWaiting() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return stateSrc == VGGI_LOAD_WAITING || stateContent == VGGI_LOAD_WAITING || stateText == 3;
}

bool CVGGraphicsItem::loadTextures(int callDepth)
{
    bool changed = false;
    bool waiting = false;
    if (!loadPictureStep(false, &changed, &waiting))
        return false;
    if (!loadPictureStep(true, &changed, &waiting))
        return false;
    loadTextStep(&changed, &waiting);

    for (QGraphicsItem *child : childItems()) {
        auto *c = dynamic_cast<CVGGraphicsItem *>(child);
        if (!c)
            continue;
        if (!c->loadTextures(callDepth + 1))
            return false;
        if (c->anyWaiting())
            waiting = true;
    }
    if (waiting) {
        postApply();
        return true;
    }
    bool report;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        report = !texturesReported || changed || (callDepth == 0 && !m_hasPreview);
        texturesReported = true;
    }
    if (report)
        return reportLoaded(callDepth);
    postApply();
    return true;
}

bool CVGGraphicsItem::finishLoads()
{
    const bool outer = finishingLoads;
    finishingLoads = true;
    bool changed = false;
    bool waiting = false;
    // Decoded here, the results are applied at once (postApply on the GUI
    // thread); the textures are uploaded when they are drawn.
    loadPictureStep(false, &changed, &waiting);
    loadPictureStep(true, &changed, &waiting);
    loadTextStep(&changed, &waiting);
    finishingLoads = outer;
    bool whole = !waiting;
    for (QGraphicsItem *child : childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
            whole = c->finishLoads() && whole;
    return whole;
}

bool CVGGraphicsItem::loadPictureStep(bool content, bool *changed, bool *waiting)
{
    Picture &picture = content ? m_content : m_src;
    int state;
    bool reload;
    quint64 generation;
    QString web;
    CVGTexture *texture;
    CVGStorage *s;
    int limit;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        state = content ? stateContent : stateSrc;
        reload = content ? contentChanged : srcChanged;
        generation = picture.generation;
        web = content ? srcContentWebName : srcWebName;
        texture = content ? textureContent : textureSrc;
        s = storage;
        limit = picture.limit;
    }
    const bool holds = texture && texture->loaded;
    // A texture decoded for a preview is too small to edit with.
    const bool forPreview = currentGoOn && currentGoOn->forPreview;
    const bool tooSmall = holds && !forPreview && limit < kTextureSize;
    const bool handled = reload || tooSmall
        || ((state == VGGI_LOAD_PENDING || state == VGGI_LOAD_WAITING || state == VGGI_LOAD_DONE) && !holds);
    if (!handled)
        return true;
    ++workDone;

    // The reload mark stays when a new path came in since the loaded one.
    auto clearReload = [&]() {
        std::lock_guard<std::mutex> lock(m_lock);
        if (picture.generation == generation)
            (content ? contentChanged : srcChanged) = false;
    };

    if (state == VGGI_LOAD_WAITING) {
        if (!s || web.isEmpty() || !s->fileExists(web)) {
            *waiting = true;
            return true;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        if (picture.generation == generation)
            (content ? stateContent : stateSrc) = VGGI_LOAD_PENDING;
        state = VGGI_LOAD_PENDING;
    }
    if (state == VGGI_LOAD_NONE) {
        releasePicture(content);
        clearReload();
        *changed = true;
        return true;
    }
    if (!loadCallbackCall())
        return false;
    bool stopped = false;
    loadPicture(content, &generation, &stopped);
    if (stopped)
        return false;
    int now;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        now = content ? stateContent : stateSrc;
    }
    if (now == VGGI_LOAD_WAITING) {
        *waiting = true;
        return true;
    }
    clearReload();
    *changed = true;
    return true;
}

bool CVGGraphicsItem::loadTexture()
{
    return loadPicture(false);
}

bool CVGGraphicsItem::loadTextureContent()
{
    return loadPicture(true);
}

bool CVGGraphicsItem::loadPicture(bool content, quint64 *usedGeneration, bool *stopped)
{
    Picture &picture = content ? m_content : m_src;
    int state;
    quint64 generation;
    QString decode, web;
    bool style, fromStorage;
    CVGStorage *s;
    CVGTexture *texture;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        state = content ? stateContent : stateSrc;
        generation = picture.generation;
        decode = content ? srcContentDecode : srcDecode;
        web = content ? srcContentWebName : srcWebName;
        style = content ? styleContent : styleSource;
        fromStorage = picture.storage;
        s = storage;
        texture = content ? textureContent : textureSrc;
    }
    if (usedGeneration)
        *usedGeneration = generation;
    if (state == VGGI_LOAD_NONE)
        return false;
    if (!texture) {
        if (onThreadOf(this)) {
            slotMakeTextures();
        } else if (!runOnItemThread([this]() { slotMakeTextures(); })) {
            if (stopped)
                *stopped = true;
            return true;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        texture = content ? textureContent : textureSrc;
    }
    if (!texture)
        return true;

    const bool forPreview = currentGoOn && currentGoOn->forPreview;
    const int limit = forPreview
        ? previewDecodeSize((content ? m_previewPixelsContent : m_previewPixelsSrc).load(std::memory_order_relaxed))
        : kTextureSize;
    int newState = VGGI_LOAD_FAILED;
    TexInfo info;
    auto decodeFrom = [&](const QString &file) {
        newState = texture->loadFromFile(file, limit, kTextureLevels) ? VGGI_LOAD_DONE : VGGI_LOAD_FAILED;
        VGMutexLocker texLock(&texture->mutex);
        info.decoded = true;
        info.loaded = texture->loaded;
        info.scaleX = texture->scaleX;
        info.scaleY = texture->scaleY;
        info.srcWidth = texture->srcWidth;
        info.srcHeight = texture->srcHeight;
        info.hasAlpha = texture->hasAlpha;
        info.alphaRect = texture->alphaRect;
    };
    // Paths come from the book: only a file inside the registered folder its
    // path names is opened, anything else stays missing. A style or storage
    // picture that is no local file is fetched into the web cache instead.
    const QString file = s ? s->pathInside(decode) : QString();
    const bool refused = file.isEmpty() && (!(style || fromStorage) || decode.startsWith(QLatin1Char('/')));
    if (refused) {
        qCWarning(lcRender) << "picture outside the book's folders, not opened:" << decode;
    } else if (!style && !fromStorage) {
        decodeFrom(file);
    } else if (!file.isEmpty() && s->fileExists(file)) {
        decodeFrom(file);
    } else if (s && !web.isEmpty() && s->fileExists(web)) {
        decodeFrom(web);
    } else if (s) {
        if (fromStorage)
            s->getRemoteFile(decode, web);
        else
            s->getWebStyleElement(decode, web);
        newState = VGGI_LOAD_WAITING;
    }

    // A decode the loader stopped part way is no failure of the file: the
    // picture stays pending for a later pass.
    if (currentGoOn && currentGoOn->stopped) {
        if (stopped)
            *stopped = true;
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (picture.generation != generation)
            return true;  // a new path came in: its own pass loads it
        (content ? stateContent : stateSrc) = newState;
        if (info.decoded) {
            picture.result = info;
            picture.resultGeneration = generation;
            picture.resultReady = true;
            picture.limit = limit;
            picture.released = false;
        }
    }
    if (info.decoded)
        postApply();
    return true;
}

void CVGGraphicsItem::loadTextStep(bool *changed, bool *waiting)
{
    if (!text.isDirty())
        return;
    int state;
    QString fontFile, cacheFile;
    CVGStorage *s;
    bool fromStorage;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        state = stateText;
        fontFile = text.fontFile;
        cacheFile = text.fontCacheFile;
        s = storage;
        fromStorage = storageSource;
    }
    if (state == 0) {
        text.release();
        return;
    }
    if (!s)
        return;
    // Work, unless the text can get no further (no font, a failed download).
    ++workDone;
    if (state == 3) {
        if (!cacheFile.isEmpty() && s->fileExists(cacheFile)) {
            text.fromCache = true;
            text.create();
            std::lock_guard<std::mutex> lock(m_lock);
            stateText = 1;
            *changed = true;
        } else {
            *waiting = true;
        }
        return;
    }
    if (!fontFile.isEmpty() && s->fileExists(fontFile)) {
        text.fromCache = false;
        text.create();
        *changed = true;
    } else if (!cacheFile.isEmpty() && s->fileExists(cacheFile)) {
        // An empty cache file is a download that failed for good.
        if (s->fileSize(cacheFile) > 0) {
            text.fromCache = true;
            text.create();
            *changed = true;
        } else {
            --workDone;
        }
    } else if (fontFile.isEmpty()) {
        --workDone;
    } else {
        if (fromStorage)
            s->getRemoteFile(fontFile, cacheFile);
        else
            s->getWebStyleElement(fontFile, cacheFile);
        text.fromCache = true;
        std::lock_guard<std::mutex> lock(m_lock);
        stateText = 3;
        *waiting = true;
    }
}

void CVGGraphicsItem::releasePicture(bool content)
{
    Picture &picture = content ? m_content : m_src;
    CVGTexture *texture;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        texture = content ? textureContent : textureSrc;
    }
    const bool holds = texture && (texture->loaded || texture->colorPending || texture->colorUploaded);
    if (holds)
        texture->release();
    const bool gui = onThreadOf(this);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::atomic<int> &state = content ? stateContent : stateSrc;
        // Nothing held and the GUI thread told so already: the loader's
        // visits to pages shown as previews post nothing.
        if (!gui && !holds && !texturesReported && state != VGGI_LOAD_DONE && picture.released)
            return;
        ++workDone;
        texturesReported = false;
        if (state == VGGI_LOAD_DONE)
            state = VGGI_LOAD_PENDING;
        picture.released = true;
        if (!gui) {
            picture.result = TexInfo();
            picture.resultGeneration = picture.generation;
            picture.resultReady = true;
        }
    }
    if (gui) {
        picture.applied = TexInfo();
        // A texture given back on the GUI thread may be wanted again.
        wakeLoader();
    } else {
        postApply();
    }
}

void CVGGraphicsItem::clearTextures(int callDepth)
{
    releasePicture(false);
    releasePicture(true);
    text.release();
    for (QGraphicsItem *child : childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
            c->clearTextures(callDepth + 1);
}

bool CVGGraphicsItem::reportLoaded(int callDepth)
{
    ++workDone;
    if (onThreadOf(this)) {
        slotLoadTextures();
        return true;
    }
    if (callDepth > 0) {
        // Queued before the report of the item the pass began with, so they
        // are applied before it runs; a page of many items costs the loader
        // one wait for the GUI thread, not one per item.
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_repaintPosted = true;
        }
        postApply();
        return true;
    }
    return runOnItemThread([this]() { slotLoadTextures(); });
}

bool CVGGraphicsItem::runOnItemThread(const std::function<void()> &call)
{
    // Shared with the posted call, which may run after this returned.
    auto done = std::make_shared<QSemaphore>();
    postLoaderCall([call, done]() {
        call();
        done->release();
    });
    // A stop of the loader must not depend on the GUI thread coming round:
    // it may be the one waiting for the loader.
    while (!done->tryAcquire(1, GoOnCheck::kAskEveryMs))
        if (!loadCallbackCall())
            return false;
    return true;
}

void CVGGraphicsItem::postApply()
{
    if (onThreadOf(this)) {
        slotApplyLoaded();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_applyPosted)
            return;
        m_applyPosted = true;
    }
    postLoaderCall([this]() { slotApplyLoaded(); });
}

void CVGGraphicsItem::postChangeItem(int code)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_pendingCodes.append(code);
    }
    postApply();
}

void CVGGraphicsItem::applyPicture(bool content)
{
    Picture &picture = content ? m_content : m_src;
    TexInfo info;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!picture.resultReady)
            return;
        picture.resultReady = false;
        if (picture.resultGeneration != picture.generation)
            return;
        info = picture.result;
    }
    picture.applied = info;
    if (!info.decoded)
        return;
    if (!content) {
        if (info.loaded) {
            updateTextureVertexes(textureVertexes);
            srcWidth = info.srcWidth;
            srcHeight = info.srcHeight;
            setRectClipRaw(info.hasAlpha ? info.alphaRect : QRectF(0, 0, 1, 1));
        }
    } else {
        srcContentWidth = info.srcWidth;
        srcContentHeight = info.srcHeight;
        m_contentValid = false;
        updateMetrics();
    }
    update();
}

void CVGGraphicsItem::slotApplyLoaded()
{
    bool repaint;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_applyPosted = false;
        repaint = m_repaintPosted;
        m_repaintPosted = false;
    }
    applyPicture(false);
    applyPicture(true);

    bool zeroFade, previewRead;
    QImage image;
    QString path;
    QList<int> codes;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        zeroFade = m_zeroFadePreview;
        m_zeroFadePreview = false;
        previewRead = m_readPreviewReady;
        m_readPreviewReady = false;
        image = m_readPreview;
        m_readPreview = QImage();
        path = m_readPreviewPath;
        codes.swap(m_pendingCodes);
    }
    if (zeroFade)
        fadePreview = 0.0;
    if (previewRead) {
        auto *made = new CVGGIPreview(this, sizePreview, path);
        made->image = image;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            delete preview;
            preview = made;
            m_hasPreview = !image.isNull();
            // Read from its file: the file holds it. Unpacked: the packed
            // bytes stay, for the next parking or save.
            if (!path.isEmpty()) {
                m_previewInFile = image.isNull() ? QString() : path;
                m_previewPacked.clear();
                m_packedKey.clear();
            }
        }
        update();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_parkReady) {
            m_parkReady = false;
            // Still the preview the loader parked: its pixels go.
            if (preview && !preview->image.isNull() && preview->image.cacheKey() == m_parkImage
                && !m_nearView.load()) {
                delete preview;
                preview = nullptr;
                m_hasPreview = false;
                if (!m_parkPacked.isEmpty()) {
                    m_previewPacked = m_parkPacked;
                    m_packedKey = m_parkKey;
                }
            }
            m_parkPacked.clear();
            m_parkKey.clear();
        }
    }
    if (repaint)
        update();
    for (int code : codes)
        emit signalChangeItem(this, code);
}

void CVGGraphicsItem::slotLoadTextures()
{
    slotApplyLoaded();
    if (type == VGGI_PAGE) {
        if (!preview || preview->image.isNull()) {
            int need;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                need = modeNeed;
            }
            paintToPreview(sizePreview, need == VGGI_MODE_OVERVIEW, 1.0, 0);
            if (preview && !preview->image.isNull())
                emit signalChangeItem(this, VGGI_CC_PREVIEW_READY);
        }
        emit signalChangeItem(this, VGGI_CC_TEXTURES_LOADED);
    }
    update();
}

void CVGGraphicsItem::slotDelTextures(quint32 colourName, quint32 alphaName)
{
    if (!gl)
        return;
    VGGLContextRestorer restore;
    if (!gl->makeCurrent())
        return;
    for (GLuint name : {GLuint(colourName), GLuint(alphaName)})
        if (name)
            glDeleteTextures(1, &name);
    update();
}
