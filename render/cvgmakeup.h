// The decoration painter shared by the page view, the pool and the page-strip
// controls: drop shadows, gutter bands, check boxes, the wait sign and the
// margin pattern, prepared once and then only drawn. GUI thread only.
#ifndef CVGMAKEUP_H
#define CVGMAKEUP_H

#include <QBrush>
#include <QImage>
#include <QRect>
#include <QRectF>

class QPainter;

class CVGMakeup
{
public:
    CVGMakeup();
    ~CVGMakeup();
    CVGMakeup(const CVGMakeup &) = delete;
    CVGMakeup &operator=(const CVGMakeup &) = delete;

    // A 32-bit premultiplied copy of `image` with `rect` (clipped to the image) blurred.
    QImage blurred(const QImage &image, const QRect &rect, int radius, bool alphaOnly);

    // A frame 20 px wide around `rect`, 12 px outside and 8 px inside it.
    void drawShadow(QPainter *painter, const QRectF &rect, double opacity);
    // The gutter bands of a page, `scale` * 10 units wide; leaves the painter's
    // smooth-pixmap hint and opacity changed.
    void f1(QPainter *painter, const QRectF &rect, bool skipLeft, bool skipRight, double scale, double opacity);
    void drawCheck1(QPainter *painter, const QRectF &rect, double);
    void drawCheck2(QPainter *painter, const QRectF &rect, double);
    // Leaves the painter rotated by waitAngle degrees.
    void drawWait1(QPainter *painter, const QRectF &rect, double);

    int shadowSize = 20;
    int shadowOutset = 12;
    QImage shadowTop;
    QImage shadowBottom;
    QImage shadowLeft;
    QImage shadowRight;
    QImage shadowTopLeft;
    QImage shadowTopRight;
    QImage shadowBottomLeft;
    QImage shadowBottomRight;
    QImage gutterLeft;
    QImage gutterRight;
    QImage checkOn;
    QImage checkOff;
    QImage waitImage;
    double waitAngle = 0.0;  // degrees; advanced by the root window's timer
    // Set by drawWait1; the root window's tick reads and clears it.
    bool waitDrawn = false;
    QBrush patternBrush;
};

#endif // CVGMAKEUP_H
