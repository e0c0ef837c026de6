// Helpers of the JPEG decoder tests: a lazily generated cjpeg corpus, peer
// decodes, our decodes (stream functions and codec object) and marker edits.
#ifndef JPEGDEC_HELPERS_H
#define JPEGDEC_HELPERS_H

#include "imagetest_helpers.h"

#include "imagelib/imagelib.h"
#include "imagelib/jpeg/jpegbase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jpegdectest {

using imagetest::Raster;
using Bytes = std::vector<uint8_t>;

// A JPEG made by cjpeg from a photo-like image of the given size (1 or 3
// channels) with the given options; made once per test process and kept in
// a temporary folder. Returns its path.
std::string corpusJpeg(const std::string &name, int width, int height, int channels,
                       const std::string &cjpegArgs);
std::string corpusFile(const std::string &name);

// djpeg's decode of a file (extra options such as "-scale 1/2").
Raster peerDecode(const std::string &jpegPath, const std::string &args = "");

// Our decode through decodeStreamJPEG.
struct StreamResult {
    bool ok = false;
    std::string error;
    int srcWidth = 0, srcHeight = 0, outWidth = 0, outHeight = 0;
    _VG_IM_COLOR srcLayout = VG_IM_NONE, outLayout = VG_IM_NONE;
    std::vector<uint8_t> pixels;
    Raster raster() const;  // grey or RGB planes as a raster
};
StreamResult decodeStream(const Bytes &jpeg, int metric = 0, _VG_IM_COLOR wanted = VG_IM_NONE);

// Our decode through CJPEGDecoder directly: 8-bit samples, or 16-bit ones
// (returned as samples16) when `wide`.
struct CodecResult {
    int headerStatus = 1;
    int dataStatus = 1;
    int width = 0, height = 0, channels = 0, precision = 0;
    _JPEG_COLOR color = JPEG_COLOR_UNKNOWN;
    _JPEG_SAMPLING sampling = JPEG_SAMPLING_OTHER;
    std::string errorText;
    Raster image;
};
CodecResult decodeCodec(const Bytes &jpeg, _JPEG_COLOR dstColor, int dstChannels,
                        _JPEG_DCT_SCALE scale = JPEG_SCALE_1_1, bool wide = false);
// Header only.
CodecResult readHeader(const Bytes &jpeg);

// Marker-segment edits on a JPEG file (markers before the first SOS).
// Offset of the first segment with this code, or npos.
size_t findSegment(const Bytes &jpeg, int code);
Bytes insertSegment(const Bytes &jpeg, size_t at, int code, const Bytes &payload);
Bytes removeSegments(const Bytes &jpeg, int code);
// Replaces the payload (after the length) of the first segment with `code`.
Bytes replaceSegment(const Bytes &jpeg, int code, const Bytes &payload);

Bytes fileBytes(const std::string &path);
// Copy of tests/data/jpeg/<name>.
Bytes testData(const std::string &name);

} // namespace jpegdectest

#endif // JPEGDEC_HELPERS_H
