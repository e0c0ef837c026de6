// CVGGraphicsItem: source and content paths, the text setters and the
// texture releases of the GUI side.
#include "cvggraphicsitem.h"

#include "cvggipreview.h"
#include "cvgtexture.h"

#include "storage/cvgstorage.h"


namespace {

// An encoded path containing this tag is marked as style, and its web name is looked up from the
// encoded form.
const QString kStyleTag = QStringLiteral("style:\\\\");
const QString kStorageScheme = QStringLiteral("storage://");

// The ending the reader adds to a storage address of each picture.
QString storageSuffix(bool content)
{
    // Source pictures get .png; content pictures get .jpg.
    return content ? QStringLiteral(".jpg") : QStringLiteral(".png");
}

} // namespace

// GUI thread, the only writer of the two pointers; the loader reads them
// under the lock.
void CVGGraphicsItem::makeTexture(bool content)
{
    // The reference selects the member, so the assignment below sets the right pointer. The
    // texture is built outside the lock; only the pointer store is locked.
    CVGTexture *&texture = content ? textureContent : textureSrc;
    if (texture)
        return;
    auto *made = new CVGTexture(gl, this);
    std::lock_guard<std::mutex> lock(m_lock);
    texture = made;
}

// States are read under the lock and the textures are made after it is released. makeTexture locks
// m_lock itself, and a std::mutex cannot be taken twice by one thread.
void CVGGraphicsItem::slotMakeTextures()
{
    bool source, content;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        source = stateSrc != VGGI_LOAD_NONE;
        content = stateContent != VGGI_LOAD_NONE;
    }
    if (source)
        makeTexture(false);
    if (content)
        makeTexture(true);
}

// Shared by the source and content setters; the references below select one picture's fields. A
// non-empty path is decoded, re-encoded and marked PENDING. An empty path clears everything, sets
// the state to NONE, zeroes the sizes, releases the texture and resets the rectangles.
void CVGGraphicsItem::setSourceImpl(bool content, const QString &path, CVGStorage *given, const QString *added)
{
    // Woken when this returns, the loader sees the new path.
    struct Wake
    {
        // The guard is declared before any lock_guard, so it is destroyed last. The loader is
        // therefore woken after m_lock is released, including on the early return when there is no
        // storage.
        ~Wake() { wakeLoader(); }
    } wake;
    if (given) {
        std::lock_guard<std::mutex> lock(m_lock);
        storage = given;
    }
    CVGStorage *s = storage;
    if (!s)
        return;
    Picture &picture = content ? m_content : m_src;
    QString &decodeField = content ? srcContentDecode : srcDecode;
    QString &encodeField = content ? srcContentEncode : srcEncode;
    QString &webField = content ? srcContentWebName : srcWebName;
    bool &styleField = content ? styleContent : styleSource;
    bool &changedField = content ? contentChanged : srcChanged;
    std::atomic<int> &stateField = content ? stateContent : stateSrc;

    if (!path.isEmpty()) {
        // The storage has locks of its own: ask it before taking ours.
        const QString decoded = s->pathDecode(path);
        const QString encoded = s->pathEncode(decoded);
        const bool style = encoded.contains(kStyleTag);
        // Each picture keeps its own origin: a local photo in a region whose
        // mask came from the online storage stays local.
        const bool fromStorage = storageSource && path.startsWith(kStorageScheme, Qt::CaseInsensitive);
        QString web;
        bool webKnown = false;
        if (style) {
            web = s->getWebCasheName(encoded);
            webKnown = true;
        } else if (fromStorage) {
            web = s->getWebCasheName(path);
            webKnown = true;
        }
        QString suffix;
        // The suffix passed in by the storage setters is used, even when empty. Otherwise the
        // default suffix is used when the path already ends with it. The getters strip this suffix
        // again.
        if (fromStorage) {
            if (added)
                suffix = *added;
            else if (path.endsWith(storageSuffix(content)))
                suffix = storageSuffix(content);
        }
        makeTexture(content);
        std::lock_guard<std::mutex> lock(m_lock);
        decodeField = decoded;
        encodeField = encoded;
        styleField = style;
        if (webKnown)
            webField = web;
        picture.storage = fromStorage;
        picture.addedSuffix = suffix;
        // Every call bumps the generation, whether it sets or clears the path.
        ++picture.generation;
        changedField = true;
        stateField = VGGI_LOAD_PENDING;
        return;
    }

    {
        std::lock_guard<std::mutex> lock(m_lock);
        decodeField.clear();
        encodeField.clear();
        webField.clear();
        (content ? hashUseContent : hashUseSrc).clear();
        styleField = false;
        picture.storage = false;
        picture.addedSuffix.clear();
        ++picture.generation;
        changedField = true;
        stateField = VGGI_LOAD_NONE;
        texturesReported = false;
    }
    if (content) {
        srcContentWidth = srcContentHeight = 0;
    } else {
        srcWidth = srcHeight = 0;
    }
    releasePicture(content);
    picture.applied = TexInfo();
    if (content) {
        rectContent = QRectF(0, 0, 0, 0);
    } else {
        rectClipRaw = QRectF(0, 0, 1, 1);
        // Clearing the source resets the clip to the whole item: the raw clip becomes the unit
        // rectangle, and a 400x300 item gets a clip of (0, 0, 400, 300).
        rectClip = QRectF(0, 0, rect.width(), rect.height());
    }
}

void CVGGraphicsItem::setSource(const QString &path, CVGStorage *s)
{
    setSourceImpl(false, path, s, nullptr);
}

void CVGGraphicsItem::setSourceContent(const QString &path, CVGStorage *s)
{
    setSourceImpl(true, path, s, nullptr);
}

void CVGGraphicsItem::setSourceStorage(const QString &address, CVGStorage *s)
{
    // storageSource becomes true, and no setter here sets it back. An address "a/b" becomes
    // "a/b.png" with suffix ".png". An address already ending in .png gets an empty suffix, so
    // nothing is stripped later.
    CVGStorage *st = s ? s : storage;
    if (!st)
        return;
    storageSource = true;
    QString decoded = st->pathDecode(address);
    const QString suffix = decoded.endsWith(storageSuffix(false)) ? QString() : storageSuffix(false);
    decoded += suffix;
    setSourceImpl(false, decoded, st, &suffix);
}

void CVGGraphicsItem::setSourceContentStorage(const QString &address, CVGStorage *s)
{
    CVGStorage *st = s ? s : storage;
    if (!st)
        return;
    storageSource = true;
    QString decoded = st->pathDecode(address);
    const QString suffix = decoded.endsWith(storageSuffix(true)) ? QString() : storageSuffix(true);
    decoded += suffix;
    setSourceImpl(true, decoded, st, &suffix);
}

QString CVGGraphicsItem::getSrcEncode() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Strips the suffix only while the encoded path still ends with it. "x.png" with added suffix
    // ".png" returns "x".
    if (m_src.storage && !m_src.addedSuffix.isEmpty() && srcEncode.endsWith(m_src.addedSuffix))
        return srcEncode.left(srcEncode.size() - m_src.addedSuffix.size());
    return srcEncode;
}

QString CVGGraphicsItem::getSrcContentEncode() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_content.storage && !m_content.addedSuffix.isEmpty() && srcContentEncode.endsWith(m_content.addedSuffix))
        return srcContentEncode.left(srcContentEncode.size() - m_content.addedSuffix.size());
    return srcContentEncode;
}

void CVGGraphicsItem::delTexture()
{
    releasePicture(false);
}

void CVGGraphicsItem::delTextureContent()
{
    releasePicture(true);
}

void CVGGraphicsItem::delPreview()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        delete preview;
        preview = nullptr;
        m_hasPreview = false;
        m_previewInFile.clear();
        m_previewPacked.clear();
        m_packedKey.clear();
    }
    wakeLoader();
}

double CVGGraphicsItem::getWidthContentSrc() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Returns 0 until a content texture exists and its load is done.
    return textureContent && stateContent == VGGI_LOAD_DONE ? m_content.applied.srcWidth : 0.0;
}

double CVGGraphicsItem::getHeightContentSrc() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return textureContent && stateContent == VGGI_LOAD_DONE ? m_content.applied.srcHeight : 0.0;
}

QSizeF CVGGraphicsItem::getSizeContentSrc() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (textureContent && stateContent == VGGI_LOAD_DONE)
        return QSizeF(m_content.applied.srcWidth, m_content.applied.srcHeight);
    // Returns (-1, -1) so that "not loaded" differs from a zero size.
    return QSizeF(-1, -1);
}

void CVGGraphicsItem::setSourceText(const QString &value)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        text.setText(value);
        // Whitespace-only text counts as no text.
        stateText = value.trimmed().isEmpty() ? 0 : 1;
    }
    wakeLoader();
}

void CVGGraphicsItem::setFontText(const QString &path, CVGStorage *s)
{
    if (s) {
        std::lock_guard<std::mutex> lock(m_lock);
        storage = s;
    }
    // A given storage is still stored even when the path is empty.
    if (!storage || path.isEmpty())
        return;
    // The loader reads the font paths under the same lock.
    {
        std::lock_guard<std::mutex> lock(m_lock);
        text.setFontFile(path, storage);
    }
    wakeLoader();
}

void CVGGraphicsItem::setFontSize(int points)
{
    // Font file and size changes wake the loader; alignment, colour and vector mode only repaint
    // through update().
    text.setFontSize(points);
    wakeLoader();
}

void CVGGraphicsItem::setAlignText(Qt::AlignmentFlag align)
{
    setAlignText(int(align));
}

void CVGGraphicsItem::setAlignText(int align)
{
    text.setAlign(align);
    update();
}

void CVGGraphicsItem::setColorText(quint32 rgb)
{
    // Only the low 24 bits are used, so 0x80FF0000 becomes 0xFF0000. A QColor made from a QRgb is
    // opaque.
    text.setColor(QColor(QRgb(rgb & 0xFFFFFFu)));
    update();
}

void CVGGraphicsItem::setVectorText(bool vector)
{
    text.setVector(vector);
    update();
}
