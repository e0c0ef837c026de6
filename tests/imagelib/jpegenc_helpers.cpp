/*
 * These helpers encode rasters and inspect the resulting files. encode and encode16 load 8-bit or
 * 16-bit samples into a CJPEGEncoder as a 4:4:4 source, then hand it to encodeWith. encodeWith
 * sets the destination, parameters and JFIF resolution, then writes the header and data into a
 * memory stream and copies out the bytes. parseMarkers splits a file into marker segments, and
 * markerCodes and dqtTables read marker codes and quantisation tables from that split. makeDeep
 * builds deep-sample test images for psnrDeep to compare. djpegDecode, jpeginfoAccepts and
 * losslessCheckDecode run external programs on temporary files to check the encoder's output
 * independently.
 */
#include "testpaths.h"
#include "jpegenc_helpers.h"

#include "imagelib/vgstream.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace jpegenctest {

// Any bad layout yields an empty vector: no SOI, a non-0xFF byte where a marker belongs, a length
// below 2 or past the end, or data that ends before EOI. Each Segment holds the marker code and
// the payload that follows the two length bytes.
std::vector<Segment> parseMarkers(const std::vector<uint8_t> &f)
{
    std::vector<Segment> out;
    size_t i = 0;
    const size_t n = f.size();
    if (n < 2 || f[0] != 0xff || f[1] != 0xd8)
        return {};
    out.push_back({0xd8, {}});
    i = 2;
    while (i + 1 < n) {
        if (f[i] != 0xff)
            return {};
        const int m = f[i + 1];
        i += 2;
        if (m == 0xd9) {
            out.push_back({m, {}});
            return out;
        }
        // RST markers have no length field, so control falls through to skip the entropy-coded
        // data after them.
        if (m >= 0xd0 && m <= 0xd7) {
            out.push_back({m, {}});
        } else {
            if (i + 2 > n)
                return {};
            // The length is big-endian and counts its own two bytes. For example, the bytes 00 43
            // give 67, which leaves a 65-byte payload.
            const size_t len = size_t(f[i]) << 8 | f[i + 1];
            if (len < 2 || i + len > n)
                return {};
            out.push_back({m, std::vector<uint8_t>(f.begin() + long(i) + 2, f.begin() + long(i + len))});
            i += len;
            // Only SOS is followed by entropy-coded data. Every other segment loops straight on to
            // the next marker.
            if (m != 0xda)
                continue;
        }
        // Entropy-coded data runs to the next marker that is not a stuffed zero.
        while (i + 1 < n && !(f[i] == 0xff && f[i + 1] != 0x00))
            ++i;
    }
    // Running out of bytes without meeting EOI counts as malformed.
    return {};
}

std::vector<int> markerCodes(const std::vector<Segment> &segments)
{
    std::vector<int> codes;
    for (const Segment &s : segments)
        codes.push_back(s.marker);
    return codes;
}

// There are four slots, indexed by the table id tq. Ids of 4 or more are parsed but dropped. A
// later table with the same id replaces an earlier one, and an id that is never defined stays
// empty. pq selects two-byte big-endian entries or one-byte entries.
std::vector<std::vector<int>> dqtTables(const std::vector<Segment> &segments)
{
    std::vector<std::vector<int>> tables(4);
    for (const Segment &s : segments) {
        if (s.marker != 0xdb)
            continue;
        size_t i = 0;
        while (i < s.payload.size()) {
            const int pq = s.payload[i] >> 4, tq = s.payload[i] & 15;
            ++i;
            std::vector<int> t;
            for (int k = 0; k < 64; ++k) {
                t.push_back(pq ? s.payload[i] << 8 | s.payload[i + 1] : s.payload[i]);
                i += pq ? 2 : 1;
            }
            if (tq < 4)
                tables[size_t(tq)] = t;
        }
    }
    return tables;
}

// file is cleared first, and a failed SetSource status is returned before any output exists. Each
// later step runs only if every earlier one succeeded. Whatever the stream holds is still copied
// on failure, so file may contain a partial stream.
int encodeWith(CJPEGEncoder &enc, int sourceStatus, const EncodeParams &p, std::vector<uint8_t> &file)
{
    file.clear();
    if (sourceStatus != JPEG_ERR_NONE)
        return sourceStatus;
    CVGMemBuffOutput out;
    out.Open(1024);
    int status = enc.SetDestination(&out);
    if (status == JPEG_ERR_NONE) {
        // Lossless mode passes the point transform and predictor in the positions where the other
        // modes pass quality.
        if (p.mode == JPEG_MODE_LOSSLESS)
            status = enc.SetParams(p.mode, p.color, p.sampling, p.restart, p.optimise, p.pointTransform, p.predictor);
        else
            status = enc.SetParams(p.mode, p.color, p.sampling, p.restart, p.optimise, p.quality);
    }
    if (status == JPEG_ERR_NONE)
        status = enc.SetJFIFApp0Resolution(JPEG_RES_DPI, 72, 72);
    if (status == JPEG_ERR_NONE)
        status = enc.WriteHeader();
    if (status == JPEG_ERR_NONE)
        status = enc.WriteData();
    // Position reports how many bytes were written, and that count is the length copied out.
    uint64_t pos = 0;
    out.Position(pos);
    file.assign(out.Data(), out.Data() + pos);
    out.Free();
    return status;
}

int encode(const uint8_t *pixels, int width, int height, int channels, _JPEG_COLOR srcColor,
           const EncodeParams &params, std::vector<uint8_t> &file)
{
    CJPEGEncoder enc;
    return encodeWith(enc,
                      enc.SetSource(const_cast<uint8_t *>(pixels), width * channels, IppiSize{width, height},
                                    channels, srcColor, JPEG_SAMPLING_444, 8),
                      params, file);
}

int encode(const imagetest::Raster &r, const EncodeParams &params, std::vector<uint8_t> &file)
{
    return encode(r.samples.data(), r.width, r.height, r.channels, r.channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_RGB,
                  params, file);
}

// Each sample takes two bytes, so the row stride is width * channels * 2, and the precision is
// passed on to SetSource.
int encode16(const uint16_t *samples, int width, int height, int channels, _JPEG_COLOR srcColor, int precision,
             const EncodeParams &params, std::vector<uint8_t> &file)
{
    CJPEGEncoder enc;
    return encodeWith(enc,
                      enc.SetSource(reinterpret_cast<short *>(const_cast<uint16_t *>(samples)), width * channels * 2,
                                    IppiSize{width, height}, channels, srcColor, JPEG_SAMPLING_444, precision),
                      params, file);
}

// Each 8-bit photo sample fills the top bits, and the low precision−8 bits get a pattern built
// from i * 7919. For example, at precision 12, sample 200 at index 1 becomes 3200 | 15 = 3215.
// Starting at index 5, every 97th sample is forced to maxval and then 0 in turn, so the extremes
// are exercised.
imagetest::Raster makeDeep(int width, int height, int channels, int precision)
{
    imagetest::Raster r;
    r.width = width;
    r.height = height;
    r.channels = channels;
    r.maxval = (1 << precision) - 1;
    const imagetest::Raster photo = imagetest::makePhoto(width, height, channels, 3);
    r.samples16.resize(photo.samples.size());
    for (size_t i = 0; i < photo.samples.size(); ++i) {
        uint32_t v = uint32_t(photo.samples[i]) << (precision - 8) | (i * 7919u) % (1u << (precision - 8));
        if (i % 97 == 5)
            v = (i / 97) % 2 ? 0 : uint32_t(r.maxval);
        r.samples16[i] = uint16_t(v);
    }
    if (precision == 16) {
        // With predictor 1: a difference of exactly 32768.
        r.samples16[size_t(3 * width + 4) * channels] = 0;
        // Both indices assume at least 4 rows and 6 columns.
        r.samples16[size_t(3 * width + 5) * channels] = 32768;
    }
    return r;
}
// Returns 0 when the sizes differ or both are empty, and 99 when the images are identical. The
// peak comes only from a.maxval. For example, with maxval 4095 and a mean squared error of 1, the
// result is about 72.2 dB.
double psnrDeep(const imagetest::Raster &a, const imagetest::Raster &b)
{
    if (a.samples16.size() != b.samples16.size() || a.samples16.empty())
        return 0.0;
    double se = 0;
    for (size_t i = 0; i < a.samples16.size(); ++i) {
        const double d = double(a.samples16[i]) - double(b.samples16[i]);
        se += d * d;
    }
    if (se == 0)
        return 99.0;
    return 10.0 * std::log10(double(a.maxval) * a.maxval / (se / double(a.samples16.size())));
}

// Returns false if writing the temporary file, running djpeg with the caller's options, or reading
// the PNM fails. djpeg's stderr is discarded.
bool djpegDecode(const std::vector<uint8_t> &jpeg, imagetest::Raster &out, const std::string &options)
{
    imagetest::TempDir dir;
    const std::string in = dir.file("in.jpg"), pnm = dir.file("out.pnm");
    if (!imagetest::writeFile(in, jpeg))
        return false;
    if (imagetest::run("djpeg " + options + " -outfile '" + pnm + "' '" + in + "' 2>/dev/null") != 0)
        return false;
    return imagetest::readPnm(pnm, out);
}

// report receives jpeginfo's combined stdout and stderr even when the check fails. The file is
// accepted only on exit code 0 with output ending in OK once trailing whitespace is trimmed.
bool jpeginfoAccepts(const std::vector<uint8_t> &jpeg, std::string *report)
{
    imagetest::TempDir dir;
    const std::string in = dir.file("in.jpg");
    if (!imagetest::writeFile(in, jpeg))
        return false;
    std::string text;
    int rc = imagetest::run("jpeginfo -c '" + in + "' 2>&1", &text);
    if (report)
        *report = text;
    // One line per file, ending in "OK" (or "ERROR" / "WARNING" with a reason).
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return rc == 0 && text.size() >= 2 && text.compare(text.size() - 2, 2, "OK") == 0;
}

// Runs the Python script kept beside these tests on jpegPath. Success needs exit code 0 and a PNM
// that reads back.
bool losslessCheckDecode(const std::string &jpegPath, imagetest::Raster &out)
{
    imagetest::TempDir dir;
    const std::string pnm = dir.file("out.pnm");
    const std::string script = std::string(PB_SOURCE_DIR) + "/tests/imagelib/jpegenc_helpers.py";
    if (imagetest::run(std::string(imagetest::python3()) + " '" + script + "' '" + jpegPath + "' '" + pnm +
                       "' 2>/dev/null") != 0)
        return false;
    return imagetest::readPnm(pnm, out);
}

} // namespace jpegenctest
