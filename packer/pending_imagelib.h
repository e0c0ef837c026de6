// Temporary: the generic decode/encode entry points until they land in imagelib.
#ifndef PENDING_IMAGELIB_H
#define PENDING_IMAGELIB_H

#include "imagelib/imagelib.h"

// Only declared here, since the functions below take it by pointer.
class CCDCTData;

// Results come back through the reference parameters, and the return value reports success.
bool getStreamParams(CVGBaseStreamInput *input, _VG_IM_FMT &format, int &width, int &height, _VG_IM_COLOR &layout,
                     CCDCTData *texts);
// Both the source size and layout and those of the image produced come back, so the two may
// differ.
bool decodeStream(CVGBaseStreamInput *input, _VG_IM_FMT &format, int &srcWidth, int &srcHeight,
                  _VG_IM_COLOR &srcLayout, lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout,
                  CCDCTData *texts, int metric, _VG_IM_COLOR wanted, bool fast);
// The layout actually written comes back in outLayout.
bool encodeStream(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout, CVGBaseStreamOutput *output,
                  _VG_IM_FMT format, _VG_IM_COLOR &outLayout, CCDCTData *texts, int quality, int dpi);

#endif
