/*
 * Stores a photo's printed size and derives each pixel count from the current dpi, clamped by
 * pixelsFor().
 */
#include "cdximage.h"

#include <QtGlobal>
#include <cmath>

CDXImage::CDXImage() = default;

void CDXImage::setWidth(float mm)
{
    width = mm;
    widthPx = pixelsFor(mm, dpi);
}

void CDXImage::setHeight(float mm)
{
    height = mm;
    heightPx = pixelsFor(mm, dpi);
}

int CDXImage::pixelsFor(float mm, int dpi)
{
    // 50.8 mm at 300 dpi gives 600 pixels.
    const double px = double(mm) * (double(dpi) / 25.4);
    const double limit = double(1 << 30);
    if (!(px > 0))  // also NaN
        return 0;
    if (px >= limit)
        return 1 << 30;
    return qRound(px);
}
