// The benchmarks' real photograph: the first 2560x1600 picture of Debian's
// plasma-workspace-wallpapers (installed by scripts/install-deps.sh --bench).
#ifndef BENCH_PHOTO_H
#define BENCH_PHOTO_H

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
