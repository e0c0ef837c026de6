// Plane-level helpers: fills, channel moves, texture canvases and resampling.
#ifndef VGPIXEL_H
#define VGPIXEL_H

#include "vgimage.h"

#include <cstdint>

// Constant fills of a caller-owned plane (row step width * channels).
// The value's bytes from the most significant down are the pixel's bytes 0..3.
bool setConstToImage(unsigned char *plane, int width, int height, _VG_IM_COLOR color, uint32_t value);
bool setConstChanToImage(unsigned char *plane, int width, int height, _VG_IM_COLOR color,
                         _VG_IM_CHAN chan, unsigned char value);

// Channel moves of 3- and 4-channel planes. Returned planes are malloc'ed.
unsigned char *getChanFromImage(const unsigned char *plane, int width, int height, _VG_IM_COLOR color,
                                _VG_IM_CHAN chan);
bool setChanToImgage(unsigned char *plane, const unsigned char *chanPlane, int width, int height,
                     _VG_IM_COLOR color, _VG_IM_CHAN chan);
unsigned char *getRGBFromRGBAImage(const unsigned char *plane, int width, int height);

// Texture canvases. The destination's old planes are freed; it may be the
// source itself. On failure it is left empty.
bool getP2Image(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst,
                int &canvasWidth, int &canvasHeight);
bool getAlignPageImage(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst);
// As getAlignPageImage, into the caller's main plane (a mapped pixel-buffer
// object), which `dst.data` only borrows: the caller sets `dst.data` back to
// null before `dst` is reset or destroyed. The mask plane of a
// VG_IM_BGRA_MASK image is new in `dst.ext`, owned by `dst`. On failure
// `dst.data` is dropped (not freed) and `dst` left empty.
bool convertAlignPageImage(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst);

// Resampling. The destination's old planes are freed; it may be the source
// itself. On failure it is left empty.
// To a metric: the larger side becomes `metric`, aspect kept.
bool resizeImage(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst,
                 int &newWidth, int &newHeight, int metric, bool fast);
// To an exact size.
bool resizeImage(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst,
                 int newWidth, int newHeight, bool fast);

#endif // VGPIXEL_H
