// Copies of an image into texture-ready canvases: power-of-two sides, or rows
// aligned to 4 bytes (OpenGL's default unpack alignment).
#include "vgerror_p.h"
#include "vgpixel.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Validates the source in the order of the canvas texts; returns the main
// plane's channel count (a masked image's main plane has 4).
int canvasChannels(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, const char *name)
{
    if (!src.data || width <= 0 || height <= 0)
        riseError("%s : Source buffer is empty", name);
    if (color != VG_IM_GRAY && color != VG_IM_RGB && color != VG_IM_BGRA && color != VG_IM_BGRA_MASK)
        riseError("%s : Unsupported source color", name);
    if (color == VG_IM_BGRA_MASK && !src.ext)
        riseError("%s : Ext source buffer is empty", name);
    return color == VG_IM_BGRA_MASK ? 4 : getChanFromColor(color);
}

// Canvas bytes of `rows` rows of `stride`; 0 when over the holder's 32-bit size.
int64_t canvasBytes(int64_t stride, int64_t rows)
{
    if (stride <= 0 || rows <= 0 || stride > INT32_MAX / rows)
        return 0;
    return stride * rows;
}

// Writes every byte of a canvas: the source rows at the start of its first
// rows, zero everywhere else.
void placePlane(const unsigned char *src, int64_t rowBytes, int rows, unsigned char *dst, int64_t stride,
                int64_t canvasRows)
{
    for (int y = 0; y < rows; ++y) {
        unsigned char *line = dst + y * stride;
        std::memcpy(line, src + y * rowBytes, size_t(rowBytes));
        std::memset(line + rowBytes, 0, size_t(stride - rowBytes));
    }
    std::memset(dst + rows * stride, 0, size_t((canvasRows - rows) * stride));
}

unsigned char *newCanvas(const unsigned char *src, int64_t rowBytes, int rows, int64_t stride, int64_t canvasRows,
                         int32_t &size, const char *name)
{
    const int64_t bytes = canvasBytes(stride, canvasRows);
    auto *p = bytes ? static_cast<unsigned char *>(std::malloc(size_t(bytes))) : nullptr;
    if (!p)
        riseError("%s : Destination buffer allocated error", name);
    vgimage::preferHugePages(p, uint64_t(bytes));
    placePlane(src, rowBytes, rows, p, stride, canvasRows);
    size = int32_t(bytes);
    return p;
}

int64_t alignedStride(int64_t rowBytes)
{
    return (rowBytes + 3) / 4 * 4;
}

} // namespace

bool getP2Image(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst, int &canvasWidth,
                int &canvasHeight)
{
    static const char name[] = "getP2Image";
    try {
        // Built aside: `dst` may be `src` itself.
        lvgptr_2 out;
        const int c = canvasChannels(src, width, height, color, name);
        canvasWidth = getNextP2Size(width);
        canvasHeight = getNextP2Size(height);
        // Sides past 2^30 have no power of two in an int.
        const int64_t cw = canvasWidth > 0 ? canvasWidth : 0;
        const int64_t ch = canvasHeight > 0 ? canvasHeight : 0;
        out.data = newCanvas(src.data, int64_t(width) * c, height, cw * c, ch, out.dataSize, name);
        if (color == VG_IM_BGRA_MASK)
            out.ext = newCanvas(src.ext, width, height, cw, ch, out.extSize, name);
        dst = std::move(out);
        return true;
    } catch (...) {
        dst.reset();
        return false;
    }
}

bool getAlignPageImage(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst)
{
    static const char name[] = "getAlignPageImage";
    try {
        lvgptr_2 out;
        const int c = canvasChannels(src, width, height, color, name);
        const int64_t rowBytes = int64_t(width) * c;
        out.data = newCanvas(src.data, rowBytes, height, alignedStride(rowBytes), height, out.dataSize, name);
        if (color == VG_IM_BGRA_MASK)
            out.ext = newCanvas(src.ext, width, height, alignedStride(width), height, out.extSize, name);
        dst = std::move(out);
        return true;
    } catch (...) {
        dst.reset();
        return false;
    }
}

bool convertAlignPageImage(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst)
{
    static const char name[] = "convertAlignPageImage";
    try {
        if (!dst.data)
            riseError("convertAlignPageImage : Destination buffer is empty");
        const int c = canvasChannels(src, width, height, color, name);
        const int64_t rowBytes = int64_t(width) * c;
        const int64_t stride = alignedStride(rowBytes);
        if (canvasBytes(stride, height) == 0)
            riseError("convertAlignPageImage : Source buffer is empty");
        // The main plane is the caller's mapped buffer of height * stride bytes.
        placePlane(src.data, rowBytes, height, dst.data, stride, height);
        if (color == VG_IM_BGRA_MASK) {
            int32_t size = 0;
            unsigned char *mask = newCanvas(src.ext, width, height, alignedStride(width), height, size, name);
            std::free(dst.ext);
            dst.ext = mask;
            dst.extSize = size;
        }
        return true;
    } catch (...) {
        // The main plane is the caller's mapped buffer: dropped, never freed.
        dst.data = nullptr;
        dst.dataSize = 0;
        dst.reset();
        return false;
    }
}
