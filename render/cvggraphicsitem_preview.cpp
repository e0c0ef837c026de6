// CVGGraphicsItem: page previews: the preview file (named by the GUID, under
// "pages:\\"), reading it back, and rendering a page off screen.
#include "cvggraphicsitem.h"

#include "cvggipreview.h"
#include "cvggraphicsitem_p.h"
#include "cvgtexture.h"
#include "glentries_p.h"
#include "previewfile.h"
#include "previewframebuffer.h"
#include "renderlog.h"

#include "storage/cvgstorage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A page keeps its preview for as long as it is shown as one; an opaque
// picture takes three bytes a pixel, a quarter less than the 32-bit form the
// file reader and the framebuffer give.
QImage compactPreview(const QImage &image)
{
    // Null images and images with an alpha channel come back unchanged, so transparency is never
    // lost. Only opaque pictures are converted. For example, a 200x300 ARGB32 picture of 240,000
    // bytes becomes 180,000 bytes in RGB888.
    return image.isNull() || image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB888);
}

// The pixels of a picture, row by row (not the padding at a row's end).
QByteArray previewKey(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Counts the bytes of real pixel data in a row, rounded up to a whole byte. For example, 101
    // pixels at depth 24 give (2424+7)/8 = 303. The scan line itself may be padded beyond this, so
    // hashing only these bytes keeps equal pictures with different strides equal. The key still
    // depends on the pixel format, so both sides of a comparison hash pictures that have already
    // passed through compactPreview.
    const int rowBytes = (image.width() * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        hash.addData(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
    // Returns the raw 16-byte digest, not hex. It is compared byte for byte with
    // m_savedPreviewKey.
    return hash.result();
}

} // namespace

// A GUID of exactly 32 hex digits is used unchanged as the file name. Any other string is replaced
// by the uppercase hex MD5 of its UTF-8 bytes, which is again 32 hex digits, so the result never
// carries separators into the path.
QString CVGGraphicsItem::previewFileName(const QString &guid)
{
    // The pattern is static, so it is compiled once. It is anchored at both ends, so a longer
    // string that merely contains 32 hex digits does not pass.
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (hex32.match(guid).hasMatch())
        return guid;
    // Anything else (a GUID from a damaged or hostile file) names no path.
    return QString::fromLatin1(QCryptographicHash::hash(guid.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

const QImage *CVGGraphicsItem::previewImage() const
{
    // Returns null both when there is no preview object and when it holds an empty picture. The
    // pointer points into the preview object, which paintPreviewRoot and delPreview delete.
    return preview && !preview->image.isNull() ? &preview->image : nullptr;
}

bool CVGGraphicsItem::showsWaitSign() const
{
    // Only a page in overview mode can show the wait sign.
    if (type != VGGI_PAGE || mode != VGGI_MODE_OVERVIEW)
        return false;
    // The two fields are copied under the lock so that the test below runs without holding it.
    bool reported;
    int need;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        reported = texturesReported;
        need = modeNeed;
    }
    // The sign shows while a pending switch to edit mode still waits for its textures, while the
    // preview is fading in (fadePreview below 1.0), or while there is no preview picture at all.
    return (need == VGGI_MODE_EDIT && !reported) || fadePreview < 1.0 || !previewImage();
}

// Resolves the preview folder through the storage and records whether it exists. previewPath is
// set only when the folder exists; otherwise it keeps its earlier value. The storage is queried
// with m_lock released, and the lock is taken again only to store the results.
bool CVGGraphicsItem::checkPreview()
{
    CVGStorage *s;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        s = storage;
    }
    if (!s)
        return false;
    const QString folder = s->pathDecode(QStringLiteral("pages:\\\\"));
    const bool exists = s->fileExists(folder);
    std::lock_guard<std::mutex> lock(m_lock);
    previewFolderExists = exists;
    if (exists)
        previewPath = folder + previewFileName(guid);
    return exists;
}

// Calls checkPreview first, so the path follows the current storage and GUID. Returns an empty
// string when there is no storage, no folder, or no file yet.
QString CVGGraphicsItem::existingPreviewFile()
{
    if (!checkPreview())
        return QString();
    QString path;
    CVGStorage *s;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        path = previewPath;
        s = storage;
    }
    return s->fileExists(path) ? path : QString();
}

// Hands the result to postReadPreview even when decoding fails, so the GUI side learns that the
// read has finished. Returns true only for a decoded picture.
bool CVGGraphicsItem::loadPreview()
{
    const QString path = existingPreviewFile();
    if (path.isEmpty())
        return false;
    const QImage image = compactPreview(CVGGIPreview::readFile(path));
    postReadPreview(image, path);
    return !image.isNull();
}

// Passes a read result to the GUI side through fields guarded by m_lock. VGGI_CC_PREVIEW_READY is
// queued only for a non-null picture. postApply runs after the lock is released.
void CVGGraphicsItem::postReadPreview(const QImage &image, const QString &path)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_readPreview = image;
        m_readPreviewPath = path;
        m_readPreviewReady = true;
        if (!image.isNull()) {
            m_hasPreview = true;
            m_pendingCodes.append(VGGI_CC_PREVIEW_READY);
        }
    }
    postApply();
}

void CVGGraphicsItem::setNearView(bool near)
{
    // exchange returns the old value, so the loader is woken only on a change from false to true.
    // Repeated true calls and switches to false do nothing.
    if (m_nearView.exchange(near) != near && near)
        wakeLoader();
}

// Returns true when a packed copy is held in memory or the preview file exists. The decoded
// picture alone does not count.
bool CVGGraphicsItem::previewKept()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_previewPacked.isEmpty())
            return true;
    }
    return !existingPreviewFile().isEmpty();
}

// Prepares to drop the decoded picture, which is then kept either by its file or as packed bytes.
// The outcome goes into the m_park fields for postApply. Returns false when there is no picture,
// when a park is still waiting to be applied, or when encoding fails.
bool CVGGraphicsItem::parkPreview()
{
    QImage image;
    QString inFile;
    QByteArray packed, key;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!preview || preview->image.isNull() || m_parkReady)
            return false;
        image = preview->image;
        inFile = m_previewInFile;
        packed = m_previewPacked;
        key = m_packedKey;
    }
    // Its file holds it when it was read from there or written there and the
    // file is still in place; else it is packed as its file would hold it.
    const bool fileHolds = !inFile.isEmpty() && existingPreviewFile() == inFile;
    if (!fileHolds && packed.isEmpty()) {
        // Encoding and hashing run outside the lock. The key travels with the packed bytes so that
        // savePreview can later record it as the saved key.
        packed = encodePreview(image);
        if (packed.isEmpty())
            return false;  // kept decoded
        key = previewKey(image);
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_parkImage = image.cacheKey();
        // When the file already holds the picture, no packed bytes or key are kept.
        m_parkPacked = fileHolds ? QByteArray() : packed;
        m_parkKey = fileHolds ? QByteArray() : key;
        m_parkReady = true;
    }
    postApply();
    return true;
}

bool CVGGraphicsItem::unpackPreview()
{
    QByteArray packed;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        packed = m_previewPacked;
    }
    if (packed.isEmpty())
        return false;
    // Decodes at most kMaxReadSide per side. An empty path tells postReadPreview that this picture
    // has no file. On failure the packed bytes stay as they are.
    const QImage image = compactPreview(readPreviewData(packed, CVGGIPreview::kMaxReadSide));
    if (image.isNull())
        return false;
    postReadPreview(image, QString());
    return true;
}

void CVGGraphicsItem::savePreview()
{
    bool folderExists;
    QString path, inFile;
    CVGStorage *s;
    QByteArray packed, key;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        folderExists = previewFolderExists;
        path = previewPath;
        s = storage;
        inFile = m_previewInFile;
        packed = m_previewPacked;
        key = m_packedKey;
    }
    const bool decoded = preview && !preview->image.isNull();
    // previewPath is set only by a checkPreview that found the folder, so a save needs an earlier
    // check.
    if (!folderExists || (!decoded && packed.isEmpty()) || path.isEmpty())
        return;
    // Nothing is written when this picture was read from, or written to, the same path and that
    // file still exists. Without a storage, QFile::exists decides.
    if (path == inFile && (s ? s->fileExists(path) : QFile::exists(path)))
        return;
    // A packed preview holds the very bytes its file takes.
    if (packed.isEmpty()) {
        packed = encodePreview(preview->image);
        key = previewKey(preview->image);
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // here leaves the old file intact.
    if (packed.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(packed) != packed.size()
        || !file.commit()) {
        qCWarning(lcRender) << "preview not saved:" << path << file.errorString();
        return;
    }
    // These two values let paintPreviewRoot recognise a re-render identical to the saved file. The
    // packed copy is dropped because the file now holds the same bytes.
    m_savedPreviewPath = path;
    m_savedPreviewKey = key;
    std::lock_guard<std::mutex> lock(m_lock);
    m_previewInFile = path;
    m_previewPacked.clear();
    m_packedKey.clear();
}

void CVGGraphicsItem::paintToPreview()
{
    // A page renders itself at its sizePreview. A spread renders each child item at that child's
    // own sizePreview. Other types render nothing.
    if (type == VGGI_PAGE) {
        paintToPreview(sizePreview, false, 1.0, 0);
    } else if (type == VGGI_CONTAINER) {
        for (QGraphicsItem *child : childItems())
            if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
                c->paintToPreview(c->sizePreview, false, 1.0, 0);
    }
}

void CVGGraphicsItem::paintPreviewAsEdited()
{
    if (type == VGGI_CONTAINER) {
        for (QGraphicsItem *child : childItems())
            if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
                c->paintPreviewAsEdited();
        return;
    }
    // A spread recurses into its children. Only pages render, and only when finishLoads reports
    // true or the page is in edit mode.
    if (type != VGGI_PAGE)
        return;
    // A fade the step started may outlast its wait: the picture shows where
    // it ends.
    setAnimToEnd();
    if (finishLoads() || mode == VGGI_MODE_EDIT)
        paintToPreview(sizePreview, false, 1.0, 0);
}

void CVGGraphicsItem::paintToPreview(const QSize &size, bool releaseTextures)
{
    paintToPreview(size, releaseTextures, 1.0, 0);
}

void CVGGraphicsItem::paintToPreview(const QSize &size, bool releaseTextures, double s, int level)
{
    // Nothing to draw into, nothing to draw, or an item on its way out: the
    // old preview stays.
    if (size.width() <= 0 || size.height() <= 0 || !(rect.width() > 0.0) || !(rect.height() > 0.0)
        || !vgFinite(rect) || !vgFinite(s) || s == 0.0 || stateDel == VGGI_REMOVING || stateDel == VGGI_REMOVED)
        return;
    // Level 0 is a page with its own framebuffer. Deeper levels draw children into their parent's
    // framebuffer.
    if (level == 0)
        paintPreviewRoot(size, releaseTextures);
    else
        paintPreviewLayers(size, releaseTextures, s, level);
}

bool CVGGraphicsItem::paintPreviewRoot(const QSize &size, bool releaseTextures)
{
    // This is the fit scale. A 400x300 page in a 200x200 preview gives min(0.5, 0.667) = 0.5, so
    // the page draws at 200x150.
    const double s = std::min(size.width() / rect.width(), size.height() / rect.height());
    if (!vgFinite(s) || !(s > 0.0) || !gl)
        return false;
    VGGLContextRestorer restore;
    if (!gl->makeCurrent())
        return false;
    // The unique_ptr deletes the new preview on each early return, so the old preview stays in
    // place.
    auto made = std::make_unique<CVGGIPreview>(this, size);
    // A framebuffer that is not ours would send the drawing to the window.
    if (!made->forwardInFramebuffer())
        return false;

    const double W = rect.width() * s;
    const double H = rect.height() * s;
    // Passes both the exact size and the floored pixel size: a width of 150.6 gives 150.
    beginPreviewPage(bgColor, W, H, int(std::floor(W)), int(std::floor(H)));

    paintPreviewLayers(size, releaseTextures, s, 0);

    made->releaseFramebuffer();
    glPopAttrib();
    if (made->image.isNull())
        return false;
    made->image = compactPreview(made->image);
    // A page rendered as it was last saved needs no new file.
    const bool asSaved = !m_savedPreviewKey.isEmpty() && previewKey(made->image) == m_savedPreviewKey;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        delete preview;
        preview = made.release();
        m_hasPreview = true;
        // When the pixels match the saved file, m_previewInFile points back at that file.
        // Otherwise it is cleared, so savePreview writes again. The packed copy is dropped because
        // it holds the old picture.
        m_previewInFile = asSaved ? m_savedPreviewPath : QString();
        m_previewPacked.clear();
        m_packedKey.clear();
    }
    return true;
}

void CVGGraphicsItem::paintPreviewLayers(const QSize &size, bool releaseTextures, double s, int level)
{
    const double W = rect.width() * s;
    const double H = rect.height() * s;
    // The rectangle is centred on the origin. W=200 and H=150 give R(-100, -75, 200, 150).
    const QRectF R(-W / 2, -H / 2, W, H);
    const QRectF C(rectContent.x() * s - W / 2, rectContent.y() * s - H / 2, rectContent.width() * s,
                   rectContent.height() * s);
    QPointF P[4];
    QPointF T[4];
    QPointF Q[4];
    updatePolygonVertexes(R, P);
    updateTextureVertexes(T);
    updateContentVertexes(R, C, Q);

    // A child is placed by its own position scaled by s, and by its rotation.
    if (level > 0)
        placePreviewChild(W, H, rect.x() * s, rect.y() * s, rotation());

    int textState;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        textState = stateText;
    }
    // Previews show no placeholders.
    showPlaceholder = false;
    reenderContent(P, Q, T, vgPixels(std::max(W, H)), vgPixels(std::max(C.width(), C.height())));
    // showPlaceholder is set back to true, not to its earlier value.
    showPlaceholder = true;
    // setSourceText sets stateText to 0 for blank text, so blank text is never rendered.
    if (textState != 0)
        text.render(rect, s, colorR, colorG, colorB, opacity);

    QList<CVGGraphicsItem *> children;
    for (QGraphicsItem *child : childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
            children.append(c);
    drawPreviewChildren(W, H, children.size(),
                        [&](int i) { children.at(i)->paintToPreview(size, releaseTextures, s, level + 1); });
    reenderTexture(P, T, vgPixels(std::max(W, H)));
    glMatrixMode(GL_MODELVIEW);
    if (releaseTextures)
        releaseAfterPreview();
}

// The GPU memory of pages shown only as previews is given back.
void CVGGraphicsItem::releaseAfterPreview()
{
    // Source first, then content: each loaded texture is released and its applied info is marked
    // not loaded. States PENDING and DONE return to PENDING so that the pictures load again when
    // shown. Other states are kept.
    for (bool content : {false, true}) {
        CVGTexture *texture = content ? textureContent : textureSrc;
        if (texture && texture->loaded)
            texture->release();
        (content ? m_content : m_src).applied.loaded = false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    texturesReported = false;
    for (std::atomic<int> *state : {&stateSrc, &stateContent})
        if (*state == VGGI_LOAD_PENDING || *state == VGGI_LOAD_DONE)
            *state = VGGI_LOAD_PENDING;
}
