// The one soft blur of the editor: the decoration painter's shadow pieces and
// the popups' drop shadow both use it.
#ifndef VGBLUR_H
#define VGBLUR_H

#include <QImage>
#include <QRect>

// A copy of `image`, converted to 32-bit premultiplied ARGB, in which the part
// of `rect` inside the image is blurred by an exponential (recursive) filter in
// 4-bit fixed point: a column pass down, a row pass right, a column pass up and
// a row pass left. `radius` picks the strength (below 1 leaves the pixels as
// they are, above 17 is the softest); `alphaOnly` treats only the alpha byte.
QImage vgBlurred(const QImage &image, const QRect &rect, int radius, bool alphaOnly);

// The filter strength, 1 (softest) to 16 (none), for a radius.
int vgBlurStrength(int radius);

#endif // VGBLUR_H
