#include "vgblur.h"

int vgBlurStrength(int radius)
{
    static const int kStrength[17] = {14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};
    if (radius < 1)
        return 16;
    if (radius > 17)
        return 1;
    return kStrength[radius - 1];
}

namespace {

// One pass along `count` pixels starting at `p`, `step` bytes apart, over the
// bytes [firstByte, lastByte] of each pixel. The first pixel keeps its value.
inline void blurLine(uchar *p, int count, qptrdiff step, int firstByte, int lastByte, int strength)
{
    int acc[4];
    for (int c = firstByte; c <= lastByte; ++c)
        acc[c] = p[c] << 4;
    for (int i = 1; i < count; ++i) {
        p += step;
        for (int c = firstByte; c <= lastByte; ++c) {
            acc[c] += ((p[c] << 4) - acc[c]) * strength / 16;
            p[c] = uchar(acc[c] >> 4);
        }
    }
}

} // namespace

QImage vgBlurred(const QImage &image, const QRect &rect, int radius, bool alphaOnly)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect r = rect.intersected(result.rect());
    const int strength = vgBlurStrength(radius);
    if (r.isEmpty() || strength == 16)
        return result;

    // Alpha is the fourth byte of a pixel in memory on little-endian machines.
    const int firstByte = alphaOnly ? 3 : 0;
    const int lastByte = 3;
    const qptrdiff line = result.bytesPerLine();
    uchar *origin = result.bits() + r.top() * line + r.left() * 4;
    const int w = r.width();
    const int h = r.height();

    for (int x = 0; x < w; ++x)  // columns, downwards
        blurLine(origin + x * 4, h, line, firstByte, lastByte, strength);
    for (int y = 0; y < h; ++y)  // rows, rightwards
        blurLine(origin + y * line, w, 4, firstByte, lastByte, strength);
    for (int x = 0; x < w; ++x)  // columns, upwards
        blurLine(origin + (h - 1) * line + x * 4, h, -line, firstByte, lastByte, strength);
    for (int y = 0; y < h; ++y)  // rows, leftwards
        blurLine(origin + y * line + (w - 1) * 4, w, -4, firstByte, lastByte, strength);
    return result;
}
