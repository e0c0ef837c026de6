// CVGPRProxyItem: drawing a page off screen and saving the preview files.
// Drawing order inside a page: clear to the page colour, the page's content,
// its text, each region in list order (content, text, source picture), then
// the page's source picture.
#include "cvgprproxyitem.h"

#include "cvgprpreview.h"
#include "cvgprproxyitem_p.h"
#include "documentlog.h"

#include <render/cvggl.h>
#include <render/picturequad.h>
#include <render/previewframebuffer.h>
#include <render/cvgtexture.h>
#include <storage/cvgstorage.h>

#include <QGLShaderProgram>
#include <qopengl.h>

#include <algorithm>

using namespace previewnode;

namespace {

// The driver's limit is far above what a page preview needs; 8192 keeps a
// hostile page size from asking for gigabytes.
constexpr int kFramebufferSideCap = 8192;

QSize powerOfTwoSize(const QSize &size)
{
    return QSize(CVGGL::getNextP2(size.width()), CVGGL::getNextP2(size.height()));
}

} // namespace

int CVGPRProxyItem::maxFramebufferSide()
{
    GLint texture = 0;
    GLint renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    int side = kFramebufferSideCap;
    for (GLint limit : {texture, renderbuffer, viewport[0], viewport[1]})
        if (limit > 0)
            side = std::min(side, int(limit));
    glGetError();  // a query the driver does not know leaves an error flag
    return side;
}

void CVGPRProxyItem::paintToPreview()
{
    const auto renderPage = [](CVGPRProxyItem *page) {
        QSize size = page->sizeInt;
        if (page->gl && !page->gl->nonPowerOfTwo)
            size = powerOfTwoSize(size);
        page->paintToPreview(size, false, true, 1.0, 0);
    };
    if (type == VGGI_PAGE) {
        renderPage(this);
    } else if (type == VGGI_CONTAINER) {
        for (CVGPRProxyItem *child : qAsConst(children))
            renderPage(child);
    }
}

void CVGPRProxyItem::paintToPreview(const QSize &size, bool applyScales, bool releaseAfter)
{
    const QSize target = gl && !gl->nonPowerOfTwo ? powerOfTwoSize(size) : size;
    paintToPreview(target, applyScales, releaseAfter, 1.0, 0);
}

void CVGPRProxyItem::paintToPreview(const QSize &size, bool applyScales, bool releaseAfter, double s, int level)
{
    if (size.width() <= 0 || size.height() <= 0 || !(std::fabs(rect.width()) > 0.0) || s == 0.0
        || !(std::fabs(rect.height()) > 0.0) || !std::isfinite(s) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height())) {
        if (level == 0)
            qCWarning(lcDocument) << "Preview not drawn: picture" << size << "page" << rect.size();
        return;
    }
    if (level == 0)
        s = std::min(size.width() / rect.width(), size.height() / rect.height());
    if (!(s > 0.0) || !std::isfinite(s))
        return;
    if (!gl)
        return;

    double positionScale = s;
    double sizeScale = s;
    double contentPositionScale = s;
    double contentSizeScale = s;
    if (applyScales) {
        positionScale = s * scaleParent;
        sizeScale = s * scaleParent * scale;
        contentPositionScale = sizeScale;
        contentSizeScale = scaleContent * sizeScale;
    }
    const double w = rect.width() * sizeScale;
    const double h = rect.height() * sizeScale;
    const QRectF centred(-w / 2, -h / 2, w, h);
    QPointF quad[4];
    QPointF coords[4];
    QPointF content[4];
    updatePolygonVertexes(centred, quad);
    updateTextureVertexes(coords);
    const QRectF contentRect = contentRectAt(w, h, contentPositionScale, contentSizeScale);
    updateContentVertexes(centred, contentRect, content);

    const double pw = rect.width() * positionScale;
    const double ph = rect.height() * positionScale;
    if (level == 0) {
        // The page starts the render: without its context current there is
        // no framebuffer of ours to draw into.
        if (!gl->makeCurrent()) {
            qCWarning(lcDocument) << "Preview not drawn: the GL context cannot be made current";
            return;
        }
        delete preview;
        preview = nullptr;
        const int limit = maxFramebufferSide();
        if (size.width() > limit || size.height() > limit) {
            qCWarning(lcDocument) << "Preview not drawn: picture" << size << "beyond the limit of" << limit;
            return;
        }
        auto made = std::make_unique<CVGPRPreview>(this, size);
        if (!made->forwardInFramebuffer())
            return;
        preview = made.release();
        beginPreviewPage(bgColor, pw, ph, wholeUnits(pw), wholeUnits(ph));
    } else {
        placePreviewChild(pw, ph, rect.x() * positionScale, rect.y() * positionScale, rotation);
    }

    reenderContent(quad, content, coords, wholeUnits(std::max(w, h)),
                   wholeUnits(std::max(contentRect.width(), contentRect.height())), level);
    if (textState != TEXT_NONE)
        text.render(rect, sizeScale, factorR, factorG, factorB, opaq);

    drawPreviewChildren(w, h, children.size(), [&](int i) {
        children.at(i)->paintToPreview(size, applyScales, releaseAfter, s, level + 1);
    });

    reenderTexture(quad, coords, wholeUnits(std::max(w, h)));
    glMatrixMode(GL_MODELVIEW);

    if (releaseAfter)
        releaseAfterRender();

    if (level == 0) {
        preview->releaseFramebuffer();
        glPopAttrib();
    }
}

// The tree holds no GL textures once its render is over.
void CVGPRProxyItem::releaseAfterRender()
{
    releasePicture(sourceSlot());
    releasePicture(contentSlot());
}

// The texture picks its own level: the drawn sizes are not needed to bind.
void CVGPRProxyItem::reenderContent(const QPointF quad[4], const QPointF content[4], const QPointF mask[4], int,
                                    int, int level)
{
    const bool hasContent = textureContentState != LOAD_NONE && textureContent && textureContent->loaded;
    const bool hasMask = texture && texture->loaded && texture->hasAlpha;
    QGLShaderProgram *program = gl->program.get();

    // A region with nothing to show: a translucent blue placeholder.
    if (level == 1 && textState == TEXT_NONE && !hasContent) {
        if (program)
            program->release();
        gl->glDisableTexture(GL_TEXTURE0);
        gl->glDisableTexture(GL_TEXTURE1);
        glColor4f(0.0f, 0.0f, 1.0f, 0.4f);
        drawQuad(*gl, quad, nullptr, nullptr);
        return;
    }

    const bool programBound = program && program->bind();
    if (programBound) {
        setPictureUniforms(*program, quad, hasMask);
        program->setUniformValue("op_alpha", 0.0f);
    }
    bool maskBound = hasMask && texture->bindAlpha(GL_TEXTURE1);
    if (hasContent) {
        if (programBound)
            program->setUniformValue("mirr",
                                     mirrorExtent(mirror, textureContent->scaleX, textureContent->scaleY));
        const bool contentBound = textureContent->bind(GL_TEXTURE0);
        if (hasMask && !maskBound)
            maskBound = texture->bindAlpha(GL_TEXTURE1);
        glColor4f(GLfloat(factorR), GLfloat(factorG), GLfloat(factorB), GLfloat(opaq));
        drawQuad(*gl, quad, contentBound ? content : nullptr, maskBound ? mask : nullptr);
        if (contentBound)
            gl->glDisableTexture(GL_TEXTURE0);
    }
    if (maskBound)
        gl->glDisableTexture(GL_TEXTURE1);
    // Released at every level: the text drawn next is not made for the
    // picture program (a page's text would lose its colour under it).
    if (program)
        program->release();
}

// A preview node has no fades: its source layer is drawn whole.
void CVGPRProxyItem::reenderTexture(const QPointF quad[4], const QPointF coords[4], int)
{
    drawSourceLayer(*gl, texture, quad, coords, 1.0);
}

void CVGPRProxyItem::slotDelTextures(quint32 first, quint32 second)
{
    if (!gl || !gl->makeCurrent())
        return;
    for (GLuint name : {GLuint(first), GLuint(second)})
        if (name)
            glDeleteTextures(1, &name);
}

void CVGPRProxyItem::setSourcePreview(const QString &path)
{
    sourcePreview = path;
}

void CVGPRProxyItem::delPreview()
{
    delete preview;
    preview = nullptr;
}

bool CVGPRProxyItem::savePreview()
{
    if (!preview || preview->image.isNull() || sourcePreview.isEmpty() || !storage)
        return false;
    // The page XML first: a client that misses the picture later sends it again.
    if (!storage->fileWrite(sourcePreview + QLatin1Char('X'), pageXml, false))
        qCWarning(lcDocument) << "Page XML not written beside" << sourcePreview;
    const QString partial = sourcePreview + QStringLiteral(".tmp");
    if (!preview->image.save(partial, "jpg", 85)) {
        qCWarning(lcDocument) << "Preview not written:" << partial;
        storage->fileRemove(partial);
        return false;
    }
    if (!storage->fileRename(partial, sourcePreview)) {
        qCWarning(lcDocument) << "Preview not moved into place:" << sourcePreview;
        storage->fileRemove(partial);
        return false;
    }
    return true;
}
