// Decoded pixel planes of the image library as a QImage without a copy: the
// image takes the plane over and frees it (free()) when its last copy goes.
// Shared by the pool's thumbnails and previews and the page view's commands.
// Any thread.
#ifndef VGQIMAGE_H
#define VGQIMAGE_H

#include "imagelib/vgimage.h"

#include <QImage>

// Layouts: grey -> Format_Grayscale8, RGB (bytes R, G, B) -> Format_RGB888,
// BGRA -> Format_ARGB32; BGRA with a mask plane -> Format_ARGB32 of the
// colour plane (the mask plane is freed). Rows are packed (width x channels
// bytes). A null image, and the holder emptied, for any other layout, a
// non-positive size or a plane smaller than the size needs.
QImage qimageFromPlanes(lvgptr_2 &planes, int width, int height, _VG_IM_COLOR layout);

#endif // VGQIMAGE_H
