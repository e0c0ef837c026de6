/*
 * Builds every decoration image once in the constructor and afterwards only draws them. A thick
 * outline is blurred and cut into three shadow tiles, and the other five tiles are mirror images
 * of those. A fading gutter band is mirrored for the right side, and three images and a pattern
 * brush are loaded from resources. drawShadow stretches the edge tiles along a rectangle and
 * places the corner tiles at its corners. f1 draws the gutter bands, and the check and wait
 * methods draw a loaded image into a rectangle.
 */
#include "cvgmakeup.h"

#include "vgblur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

void vgInitRenderResources();

CVGMakeup::CVGMakeup()
{
    vgInitRenderResources();
    const int s = shadowSize;

    // The top and left sides of a thick outline, blurred into a soft edge.
    QImage outline(64, 64, QImage::Format_ARGB32);
    outline.fill(Qt::transparent);
    {
        QPainter p(&outline);
        p.setPen(QPen(QColor(0, 0, 0, 255), 3));
        // The rectangle starts 10 px in and runs past the 64 px image, so only its top and left
        // edges land inside. With s = 20, the top-left 20×20 cell holds the corner, the cell to
        // its right a stretch of top edge, and the cell below it a stretch of left edge.
        p.drawRect(10, 10, 64, 64);
    }
    const QImage soft = blurred(outline, outline.rect(), 6, true);
    shadowTop = soft.copy(s, 0, s, s);
    shadowLeft = soft.copy(0, s, s, s);
    shadowTopLeft = soft.copy(0, 0, s, s);
    // All eight tiles share one blur: bottom flips top vertically, right flips left horizontally,
    // and the corners flip the top-left tile one way or both.
    shadowBottom = shadowTop.mirrored(false, true);
    shadowRight = shadowLeft.mirrored(true, false);
    shadowTopRight = shadowTopLeft.mirrored(true, false);
    shadowBottomLeft = shadowTopLeft.mirrored(false, true);
    shadowBottomRight = shadowTopLeft.mirrored(true, true);

    gutterLeft = QImage(64, 64, QImage::Format_ARGB32);
    gutterLeft.fill(Qt::transparent);
    {
        QPainter p(&gutterLeft);
        QLinearGradient gradient(0, 0, 64, 0);
        gradient.setColorAt(0, QColor(0, 0, 0, 200));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        // Alpha falls from 200 at x = 0 to 0 at x = 64, and a faint 4 px line near the left edge
        // adds a crease; f1 stretches this image to the band width.
        p.fillRect(QRect(QPoint(0, 0), QPoint(63, 63)), gradient);
        p.setPen(QPen(QColor(0, 0, 0, 60), 4));
        p.drawLine(2, 0, 2, 64);
    }
    gutterRight = gutterLeft.mirrored(true, false);

    checkOn = QImage(QStringLiteral(":/Resources/ic11.png"));
    checkOff = QImage(QStringLiteral(":/Resources/ic12.png"));
    waitImage = QImage(QStringLiteral(":/Resources/w1.png"));
    patternBrush = QBrush(QImage(QStringLiteral(":/Resources/ic10.png")));
}

CVGMakeup::~CVGMakeup() = default;

QImage CVGMakeup::blurred(const QImage &image, const QRect &rect, int radius, bool alphaOnly)
{
    return vgBlurred(image, rect, radius, alphaOnly);
}

void CVGMakeup::drawShadow(QPainter *painter, const QRectF &rect, double opacity)
{
    const double s = shadowSize;
    const double o = shadowOutset;
    // k is the part of each tile that lies inside the rectangle: with s = 20 and o = 12, k = 8, so
    // every tile reaches 12 px out and 8 px in.
    const double k = s - o;
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // save and restore hand the painter back with its own hint and opacity, which f1 does not do.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setOpacity(opacity);
    // The edge tiles fill only the span between the corner tiles, 2k shorter than the side, so a
    // side of 16 or less gets its corners alone.
    if (w - 2 * k > 0) {
        painter->drawImage(QRectF(x + k, y - o, w - 2 * k, s), shadowTop);
        painter->drawImage(QRectF(x + k, y + h - k, w - 2 * k, s), shadowBottom);
    }
    if (h - 2 * k > 0) {
        painter->drawImage(QRectF(x - o, y + k, s, h - 2 * k), shadowLeft);
        painter->drawImage(QRectF(x + w - k, y + k, s, h - 2 * k), shadowRight);
    }
    painter->drawImage(QRectF(x - o, y - o, s, s), shadowTopLeft);
    painter->drawImage(QRectF(x + w - k, y - o, s, s), shadowTopRight);
    painter->drawImage(QRectF(x - o, y + h - k, s, s), shadowBottomLeft);
    painter->drawImage(QRectF(x + w - k, y + h - k, s, s), shadowBottomRight);
    painter->restore();
}

void CVGMakeup::f1(QPainter *painter, const QRectF &rect, bool skipLeft, bool skipRight, double scale,
                   double opacity)
{
    // Rectangles under 20 units in either direction get no gutter at all.
    if (rect.width() < 20 || rect.height() < 20)
        return;
    // The band width is truncated: scale 1.55 gives 15 units, and any scale under 0.1 gives 0.
    const int band = int(scale * 10);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setOpacity(opacity);
    if (!skipLeft)
        painter->drawImage(QRectF(rect.x(), rect.y(), band, rect.height()), gutterLeft);
    if (!skipRight)
        painter->drawImage(QRectF(rect.x() + rect.width() - band, rect.y(), band, rect.height()), gutterRight);
}

void CVGMakeup::drawCheck1(QPainter *painter, const QRectF &rect, double)
{
    painter->drawImage(rect, checkOn);
}

void CVGMakeup::drawCheck2(QPainter *painter, const QRectF &rect, double)
{
    painter->drawImage(rect, checkOff);
}

void CVGMakeup::drawWait1(QPainter *painter, const QRectF &rect, double)
{
    waitDrawn = true;
    // The rotation turns about the painter's current origin, not the centre of rect, and stays in
    // force after the call returns.
    painter->rotate(waitAngle);
    painter->drawImage(rect, waitImage);
}
