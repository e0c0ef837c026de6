// PNG coding and the thumbnail path. A 2000 x 1500 BGRA photo (a page-sized
// import) decoded by our PNG reader and, as the peer, by Qt's PNG loader;
// encoded at the container level (1, unfiltered) and the best level (3).
// Thumbnails at 128 pixels from a 4000 x 3000 photo: read from a PNG (full
// decode and resample) against the CDCTMIP level of 1024 that the editor
// stores, which is what the level is for.
#include "imagelib/imagelib.h"
#include "holder_copy.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes photo(int w, int h, int c)
{
    Bytes v(size_t(w) * h * c);
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < c; ++k) {
                noise = noise * 1664525u + 1013904223u;
                v[(size_t(y) * w + x) * c + k] = uint8_t((x * 255 / w + y * 255 / h) / 2 + (noise >> 29));
            }
    return v;
}

Bytes encodePng(const lvgptr_2 &image, int w, int h, _VG_IM_COLOR layout, _PNG_COMP_LEV level)
{
    CVGMemBuffOutput out;
    out.Open(1 << 20);
    _VG_IM_COLOR written;
    encodeStreamPNG(image, w, h, layout, &out, written, level);
    uint64_t size = 0;
    out.Size(size);
    Bytes bytes(out.Data(), out.Data() + size);
    out.Free();
    return bytes;
}

const Bytes &pagePng()
{
    static const Bytes pixels = photo(2000, 1500, 4);
    static const Bytes png = encodePng(holderCopy(pixels.data(), pixels.size()), 2000, 1500, VG_IM_BGRA,
                                       PNG_COMP_LEV_1);
    return png;
}

void BM_PngDecode(benchmark::State &state)
{
    const Bytes &png = pagePng();
    for (auto _ : state) {
        CVGMemBuffInput in;
        in.Open(reinterpret_cast<const char *>(png.data()), png.size());
        lvgptr_2 image;
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        if (!decodeStreamPNG(&in, sw, sh, sl, image, ow, oh, ol, VG_IM_NONE))
            state.SkipWithError(getLibVgErrorStr());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2000 * 1500 * 4);
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);

void BM_PngDecodeQtPeer(benchmark::State &state)
{
    const Bytes &png = pagePng();
    for (auto _ : state) {
        QImage image = QImage::fromData(png.data(), int(png.size()), "PNG");
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2000 * 1500 * 4);
}
BENCHMARK(BM_PngDecodeQtPeer)->Unit(benchmark::kMillisecond);

void BM_PngEncode(benchmark::State &state)
{
    static const Bytes pixels = photo(2000, 1500, 4);
    const lvgptr_2 image = holderCopy(pixels.data(), pixels.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(encodePng(image, 2000, 1500, VG_IM_BGRA, _PNG_COMP_LEV(state.range(0))).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * 2000 * 1500 * 4);
}
BENCHMARK(BM_PngEncode)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Thumbnail (metric 128) of a 4000 x 3000 photo stored as PNG (0) or as the
// editor's CDCTMIP with PNG payloads and one level of 1024 (1).
void BM_Thumbnail(benchmark::State &state)
{
    static const Bytes pixels = photo(4000, 3000, 3);
    static Bytes stored[2];
    const int which = int(state.range(0));
    if (stored[which].empty()) {
        if (which == 0) {
            stored[0] = encodePng(holderCopy(pixels.data(), pixels.size()), 4000, 3000, VG_IM_RGB, PNG_COMP_LEV_1);
        } else {
            const lvgptr_2 image = holderCopy(pixels.data(), pixels.size());
            CVGMemBuffOutput out;
            out.Open(1 << 20);
            _VG_IM_COLOR written;
            if (!encodeStreamCDCTMIP(image, 4000, 3000, VG_IM_RGB, &out, written, nullptr, 98, 1024, 1024, 1, 1,
                                     false, CDCT_COMPRESS_PNG)) {
                state.SkipWithError(getLibVgErrorStr());
                return;
            }
            uint64_t size = 0;
            out.Size(size);
            stored[1].assign(out.Data(), out.Data() + size);
            out.Free();
        }
    }
    for (auto _ : state) {
        CVGMemBuffInput in;
        in.Open(reinterpret_cast<const char *>(stored[which].data()), stored[which].size());
        lvgptr_2 image;
        _VG_IM_FMT format;
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        if (!decodeStream(&in, format, sw, sh, sl, image, ow, oh, ol, nullptr, 128, VG_IM_NONE, false))
            state.SkipWithError(getLibVgErrorStr());
    }
}
BENCHMARK(BM_Thumbnail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
