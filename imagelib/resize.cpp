// resizeImage: validation, output sizes and the kernel choice; the pixel work
// is in resample.cpp and simd/.
#include "vgerror_p.h"
#include "vgformat_p.h"
#include "vgpixel.h"
#include "resize_p.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// The reference is bound on the first call. simdLevel is itself cached, so every resize in the
// process uses the same kernel set.
const vgresize::Kernels &chosenKernels()
{
    static const vgresize::Kernels &kernels = vgresize::kernelsFor(vgsimd::simdLevel());
    return kernels;
}

// Resamples one plane into a new malloc'ed plane; raises the Resize texts.
unsigned char *resizePlane(const unsigned char *src, int width, int height, int channels, int newWidth,
                           int newHeight, double factorX, double factorY, vgresize::Method method)
{
    // Built with a null dst because workBytes needs only the sizes, factors and method; dst is
    // filled in once it is allocated.
    vgresize::Job job(src, width, height, channels, nullptr, newWidth, newHeight, factorX, factorY, method);
    // Checked before the work buffer: an empty target has no filter tables.
    const int64_t outBytes = vgimage::planeBytes(newWidth, newHeight, channels);
    const int64_t workBytes = outBytes > 0 ? vgresize::workBytes(job) : 0;
    if (workBytes < 0)
        riseError("Resize : Temp buffer size error");
    // The sum of both buffers is checked as one request before anything is allocated. It is taken
    // in 64 bits so that adding the two sizes cannot wrap.
    if (!vgimage::reserve(uint64_t(workBytes) + uint64_t(outBytes > 0 ? outBytes : 0)))
        riseError("Resize : Temp buffer allocated error");
    // Vector-aligned; workBytes is a multiple of 32.
    void *work = workBytes > 0 ? std::aligned_alloc(32, size_t(workBytes)) : nullptr;
    if (workBytes > 0 && !work)
        riseError("Resize : Temp buffer allocated error");
    unsigned char *dst = outBytes > 0 ? static_cast<unsigned char *>(std::malloc(size_t(outBytes))) : nullptr;
    // When outBytes is 0 no buffer is requested and dst stays null, so an empty target also ends
    // here. The work buffer is freed first because nothing releases it once the error is raised.
    if (!dst) {
        std::free(work);
        riseError("Resize : Destination buffer allocated error");
    }
    vgimage::preferHugePages(work, uint64_t(workBytes));
    vgimage::preferHugePages(dst, uint64_t(outBytes));
    job.dst = dst;
    // resample cannot fail, so work is always freed and the caller owns dst.
    vgresize::resample(job, chosenKernels(), work);
    std::free(work);
    return dst;
}

// Resamples into a new holder and moves it into `dst` (which may be `src`).
bool resizeWithFactors(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst,
                       int newWidth, int newHeight, double factorX, double factorY, vgresize::Method method)
{
    // BGRA_MASK means a 4-channel main plane plus a separate 1-channel ext plane. Both planes get
    // the same size, factors and method.
    const int channels = color == VG_IM_BGRA_MASK ? 4 : getChanFromColor(color);
    lvgptr_2 out;
    out.data = resizePlane(src.data, width, height, channels, newWidth, newHeight, factorX, factorY, method);
    out.dataSize = int32_t(int64_t(newWidth) * newHeight * channels);
    if (color == VG_IM_BGRA_MASK) {
        out.ext = resizePlane(src.ext, width, height, 1, newWidth, newHeight, factorX, factorY, method);
        out.extSize = int32_t(int64_t(newWidth) * newHeight);
    }
    // dst is replaced only after both planes are done. This is why dst may be the same holder as
    // src: src.data and src.ext have already been read.
    dst = std::move(out);
    return true;
}

void validateSource(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color)
{
    if (!src.data || width <= 0 || height <= 0)
        riseError("Resize : Source buffer is empty");
    if (getChanFromColor(color) == 0)
        riseError("Resize : Unsupported source color");
    if (color == VG_IM_BGRA_MASK && !src.ext)
        riseError("Resize : Ext source buffer is empty");
    // A source plane this size cannot be in a holder (32-bit sizes).
    if (vgimage::planeBytes(width, height, color == VG_IM_BGRA_MASK ? 4 : getChanFromColor(color)) == 0)
        riseError("Resize : Source buffer is empty");
}

// floor(side * scale + 0.5) with the product taken in single precision; -1
// when it does not fit an int.
int64_t roundedSide(int side, double scale)
{
    // For example, side 3 with scale 0.1 gives a product of 0.3 and floor(0.8) = 0, which
    // metricTarget turns into 1 pixel. NaN also fails the comparison and gives -1.
    const float product = float(side) * float(scale);
    const double rounded = std::floor(double(product) + 0.5);
    return rounded < double(INT32_MAX) ? int64_t(rounded) : -1;
}

// The size, factors and method of a resize to `metric` pixels on the larger side.
struct MetricTarget {
    int width = 0, height = 0;
    double factorX = 1, factorY = 1;
    vgresize::Method method = vgresize::Cubic;
};

MetricTarget metricTarget(int width, int height, int metric, bool fast)
{
    MetricTarget t;
    // The scale comes from the larger side. For example, 4000x3000 with metric 800 gives a scale
    // of 0.2, so the target is 800x600.
    const double scale = double(metric) / double(width > height ? width : height);
    // When metric is 0 or less, both sides become 0 and resizePlane ends at the destination error.
    const int64_t roundedWidth = metric > 0 ? roundedSide(width, scale) : -1;
    const int64_t roundedHeight = metric > 0 ? roundedSide(height, scale) : -1;
    // A side that rounding makes 0 becomes 1 pixel covering the whole
    // source side; the other side keeps the common scale.
    t.width = roundedWidth < 0 ? 0 : roundedWidth == 0 ? 1 : int(roundedWidth);
    t.height = roundedHeight < 0 ? 0 : roundedHeight == 0 ? 1 : int(roundedHeight);
    // For example, 1000x2 with metric 100 gives scale 0.1. The height rounds to 0, so it becomes 1
    // with factorY 1/2 = 0.5, while factorX stays 0.1.
    t.factorX = roundedWidth == 0 ? 1.0 / width : scale;
    t.factorY = roundedHeight == 0 ? 1.0 / height : scale;
    // Super is used for any shrink and Cubic for an enlargement or the same size, unless fast asks
    // for Linear.
    t.method = fast ? vgresize::Linear : scale < 1 ? vgresize::Super : vgresize::Cubic;
    return t;
}

} // namespace

// Adds up the output and work bytes that the metric resizeImage would reserve, per plane. The
// source is not validated, and a work size of -1 adds nothing.
uint64_t vgimage::metricResizeBytes(int width, int height, _VG_IM_COLOR color, int metric, bool fast, int &newWidth,
                                    int &newHeight)
{
    const MetricTarget t = metricTarget(width, height, metric, fast);
    newWidth = t.width;
    newHeight = t.height;
    uint64_t bytes = 0;
    // The second entry is the ext plane, which is present only for BGRA_MASK; a 0 entry is
    // skipped.
    const int planes[2] = {color == VG_IM_BGRA_MASK ? 4 : getChanFromColor(color), color == VG_IM_BGRA_MASK ? 1 : 0};
    for (const int channels : planes) {
        if (channels == 0)
            continue;
        const vgresize::Job job(nullptr, width, height, channels, nullptr, t.width, t.height, t.factorX, t.factorY,
                                t.method);
        const int64_t out = vgimage::planeBytes(t.width, t.height, channels);
        const int64_t work = out > 0 ? vgresize::workBytes(job) : 0;
        bytes += uint64_t(out > 0 ? out : 0) + uint64_t(work > 0 ? work : 0);
    }
    return bytes;
}

bool resizeImage(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst, int &newWidth,
                 int &newHeight, int metric, bool fast)
{
    // Every raised error lands in the catch below. newWidth and newHeight may already have been
    // set when it does.
    try {
        validateSource(src, width, height, color);
        const MetricTarget t = metricTarget(width, height, metric, fast);
        newWidth = t.width;
        newHeight = t.height;
        return resizeWithFactors(src, width, height, color, dst, newWidth, newHeight, t.factorX, t.factorY, t.method);
    } catch (...) {
        dst.reset();
        return false;
    }
}

bool resizeImage(const lvgptr_2 &src, int width, int height, _VG_IM_COLOR color, lvgptr_2 &dst, int newWidth,
                 int newHeight, bool fast)
{
    try {
        validateSource(src, width, height, color);
        // For example, 200x100 resized to 100x150 gives factorX 0.5 and factorY 1.5, so Cubic is
        // chosen; Super needs both axes to shrink.
        const double factorX = double(newWidth) / double(width);
        const double factorY = double(newHeight) / double(height);
        const vgresize::Method method = fast ? vgresize::Linear
                                      : factorX < 1 && factorY < 1 ? vgresize::Super
                                                                   : vgresize::Cubic;
        return resizeWithFactors(src, width, height, color, dst, newWidth, newHeight, factorX, factorY, method);
    } catch (...) {
        dst.reset();
        return false;
    }
}
