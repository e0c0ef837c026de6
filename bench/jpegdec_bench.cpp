// JPEG decoding speed of our decoder. A 3000x2000 4:2:0 photo-like image
// (a typical camera photo scaled to a page texture source) made by cjpeg at
// start-up; decoded at full size, at 1/2 and 1/8 (the texture and thumbnail
// paths) and as progressive.
#include "imagelib/imagelib.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds a 3000x2000 PPM in a fresh temporary folder, compresses it with the cjpeg command given
// cjpegArgs and returns the JPEG bytes. A failed mkdtemp, a nonzero cjpeg exit or a short
// read-back each give an empty vector, which decode() turns into a skipped benchmark.
std::vector<char> makeJpeg(const char *cjpegArgs)
{
    const int w = 3000, h = 2000;
    char dir[] = "/tmp/pbbench-XXXXXX";
    if (!mkdtemp(dir))
        return {};
    std::string ppm = std::string(dir) + "/src.ppm", jpg = std::string(dir) + "/out.jpg";
    FILE *f = std::fopen(ppm.c_str(), "wb");
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<unsigned char> row(size_t(w) * 3);
    // A fixed seed gives the same noise, and so the same JPEG, on every run.
    unsigned seed = 1;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            seed = seed * 1103515245u + 12345u;
            // (seed >> 16) % 7 is 0..6, so the noise added to each channel is -3..3.
            int noise = int((seed >> 16) % 7) - 3;
            // A soft blob peaking at 80 at (1800, 800); at about 632 pixels away (the square root
            // of 4e5) it has fallen to 80/e, about 29.
            double blob = 80 * std::exp(-((x - 1800.0) * (x - 1800.0) + (y - 800.0) * (y - 800.0)) / 4e5);
            // Red can exceed 255 (40 + 150 + 80 + 3 = 273 at the blob's right edge), hence the
            // clamp before the cast.
            row[size_t(x) * 3] = (unsigned char)std::min(255.0, 40 + 150.0 * x / w + blob + noise);
            row[size_t(x) * 3 + 1] = (unsigned char)std::min(255.0, 60 + 120.0 * y / h + blob / 2 + noise);
            // Blue ranges from 200 - 120 - 3 = 77 up to 203.
            row[size_t(x) * 3 + 2] = (unsigned char)std::max(0.0, 200 - 120.0 * x * y / (double(w) * h) + noise);
        }
        // Only one row is held in memory; each is written as soon as it is filled.
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
    std::string cmd = std::string("cjpeg ") + cjpegArgs + " -outfile " + jpg + " " + ppm;
    std::vector<char> bytes;
    // The output is read back only when cjpeg exited with status 0.
    if (std::system(cmd.c_str()) == 0) {
        FILE *in = std::fopen(jpg.c_str(), "rb");
        std::fseek(in, 0, SEEK_END);
        bytes.resize(size_t(std::ftell(in)));
        std::fseek(in, 0, SEEK_SET);
        // A short read clears the bytes, so the caller sees the same empty result as a cjpeg
        // failure.
        if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
            bytes.clear();
        std::fclose(in);
    }
    // Removes the PPM and the JPEG together with their folder.
    std::system((std::string("rm -rf ") + dir).c_str());
    return bytes;
}

const std::vector<char> &baseline()
{
    // A function-local static: cjpeg runs once per process. It runs when the argument to decode()
    // is evaluated, before any timed loop.
    static const std::vector<char> b = makeJpeg("-quality 90");
    return b;
}

const std::vector<char> &progressive()
{
    static const std::vector<char> b = makeJpeg("-quality 90 -progressive");
    return b;
}

void decode(benchmark::State &state, const std::vector<char> &jpeg, int metric, _VG_IM_COLOR wanted)
{
    if (jpeg.empty()) {
        state.SkipWithError("cjpeg failed");
        return;
    }
    for (auto _ : state) {
        // A fresh input stream each iteration, so every decode starts at the first byte of the
        // same buffer. Setting up the stream is part of the timed work.
        CVGMemBuffInput in;
        in.Open(jpeg.data(), jpeg.size());
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        lvgptr_2 image;
        // On failure, the library's error text marks the run as skipped.
        if (!decodeStreamJPEG(&in, sw, sh, sl, image, ow, oh, ol, metric, wanted))
            state.SkipWithError(getLibVgErrorStr());
        // Keeps the decoded pixels observable so the decode cannot be optimised away.
        benchmark::DoNotOptimize(image.data);
    }
    // Source megapixels per second.
    state.counters["MPix/s"] = benchmark::Counter(double(state.iterations()) * 6.0, benchmark::Counter::kIsRate);
}

// The first two cases differ only in the output layout requested (RGB against BGRA), both at
// metric 0.
void BM_Baseline420Full(benchmark::State &s) { decode(s, baseline(), 0, VG_IM_RGB); }
void BM_Baseline420FullBgra(benchmark::State &s) { decode(s, baseline(), 0, VG_IM_BGRA); }
void BM_Baseline420Half(benchmark::State &s) { decode(s, baseline(), 1024, VG_IM_BGRA); }
void BM_Baseline420Eighth(benchmark::State &s) { decode(s, baseline(), 128, VG_IM_BGRA); }
// The progressive file holds the same pixels at the same quality, so any difference comes from the
// scan structure.
void BM_Progressive420Full(benchmark::State &s) { decode(s, progressive(), 0, VG_IM_RGB); }

} // namespace

BENCHMARK(BM_Baseline420Full)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline420FullBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline420Half)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline420Eighth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Progressive420Full)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
