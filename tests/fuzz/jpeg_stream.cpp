// The JPEG stream functions over a memory stream: parameters, then a decode
// at a metric and layout picked by the first byte (the metric chooses the
// reduction exactly as the pool, the page loader and the packer do), stopped
// part way by the go-on scope when that byte asks.
#include "fuzz_common.h"

#include "imagelib/imagelib.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const pbfuzz::DecodeMode mode = pbfuzz::decodeMode(data[0]);
    const int metric = mode.metric;
    const _VG_IM_COLOR want = mode.wanted;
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
    pbfuzz::StopAfter stop{mode.stopAfter};
    CVGGoOnScope scope(pbfuzz::StopAfter::goOn, &stop);
    if (decodeStreamJPEG(&in, sw, sh, sl, image, ow, oh, ol, metric, want))
        pbfuzz::keep(pbfuzz::touch(image.data, size_t(ow) * oh * getChanFromColor(ol)));
    return 0;
}
