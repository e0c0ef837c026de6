// CVGGraphicsItem: geometry setters, the derived metrics, scale propagation
// and the end-value getters. GUI thread. Values that are not finite (a NaN
// from a file, an infinite formula result) are refused: the old value stays.
#include "cvggraphicsitem.h"

#include "cvggimetricanim.h"
#include "cvggraphicsitem_p.h"
#include "cvgtexture.h"

#include <algorithm>
#include <cmath>

namespace {

// A region element in overview is not drawn: its scales wait for the spread
// to enter editing, which forces them down.
bool scalesFrozen(const CVGGraphicsItem *item)
{
    // True only for a region in overview. Every scale setter checks this first, and setScaleParent
    // checks it unless forced. A forced propagation is therefore the only path that changes a
    // frozen region's scales.
    return item->type == CVGGraphicsItem::VGGI_REGION && item->mode == CVGGraphicsItem::VGGI_MODE_OVERVIEW;
}

// Scales origin and size alike. For example, (10, 20, 30, 40) at 2 gives (20, 40, 60, 80).
QRectF scaled(const QRectF &r, double s)
{
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

} // namespace

// Like every setter here, this ignores input that is non-finite or fuzzily equal to the current
// value. A size change also refreshes the children, because each child's centerPos is built from
// this item's rectBounding.
void CVGGraphicsItem::setRect(const QRectF &r)
{
    if (!vgFinite(r) || vgFuzzyEqual(r, rect))
        return;
    rect = r;
    updateMetrics();
    updateMetricsChild();
}

// Position setters leave the children alone. rectBounding is centred on the origin and depends
// only on size and scale, and Qt carries the children along with the parent's position.
void CVGGraphicsItem::setX(double x)
{
    if (!vgFinite(x) || vgFuzzyEqual(x, rect.x()))
        return;
    rect.moveLeft(x);
    updateMetrics();
}

void CVGGraphicsItem::setY(double y)
{
    if (!vgFinite(y) || vgFuzzyEqual(y, rect.y()))
        return;
    rect.moveTop(y);
    updateMetrics();
}

void CVGGraphicsItem::setPos(const QPointF &p)
{
    if (!vgFinite(p) || vgFuzzyEqual(p, rect.topLeft()))
        return;
    rect.moveTopLeft(p);
    updateMetrics();
}

void CVGGraphicsItem::setWidth(double w)
{
    if (!vgFinite(w) || vgFuzzyEqual(w, rect.width()))
        return;
    rect.setWidth(w);
    updateMetrics();
    updateMetricsChild();
}

void CVGGraphicsItem::setHeight(double h)
{
    if (!vgFinite(h) || vgFuzzyEqual(h, rect.height()))
        return;
    rect.setHeight(h);
    updateMetrics();
    updateMetricsChild();
}

void CVGGraphicsItem::setSize(const QSizeF &s)
{
    if (!vgFinite(s) || vgFuzzyEqual(s, rect.size()))
        return;
    rect.setSize(s);
    updateMetrics();
    updateMetricsChild();
}

// Refreshes only this item. Qt applies a parent's rotation to its children through the item
// transform.
void CVGGraphicsItem::setRotation(double degrees)
{
    if (!vgFinite(degrees) || vgFuzzyEqual(degrees, rotation()))
        return;
    QGraphicsItem::setRotation(degrees);
    updateMetrics();
}

// Content setters change only this item's content metrics. None of them touches the children.
void CVGGraphicsItem::setRectContent(const QRectF &r)
{
    if (!vgFinite(r) || vgFuzzyEqual(r, rectContent))
        return;
    rectContent = r;
    updateMetrics();
}

void CVGGraphicsItem::setXContent(double x)
{
    if (!vgFinite(x) || vgFuzzyEqual(x, rectContent.x()))
        return;
    rectContent.moveLeft(x);
    updateMetrics();
}

void CVGGraphicsItem::setYContent(double y)
{
    if (!vgFinite(y) || vgFuzzyEqual(y, rectContent.y()))
        return;
    rectContent.moveTop(y);
    updateMetrics();
}

void CVGGraphicsItem::setWidthContent(double w)
{
    if (!vgFinite(w) || vgFuzzyEqual(w, rectContent.width()))
        return;
    rectContent.setWidth(w);
    updateMetrics();
}

void CVGGraphicsItem::setHeightContent(double h)
{
    if (!vgFinite(h) || vgFuzzyEqual(h, rectContent.height()))
        return;
    rectContent.setHeight(h);
    updateMetrics();
}

void CVGGraphicsItem::setPosContent(const QPointF &p)
{
    if (!vgFinite(p) || vgFuzzyEqual(p, rectContent.topLeft()))
        return;
    rectContent.moveTopLeft(p);
    updateMetrics();
}

void CVGGraphicsItem::setSizeContent(const QSizeF &s)
{
    if (!vgFinite(s) || vgFuzzyEqual(s, rectContent.size()))
        return;
    rectContent.setSize(s);
    updateMetrics();
}

void CVGGraphicsItem::setRotationContent(double degrees)
{
    if (!vgFinite(degrees) || vgFuzzyEqual(degrees, rotationContent))
        return;
    rotationContent = degrees;
    updateMetrics();
}

void CVGGraphicsItem::setScaleContent(double s)
{
    if (!vgFinite(s) || vgFuzzyEqual(s, scaleContent))
        return;
    scaleContent = s;
    updateMetrics();
}

// After this item's metrics, the new scale times scaleParent is pushed down the tree without
// force.
void CVGGraphicsItem::setScale(double s)
{
    if (scalesFrozen(this) || !vgFinite(s) || vgFuzzyEqual(s, scale))
        return;
    scale = s;
    updateMetrics();
    updateScaleChild(false);
}

void CVGGraphicsItem::setScale(double s, double v)
{
    if (scalesFrozen(this) || !vgFinite(s) || !vgFinite(v))
        return;
    if (vgFuzzyEqual(s, scale) && vgFuzzyEqual(v, scaleView))
        return;
    scale = s;
    scaleView = v;
    updateMetrics();
    updateScaleChild(false);
}

// The texture scale is stored only when s or v differ from the current values. With both equal, a
// new t alone is dropped and the children keep the old one.
void CVGGraphicsItem::setScale(double s, double v, double t)
{
    if (scalesFrozen(this) || !vgFinite(s) || !vgFinite(v) || !vgFinite(t))
        return;
    if (vgFuzzyEqual(s, scale) && vgFuzzyEqual(v, scaleView))
        return;
    scale = s;
    scaleView = v;
    scaleTexture = t;
    updateMetrics();
    updateScaleChild(false);
}

void CVGGraphicsItem::setScaleView(double v)
{
    if (scalesFrozen(this) || !vgFinite(v) || vgFuzzyEqual(v, scaleView))
        return;
    scaleView = v;
    updateMetrics();
    updateScaleChild(false);
}

// A frozen region refuses the move as well. The children's scales are pushed only when the scale
// or view scale differs, so a pure move leaves the subtree alone.
void CVGGraphicsItem::setPosAndScale(const QPointF &p, double s, double v)
{
    if (scalesFrozen(this) || !vgFinite(p) || !vgFinite(s) || !vgFinite(v))
        return;
    const bool scaleDiffers = !vgFuzzyEqual(s, scale) || !vgFuzzyEqual(v, scaleView);
    if (!scaleDiffers && vgFuzzyEqual(p, rect.topLeft()))
        return;
    rect.moveTopLeft(p);
    scale = s;
    scaleView = v;
    updateMetrics();
    if (scaleDiffers)
        updateScaleChild(false);
}

// f is a fraction of the rect's size. For example, f = (0.1, 0, 0.5, 1) on a 200×100 rect gives
// rectClip (20, 0, 100, 100). The result reflects the rect size at the time of the call.
void CVGGraphicsItem::setRectClipRaw(const QRectF &f)
{
    if (!vgFinite(f))
        return;
    rectClipRaw = f;
    rectClip = QRectF(f.x() * rect.width(), f.y() * rect.height(), f.width() * rect.width(),
                      f.height() * rect.height());
}

void CVGGraphicsItem::setRectClipRawByTexture()
{
    const TexInfo &info = m_src.applied;
    // The clip is the whole item (0, 0, 1, 1) unless a source texture exists and its applied info
    // reports alpha; then the clip is the alpha rect.
    setRectClipRaw(textureSrc && info.hasAlpha ? info.alphaRect : QRectF(0, 0, 1, 1));
}

void CVGGraphicsItem::updateMetricsChild()
{
    for (QGraphicsItem *child : childItems())
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
            c->updateMetrics();
}

// Each child gets this item's texture scale as is, and scale × scaleParent as its parent scale, so
// scales multiply down the tree. With a root scale of 2 (parent 1) and a child scale of 3, the
// child's scaleParent is 2 and the grandchild's is 6. The view scale passes down unchanged.
void CVGGraphicsItem::updateScaleChild(bool force)
{
    for (QGraphicsItem *child : childItems()) {
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child)) {
            c->scaleTexture = scaleTexture;
            c->setScaleParent(scale * scaleParent, scaleView, force);
        }
    }
}

void CVGGraphicsItem::setScaleParent(double parentScale, double viewScale, bool force)
{
    if (!vgFinite(parentScale) || !vgFinite(viewScale))
        return;
    // Without force, the descent stops at the first child whose values are unchanged, and that
    // child's descendants are not visited. With force, both checks are skipped and force is passed
    // on, so the whole subtree is rewritten.
    if (!force) {
        if (scalesFrozen(this))
            return;
        if (vgFuzzyEqual(parentScale, scaleParent) && vgFuzzyEqual(viewScale, scaleView))
            return;
    }
    scaleParent = parentScale;
    scaleView = viewScale;
    updateMetrics();
    updateScaleChild(force);
}

void CVGGraphicsItem::updateMetrics()
{
    // Runs on every call, because the bounding rect may change below.
    prepareGeometryChange();
    CVGGraphicsItem *parent = getParent();
    // For example, scaleView 0.5 with scaleParent 2 gives scaleViewParent 1, and an own scale of 3
    // then gives scaleTotal 3.
    scaleViewParent = scaleView * scaleParent;
    scaleTotal = scale * scaleViewParent;

    bool changed = false;
    // The item's own metrics are recomputed only when the rect or either combined scale moved
    // since the last pass, or on the first pass.
    if (!m_metricsValid || !vgFuzzyEqual(rect, m_lastRect) || !vgFuzzyEqual(scaleViewParent, m_lastViewParent)
        || !vgFuzzyEqual(scaleTotal, m_lastTotal)) {
        m_metricsValid = true;
        m_lastRect = rect;
        m_lastViewParent = scaleViewParent;
        m_lastTotal = scaleTotal;

        const QSizeF size = rect.size();
        rectView = scaled(rect, scaleViewParent);
        rectTotal = scaled(rect, scaleTotal);
        halfSizeView = QPointF(size.width() / 2 * scaleViewParent, size.height() / 2 * scaleViewParent);
        halfSizeTotal = QPointF(size.width() / 2 * scaleTotal, size.height() / 2 * scaleTotal);
        rectViewCentered = QRectF(-halfSizeView, size * scaleViewParent);
        // The item's Qt position is its centre, so its bounds are centred on the origin. A 100×50
        // rect at total scale 2 gives (-100, -50, 200, 100).
        rectBounding = QRectF(-halfSizeTotal, size * scaleTotal);
        // A spread's position is not scaled.
        centerPos = parent ? parent->rectBounding.topLeft() + rect.topLeft() * scaleViewParent + halfSizeView
                           : rect.topLeft() + halfSizeView;
        // Example: parent bounds top-left (-100, -50), rect top-left (10, 20), scaleViewParent 2
        // and size 40×30 give halfSizeView (40, 30) and centerPos (-40, 20). The base setter is
        // used because the item's own setPos edits rect.
        QGraphicsItem::setPos(centerPos);
        maxSizePx = vgPixels(std::max(rectBounding.width(), rectBounding.height()));
        updatePolygonVertexes(rectBounding, vertexes);
        updateTextureVertexes(textureVertexes);

        // The preview is the rect at scaleTexture pixels per unit, capped at 1024 on its long side
        // with the aspect kept. For example, 300×150 at 8 gives 2400×1200, then 1024×512; a tall
        // 100×200 gives 512×1024.
        double w = scaleTexture * size.width();
        double h = scaleTexture * size.height();
        if (std::max(w, h) > 1024.0) {
            // The ratio from the size itself: the scaled sides may overflow.
            const double ratio = size.width() / size.height();
            if (w > h) {
                h = 1024.0 / ratio;
                w = 1024.0;
            } else {
                w = ratio * 1024.0;
                h = 1024.0;
            }
        }
        maxSizePreview = vgPixels(std::max(w, h));
        sizePreview = QSize(vgPixels(w), vgPixels(h));
        updateRedField();
        changed = true;
    }

    int contentState;
    {
        // The loader thread writes stateContent under m_lock, so it is read under the same lock.
        std::lock_guard<std::mutex> lock(m_lock);
        contentState = stateContent;
    }
    if (contentState != VGGI_LOAD_NONE) {
        const double ct = scaleTotal;
        const double cd = scaleContent * ct;
        // Content is recomputed when anything feeding it changed, or whenever the item's own
        // metrics just changed.
        if (changed || !m_contentValid || !vgFuzzyEqual(rectContent, m_lastContent)
            || !vgFuzzyEqual(ct, m_lastContentTotal) || !vgFuzzyEqual(cd, m_lastContentDraw)
            || !vgFuzzyEqual(rotationContent, m_lastRotationContent)) {
            m_contentValid = true;
            m_lastContent = rectContent;
            m_lastContentTotal = ct;
            m_lastContentDraw = cd;
            m_lastRotationContent = rotationContent;
            scaleContentTotal = ct;
            scaleContentDraw = cd;
            rectContentView = scaled(rectContent, ct);
            rectContentScaled = scaled(rectContent, cd);
            // rectContentLocal places the content at total scale in the item's centred
            // coordinates. rectContentDraw keeps that centre and resizes by the content scale, so
            // content scale grows about the centre. For example, content (0, 0, 10, 10), ct 2,
            // halfSizeTotal (20, 20) and scaleContent 1.5 give local (-20, -20, 20, 20) and draw
            // (-25, -25, 30, 30).
            rectContentLocal = QRectF(rectContent.topLeft() * ct - halfSizeTotal, rectContent.size() * ct);
            const QSizeF drawSize = rectContent.size() * cd;
            rectContentDraw = QRectF(rectContentLocal.center() - QPointF(drawSize.width() / 2, drawSize.height() / 2),
                                     drawSize);
            maxSizeContentPx = vgPixels(std::max(rectContentDraw.width(), rectContentDraw.height()));
            m_contentDrawable = updateContentVertexes(rectBounding, rectContentDraw, contentVertexes);
            if (!m_contentDrawable) {
                // A zero-sided content rect shows nothing rather than stale coordinates.
                for (QPointF &p : contentVertexes)
                    p = QPointF();
            }

            // upscale compares the content rect with the picture's size at the page's dpi, divided
            // by 25.4 per millimetre. At 254 dpi a 1000-pixel-wide picture spans 100, so 150 wide
            // gives 1.5 and badSize 1. Without a page, 200 dpi is used. When there is no content
            // texture or there is a style, both values keep their old state.
            if (textureContent && !styleContent) {
                const CVGGraphicsItem *page = type == VGGI_PAGE ? this : parent;
                const int resolution = page ? page->dpi : 200;
                const int W = m_content.applied.srcWidth;
                const int H = m_content.applied.srcHeight;
                if (W == 0 || H == 0 || resolution == 0) {
                    upscale = 1.0;
                    badSize = 0;
                } else {
                    const double d = resolution / 25.4;
                    upscale = std::max(rectContent.width() / (W / d), rectContent.height() / (H / d));
                    badSize = upscale > 1.0 ? 1 : 0;
                }
            }
            changed = true;
        }
    }
    // Runs even when nothing was recomputed, storing the preview pixel sizes that the loader
    // thread reads.
    notePreviewNeed();
    if (changed)
        update();
}

// The Static getters return where the item ends up. While the animation runs, an active channel
// gives its target; otherwise the current value is returned.
QRectF CVGGraphicsItem::getRectStatic() const
{
    QRectF r = rect;
    if (animMetric && animMetric->running) {
        if (animMetric->active[CVGGIMetricAnim::ActiveTranslate])
            r.moveTopLeft(animMetric->posTo);
        if (animMetric->active[CVGGIMetricAnim::ActiveSize])
            r.setSize(animMetric->sizeTo);
    }
    return r;
}

QPointF CVGGraphicsItem::getPosStatic() const
{
    if (animMetric && animMetric->running && animMetric->active[CVGGIMetricAnim::ActiveTranslate])
        return animMetric->posTo;
    return rect.topLeft();
}

double CVGGraphicsItem::getScaleStatic() const
{
    // One ActiveScale channel covers both the own scale and the view scale, so the per-value
    // change flag picks out which one moves.
    if (animMetric && animMetric->running && animMetric->active[CVGGIMetricAnim::ActiveScale]
        && animMetric->change[CVGGIMetricAnim::Scale])
        return animMetric->scaleTo;
    return scale;
}

double CVGGraphicsItem::getScaleViewStatic() const
{
    if (animMetric && animMetric->running && animMetric->active[CVGGIMetricAnim::ActiveScale]
        && animMetric->change[CVGGIMetricAnim::ViewScale])
        return animMetric->viewTo;
    return scaleView;
}

double CVGGraphicsItem::getRotationStatic() const
{
    if (animMetric && animMetric->running && animMetric->active[CVGGIMetricAnim::ActiveRotate])
        return animMetric->rotationTo;
    return rotation();
}

// Sums each ancestor's end rotation up to the root. An ancestor that is not a CVGGraphicsItem adds
// its current rotation.
double CVGGraphicsItem::getRotationTotalStatic() const
{
    double sum = 0.0;
    for (const QGraphicsItem *item = this; item; item = item->parentItem()) {
        auto *g = dynamic_cast<const CVGGraphicsItem *>(item);
        sum += g ? g->getRotationStatic() : item->rotation();
    }
    return normalizeRotation(sum);
}

QRectF CVGGraphicsItem::getRectContentStatic() const
{
    QRectF r = rectContent;
    if (animMetric && animMetric->running) {
        if (animMetric->active[CVGGIMetricAnim::ActiveContentTranslate])
            r.moveTopLeft(animMetric->contentPosTo);
        if (animMetric->active[CVGGIMetricAnim::ActiveContentSize])
            r.setSize(animMetric->contentSizeTo);
    }
    return r;
}

double CVGGraphicsItem::getRotationContentStatic() const
{
    if (animMetric && animMetric->running && animMetric->active[CVGGIMetricAnim::ActiveContentRotate])
        return animMetric->contentRotationTo;
    return rotationContent;
}

double CVGGraphicsItem::getScaleContentStatic() const
{
    if (animMetric && animMetric->running && animMetric->active[CVGGIMetricAnim::ActiveContentScale])
        return animMetric->contentScaleTo;
    return scaleContent;
}

// Uses current rotations only, ignoring any running animation.
double CVGGraphicsItem::getRotationTotal() const
{
    double sum = 0.0;
    for (const QGraphicsItem *item = this; item; item = item->parentItem())
        sum += item->rotation();
    return normalizeRotation(sum);
}

// Folds an angle into one turn. Fuzzy 360 gives 0, a value already inside (0, 360) or exactly 0 is
// kept, and -90 gives 270. Beyond those cases the fractional turn is used: 725 gives 5, and -400
// gives -40, then 320.
double CVGGraphicsItem::normalizeRotation(double r)
{
    if (vgFuzzyEqual(r, 360.0))
        return 0.0;
    if (r == 0.0 || (r > 0.0 && r < 360.0))
        return r;
    if (vgFuzzyEqual(r, -360.0))
        return 360.0 + r;
    if (r > -360.0 && r < 0.0)
        return 360.0 + r;
    const double turns = r / 360.0;
    double result = (turns - std::trunc(turns)) * 360.0;
    if (result < 0.0)
        result += 360.0;
    return result;
}
