// The JPEG stream functions over a memory stream: parameters, then a decode
// at a metric and layout picked by the first byte (the metric chooses the
// reduction exactly as the pool, the page loader and the packer do).
#include "fuzz_common.h"

#include "imagelib/imagelib.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const int metrics[8] = {0, 16, 64, 128, 256, 1024, 3, 1};
    static const _VG_IM_COLOR wanted[4] = {VG_IM_NONE, VG_IM_GRAY, VG_IM_RGB, VG_IM_BGRA};
    const int metric = metrics[data[0] & 7];
    const _VG_IM_COLOR want = wanted[(data[0] >> 3) & 3];
    CVGMemBuffInput in;
    in.Open(reinterpret_cast<const char *>(data + 1), size - 1);
    int w = 0, h = 0;
    _VG_IM_COLOR layout;
    if (!getStreamJPEGParams(&in, w, h, layout))
        return 0;
    if (int64_t(w) * h > pbfuzz::kMaxPixels)
        return 0;
    int sw, sh, ow, oh;
    _VG_IM_COLOR sl, ol;
    lvgptr_2 image;
    if (decodeStreamJPEG(&in, sw, sh, sl, image, ow, oh, ol, metric, want)) {
        pbfuzz::keep(pbfuzz::touch(image.data, size_t(ow) * oh * getChanFromColor(ol)));
        std::free(image.data);
    }
    return 0;
}
