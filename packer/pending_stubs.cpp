// Temporary: failing stand-ins until the image library's entry points land.
#include "pending_imagelib.h"

// Always returns false, after setting every output to unknown, zero or none, so a caller never
// reads an unset value.
bool getStreamParams(CVGBaseStreamInput *, _VG_IM_FMT &format, int &width, int &height, _VG_IM_COLOR &layout,
                     CCDCTData *)
{
    format = VG_FMT_UNKNOWN;
    width = height = 0;
    layout = VG_IM_NONE;
    return false;
}

// Fails the same way, clearing the source and output sizes and layouts; `image` is left as it was.
bool decodeStream(CVGBaseStreamInput *, _VG_IM_FMT &format, int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout,
                  lvgptr_2 &, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout, CCDCTData *, int, _VG_IM_COLOR,
                  bool)
{
    format = VG_FMT_UNKNOWN;
    srcWidth = srcHeight = outWidth = outHeight = 0;
    srcLayout = outLayout = VG_IM_NONE;
    return false;
}

// Fails with only outLayout set, and nothing is written to the output stream.
bool encodeStream(const lvgptr_2 &, int, int, _VG_IM_COLOR, CVGBaseStreamOutput *, _VG_IM_FMT, _VG_IM_COLOR &outLayout,
                  CCDCTData *, int, int)
{
    outLayout = VG_IM_NONE;
    return false;
}
