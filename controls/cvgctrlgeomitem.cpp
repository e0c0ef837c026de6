// CVGCtrlGeomItem: handles, their layout and visibility, and painting. The
// snap-line markers are placed in cvgctrlgeom_snap.cpp.
#include "cvgctrlgeomitem.h"

#include "ctrlgeometry.h"
#include "cvgctrlanchor.h"
#include "cvgctrlgeom.h"
#include "cvgctrlgeomopaqanim.h"
#include "cvgctrlpoint.h"

#include <render/cvggraphicsitem.h>

#include <QCursor>
#include <QPainter>
#include <QTransform>

CVGCtrlGeomItem::CVGCtrlGeomItem(CVGCtrl *layer, CVGCtrlGeom *g)
    : CVGCtrlItem(layer), geom(g)
{
    // Every anchor is created with this item as its parent and with a pointing-hand cursor.
    auto make = [this] {
        auto *a = new CVGCtrlAnchor(this);
        a->setCursor(Qt::PointingHandCursor);
        return a;
    };
    rotateAnchor = make();
    topAnchor = make();
    rightAnchor = make();
    bottomAnchor = make();
    leftAnchor = make();
    topLeftScaleAnchor = make();
    topRightScaleAnchor = make();
    bottomLeftScaleAnchor = make();
    bottomRightScaleAnchor = make();
    topLeftAnchor = make();
    topRightAnchor = make();
    bottomLeftAnchor = make();
    bottomRightAnchor = make();
    contentMoveAnchor = make();
    contentRotateAnchor = make();
    contentScaleAnchor = make();
    for (int i = 0; i < 12; ++i) {
        // Odd indexes get tall, thin markers and even indexes get wide, flat ones; getSnapMetrics
        // relies on this split. Markers start disabled and hidden.
        const QRectF r = i % 2 ? QRectF(-4, -2500, 8, 5000) : QRectF(-2500, -4, 5000, 8);
        snapLines[i] = new CVGCtrlPoint(this, r, i, 1);
        snapLines[i]->setEnabled(false);
        snapLines[i]->setVisible(false);
    }
}

CVGCtrlGeomItem::~CVGCtrlGeomItem()
{
    // contentOpaqAnim is created lazily by startAnimContentOpaq.
    delete contentOpaqAnim;
}

QList<CVGCtrlAnchor *> CVGCtrlGeomItem::anchors() const
{
    // Sixteen anchors in a fixed order. updateAnhorsStateEvent removes the three content anchors
    // from this list to get the frame handles.
    return {rotateAnchor,        topAnchor,           rightAnchor,         bottomAnchor,
            leftAnchor,          topLeftScaleAnchor,  topRightScaleAnchor, bottomLeftScaleAnchor,
            bottomRightScaleAnchor, topLeftAnchor,    topRightAnchor,      bottomLeftAnchor,
            bottomRightAnchor,   contentMoveAnchor,   contentRotateAnchor, contentScaleAnchor};
}

bool CVGCtrlGeomItem::anhorIsTop(CVGCtrlAnchor *a) const
{
    // Each side test also counts the corner and scale anchors on that side; null gives false.
    return a && (a == topAnchor || a == topLeftAnchor || a == topRightAnchor || a == topLeftScaleAnchor
                 || a == topRightScaleAnchor);
}

bool CVGCtrlGeomItem::anhorIsLeft(CVGCtrlAnchor *a) const
{
    return a && (a == leftAnchor || a == topLeftAnchor || a == bottomLeftAnchor || a == topLeftScaleAnchor
                 || a == bottomLeftScaleAnchor);
}

bool CVGCtrlGeomItem::anhorIsRight(CVGCtrlAnchor *a) const
{
    return a && (a == rightAnchor || a == topRightAnchor || a == bottomRightAnchor || a == topRightScaleAnchor
                 || a == bottomRightScaleAnchor);
}

bool CVGCtrlGeomItem::anhorIsBottom(CVGCtrlAnchor *a) const
{
    return a && (a == bottomAnchor || a == bottomLeftAnchor || a == bottomRightAnchor || a == bottomLeftScaleAnchor
                 || a == bottomRightScaleAnchor);
}

bool CVGCtrlGeomItem::anhorIsScale(CVGCtrlAnchor *a) const
{
    return a && (a == topLeftScaleAnchor || a == topRightScaleAnchor || a == bottomLeftScaleAnchor
                 || a == bottomRightScaleAnchor);
}

bool CVGCtrlGeomItem::anhorIsAngular(CVGCtrlAnchor *a) const
{
    return a && (anhorIsScale(a) || a == topLeftAnchor || a == topRightAnchor || a == bottomLeftAnchor
                 || a == bottomRightAnchor);
}

bool CVGCtrlGeomItem::anhorIsAverage(CVGCtrlAnchor *a) const
{
    return a && (a == topAnchor || a == rightAnchor || a == bottomAnchor || a == leftAnchor);
}

bool CVGCtrlGeomItem::anhorIsContent(CVGCtrlAnchor *a) const
{
    return a && (a == contentMoveAnchor || a == contentRotateAnchor || a == contentScaleAnchor);
}

// A side maps to the opposite side. A corner or scale corner maps to the diagonal plain corner,
// never to a scale anchor. The rotate and content anchors give null.
CVGCtrlAnchor *CVGCtrlGeomItem::anhorAnti(CVGCtrlAnchor *a) const
{
    if (!a)
        return nullptr;
    if (a == topAnchor)
        return bottomAnchor;
    if (a == bottomAnchor)
        return topAnchor;
    if (a == leftAnchor)
        return rightAnchor;
    if (a == rightAnchor)
        return leftAnchor;
    if (a == topLeftAnchor || a == topLeftScaleAnchor)
        return bottomRightAnchor;
    if (a == topRightAnchor || a == topRightScaleAnchor)
        return bottomLeftAnchor;
    if (a == bottomLeftAnchor || a == bottomLeftScaleAnchor)
        return topRightAnchor;
    if (a == bottomRightAnchor || a == bottomRightScaleAnchor)
        return topLeftAnchor;
    return nullptr;
}

void CVGCtrlGeomItem::startAnimContentOpaq(double from, double to)
{
    // The animation is created on first use and reused after that.
    if (!contentOpaqAnim)
        contentOpaqAnim = new CVGCtrlGeomOpaqAnim(this);
    contentOpaqAnim->start(from, to);
}

void CVGCtrlGeomItem::animContentOpaqEvent(double value)
{
    // paint reads contentOpacity when drawing the content frame.
    contentOpacity = value;
    update();
}

void CVGCtrlGeomItem::updateMetricEvent()
{
    const double hw = halfSize.width();
    const double hh = halfSize.height();
    // Handles are placed about the centre: sides at edge midpoints, corners at corners, scale
    // anchors 10 further out diagonally, and rotate 40 above the top. With hw = 50 and hh = 30,
    // rotate sits at (0, -70) and topLeftScale at (-60, -40).
    rotateAnchor->setPos(0, -hh - 40);
    topAnchor->setPos(0, -hh);
    rightAnchor->setPos(hw, 0);
    bottomAnchor->setPos(0, hh);
    leftAnchor->setPos(-hw, 0);
    topLeftAnchor->setPos(-hw, -hh);
    topRightAnchor->setPos(hw, -hh);
    bottomLeftAnchor->setPos(-hw, hh);
    bottomRightAnchor->setPos(hw, hh);
    topLeftScaleAnchor->setPos(-hw - 10, -hh - 10);
    topRightScaleAnchor->setPos(hw + 10, -hh - 10);
    bottomLeftScaleAnchor->setPos(-hw - 10, hh + 10);
    bottomRightScaleAnchor->setPos(hw + 10, hh + 10);
    const QRectF R = rectLocal;
    // Each band is 16 wide and centred on one edge of rectLocal, for the tiled frame.
    bandTop = QRectF(R.x(), R.y() - 8, R.width(), 16);
    bandBottom = QRectF(R.x(), R.y() + R.height() - 8, R.width(), 16);
    bandLeft = QRectF(R.x() - 8, R.y(), 16, R.height());
    bandRight = QRectF(R.x() + R.width() - 8, R.y(), 16, R.height());
    const double y = rotateAnchor->pos().y();
    // The stem runs from just below the rotate anchor to just above the top edge. With y = -70 and
    // R.y() = -30, it spans -63 to -31.
    rotateStem = QRectF(-8, y + 7, 16, R.y() - y - 8);
    calcSnapLines();
}

void CVGCtrlGeomItem::updateRotationEvent()
{
    calcSnapLines();
}

void CVGCtrlGeomItem::updateContentEvent()
{
    // Content handles are placed only when there is an item.
    if (!item)
        return;
    const QRectF C = rectClipLocal;
    const QPointF c = C.center();
    contentMoveAnchor->setPos(c);
    // The base positions are a quarter height above and a quarter width right of the clip centre.
    // They are then turned about it by rotationContent, and the anchors are rotated too.
    contentRotateAnchor->basePos = QPointF(c.x(), c.y() - C.height() / 4);
    contentScaleAnchor->basePos = QPointF(c.x() + C.width() / 4, c.y());
    contentRotateAnchor->setPos(turnPoint(contentRotateAnchor->basePos, rotationContent, c));
    contentScaleAnchor->setPos(turnPoint(contentScaleAnchor->basePos, rotationContent, c));
    for (CVGCtrlAnchor *a : {contentMoveAnchor, contentRotateAnchor, contentScaleAnchor})
        a->QGraphicsItem::setRotation(rotationContent);
    // Stem rects have their origin at the content move anchor; paint rotates them by
    // rotationContent.
    contentRotateStem = QRectF(-8, 7 - C.height() / 4, 16, C.height() / 4 - 19);
    contentScaleStem = QRectF(12, -8, C.width() / 4 - 10, 16);
    // The shade starts at minus half the content size and is one unit smaller than
    // rectContentLocal on each side; the content bands lie on its edges.
    const QRectF S(-halfSizeContent.width(), -halfSizeContent.height(), rectContentLocal.width() - 1,
                   rectContentLocal.height() - 1);
    contentShade = S;
    contentBandTop = QRectF(S.x(), S.y() - 8, S.width(), 16);
    contentBandBottom = QRectF(S.x(), S.y() + S.height() - 9, S.width(), 16);
    contentBandLeft = QRectF(S.x() - 8, S.y(), 16, S.height());
    contentBandRight = QRectF(S.x() + S.width() - 9, S.y(), 16, S.height());
}

void CVGCtrlGeomItem::updateAnhorsStateEvent()
{
    if (!item || !geom)
        return;
    const QList<CVGCtrlAnchor *> content = {contentMoveAnchor, contentRotateAnchor, contentScaleAnchor};
    QList<CVGCtrlAnchor *> frameHandles = anchors();
    for (CVGCtrlAnchor *a : content)
        frameHandles.removeAll(a);
    const int load = item->stateContent;
    // Content counts as a picture unless its load state is NONE or FAILED.
    const bool hasPicture = load != CVGGraphicsItem::VGGI_LOAD_NONE && load != CVGGraphicsItem::VGGI_LOAD_FAILED;
    // A page shows only content handles, and only when there is a picture.
    if (item->type == CVGGraphicsItem::VGGI_PAGE) {
        for (CVGCtrlAnchor *a : qAsConst(frameHandles))
            a->setVisible(false);
        for (CVGCtrlAnchor *a : content)
            a->setVisible(hasPicture);
        return;
    }
    // Every handle is hidden while geom's mode is non-zero, or in a multi-selection not made
    // within it when this is not the multi-selection control.
    if (geom->mode != 0 || (geom->multiSelection && !geom->selInMultisel && geom->multiselControl != this)) {
        for (CVGCtrlAnchor *a : anchors())
            a->setVisible(false);
        return;
    }
    const bool fixedShape = item->kind == CVGGraphicsItem::VGGI_KIND_CLIPART
        || item->kind == CVGGraphicsItem::VGGI_KIND_GADGET;
    const QList<CVGCtrlAnchor *> sides = {topAnchor,    rightAnchor,    bottomAnchor,     leftAnchor,
                                          topLeftAnchor, topRightAnchor, bottomLeftAnchor, bottomRightAnchor};
    if (fixedShape) {
        // Clipart and gadgets lose their side and corner handles; their scale and rotate handles
        // are left as they were.
        for (CVGCtrlAnchor *a : sides)
            a->setVisible(false);
    } else {
        for (CVGCtrlAnchor *a : sides)
            a->setVisible(true);
        for (CVGCtrlAnchor *a : {topLeftScaleAnchor, topRightScaleAnchor, bottomLeftScaleAnchor,
                                 bottomRightScaleAnchor, rotateAnchor})
            a->setVisible(true);
    }
    for (CVGCtrlAnchor *a : content)
        a->setVisible(hasPicture && !fixedShape);
}

void CVGCtrlGeomItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!geom)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // True for any item type other than VGGI_REGION, so the frame bands are drawn only for a
    // region or when there is no item.
    const bool pageOrSpread = item && item->type != CVGGraphicsItem::VGGI_REGION;
    if (!pageOrSpread) {
        painter->drawTiledPixmap(bandTop, geom->frameTileH, QPointF(0, 0));
        painter->drawTiledPixmap(bandBottom, geom->frameTileH, QPointF(0, 0));
        painter->drawTiledPixmap(bandLeft, geom->frameTileV, QPointF(0, 0));
        painter->drawTiledPixmap(bandRight, geom->frameTileV, QPointF(0, 0));
    }
    if (rotateAnchor->isVisible())
        painter->drawTiledPixmap(rotateStem, geom->frameTileV, QPointF(0, 0));
    // Content stems are drawn at the content move anchor, in the content's rotated frame.
    if (contentMoveAnchor->isVisible()) {
        painter->save();
        painter->translate(contentMoveAnchor->pos());
        painter->rotate(rotationContent);
        painter->drawTiledPixmap(contentRotateStem, geom->frameTileV, QPointF(0, 0));
        painter->drawTiledPixmap(contentScaleStem, geom->frameTileH, QPointF(0, 0));
        painter->restore();
    }
    // contentOpacity follows the opacity animation.
    if (contentFrameShown) {
        painter->save();
        painter->setOpacity(contentOpacity);
        painter->translate(rectContentLocal.center());
        painter->rotate(rotationContent);
        painter->fillRect(contentShade, QColor(0, 0, 0, 50));
        painter->drawTiledPixmap(contentBandTop, geom->contentLineH, QPointF(0, 0));
        painter->drawTiledPixmap(contentBandBottom, geom->contentLineH, QPointF(0, 0));
        painter->drawTiledPixmap(contentBandLeft, geom->contentLineV, QPointF(0, 0));
        painter->drawTiledPixmap(contentBandRight, geom->contentLineV, QPointF(0, 0));
        painter->restore();
    }
    if (item && !item->styleContent) {
        const double r = item->upscale;
        // upscale picks image 11 to 15 by thresholds; an upscale of 1.15 gives 13. The image is
        // drawn 64 × 64, centred on the content move anchor, with this item's rotation undone.
        const int picture = r < 1.0 ? 11 : r < 1.1 ? 12 : r < 1.2 ? 13 : r < 1.3 ? 14 : 15;
        painter->save();
        painter->translate(contentMoveAnchor->pos());
        painter->rotate(-rotation());
        const QImage &gauge = geom->handleImages[picture];
        painter->drawImage(QRectF(-32, -32, 64, 64), gauge, QRectF(gauge.rect()));
        painter->restore();
    }
}
