// Helpers of the JPEG encoder tests: marker parsing and encoder runs.
#ifndef JPEGENC_HELPERS_H
#define JPEGENC_HELPERS_H

#include "imagelib/jpeg/jpegencoder.h"
#include "imagetest_helpers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jpegenctest {

// One marker of a file with its payload (after the length field); RSTn and
// the entropy-coded data are not segments of their own, but RST markers are
// listed with an empty payload so that their order can be checked.
struct Segment {
    int marker = 0;
    std::vector<uint8_t> payload;
};

// Markers of a file in order, SOI to EOI; empty when the file is malformed.
std::vector<Segment> parseMarkers(const std::vector<uint8_t> &jpeg);
std::vector<int> markerCodes(const std::vector<Segment> &segments);

// The 64 entries (zig-zag order) of each DQT table, by table identifier.
std::vector<std::vector<int>> dqtTables(const std::vector<Segment> &segments);

struct EncodeParams {
    _JPEG_MODE mode = JPEG_MODE_BASELINE;
    _JPEG_COLOR color = JPEG_COLOR_YCBCR;
    _JPEG_SAMPLING sampling = JPEG_SAMPLING_444;
    int restart = 0;
    int optimise = 0;
    int quality = 90;
    int predictor = 1;        // lossless
    int pointTransform = 0;   // lossless
};

// Given an encoder with its source set (and that step's status), attaches a
// memory output and runs the parameter, header and data steps; returns the
// first failing status and the file written so far.
int encodeWith(CJPEGEncoder &enc, int sourceStatus, const EncodeParams &params, std::vector<uint8_t> &file);

// Runs the encoder on an 8-bit interleaved source; returns the status of the
// first failing step and the file written so far.
int encode(const uint8_t *pixels, int width, int height, int channels, _JPEG_COLOR srcColor,
           const EncodeParams &params, std::vector<uint8_t> &file);
int encode(const imagetest::Raster &raster, const EncodeParams &params, std::vector<uint8_t> &file);
// The same for 16-bit samples (precision bits each).
int encode16(const uint16_t *samples, int width, int height, int channels, _JPEG_COLOR srcColor, int precision,
             const EncodeParams &params, std::vector<uint8_t> &file);

// A raster of `precision`-bit samples (in samples16) with sharp jumps: the
// extremes 0 and max, and at 16 bits one difference of exactly 32768 along a row.
imagetest::Raster makeDeep(int width, int height, int channels, int precision);
// PSNR in dB of two such rasters, on their maxval.
double psnrDeep(const imagetest::Raster &a, const imagetest::Raster &b);

// Decodes with djpeg into a raster (PNM); false when djpeg refuses the file.
bool djpegDecode(const std::vector<uint8_t> &jpeg, imagetest::Raster &out, const std::string &options = "");

// jpeginfo -c verdict: true when it reports the file as OK.
bool jpeginfoAccepts(const std::vector<uint8_t> &jpeg, std::string *report = nullptr);

// Decodes a lossless (SOF3) or sequential DCT file (any precision) with the
// independent checker script into a raster; false when it refuses the file.
bool losslessCheckDecode(const std::string &jpegPath, imagetest::Raster &out);

} // namespace jpegenctest

#endif // JPEGENC_HELPERS_H
