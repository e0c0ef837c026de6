// CVGPRProxyItem: sources, text, load states, readiness and texture loading.
// Style pictures and fonts (tagged paths holding "style:\\") are looked for at
// their decoded path, then in the web cache, and otherwise requested from the
// download manager once; the node then waits for the web-cache file.
#include "cvgprproxyitem.h"

#include "cvgprproxyitem_p.h"

#include <render/cvgtexture.h>
#include <storage/cvgstorage.h>

using namespace previewnode;

CVGPRProxyItem::PictureSlot CVGPRProxyItem::sourceSlot()
{
    return PictureSlot{texture, textureState, srcChanged, src, srcEncode, srcWebCache, srcIsStyle, false};
}

CVGPRProxyItem::PictureSlot CVGPRProxyItem::contentSlot()
{
    return PictureSlot{textureContent,    textureContentState, srcContentChanged, srcContent,
                       srcContentEncode,  srcContentWebCache,  srcContentIsStyle, true};
}

CVGStorage *CVGPRProxyItem::chooseStorage(CVGStorage *given)
{
    if (given)
        storage = given;
    return storage;
}

// --- sources -------------------------------------------------------------------

void CVGPRProxyItem::setSource(const QString &path, CVGStorage *s)
{
    setPicture(sourceSlot(), path, s);
}

void CVGPRProxyItem::setSourceContent(const QString &path, CVGStorage *s)
{
    setPicture(contentSlot(), path, s);
}

void CVGPRProxyItem::setPicture(const PictureSlot &slot, const QString &path, CVGStorage *given)
{
    CVGStorage *s = chooseStorage(given);
    if (!s)
        return;
    if (!path.isEmpty()) {
        slot.path = s->pathDecode(path);
        slot.encoded = s->pathEncode(slot.path);
        slot.isStyle = slot.encoded.contains(styleTag());
        if (slot.isStyle)
            slot.webCache = s->getWebCasheName(slot.encoded);
        slot.changed = true;
        slot.state = LOAD_PENDING;
        // A texture already made keeps its pixels until the next load.
        return;
    }
    slot.path.clear();
    slot.encoded.clear();
    slot.isStyle = false;
    slot.changed = true;
    slot.state = LOAD_NONE;
    if (slot.texture && slot.texture->loaded)
        slot.texture->release();
    if (slot.content) {
        slot.webCache.clear();
        // No recomputation: the content is gone.
        rectContent = QRectF(0, 0, 0, 0);
    }
}

void CVGPRProxyItem::releasePicture(const PictureSlot &slot)
{
    if (slot.texture && slot.texture->loaded)
        slot.texture->release();
    if (slot.state == LOAD_PENDING || slot.state >= LOAD_DONE)
        slot.state = LOAD_PENDING;
}

void CVGPRProxyItem::delTexture()
{
    releasePicture(sourceSlot());
}

void CVGPRProxyItem::delTextureContent()
{
    releasePicture(contentSlot());
}

// --- text ----------------------------------------------------------------------

void CVGPRProxyItem::setSourceText(const QString &value)
{
    text.setText(value);
    textState = value.trimmed().isEmpty() ? TEXT_NONE : TEXT_SHOWN;
}

void CVGPRProxyItem::setFontText(const QString &path, CVGStorage *given)
{
    CVGStorage *s = chooseStorage(given);
    if (!s || path.isEmpty())
        return;
    text.setFontFile(path, s);
}

void CVGPRProxyItem::setFontSize(int points)
{
    text.setFontSize(points);
}

void CVGPRProxyItem::setAlignText(Qt::AlignmentFlag align)
{
    text.setAlign(align);
}

void CVGPRProxyItem::setColorText(unsigned rgb)
{
    text.setColor(QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), 255));
}

// --- the load callback ---------------------------------------------------------

void CVGPRProxyItem::setLoadCallback(void *data, LoadCallback func)
{
    if (!data && !func)
        return;
    loadCallbackData = data;
    loadCallbackFunc = func;
}

bool CVGPRProxyItem::loadCallback()
{
    return loadCallbackFunc ? loadCallbackFunc(loadCallbackData, this) : true;
}

// --- loading -------------------------------------------------------------------

bool CVGPRProxyItem::loadTextures(int depth)
{
    if (!loadPictureStep(sourceSlot()) || !loadPictureStep(contentSlot()))
        return false;
    if (text.isDirty())
        loadText();
    for (CVGPRProxyItem *child : qAsConst(children))
        if (!child->loadTextures(depth + 1))
            return false;
    return true;
}

// One picture's step of loadTextures; false only when the load callback refused.
bool CVGPRProxyItem::loadPictureStep(const PictureSlot &slot)
{
    const bool due = slot.changed
        || (slot.state != LOAD_NONE && slot.state != LOAD_FAILED && (!slot.texture || !slot.texture->loaded));
    if (!due)
        return true;
    if (slot.state == LOAD_WAITING) {
        if (!storage || slot.webCache.isEmpty() || !storage->fileExists(slot.webCache))
            return true;
        slot.state = LOAD_PENDING;
    }
    if (slot.state == LOAD_NONE) {
        if (slot.texture && slot.texture->loaded)
            slot.texture->release();
        slot.changed = false;
        return true;
    }
    if (!loadCallback())
        return false;
    loadPicture(slot);
    if (slot.state != LOAD_WAITING)
        slot.changed = false;
    return true;
}

bool CVGPRProxyItem::loadTexture()
{
    return loadPicture(sourceSlot());
}

bool CVGPRProxyItem::loadTextureContent()
{
    return loadPicture(contentSlot());
}

bool CVGPRProxyItem::loadPicture(const PictureSlot &slot)
{
    if (slot.state == LOAD_NONE)
        return false;
    if (!slot.texture)
        slot.texture = new CVGTexture(gl, this);
    // Paths come from a book: only a file inside the registered folder its
    // path names is opened; anything else is missing (state failed). A style
    // picture that is no local file is fetched into the web cache instead.
    QString file = storage ? storage->pathInside(slot.path) : QString();
    if (file.isEmpty() && (!slot.isStyle || slot.path.startsWith(QLatin1Char('/')))) {
        slot.state = LOAD_FAILED;
    } else if (slot.isStyle) {
        const bool local = !file.isEmpty() && storage->fileExists(file);
        if (!local) {
            if (storage && !slot.webCache.isEmpty() && storage->fileExists(slot.webCache)) {
                file = slot.webCache;
            } else {
                if (storage)
                    storage->getWebStyleElement(slot.path, slot.webCache);
                slot.state = LOAD_WAITING;
                file.clear();
            }
        }
    }
    if (!file.isEmpty())
        slot.state = slot.texture->loadFromFile(file, kTextureSize, kTextureLevels) ? LOAD_DONE : LOAD_FAILED;

    if (!slot.content) {
        if (texture->loaded)
            updateTextureVertexes(textureVertexes);
        return true;
    }
    // The content coordinates follow the picture's extents; computed from the
    // present geometry.
    const double sizeScale = scale * scaleParent;
    const double w = rect.width() * sizeScale;
    const double h = rect.height() * sizeScale;
    updateContentVertexes(QRectF(-w / 2, -h / 2, w, h), contentRectAt(w, h, sizeScale, scaleContent * sizeScale),
                          contentVertexes);
    return true;
}

// Text step of loadTextures: only while the text block carries its changed mark.
void CVGPRProxyItem::loadText()
{
    if (textState == TEXT_NONE) {
        text.release();
        return;
    }
    const QString cache = text.fontCacheFile;
    const bool cached = storage && !cache.isEmpty() && storage->fileExists(cache);
    // A failed download leaves an empty cache file: never read as a font.
    const bool cacheUsable = cached && storage->fileSize(cache) != 0;
    if (textState == TEXT_WAITING) {
        if (!cached)
            return;
        textState = TEXT_SHOWN;
        if (cacheUsable) {
            text.fromCache = true;
            text.create();
        }
        return;
    }
    if (storage && !text.fontFile.isEmpty() && storage->fileExists(text.fontFile)) {
        text.fromCache = false;
        text.create();
    } else if (cached) {
        if (cacheUsable) {
            text.fromCache = true;
            text.create();
        }
    } else if (storage && text.fontFileEncoded.contains(styleTag())) {
        storage->getWebStyleElement(text.fontFile, cache);
        text.fromCache = true;
        textState = TEXT_WAITING;
    }
    // Any other missing font cannot be fetched: the text is not drawn.
}

void CVGPRProxyItem::clearTextures(int depth)
{
    releasePicture(sourceSlot());
    releasePicture(contentSlot());
    text.release();
    for (CVGPRProxyItem *child : qAsConst(children))
        child->clearTextures(depth + 1);
}

// --- readiness -----------------------------------------------------------------

bool CVGPRProxyItem::readyPicture(const PictureSlot &slot)
{
    if (slot.state == LOAD_NONE || !slot.isStyle || !storage)
        return true;
    // A local path outside its folder is missing: nothing to wait for.
    const QString file = storage->pathInside(slot.path);
    if (file.isEmpty() && slot.path.startsWith(QLatin1Char('/')))
        return true;
    if ((!file.isEmpty() && storage->fileExists(file))
        || (!slot.webCache.isEmpty() && storage->fileExists(slot.webCache)))
        return true;
    if (slot.state != LOAD_WAITING) {
        storage->getWebStyleElement(slot.path, slot.webCache);
        slot.state = LOAD_WAITING;
    }
    return false;
}

bool CVGPRProxyItem::readyTextureForLoad()
{
    return readyPicture(sourceSlot());
}

bool CVGPRProxyItem::readyTextureContentForLoad()
{
    return readyPicture(contentSlot());
}

// Only style fonts can be downloaded: another missing font does not hold the
// tree back, and its text is simply not drawn.
bool CVGPRProxyItem::readyTextForLoad()
{
    if (textState == TEXT_NONE || !storage || !text.fontFileEncoded.contains(styleTag()))
        return true;
    const QString cache = text.fontCacheFile;
    if (storage->fileExists(text.fontFile) || (!cache.isEmpty() && storage->fileExists(cache)))
        return true;
    if (textState != TEXT_WAITING) {
        storage->getWebStyleElement(text.fontFile, cache);
        text.fromCache = true;
        textState = TEXT_WAITING;
    }
    return false;
}

bool CVGPRProxyItem::readyForLoad()
{
    const bool ready = readyTextureForLoad() && readyTextureContentForLoad() && readyTextForLoad();
    // The children are asked even when this node waits; the first that waits
    // ends the asking, so each pass requests at most the next missing file.
    for (CVGPRProxyItem *child : qAsConst(children))
        if (!child->readyForLoad())
            return false;
    return ready;
}
