// Format detection and the parameter readers of every format over a memory
// stream; the position must come back where it was.
#include "fuzz_common.h"

#include "imagelib/imagelib.h"
#include "imagelib/vgformat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CVGMemBuffInput in;
    in.Open(reinterpret_cast<const char *>(data), size);
    const _VG_IM_FMT detected = getStreamFormat(&in);
    CCDCTData texts;
    _VG_IM_FMT format;
    int w = 0, h = 0;
    _VG_IM_COLOR layout;
    const bool ok = getStreamParams(&in, format, w, h, layout, &texts);
    uint64_t pos = 1;
    in.Position(pos);
    if (pos != 0 || (ok && format != detected))
        __builtin_trap();
    if (ok) {
        pbfuzz::keep(unsigned(w) ^ unsigned(h) ^ unsigned(layout));
        if (texts.text1)
            pbfuzz::keep(pbfuzz::touch(reinterpret_cast<unsigned char *>(texts.text1), texts.size1));
        if (texts.text2)
            pbfuzz::keep(pbfuzz::touch(reinterpret_cast<unsigned char *>(texts.text2), texts.size2));
    }
    return 0;
}
