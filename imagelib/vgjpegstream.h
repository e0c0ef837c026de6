// JPEG stream functions: the image library's layouts on top of the JPEG codec.
#ifndef VGJPEGSTREAM_H
#define VGJPEGSTREAM_H

#include "vgimage.h"
#include "vgstream.h"

// True when the stream starts (after 0xFF fill bytes) with SOI; the position is restored.
bool isStreamJPEG(CVGBaseStreamInput *input);

// Size and layout (VG_IM_GRAY or VG_IM_RGB) from the header; the position is restored.
bool getStreamJPEGParams(CVGBaseStreamInput *input, int &width, int &height, _VG_IM_COLOR &layout);

// Decodes into `image` (freed first). A metric > 0 lets baseline and progressive
// files decode reduced by 1/2, 1/4 or 1/8 in the DCT domain, never below the metric.
bool decodeStreamJPEG(CVGBaseStreamInput *input, int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout,
                      lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout,
                      int metric, _VG_IM_COLOR wanted);

// Writes a baseline JFIF file with the given quality and density (dpi).
bool encodeStreamJPEG(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout,
                      CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout,
                      int quality, int dpi, _VG_IM_COLOR wanted);

#endif // VGJPEGSTREAM_H
