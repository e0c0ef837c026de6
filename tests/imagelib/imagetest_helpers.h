// Shared helpers of the image library tests: PNM files, PSNR, peer tools, fixtures.
#ifndef IMAGETEST_HELPERS_H
#define IMAGETEST_HELPERS_H

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

// An 8- or 16-bit grey (1 channel) or RGB (3 channel) raster; 16-bit samples
// are stored in `samples16`, 8-bit ones in `samples`.
struct Raster {
    int width = 0;
    int height = 0;
    int channels = 0;
    int maxval = 255;
    std::vector<uint8_t> samples;
    std::vector<uint16_t> samples16;
};

bool readPnm(const std::string &path, Raster &out);
bool writePnm(const std::string &path, const Raster &raster);

// A photo-like test image: smooth gradients, soft shapes and mild noise, so
// that lossy codecs give meaningful PSNR figures. Deterministic for a seed.
Raster makePhoto(int width, int height, int channels, uint32_t seed = 1);

// PSNR in dB of two 8-bit rasters of equal size (99 when identical).
double psnr(const uint8_t *a, const uint8_t *b, size_t count);
double psnr(const Raster &a, const Raster &b);

// Runs a command through /bin/sh; returns its exit status (-1 when it could
// not run). stdout is captured into `output` when given.
int run(const std::string &command, std::string *output = nullptr);

// A fresh temporary folder, removed with its contents when the object dies.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::vector<uint8_t> readFile(const std::string &path);
bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes);

// Debian's Python, which has Pillow and numpy (the python3 on PATH may not).
inline const char *python3() { return PB_PYTHON3; }

} // namespace imagetest

#endif // IMAGETEST_HELPERS_H
