// The generic entry point over a memory stream, the format picked by content
// (JPEG, PNG, CDCT, CDCTMIP), at a metric, layout and resampling picked by
// the first byte, with the container texts read too, and stopped part way
// by the go-on scope when that byte asks.
#include "fuzz_common.h"

#include "imagelib/imagelib.h"
#include "imagelib/vgformat.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const pbfuzz::DecodeMode mode = pbfuzz::decodeMode(data[0]);
    const int metric = mode.metric;
    const _VG_IM_COLOR want = mode.wanted;
    const bool fast = mode.fast;
    CVGMemBuffInput in;
    in.Open(reinterpret_cast<const char *>(data + 1), size - 1);
    // The size first, as every caller does, so a few header bytes cannot ask
    // for gigabytes; the decoders are still fed the whole input.
    _VG_IM_FMT format;
    int w = 0, h = 0;
    _VG_IM_COLOR layout;
    if (getStreamParams(&in, format, w, h, layout, nullptr)
        && (int64_t(w) * h > pbfuzz::kMaxPixels || int64_t(metric) * metric > pbfuzz::kMaxPixels))
        return 0;
    CCDCTData texts;
    int sw, sh, ow, oh;
    _VG_IM_COLOR sl, ol;
    lvgptr_2 image;
    pbfuzz::StopAfter stop{mode.stopAfter};
    CVGGoOnScope scope(pbfuzz::StopAfter::goOn, &stop);
    if (decodeStream(&in, format, sw, sh, sl, image, ow, oh, ol, &texts, metric, want, fast)) {
        const int channels = ol == VG_IM_BGRA_MASK ? 4 : getChanFromColor(ol);
        pbfuzz::keep(pbfuzz::touch(image.data, size_t(ow) * oh * channels));
        if (image.ext)
            pbfuzz::keep(pbfuzz::touch(image.ext, size_t(ow) * oh));
        if (texts.text1)
            pbfuzz::keep(pbfuzz::touch(reinterpret_cast<unsigned char *>(texts.text1), texts.size1));
        if (texts.text2)
            pbfuzz::keep(pbfuzz::touch(reinterpret_cast<unsigned char *>(texts.text2), texts.size2));
    }
    return 0;
}
