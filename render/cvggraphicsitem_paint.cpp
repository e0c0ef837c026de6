// CVGGraphicsItem: painting. Overview pages are drawn with QPainter (label,
// preview, wait sign); a page in editing mode switches to native OpenGL: it
// fills its quad and marks it in the stencil, draws its content, its region
// elements clipped by the stencil and its source layer, then goes back to
// QPainter for guide lines, outline, gutter and margin field.
// GUI thread, with the page view's context current.
#include "cvggraphicsitem.h"

#include "cvggipreview.h"
#include "cvggraphicsitem_p.h"
#include "cvggl.h"
#include "cvgmakeup.h"
#include "cvgtexture.h"
#include "glentries_p.h"
#include "picturequad.h"

#include <QGLShaderProgram>
#include <QPaintDevice>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QColor kOutline(50, 50, 50, 150);
const QColor kMarginPen(255, 0, 0, 150);

// Coordinates that are all zero show nothing (no loaded image, or a content
// rect with a side of 0).
bool usable(const QPointF coords[4])
{
    for (int i = 0; i < 4; ++i)
        if (!coords[i].isNull())
            return true;
    return false;
}

} // namespace

// Skips items with a total scale of 0, removed items, and items whose sides are both under 5
// units: a 4×4 rect is skipped but a 4×10 one still paints. In overview mode only pages and
// spreads draw; a spread drops its shadows while it is being removed. In editing mode any other
// type paints only when option or widget is null, which is how paintEditPage calls its children.
void CVGGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (scaleTotal == 0.0 || (rectBounding.width() < 5 && rectBounding.height() < 5) || stateDel == VGGI_REMOVED)
        return;
    QPen pen;
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);

    if (mode == VGGI_MODE_OVERVIEW) {
        if (type == VGGI_PAGE)
            paintOverviewPage(painter, pen);
        else if (type == VGGI_CONTAINER)
            paintSpread(painter, stateDel != VGGI_REMOVING);
        return;
    }
    if (type == VGGI_PAGE) {
        paintEditPage(painter, widget, pen);
    } else if (type == VGGI_CONTAINER) {
        paintSpread(painter, true);
    } else if (!option || !widget) {
        // Region elements are drawn by their page, inside its native bracket.
        int textState;
        {
            // stateText is read under m_lock, as reenderContent also does, and the copy is used
            // after the lock is released.
            std::lock_guard<std::mutex> lock(m_lock);
            textState = stateText;
        }
        // Text is drawn over the content and the source layer over both.
        reenderContent(vertexes, contentVertexes, textureVertexes, maxSizePx, maxSizeContentPx);
        if (textState != 0)
            text.render(rect, scaleTotal, colorR, colorG, colorB, opacity);
        reenderTexture(vertexes, textureVertexes, maxSizePx);
    }
}

void CVGGraphicsItem::paintSpread(QPainter *painter, bool shadows)
{
    // The sheet reaches 5 units past the bounds on every side. Its shadow goes under the white
    // fill, and a second shadow on the bounds inset by 1 unit goes on top of it.
    const QRectF sheet = rectBounding.adjusted(-5, -5, 5, 5);
    if (shadows && makeup)
        makeup->drawShadow(painter, sheet, 1.0);
    painter->fillRect(sheet, Qt::white);
    if (shadows && makeup)
        makeup->drawShadow(painter, rectBounding.adjusted(1, 1, -1, -1), 1.0);
}

// The pen is taken by value, so the colour and width set here do not reach the caller's pen.
void CVGGraphicsItem::paintOutlineAndGutter(QPainter *painter, QPen pen)
{
    pen.setColor(kOutline);
    pen.setWidthF(1.0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rectBounding);
    if (makeup)
        makeup->f1(painter, rectBounding, firstPage, lastPage, scaleTotal, 1.0);
}

void CVGGraphicsItem::paintOverviewPage(QPainter *painter, const QPen &pen)
{
    CVGGraphicsItem *spread = getParent();
    // The label is hidden while the page or its spread is being removed.
    if (labelImage && stateDel != VGGI_REMOVING && !(spread && spread->stateDel == VGGI_REMOVING))
        drawLabel(painter);
    // fadePreview sets the preview's opacity; the painter's old opacity is put back right after
    // the image is drawn.
    const double a = fadePreview;
    const bool hasImage = previewImage() != nullptr;
    if (hasImage && a > 0.0) {
        const double old = painter->opacity();
        painter->setOpacity(a);
        painter->drawImage(rectBounding, preview->image);
        painter->setOpacity(old);
    }
    paintOutlineAndGutter(painter, pen);
    // The wait sign fades out as the preview fades in: with a = 0.25 it is drawn at 0.75. This
    // applies only when there is a preview image.
    if (a < 1.0 && hasImage)
        painter->setOpacity(1.0 - a);
    if (makeup && showsWaitSign())
        makeup->drawWait1(painter, QRectF(rectBounding.center() - QPointF(25, 25), QSizeF(48, 48)), 1.0);
}

void CVGGraphicsItem::paintEditPage(QPainter *painter, QWidget *widget, const QPen &pen)
{
    if (labelImage)
        drawLabel(painter);
    // Between beginNativePainting and endNativePainting all drawing is raw OpenGL; QPainter takes
    // over again for the lines, outline and margin field.
    painter->beginNativePainting();

    // Widget pixels, y down; the painter's device is the widget in the page
    // view and the framebuffer object when painting off screen.
    const QPaintDevice *device = painter->device() ? painter->device() : widget;
    // With no device the projection collapses to 0×0.
    const double dw = device ? device->width() : 0;
    const double dh = device ? device->height() : 0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Swapping bottom and top makes y grow downwards as in widget pixels; the wide depth range
    // keeps any z from being clipped.
    glOrtho(0, dw, dh, 0, -999999, 999999);
    glMatrixMode(GL_MODELVIEW);
    const QTransform t = painter->transform();
    // The QTransform is laid out column-major, with m13, m23 and m33 in the w row. Perspective
    // parts of the painter's transform therefore carry over, and z passes through unchanged.
    const GLdouble m[16] = {t.m11(), t.m12(), 0, t.m13(), t.m21(), t.m22(), 0, t.m23(),
                            0,       0,       1, 0,       t.dx(),  t.dy(),  0, t.m33()};
    glLoadMatrixd(m);

    glShadeModel(GL_FLAT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The paint engine may leave its own stencil mask and scissor behind.
    glDisable(GL_SCISSOR_TEST);
    // Every stencil bit is writable and cleared to 0. GL_ALWAYS with GL_REPLACE then writes 1
    // wherever the page quad and its content are drawn.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);

    // The page background is opaque, whatever alpha bgColor has.
    glColor4d(bgColor.redF(), bgColor.greenF(), bgColor.blueF(), 1.0);
    glBegin(GL_QUADS);
    for (const QPointF &p : vertexes)
        glVertex2d(p.x(), p.y());
    glEnd();

    reenderContent(vertexes, contentVertexes, textureVertexes, maxSizePx, maxSizeContentPx);

    const QList<QGraphicsItem *> children = childItems();
    if (!children.isEmpty()) {
        // Children draw only where the page is.
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        for (QGraphicsItem *child : children) {
            // Each child is drawn in its own position and rotation about z; the push and pop
            // restore the page's matrix for the next child.
            glPushMatrix();
            glTranslated(child->pos().x(), child->pos().y(), 0);
            glRotated(child->rotation(), 0, 0, 1);
            child->paint(painter, nullptr, nullptr);
            glPopMatrix();
        }
    }
    // The source layer is drawn last, above the children.
    reenderTexture(vertexes, textureVertexes, maxSizePx);
    painter->endNativePainting();

    QPen linePen = pen;
    linePen.setWidthF(1.0);
    // Going through vgTruncInt turns NaN into 0 and clamps huge bounds to the int range.
    const int top = vgTruncInt(rectBounding.top());
    const int left = vgTruncInt(rectBounding.left());
    const int height = vgTruncInt(rectBounding.height());
    const int width = vgTruncInt(rectBounding.width());
    for (const CVGGILine &line : vLines) {
        linePen.setColor(line.color);
        painter->setPen(linePen);
        // A position in page units is scaled by scaleView and offset from the left edge: position
        // 10, scaleView 2 and left 100 give x = 120.
        const int x = vgTruncInt(line.position * scaleView + rectBounding.left());
        painter->drawLine(x, top, x, top + height);
    }
    for (const CVGGILine &line : hLines) {
        linePen.setColor(line.color);
        painter->setPen(linePen);
        const int y = vgTruncInt(line.position * scaleView + rectBounding.top());
        painter->drawLine(left, y, left + width, y);
    }
    paintOutlineAndGutter(painter, pen);

    // redField is the outer and inner rectangle pair built by updateRedField; filling it paints
    // only the margin band, faded by fadeRedField.
    if (redFieldVisible && makeup) {
        const double old = painter->opacity();
        painter->setOpacity(fadeRedField);
        QPen marginPen = pen;
        marginPen.setColor(kMarginPen);
        painter->fillPath(redField, makeup->patternBrush);
        painter->strokePath(redField, marginPen);
        painter->setOpacity(old);
    }
}

void CVGGraphicsItem::reenderContent(const QPointF quad[4], const QPointF cc[4], const QPointF mc[4], int, int)
{
    // Without a GL helper nothing is drawn.
    if (!gl)
        return;
    int contentState, textState;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        contentState = stateContent;
        textState = stateText;
    }
    const TexInfo &content = m_content.applied;
    // Content is drawn only when a load was started, the texture and its applied info are both
    // loaded, and at least one content coordinate is non-zero.
    const bool contentReady = contentState != VGGI_LOAD_NONE && textureContent && textureContent->loaded
        && content.loaded && usable(cc);
    // The alpha mask comes from the source layer, and only when that layer has alpha; it goes to
    // texture unit 1.
    const bool useMask = textureSrc && textureSrc->loaded && m_src.applied.hasAlpha;

    QGLShaderProgram *program = gl->program.get();
    // If the program fails to bind, its uniforms are skipped but the quads are still drawn.
    const bool programBound = program && program->bind();
    if (programBound) {
        setPictureUniforms(*program, quad, useMask);
        program->setUniformValue("op_alpha", GLfloat(1.0 - fadeSource));
    }
    bool maskBound = useMask && textureSrc->bindAlpha(GL_TEXTURE1);

    bool placeholderDrawn = false;
    if (showPlaceholder && type == VGGI_REGION) {
        const bool empty = textState == 0 && !contentReady;
        // The placeholder shows when there is no text and the content is absent or still fading
        // in. With fadeContent 0.4 it shows at alpha 0.6 under the content.
        const bool skip = (!empty && vgFuzzyEqual(fadeContent, 1.0)) || textState != 0;
        if (!skip) {
            gl->glBindDef(GL_TEXTURE0, 0);
            const double alpha = empty ? 1.0 : 1.0 - fadeContent;
            // One tile repeat per 32 units of the drawn size.
            const double u = rectBounding.width() / 64;
            const double v = rectBounding.height() / 64;
            const QPointF tile[4] = {QPointF(-u, v), QPointF(-u, -v), QPointF(u, -v), QPointF(u, v)};
            glColor4d(1, 1, 1, alpha);
            drawQuad(*gl, quad, tile, maskBound ? mc : nullptr);

            // The sign texture is chosen by a failed load first, then a text kind, otherwise the
            // default.
            const int sign = contentState == VGGI_LOAD_FAILED ? 3 : kind == VGGI_KIND_TEXT ? 2 : 1;
            gl->glBindDef(GL_TEXTURE0, sign);
            glPushMatrix();
            glRotated(-rotation(), 0, 0, 1);  // the sign stays upright
            // The 64-unit sign shrinks when the smaller side is under 100: a 50×200 element gives
            // s = 0.5 and a 32-unit sign.
            const double s = std::min(rectBounding.width() / 100, rectBounding.height() / 100);
            if (s < 1.0)
                glScaled(s, s, 1);
            const QPointF signCoords[4] = {QPointF(0, 1), QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)};
            const QPointF signQuad[4] = {QPointF(-32, 32), QPointF(-32, -32), QPointF(32, -32), QPointF(32, 32)};
            drawQuad(*gl, signQuad, signCoords, maskBound ? mc : nullptr);
            glPopMatrix();
            placeholderDrawn = true;
        }
    }

    bool contentBound = false;
    if (contentReady) {
        if (programBound)
            program->setUniformValue("mirr", mirrorExtent(mirror, content.scaleX, content.scaleY));
        // If binding fails, the content is drawn without texture coordinates.
        contentBound = textureContent->bind(GL_TEXTURE0);
        // The mask bind is tried a second time when the first try failed.
        if (useMask && !maskBound)
            maskBound = textureSrc->bindAlpha(GL_TEXTURE1);
        glColor4d(colorR, colorG, colorB, opacity * fadeContent);
        drawQuad(*gl, quad, contentBound ? cc : nullptr, maskBound ? mc : nullptr);
    }

    // Unit 0 is disabled only when this call bound a texture to it.
    if ((contentReady && contentBound) || (!contentReady && placeholderDrawn))
        gl->glDisableTexture(GL_TEXTURE0);
    if (maskBound)
        gl->glDisableTexture(GL_TEXTURE1);
    // A page keeps the program: its children and its source layer bind and
    // release it themselves.
    if (type == VGGI_REGION && program)
        program->release();
}

void CVGGraphicsItem::reenderTexture(const QPointF quad[4], const QPointF coords[4], int)
{
    // The layer's opacity is its own opacity times its fade.
    if (gl)
        drawSourceLayer(*gl, textureSrc, quad, coords, opacitySource * fadeSource);
}

void CVGGraphicsItem::updatePolygonVertexes(const QRectF &r, QPointF out[4]) const
{
    // Region elements get one more unit on every side: the shader softens the
    // outermost two.
    quadCorners(r, type == VGGI_REGION ? 1.0 : 0.0, out);
}

void CVGGraphicsItem::updateTextureVertexes(QPointF out[4]) const
{
    const TexInfo &info = m_src.applied;
    // Without a loaded source texture the corners are left as they were.
    if (!textureSrc || !info.loaded)
        return;
    textureCorners(info.scaleX, info.scaleY, out);
}

bool CVGGraphicsItem::updateContentVertexes(const QRectF &itemRect, const QRectF &c, QPointF out[4]) const
{
    const TexInfo &info = m_content.applied;
    if (!textureContent || !info.loaded)
        return false;
    const double W = itemRect.width();
    const double H = itemRect.height();
    // A zero item size would make the corners meaningless, so the content is reported as not
    // drawable.
    if (std::fabs(W) <= 1e-12 || std::fabs(H) <= 1e-12)
        return false;
    // The texture coordinates divide by the content size: a side of 0 leaves
    // the content undrawn.
    if (std::fabs(c.width()) <= 1e-12 || std::fabs(c.height()) <= 1e-12 || !vgFinite(c))
        return false;
    contentCorners(W, H, c, rotationContent, info.scaleX, info.scaleY, out);
    return true;
}
