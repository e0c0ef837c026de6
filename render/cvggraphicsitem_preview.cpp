// CVGGraphicsItem: page previews: the preview file (named by the GUID, under
// "pages:\\"), reading it back, and rendering a page off screen.
#include "cvggraphicsitem.h"

#include "cvggipreview.h"
#include "cvggraphicsitem_p.h"
#include "cvgtexture.h"
#include "glentries_p.h"
#include "previewframebuffer.h"
#include "renderlog.h"

#include "storage/cvgstorage.h"

#include <QCryptographicHash>
#include <QImageWriter>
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
    return image.isNull() || image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

QString CVGGraphicsItem::previewFileName(const QString &guid)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (hex32.match(guid).hasMatch())
        return guid;
    // Anything else (a GUID from a damaged or hostile file) names no path.
    return QString::fromLatin1(QCryptographicHash::hash(guid.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

const QImage *CVGGraphicsItem::previewImage() const
{
    return preview && !preview->image.isNull() ? &preview->image : nullptr;
}

bool CVGGraphicsItem::showsWaitSign() const
{
    if (type != VGGI_PAGE || mode != VGGI_MODE_OVERVIEW)
        return false;
    bool reported;
    int need;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        reported = texturesReported;
        need = modeNeed;
    }
    return (need == VGGI_MODE_EDIT && !reported) || fadePreview < 1.0 || !previewImage();
}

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

bool CVGGraphicsItem::loadPreview()
{
    if (!checkPreview())
        return false;
    QString path;
    CVGStorage *s;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        path = previewPath;
        s = storage;
    }
    if (!s->fileExists(path))
        return false;
    const QImage image = compactPreview(CVGGIPreview::readFile(path));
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
    return !image.isNull();
}

void CVGGraphicsItem::savePreview()
{
    bool folderExists;
    QString path;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        folderExists = previewFolderExists;
        path = previewPath;
    }
    if (!folderExists || !preview || preview->image.isNull() || path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcRender) << "preview not saved:" << path << file.errorString();
        return;
    }
    QImageWriter writer(&file, "jpg");
    writer.setQuality(85);
    if (!writer.write(preview->image)) {
        qCWarning(lcRender) << "preview not saved:" << path << writer.errorString();
        file.cancelWriting();
        return;
    }
    if (!file.commit())
        qCWarning(lcRender) << "preview not saved:" << path << file.errorString();
}

void CVGGraphicsItem::paintToPreview()
{
    if (type == VGGI_PAGE) {
        paintToPreview(sizePreview, false, 1.0, 0);
    } else if (type == VGGI_CONTAINER) {
        for (QGraphicsItem *child : childItems())
            if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
                c->paintToPreview(c->sizePreview, false, 1.0, 0);
    }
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
    if (level == 0)
        paintPreviewRoot(size, releaseTextures);
    else
        paintPreviewLayers(size, releaseTextures, s, level);
}

bool CVGGraphicsItem::paintPreviewRoot(const QSize &size, bool releaseTextures)
{
    const double s = std::min(size.width() / rect.width(), size.height() / rect.height());
    if (!vgFinite(s) || !(s > 0.0) || !gl)
        return false;
    VGGLContextRestorer restore;
    if (!gl->makeCurrent())
        return false;
    auto made = std::make_unique<CVGGIPreview>(this, size);
    // A framebuffer that is not ours would send the drawing to the window.
    if (!made->forwardInFramebuffer())
        return false;

    const double W = rect.width() * s;
    const double H = rect.height() * s;
    beginPreviewPage(bgColor, W, H, int(std::floor(W)), int(std::floor(H)));

    paintPreviewLayers(size, releaseTextures, s, 0);

    made->releaseFramebuffer();
    glPopAttrib();
    if (made->image.isNull())
        return false;
    made->image = compactPreview(made->image);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        delete preview;
        preview = made.release();
        m_hasPreview = true;
    }
    return true;
}

void CVGGraphicsItem::paintPreviewLayers(const QSize &size, bool releaseTextures, double s, int level)
{
    const double W = rect.width() * s;
    const double H = rect.height() * s;
    const QRectF R(-W / 2, -H / 2, W, H);
    const QRectF C(rectContent.x() * s - W / 2, rectContent.y() * s - H / 2, rectContent.width() * s,
                   rectContent.height() * s);
    QPointF P[4];
    QPointF T[4];
    QPointF Q[4];
    updatePolygonVertexes(R, P);
    updateTextureVertexes(T);
    updateContentVertexes(R, C, Q);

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
    showPlaceholder = true;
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
