/*
 * Outline of one snap target. calcSnapPoints places the 23 points in the outline's own coordinates
 * from its size and rotation, and decides from the item whether it is a page and has half-page
 * lines. Only a page's points are shown. Size changes also rebuild the four bands, paint fills the
 * target according to the geometry control's snap mode, and a fade that ends near zero hides the
 * outline.
 */
#include "cvgctrlgeomprivaceitem.h"

#include "ctrlgeometry.h"
#include "cvgctrlgeom.h"
#include "cvgctrlgeomprivace.h"
#include "cvgctrlpoint.h"

#include <render/cvggraphicsitem.h>

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <cmath>

CVGCtrlGeomPrivaceItem::CVGCtrlGeomPrivaceItem(CVGCtrlGeomPrivace *layer)
    : CVGCtrlItem(layer), targets(layer)
{
    setAcceptedMouseButtons(Qt::NoButton);
    marksSelection = false;
    for (int i = 0; i < 23; ++i) {
        // Each point is a 1 by 1 rect centred on its position and carries its index; all start
        // hidden and disabled.
        snapPoints[i] = new CVGCtrlPoint(this, QRectF(-0.5, -0.5, 1, 1), i, 0);
        snapPoints[i]->image = &layer->pointImage;
        snapPoints[i]->setEnabled(false);
        snapPoints[i]->setVisible(false);
    }
}

void CVGCtrlGeomPrivaceItem::calcSnapPoints()
{
    const double r = rotation();
    const double hw = halfSize.width();
    const double hh = halfSize.height();
    // bounds is the scene-aligned box of the rotated rect, still about the centre: a 100 by 50
    // rect at 90 degrees gives (-25, -50, 50, 100).
    bounds = QTransform().rotate(r).mapRect(rectLocal);
    const QTransform back = QTransform().rotate(-r);
    const QRectF &B = bounds;
    const QPointF box[9] = {QPointF(0, 0),
                            B.topLeft(),
                            QPointF(0, B.top()),
                            B.topRight(),
                            QPointF(B.right(), 0),
                            B.bottomRight(),
                            QPointF(0, B.bottom()),
                            B.bottomLeft(),
                            QPointF(B.left(), 0)};
    snapPoints[0]->setPos(box[0]);
    for (int i = 1; i <= 8; ++i) {
        // Rotating by -r brings the box's points into the outline's own coordinates, so after the
        // item's rotation they lie on the scene-aligned box; turning each point by -r keeps its
        // picture upright.
        snapPoints[i]->setPos(back.map(box[i]));
        snapPoints[i]->setRotation(-r);
    }
    auto away = [r](double a) { return std::abs(r - a) > 0.1; };
    // The own corners and edge middles, clockwise from top-left, are placed only when the angle is
    // more than 0.1 degree from 0, 90, 180, 270 and 360; otherwise they keep their last places.
    if (away(0) && away(90) && away(180) && away(270) && away(360)) {
        const QPointF own[8] = {QPointF(-hw, -hh), QPointF(0, -hh), QPointF(hw, -hh), QPointF(hw, 0),
                                QPointF(hw, hh),   QPointF(0, hh),  QPointF(-hw, hh), QPointF(-hw, 0)};
        for (int i = 0; i < 8; ++i)
            snapPoints[9 + i]->setPos(own[i]);
    }
    for (int i = 17; i <= 22; ++i)
        snapPoints[i]->setPos(0, 0);
    isPage = item && item->type == CVGGraphicsItem::VGGI_PAGE;
    alwaysShown = isPage;
    hasHalfLines = false;
    if (isPage) {
        CVGGraphicsItem *spread = item->getParent(CVGGraphicsItem::VGGI_CONTAINER);
        hasHalfLines = spread && spread->pagesPerContainer != 2;
    }
    if (hasHalfLines) {
        // Half lines run through the middle of each half: a page 200 wide (hw 100) gets points at
        // x = 50 and x = -50, each at the top edge, the middle and the bottom edge.
        snapPoints[17]->setPos(hw / 2, 0);
        snapPoints[18]->setPos(hw / 2, -hh);
        snapPoints[19]->setPos(hw / 2, hh);
        snapPoints[20]->setPos(-hw / 2, 0);
        snapPoints[21]->setPos(-hw / 2, -hh);
        snapPoints[22]->setPos(-hw / 2, hh);
    }
    for (int i = 0; i <= 8; ++i) {
        snapPoints[i]->setEnabled(alwaysShown);
        snapPoints[i]->setVisible(alwaysShown);
    }
    for (int i = 9; i <= 16; ++i) {
        snapPoints[i]->setEnabled(false);
        snapPoints[i]->setVisible(false);
    }
    const bool half = alwaysShown && hasHalfLines;
    for (int i = 17; i <= 22; ++i) {
        snapPoints[i]->setEnabled(half);
        snapPoints[i]->setVisible(half);
    }
    // Set last, so all 23 points show either the page picture or the target picture, matching
    // isPage.
    QImage *picture = isPage ? &targets->pagePointImage : &targets->pointImage;
    for (CVGCtrlPoint *p : snapPoints)
        p->image = picture;
}

void CVGCtrlGeomPrivaceItem::updateMetricEvent()
{
    const QRectF R = rectLocal;
    // Each band is 16 thick across its edge: for rectLocal (-50, -25, 100, 50), bandTop spans y
    // -33 to -17, bandLeft x -57 to -41 and bandRight x 41 to 57.
    bandTop = QRectF(R.x(), R.y() - 8, R.width(), 16);
    bandBottom = QRectF(R.x(), R.y() + R.height() - 8, R.width(), 16);
    bandLeft = QRectF(R.x() - 7, R.y(), 16, R.height());
    bandRight = QRectF(R.x() + R.width() - 9, R.y(), 16, R.height());
    calcSnapPoints();
}

void CVGCtrlGeomPrivaceItem::updateRotationEvent()
{
    calcSnapPoints();
}

void CVGCtrlGeomPrivaceItem::animOpaqCompliteEvent()
{
    CVGCtrlItem::animOpaqCompliteEvent();
    // The base class runs first; an outline faded to within 0.01 of zero is then hidden and
    // disabled.
    if (std::abs(opacity()) <= 0.01) {
        QGraphicsItem::setEnabled(false);
        QGraphicsItem::setVisible(false);
    }
}

void CVGCtrlGeomPrivaceItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    CVGCtrlGeom *geom = targets ? targets->geom.data() : nullptr;
    // Pages draw nothing, and no outline draws once the geometry control is gone.
    if (isPage || !geom)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    auto bands = [&] {
        painter->drawTiledPixmap(bandTop, geom->contentLineH, QPointF(0, 0));
        painter->drawTiledPixmap(bandBottom, geom->contentLineH, QPointF(0, 0));
        painter->drawTiledPixmap(bandLeft, geom->contentLineV, QPointF(0, 0));
        painter->drawTiledPixmap(bandRight, geom->contentLineV, QPointF(0, 0));
    };
    if (geom->snapModeUsed == 2) {
        painter->drawTiledPixmap(rectLocal, geom->targetFill, QPointF(0, 0));
        bands();
    } else if (geom->snapModeUsed == 1) {
        painter->save();
        // In mode 1 the painter is turned back by the item's angle, so the fill and the 2 pixel
        // translucent black border cover the scene-aligned bounds; the bands are added only when
        // the target is rotated.
        painter->rotate(-rotation());
        painter->drawTiledPixmap(bounds, geom->targetFill, QPointF(0, 0));
        QPen pen(QColor(0, 0, 0, 150));
        pen.setWidth(2);
        painter->setPen(pen);
        painter->drawRect(bounds);
        painter->restore();
        if (rotation() != 0.0)
            bands();
    }
}
