/*
 * Wraps the colour plane of an image library plane holder in a QImage whose cleanup frees it,
 * emptying the holder on every return path.
 */
#include "vgqimage.h"

#include <cstdlib>

namespace {
void freePlane(void *plane)
{
    std::free(plane);
}
} // namespace

QImage qimageFromPlanes(lvgptr_2 &planes, int width, int height, _VG_IM_COLOR layout)
{
    QImage::Format format = QImage::Format_Invalid;
    int channels = 0;
    switch (layout) {
    case VG_IM_GRAY:
        format = QImage::Format_Grayscale8;
        channels = 1;
        break;
    case VG_IM_RGB:
        format = QImage::Format_RGB888;
        channels = 3;
        break;
    case VG_IM_BGRA:
    case VG_IM_BGRA_MASK:
        format = QImage::Format_ARGB32;
        channels = 4;
        break;
    default:
        break;
    }
    // QImage takes bytes per line as an int, so a stride past INT32_MAX is refused; e.g. width 100
    // in RGB needs 300-byte rows and at least 300 × height bytes.
    const qint64 stride = qint64(width) * channels;
    if (channels == 0 || width <= 0 || height <= 0 || !planes.data || stride > INT32_MAX
        || qint64(planes.dataSize) < stride * height) {
        planes.reset();
        return QImage();
    }
    unsigned char *data = planes.data;
    // freePlane receives the plane pointer and runs when the last copy of the image goes.
    QImage image(data, width, height, int(stride), format, freePlane, data);
    if (image.isNull()) {
        planes.reset();
        return QImage();
    }
    // The image owns the colour plane now; only the mask plane stays to free.
    planes.data = nullptr;
    planes.dataSize = 0;
    planes.reset();
    return image;
}
