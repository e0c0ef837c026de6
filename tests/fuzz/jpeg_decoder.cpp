// The JPEG decoder object at every output scale and into every destination
// layout the library asks for, straight from a memory stream.
#include "fuzz_common.h"

#include "imagelib/jpeg/jpegdecoder.h"
#include "imagelib/vgstream.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks scale and layout, so the corpus files reach all of them.
    if (size < 2)
        return 0;
    const int scale = data[0] & 3;
    const int layout = (data[0] >> 2) % 3;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    CVGMemBuffInput in;
    in.Open(bytes, size - 1);
    CJPEGDecoder decoder;
    if (decoder.SetSource(&in) != JPEG_ERR_NONE)
        return 0;
    int w = 0, h = 0, nc = 0, prec = 0;
    _JPEG_COLOR color;
    _JPEG_SAMPLING sampling;
    if (decoder.ReadHeader(&w, &h, &nc, &color, &sampling, &prec) != JPEG_ERR_NONE)
        return 0;
    if (int64_t(w) * h > pbfuzz::kMaxPixels || w <= 0 || h <= 0)
        return 0;
    const int d = 1 << scale;
    const int ow = (w + d - 1) / d, oh = (h + d - 1) / d;
    static const _JPEG_COLOR colors[3] = {JPEG_COLOR_GRAY, JPEG_COLOR_RGB, JPEG_COLOR_BGRA};
    static const int channels[3] = {1, 3, 4};
    const int ch = channels[layout];
    if (prec > 8) {
        // Wide samples decode at full size into 16-bit values.
        std::vector<int16_t> out(size_t(w) * h * ch);
        JpegSize sz{w, h};
        if (decoder.SetDestination(out.data(), w * ch * 2, sz, ch, colors[layout == 2 ? 1 : layout],
                                   JPEG_SAMPLING_444, prec) == JPEG_ERR_NONE
            && decoder.ReadData() == JPEG_ERR_NONE)
            pbfuzz::keep(pbfuzz::touch(reinterpret_cast<unsigned char *>(out.data()), out.size() * 2));
        return 0;
    }
    // malloc (not a zeroed vector): a byte the decoder claims but never
    // writes stays uninitialised for the sanitizers.
    unsigned char *out = static_cast<unsigned char *>(std::malloc(size_t(ow) * oh * ch));
    if (!out)
        return 0;
    JpegSize sz{ow, oh};
    if (decoder.SetDestination(out, ow * ch, sz, ch, colors[layout], JPEG_SAMPLING_444, prec,
                               _JPEG_DCT_SCALE(scale)) == JPEG_ERR_NONE
        && decoder.ReadData() == JPEG_ERR_NONE)
        pbfuzz::keep(pbfuzz::touch(out, size_t(ow) * oh * ch));
    std::free(out);
    return 0;
}
