/*
 * Helpers shared by the image tests: binary PNM (P5/P6) reading and writing for 8- and 16-bit
 * rasters, a seeded synthetic photo, PSNR, a shell command runner, a self-removing temporary
 * folder and whole-file reads and writes. readPnm reads what writePnm writes, with 16-bit samples
 * stored most significant byte first in both directions. Commands go to the shell through popen,
 * and TempDir uses run to remove its folder, so paths are wrapped in single quotes.
 */
#include "imagetest_helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace imagetest {

namespace {
// peek gives EOF at end of stream, and EOF counts neither as '#' nor as space, so the loop ends
// there and the extraction then fails.
bool readToken(std::istream &in, int &value)
{
    // Skips white space and '#' comments of the PNM header.
    for (;;) {
        int c = in.peek();
        if (c == '#') {
            std::string line;
            std::getline(in, line);
        } else if (std::isspace(c)) {
            in.get();
        } else {
            break;
        }
    }
    return bool(in >> value);
}
} // namespace

bool readPnm(const std::string &path, Raster &out)
{
    std::ifstream in(path, std::ios::binary);
    char magic[2];
    if (!in.read(magic, 2) || magic[0] != 'P' || (magic[1] != '5' && magic[1] != '6'))
        return false;
    out = Raster();
    out.channels = magic[1] == '5' ? 1 : 3;
    if (!readToken(in, out.width) || !readToken(in, out.height) || !readToken(in, out.maxval))
        return false;
    // Consumes the one whitespace byte that ends the header. Without it the newline after maxval
    // would be read as the first sample.
    in.get();
    size_t count = size_t(out.width) * out.height * out.channels;
    // A maxval below 256 means one byte per sample, otherwise two. For example, the bytes 0x01
    // 0x02 give the sample 258.
    if (out.maxval < 256) {
        out.samples.resize(count);
        return bool(in.read(reinterpret_cast<char *>(out.samples.data()), std::streamsize(count)));
    }
    std::vector<uint8_t> raw(count * 2);
    if (!in.read(reinterpret_cast<char *>(raw.data()), std::streamsize(raw.size())))
        return false;
    out.samples16.resize(count);
    for (size_t i = 0; i < count; ++i)
        out.samples16[i] = uint16_t(raw[2 * i] << 8 | raw[2 * i + 1]);
    return true;
}

bool writePnm(const std::string &path, const Raster &r)
{
    std::ofstream out(path, std::ios::binary);
    // The header is written with single separators and no comments, so readToken reads it back
    // field by field.
    out << (r.channels == 1 ? "P5" : "P6") << "\n" << r.width << " " << r.height << "\n" << r.maxval << "\n";
    if (r.maxval < 256) {
        out.write(reinterpret_cast<const char *>(r.samples.data()), std::streamsize(r.samples.size()));
    } else {
        for (uint16_t s : r.samples16) {
            char be[2] = {char(s >> 8), char(s & 0xff)};
            out.write(be, 2);
        }
    }
    return bool(out);
}

Raster makePhoto(int width, int height, int channels, uint32_t seed)
{
    Raster r;
    r.width = width;
    r.height = height;
    r.channels = channels;
    r.samples.resize(size_t(width) * height * channels);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 2.0);
    // The bright blob is centred at 60% of the width and 40% of the height. Its radius grows with
    // the larger side: a 100 x 50 image gets rad = 31.
    const double cx = width * 0.6, cy = height * 0.4, rad = 0.3 * std::max(width, height) + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A width or height of 1 would divide by zero, so the gradient position is 0 there.
            double fx = width > 1 ? double(x) / (width - 1) : 0.0;
            double fy = height > 1 ? double(y) / (height - 1) : 0.0;
            double d = std::hypot(x - cx, y - cy) / rad;
            double blob = 80.0 * std::exp(-d * d);
            double base[3] = {
                40 + 150 * fx + blob,
                60 + 120 * fy + 0.5 * blob,
                200 - 120 * fx * fy + 20 * std::sin(x * 0.05) * std::cos(y * 0.07),
            };
            for (int c = 0; c < channels; ++c) {
                // A grey raster takes the mean of the three colour bases. Noise with a standard
                // deviation of 2 is added to each sample.
                double v = (channels == 1 ? (base[0] + base[1] + base[2]) / 3 : base[c]) + noise(rng);
                r.samples[(size_t(y) * width + x) * channels + c] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
    return r;
}

double psnr(const uint8_t *a, const uint8_t *b, size_t count)
{
    double se = 0;
    for (size_t i = 0; i < count; ++i) {
        double d = double(a[i]) - double(b[i]);
        se += d * d;
    }
    // Identical inputs, or no samples, would divide by zero inside the logarithm, so they return a
    // fixed 99 dB. A mean squared error of 1 gives 10·log10(65025) ≈ 48.1 dB.
    if (se == 0 || count == 0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (se / double(count)));
}

double psnr(const Raster &a, const Raster &b)
{
    // Rasters of different shape score 0 dB, so any check for a minimum PSNR fails on them.
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.samples.size() != b.samples.size())
        return 0.0;
    return psnr(a.samples.data(), b.samples.data(), a.samples.size());
}

int run(const std::string &command, std::string *output)
{
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buf[4096];
    size_t n;
    // The pipe is drained even when no output is wanted, so the child can finish writing before
    // pclose waits for it.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
        if (output)
            output->append(buf, n);
    }
    int status = pclose(pipe);
    if (status == -1)
        return -1;
    // A child ended by a signal reports -1, the same as one that could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TempDir::TempDir()
{
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array. If mkdtemp
    // fails, the path stays empty and the destructor removes nothing.
    char tmpl[] = "/tmp/pbtest-XXXXXX";
    const char *p = mkdtemp(tmpl);
    m_path = p ? p : "";
}

TempDir::~TempDir()
{
    if (!m_path.empty())
        run("rm -rf '" + m_path + "'");
}

std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration. A file that cannot
    // be opened gives an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace imagetest
