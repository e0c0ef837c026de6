// Format detection and the generic decode/encode entry points, with the PNG
// stream functions below them. Every function returns false on failure and
// leaves the reason in getLibVgErrorStr().
#ifndef VGFORMAT_H
#define VGFORMAT_H

#include "vgimage.h"
#include "vgjpegstream.h"
#include "vgstream.h"
#include "png/pngencoder.h"

class CCDCTData;

// The format at the stream's position (VG_FMT_UNKNOWN for a closed or
// unrecognised stream); the position is unchanged afterwards.
_VG_IM_FMT getStreamFormat(CVGBaseStreamInput *input);

// Size and layout without decoding (texts only for CDCT and CDCTMIP; may be
// null); the position is restored.
bool getStreamParams(CVGBaseStreamInput *input, _VG_IM_FMT &format, int &width, int &height, _VG_IM_COLOR &layout,
                     CCDCTData *texts);

// Decodes any supported stream into `image` (freed first). A non-zero metric
// gives an image whose larger side is exactly `metric` pixels; `wanted` 0
// keeps the source layout; `fast` picks linear resampling.
bool decodeStream(CVGBaseStreamInput *input, _VG_IM_FMT &format, int &srcWidth, int &srcHeight,
                  _VG_IM_COLOR &srcLayout, lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout,
                  CCDCTData *texts, int metric, _VG_IM_COLOR wanted, bool fast);
// The same, then attaches a grey mask decoded from `maskInput` when that
// stream is open, the image is BGRA and `wanted` is 0 or VG_IM_BGRA_MASK.
bool decodeStream(CVGBaseStreamInput *input, CVGBaseStreamInput *maskInput, _VG_IM_FMT &format, int &srcWidth,
                  int &srcHeight, _VG_IM_COLOR &srcLayout, lvgptr_2 &image, int &outWidth, int &outHeight,
                  _VG_IM_COLOR &outLayout, CCDCTData *texts, int metric, _VG_IM_COLOR wanted, bool fast);

// What decodeStream(input, ..., metric, wanted, fast) without a mask would
// announce to the go-on scope's reserve, read from the headers without
// decoding: an upper bound of its large buffers (planes, a progressive
// frame's coefficients, rows, the resampling to the metric), and the size
// and layout of the image it gives. The position is restored.
bool getStreamDecodeBytes(CVGBaseStreamInput *input, int metric, _VG_IM_COLOR wanted, bool fast, uint64_t &bytes,
                          int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout);

// Writes JPEG (quality 1-100), PNG (quality = _PNG_COMP_LEV, at most 3) or
// CDCT (JPEG payloads at that quality); dpi goes into the JPEG header.
bool encodeStream(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout, CVGBaseStreamOutput *output,
                  _VG_IM_FMT format, _VG_IM_COLOR &outLayout, CCDCTData *texts, int quality, int dpi);

// PNG. A grey + alpha file is reported and decoded as VG_IM_BGRA.
bool isStreamPNG(CVGBaseStreamInput *input);
bool getStreamPNGParams(CVGBaseStreamInput *input, int &width, int &height, _VG_IM_COLOR &layout);
bool decodeStreamPNG(CVGBaseStreamInput *input, int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout,
                     lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout, _VG_IM_COLOR wanted);
// Layout VG_IM_BGRA_MASK is written as VG_IM_BGRA (the mask plane is not written).
bool encodeStreamPNG(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout,
                     CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, _PNG_COMP_LEV level);

#endif // VGFORMAT_H
