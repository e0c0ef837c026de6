// The image library's public API: include this header, not its parts.
#ifndef IMAGELIB_H
#define IMAGELIB_H

#include "vgimage.h"
#include "vgstream.h"
#include "vgjpegstream.h"
#include "vgpixel.h"
#include "vgformat.h"
#include "cdct.h"
#include "cdctmip.h"
#include "png/pngdecoder.h"
#include "png/pngencoder.h"

#endif // IMAGELIB_H
