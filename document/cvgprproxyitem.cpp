// CVGPRProxyItem: the tree, the geometry setters and the derived geometry.
#include "cvgprproxyitem.h"

#include "cvgprpreview.h"
#include "cvgprproxyitem_p.h"

#include <render/cvggl.h>
#include <render/cvgtexture.h>

#include <QTransform>

#include <algorithm>

using namespace previewnode;

// Passing a parent adds this node to the parent's children, and that parent's destructor then
// deletes it.
CVGPRProxyItem::CVGPRProxyItem(CVGStorage *storage_, CVGGL *gl_, CVGPRProxyItem *parent_)
    : gl(gl_), storage(storage_), parent(parent_), text(gl_)
{
    if (parent)
        parent->addChild(this);
}

CVGPRProxyItem::~CVGPRProxyItem()
{
    delete texture;
    texture = nullptr;
    delete textureContent;
    textureContent = nullptr;
    delete preview;
    preview = nullptr;
    // The child list is taken out and cleared before the children are deleted, so the whole
    // subtree goes with its root.
    const QList<CVGPRProxyItem *> owned = children;
    children.clear();
    qDeleteAll(owned);
}

bool CVGPRProxyItem::addChild(CVGPRProxyItem *child)
{
    // Null and duplicate children are refused, so a node appears in its parent's list at most
    // once.
    if (!child || children.contains(child))
        return false;
    children.append(child);
    return true;
}

CVGPRProxyItem *CVGPRProxyItem::getParent(VGGIType wanted)
{
    // The walk starts at the node itself, so a node of the wanted type returns itself; it yields
    // null when no ancestor matches.
    for (CVGPRProxyItem *node = this; node; node = node->parent)
        if (node->type == wanted)
            return node;
    return nullptr;
}

void CVGPRProxyItem::setOrderGlobal(int order)
{
    orderGlobal = order;
    // Only page nodes recompute the flags. A page missing from its parent's list gets index -1, so
    // both flags end false. Among three children, index 2 gives last true and first false; a sole
    // child gets both true.
    if (type != VGGI_PAGE)
        return;
    firstInParent = lastInParent = false;
    if (!parent)
        return;
    const int index = parent->children.indexOf(this);
    firstInParent = index == 0;
    lastInParent = index >= 0 && index == parent->children.size() - 1;
}

// --- geometry setters --------------------------------------------------------

void CVGPRProxyItem::setRect(const QRectF &value)
{
    // Setters that change the size also refresh the children's derived geometry, while moves
    // (setPos, setX, setY) refresh only this node.
    if (fuzzyEqual(value, rect))
        return;
    rect = value;
    updateMetrics();
    updateMetricsChild();
}

void CVGPRProxyItem::setPos(const QPointF &value)
{
    if (pointEqual(value, rect.topLeft()))
        return;
    rect.moveTopLeft(value);
    updateMetrics();
}

void CVGPRProxyItem::setSize(const QSizeF &value)
{
    if (fuzzyEqual(value, rect.size()))
        return;
    rect.setSize(value);
    updateMetrics();
    updateMetricsChild();
}

void CVGPRProxyItem::setX(double value)
{
    // Single-value setters compare exactly, so even a tiny change recomputes; the rect and size
    // setters skip near-equal values through fuzzyEqual.
    if (value == rect.x())
        return;
    rect.moveLeft(value);
    updateMetrics();
}

void CVGPRProxyItem::setY(double value)
{
    if (value == rect.y())
        return;
    rect.moveTop(value);
    updateMetrics();
}

void CVGPRProxyItem::setWidth(double value)
{
    if (value == rect.width())
        return;
    rect.setWidth(value);
    updateMetrics();
    updateMetricsChild();
}

void CVGPRProxyItem::setHeight(double value)
{
    if (value == rect.height())
        return;
    rect.setHeight(value);
    updateMetrics();
    updateMetricsChild();
}

void CVGPRProxyItem::setRotation(double value)
{
    if (value == rotation)
        return;
    rotation = value;
    updateMetrics();
}

void CVGPRProxyItem::setRectContent(const QRectF &value)
{
    if (fuzzyEqual(value, rectContent))
        return;
    rectContent = value;
    updateMetrics();
}

void CVGPRProxyItem::setPosContent(const QPointF &value)
{
    if (pointEqual(value, rectContent.topLeft()))
        return;
    rectContent.moveTopLeft(value);
    updateMetrics();
}

void CVGPRProxyItem::setSizeContent(const QSizeF &value)
{
    if (fuzzyEqual(value, rectContent.size()))
        return;
    rectContent.setSize(value);
    updateMetrics();
}

void CVGPRProxyItem::setXContent(double value)
{
    if (value == rectContent.x())
        return;
    rectContent.moveLeft(value);
    updateMetrics();
}

void CVGPRProxyItem::setYContent(double value)
{
    if (value == rectContent.y())
        return;
    rectContent.moveTop(value);
    updateMetrics();
}

void CVGPRProxyItem::setWidthContent(double value)
{
    if (value == rectContent.width())
        return;
    rectContent.setWidth(value);
    updateMetrics();
}

void CVGPRProxyItem::setHeightContent(double value)
{
    if (value == rectContent.height())
        return;
    rectContent.setHeight(value);
    updateMetrics();
}

void CVGPRProxyItem::setRotationContent(double value)
{
    if (value == rotationContent)
        return;
    rotationContent = value;
    updateMetrics();
}

void CVGPRProxyItem::setScaleContent(double value)
{
    if (value == scaleContent)
        return;
    scaleContent = value;
    updateMetrics();
}

// --- scales --------------------------------------------------------------------

// Region nodes (type 0) keep their scale; the engine makes every node a page
// node, so preview nodes take scale changes.
void CVGPRProxyItem::setScale(double value)
{
    // Children receive the product of this node's scale and its parent scale. With scale 2 and
    // scaleParent 0.5, each child gets scaleParent 1.
    if (value == scale || type == VGGI_REGION)
        return;
    scale = value;
    updateMetrics();
    for (CVGPRProxyItem *child : qAsConst(children))
        child->setScaleParent(scale * scaleParent, false);
}

void CVGPRProxyItem::setScaleParent(double value, bool force)
{
    // force skips both the region exemption and the equality check, and it is passed on down the
    // whole subtree.
    if (!force && (type == VGGI_REGION || value == scaleParent))
        return;
    scaleParent = value;
    updateMetrics();
    for (CVGPRProxyItem *child : qAsConst(children))
        child->setScaleParent(scale * scaleParent, force);
}

void CVGPRProxyItem::updateScaleChild(bool force)
{
    // Pushes the current product to every child, for instance after children were added once the
    // scales were already set.
    for (CVGPRProxyItem *child : qAsConst(children))
        child->setScaleParent(scale * scaleParent, force);
}

// --- derived geometry ------------------------------------------------------------

void CVGPRProxyItem::updateMetrics()
{
    // Positions scale by the parent scale only, sizes by both scales. A 100x50 rect with scale 2
    // and scaleParent 0.5 gives sizeScale 1 and a centred rect of (-50, -25, 100, 50).
    const double positionScale = scaleParent;
    const double sizeScale = scale * scaleParent;
    // The node part is recomputed only when the rect or either scale changed. The content part
    // below additionally compares the content rect, its scales and its rotation.
    const bool nodeSame = fuzzyEqual(rect, m_cachedRect) && positionScale == m_cachedScaleParent
        && sizeScale == m_cachedScale;
    const double w = rect.width() * sizeScale;
    const double h = rect.height() * sizeScale;
    if (!nodeSame) {
        m_cachedRect = rect;
        m_cachedScaleParent = positionScale;
        m_cachedScale = sizeScale;
        m_rectCentred = QRectF(-w / 2, -h / 2, w, h);
        updatePolygonVertexes(m_rectCentred, polygonVertexes);
        updateTextureVertexes(textureVertexes);
        // sizeInt comes from the unscaled rect.
        sizeInt = QSize(wholeUnits(rect.width()), wholeUnits(rect.height()));
    }

    // Without a content texture requested, the content geometry is never derived.
    if (textureContentState == LOAD_NONE)
        return;
    // Content is placed at the node's full scale, and its size is further multiplied by
    // scaleContent.
    const double contentPositionScale = scale * scaleParent;
    const double contentSizeScale = scaleContent * contentPositionScale;
    if (nodeSame && fuzzyEqual(rectContent, m_cachedRectContent)
        && contentPositionScale == m_cachedContentPositionScale && contentSizeScale == m_cachedContentSizeScale
        && rotationContent == m_cachedRotationContent)
        return;
    m_cachedRectContent = rectContent;
    m_cachedContentPositionScale = contentPositionScale;
    m_cachedContentSizeScale = contentSizeScale;
    m_cachedRotationContent = rotationContent;
    m_rectContentCentred = contentRectAt(m_rectCentred.width(), m_rectCentred.height(), contentPositionScale,
                                         contentSizeScale);
    updateContentVertexes(m_rectCentred, m_rectContentCentred, contentVertexes);
}

void CVGPRProxyItem::updateMetricsChild()
{
    for (CVGPRProxyItem *child : qAsConst(children))
        child->updateMetrics();
}

QRectF CVGPRProxyItem::contentRectAt(double w, double h, double positionScale, double sizeScale) const
{
    // The content rect at the position scale, in centre coordinates, grown or
    // shrunk by the content scale about its own middle.
    const double cx = rectContent.x();
    const double cy = rectContent.y();
    const double cw = rectContent.width();
    const double ch = rectContent.height();
    // Example: rectContent (10, 20, 40, 30), position scale 1, size scale 2, w 100, h 60. This
    // gives x = 10 - 50 - 20 = -60, y = 20 - 30 - 15 = -25 and a size of 80x60. The middle stays
    // at x = -20, as before.
    return QRectF(cx * positionScale - w / 2 - (cw * sizeScale - cw * positionScale) / 2,
                  cy * positionScale - h / 2 - (ch * sizeScale - ch * positionScale) / 2, cw * sizeScale,
                  ch * sizeScale);
}

void CVGPRProxyItem::updatePolygonVertexes(const QRectF &r, QPointF out[4]) const
{
    // Bottom-left, top-left, top-right, bottom-right on the picture; a region
    // node's quad is one unit larger on every side.
    const double e = type == VGGI_REGION ? 1.0 : 0.0;
    out[0] = QPointF(r.left() - e, r.bottom() + e);
    out[1] = QPointF(r.left() - e, r.top() - e);
    out[2] = QPointF(r.right() + e, r.top() - e);
    out[3] = QPointF(r.right() + e, r.bottom() + e);
}

void CVGPRProxyItem::updateTextureVertexes(QPointF out[4]) const
{
    // Until the texture is loaded, the previous coordinates are left untouched.
    if (!texture || !texture->loaded)
        return;
    // The texture coordinates run from 0 to the texture's scaleX and scaleY, not always to 1.
    const double s = texture->scaleX;
    const double t = texture->scaleY;
    out[0] = QPointF(0, t);
    out[1] = QPointF(0, 0);
    out[2] = QPointF(s, 0);
    out[3] = QPointF(s, t);
}

void CVGPRProxyItem::updateContentVertexes(const QRectF &nodeRect, const QRectF &c, QPointF out[4]) const
{
    // Until the content texture is loaded, the previous content coordinates are left untouched.
    if (!textureContent || !textureContent->loaded)
        return;
    const double w = nodeRect.width();
    const double h = nodeRect.height();
    const double cw = c.width();
    const double ch = c.height();
    // The coordinates divide by the content size: an empty or non-finite
    // content rect maps nothing.
    if (w == 0.0 || h == 0.0 || cw == 0.0 || ch == 0.0 || !std::isfinite(w) || !std::isfinite(h)
        || !std::isfinite(cw) || !std::isfinite(ch) || !std::isfinite(c.x()) || !std::isfinite(c.y()))
        return;
    // The node's corners from its top-left corner, taken relative to the
    // content centre, turned back by the content rotation, moved to the
    // content's top-left corner, divided by its size and scaled to the
    // texture's extents. The last call applies first.
    QTransform m;
    // Example: with no rotation and content exactly covering the node (c.x = -w/2, cw = w), the
    // translations cancel. The corner (cw, ch) then maps to (scaleX, scaleY) and (0, 0) maps to
    // (0, 0).
    m.scale(textureContent->scaleX / cw, textureContent->scaleY / ch);
    m.translate(cw / 2, ch / 2);
    m.rotate(-rotationContent);
    m.translate(-cw / 2 - (w / 2 + c.x()), -ch / 2 - (h / 2 + c.y()));
    m.scale(w / cw, h / ch);
    // The corners come in the same order as the polygon vertexes, so each quad corner meets its
    // own texture coordinate.
    out[0] = m.map(QPointF(0, ch));
    out[1] = m.map(QPointF(0, 0));
    out[2] = m.map(QPointF(cw, 0));
    out[3] = m.map(QPointF(cw, ch));
}

double CVGPRProxyItem::getWidthContentSrc() const
{
    // Reads 0 until the content texture has finished loading.
    return textureContent && textureContentState == LOAD_DONE ? textureContent->srcWidth : 0.0;
}

double CVGPRProxyItem::getHeightContentSrc() const
{
    return textureContent && textureContentState == LOAD_DONE ? textureContent->srcHeight : 0.0;
}

QSizeF CVGPRProxyItem::getSizeContentSrc() const
{
    return QSizeF(getWidthContentSrc(), getHeightContentSrc());
}
