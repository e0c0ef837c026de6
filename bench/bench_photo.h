// The benchmarks' real photograph: the first 2560x1600 picture of Debian's
// plasma-workspace-wallpapers (installed by scripts/install-deps.sh --bench),
// and the large photo tiled from it. Include in programs that link imagelib.
#ifndef BENCH_PHOTO_H
#define BENCH_PHOTO_H

#include "imagelib/imagelib.h"

#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace benchphoto {

using Bytes = std::vector<unsigned char>;

inline Bytes readFile(const std::string &path)
{
    Bytes b;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return b;
    std::fseek(f, 0, SEEK_END);
    b.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(b.data(), 1, b.size(), f) != b.size())
        b.clear();
    std::fclose(f);
    return b;
}

// The first `count` 2560x1600 photographs, sorted by path, so every run
// takes the same ones; fewer (none) when fewer are installed.
inline std::vector<std::string> findPhotos(size_t count)
{
    std::vector<std::string> found;
    const char *root = "/usr/share/wallpapers";
    DIR *top = opendir(root);
    if (!top)
        return {};
    while (dirent *e = readdir(top)) {
        if (e->d_name[0] == '.')
            continue;
        std::string p = std::string(root) + "/" + e->d_name + "/contents/images/2560x1600.jpg";
        if (FILE *f = std::fopen(p.c_str(), "rb")) {
            std::fclose(f);
            found.push_back(p);
        }
    }
    closedir(top);
    std::sort(found.begin(), found.end());
    if (found.size() > count)
        found.resize(count);
    return found;
}

// The first of them; empty when none is installed.
inline std::string findPhoto()
{
    const std::vector<std::string> found = findPhotos(1);
    return found.empty() ? std::string() : found.front();
}

// The photograph decoded (by our decoder) and tiled to width x height with
// every other tile mirrored (real detail at every point, no seams), written
// as a binary PPM at `path` for cjpeg.
inline bool writeTiledPpm(const std::string &photo, int width, int height, const std::string &path)
{
    const Bytes jpeg = readFile(photo);
    CVGMemBuffInput input;
    input.Open(reinterpret_cast<const char *>(jpeg.data()), jpeg.size());
    _VG_IM_FMT format;
    int sw, sh, w = 0, h = 0;
    _VG_IM_COLOR sl, layout;
    lvgptr_2 pixels;
    if (!decodeStream(&input, format, sw, sh, sl, pixels, w, h, layout, nullptr, 0, VG_IM_RGB, false) || w <= 0
        || h <= 0)
        return false;
    const Bytes rgb(pixels.data, pixels.data + size_t(w) * h * 3);
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const size_t head = ppm.size();
    ppm.resize(head + size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const int ty = y / h, sy = ty % 2 ? h - 1 - y % h : y % h;
        for (int x = 0; x < width; ++x) {
            const int tx = x / w, sx = tx % 2 ? w - 1 - x % w : x % w;
            const unsigned char *p = rgb.data() + (size_t(sy) * w + sx) * 3;
            std::copy(p, p + 3, &ppm[head + (size_t(y) * width + x) * 3]);
        }
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    const bool written = f && std::fwrite(ppm.data(), 1, ppm.size(), f) == ppm.size();
    if (f)
        std::fclose(f);
    return written;
}

// False, and the benchmark skipped with the reason, when the inputs made
// from the photograph are missing.
inline bool ready(benchmark::State &state, bool inputsMade)
{
    if (!inputsMade)
        state.SkipWithError("no wallpaper photo (install with scripts/install-deps.sh --bench)");
    return inputsMade;
}

} // namespace benchphoto

#endif // BENCH_PHOTO_H
