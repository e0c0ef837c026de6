/*
 * Implements the JPEG test helpers: a per-process cache of cjpeg-encoded synthetic images in one
 * temporary folder, djpeg reference decodes, and two decode routes. One route runs
 * decodeStreamJPEG over an in-memory input; the other drives CJPEGDecoder directly in the order
 * ReadHeader, SetDestination, ReadData. It also edits files at byte level by walking the marker
 * segments up to SOS, for finding, inserting, removing and replacing segments.
 */
#include "testpaths.h"
#include "jpegdec_helpers.h"

#include "imagelib/jpeg/jpegdecoder.h"

#include <map>
#include <memory>
#include <mutex>

namespace jpegdectest {

namespace {
// A single instance lives as a function-local static. Its folder is created on first use and
// removed when the process ends.
struct CorpusDir {
    imagetest::TempDir dir;
    std::map<std::string, std::string> made;
    std::mutex lock;
};

CorpusDir &corpus()
{
    static CorpusDir c;
    return c;
}
} // namespace

std::string corpusFile(const std::string &name)
{
    return corpus().dir.file(name);
}

std::string corpusJpeg(const std::string &name, int width, int height, int channels,
                       const std::string &cjpegArgs)
{
    CorpusDir &c = corpus();
    // The lock is held through encoding, so two threads asking for one name cannot both write the
    // same file.
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.made.find(name);
    // The cache key is the name alone. A later call with the same name gets the first file,
    // whatever its size or arguments.
    if (it != c.made.end())
        return it->second;
    std::string src = c.dir.file(name + (channels == 1 ? ".pgm" : ".ppm"));
    std::string jpg = c.dir.file(name + ".jpg");
    // The seed comes from the size, for example 96 × 31 + 64 = 3040, so equal sizes give equal
    // pictures.
    imagetest::writePnm(src, imagetest::makePhoto(width, height, channels, uint32_t(width * 31 + height)));
    // On failure the name is not recorded, so a later call tries cjpeg again.
    if (imagetest::run("cjpeg " + cjpegArgs + " -outfile '" + jpg + "' '" + src + "'") != 0)
        return std::string();
    c.made[name] = jpg;
    return jpg;
}

Raster peerDecode(const std::string &jpegPath, const std::string &args)
{
    // Hashing the arguments into the output name keeps decodes of one file with different djpeg
    // options apart.
    std::string out = jpegPath + ".peer" + std::to_string(std::hash<std::string>()(args)) + ".pnm";
    Raster r;
    // If djpeg fails, the default Raster (width 0) is returned.
    if (imagetest::run("djpeg -pnm " + args + " -outfile '" + out + "' '" + jpegPath + "'") == 0)
        imagetest::readPnm(out, r);
    return r;
}

Raster StreamResult::raster() const
{
    Raster r;
    r.width = outWidth;
    r.height = outHeight;
    r.channels = getChanFromColor(outLayout);
    r.samples = pixels;
    return r;
}

StreamResult decodeStream(const Bytes &jpeg, int metric, _VG_IM_COLOR wanted)
{
    StreamResult res;
    CVGMemBuffInput in;
    in.Open(reinterpret_cast<const char *>(jpeg.data()), jpeg.size());
    lvgptr_2 image;
    res.ok = decodeStreamJPEG(&in, res.srcWidth, res.srcHeight, res.srcLayout, image, res.outWidth,
                              res.outHeight, res.outLayout, metric, wanted);
    if (!res.ok)
        res.error = getLibVgErrorStr();
    // Pixels are copied whenever the library left image data, even on failure. This lets tests
    // check that a failed decode hands out nothing.
    if (image.data)
        res.pixels.assign(image.data, image.data + image.dataSize);
    return res;
}

namespace {
// Both the header status and the decoder's error text are recorded; the status is returned so
// callers can stop early.
int openHeader(CVGMemBuffInput &in, CJPEGDecoder &dec, const Bytes &jpeg, CodecResult &res)
{
    in.Open(reinterpret_cast<const char *>(jpeg.data()), jpeg.size());
    dec.SetSource(&in);
    res.headerStatus = dec.ReadHeader(&res.width, &res.height, &res.channels, &res.color,
                                      &res.sampling, &res.precision);
    res.errorText = dec.GetErrorStr();
    return res.headerStatus;
}
} // namespace

CodecResult readHeader(const Bytes &jpeg)
{
    CodecResult res;
    CVGMemBuffInput in;
    CJPEGDecoder dec;
    openHeader(in, dec, jpeg, res);
    return res;
}

CodecResult decodeCodec(const Bytes &jpeg, _JPEG_COLOR dstColor, int dstChannels,
                        _JPEG_DCT_SCALE scale, bool wide)
{
    CodecResult res;
    CVGMemBuffInput in;
    CJPEGDecoder dec;
    if (openHeader(in, dec, jpeg, res) != JPEG_ERR_NONE)
        return res;
    // Output sizes round up, for example a width of 37 at 1/8 gives (37 + 7) / 8 = 5.
    const int div = 1 << int(scale);
    Raster &r = res.image;
    r.width = (res.width + div - 1) / div;
    r.height = (res.height + div - 1) / div;
    r.channels = dstChannels;
    JpegSize size;
    size.width = r.width;
    size.height = r.height;
    const size_t count = size_t(r.width) * r.height * dstChannels;
    if (wide) {
        // The 16-bit route sets maxval from the frame's precision (12 bits gives 4095) and passes
        // the row step as width × channels × 2 bytes.
        r.maxval = (1 << res.precision) - 1;
        r.samples16.assign(count, 0);
        res.dataStatus = dec.SetDestination(reinterpret_cast<int16_t *>(r.samples16.data()),
                                            r.width * dstChannels * 2, size, dstChannels, dstColor,
                                            JPEG_SAMPLING_444, res.precision);
    } else {
        r.samples.assign(count, 0);
        res.dataStatus = dec.SetDestination(r.samples.data(), r.width * dstChannels, size, dstChannels,
                                            dstColor, JPEG_SAMPLING_444, res.precision, scale);
    }
    // ReadData runs only after the destination is accepted. The error text is read again so it
    // reflects the last failing call.
    if (res.dataStatus == JPEG_ERR_NONE)
        res.dataStatus = dec.ReadData();
    res.errorText = dec.GetErrorStr();
    return res;
}

namespace {
// Calls fn(offset, code, segmentLength) for each marker segment before SOS
// (and for SOS itself); stops when fn returns false.
template <typename Fn>
void walkSegments(const Bytes &j, Fn fn)
{
    // Scanning starts at 2, past SOI. Bytes that are not 0xff are stepped over one at a time, and
    // 0xff fill bytes are skipped.
    size_t i = 2;
    while (i + 4 <= j.size()) {
        if (j[i] != 0xff) {
            i++;
            continue;
        }
        int code = j[i + 1];
        if (code == 0xff) {
            i++;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker, so the next marker
        // sits at i + 2 + len.
        size_t len = (size_t(j[i + 2]) << 8) | j[i + 3];
        // SOS is reported to fn and then ends the walk, since entropy-coded data follows it.
        if (!fn(i, code, len) || code == 0xda)
            return;
        i += 2 + len;
    }
}
} // namespace

size_t findSegment(const Bytes &jpeg, int code)
{
    // npos is returned when no segment with the code comes before SOS.
    size_t found = std::string::npos;
    walkSegments(jpeg, [&](size_t at, int c, size_t) {
        if (c == code) {
            found = at;
            return false;
        }
        return true;
    });
    return found;
}

Bytes insertSegment(const Bytes &jpeg, size_t at, int code, const Bytes &payload)
{
    // The length field is the payload plus its own two bytes, big-endian. A 5-byte comment gives
    // 00 07.
    Bytes seg = {0xff, uint8_t(code), uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    seg.insert(seg.end(), payload.begin(), payload.end());
    Bytes out(jpeg.begin(), jpeg.begin() + long(at));
    out.insert(out.end(), seg.begin(), seg.end());
    out.insert(out.end(), jpeg.begin() + long(at), jpeg.end());
    return out;
}

Bytes removeSegments(const Bytes &jpeg, int code)
{
    Bytes out = jpeg;
    // Each pass erases the first remaining segment with the code, marker included. The loop stops
    // once findSegment no longer finds one.
    for (size_t at; (at = findSegment(out, code)) != std::string::npos;) {
        size_t len = (size_t(out[at + 2]) << 8) | out[at + 3];
        out.erase(out.begin() + long(at), out.begin() + long(at + 2 + len));
    }
    return out;
}

Bytes replaceSegment(const Bytes &jpeg, int code, const Bytes &payload)
{
    size_t at = findSegment(jpeg, code);
    if (at == std::string::npos)
        return jpeg;
    size_t len = (size_t(jpeg[at + 2]) << 8) | jpeg[at + 3];
    Bytes out(jpeg.begin(), jpeg.begin() + long(at));
    Bytes rest(jpeg.begin() + long(at + 2 + len), jpeg.end());
    // The new segment goes at the end of the prefix, so it takes the old segment's place in the
    // file.
    Bytes r = insertSegment(out, out.size(), code, payload);
    r.insert(r.end(), rest.begin(), rest.end());
    return r;
}

Bytes fileBytes(const std::string &path)
{
    return imagetest::readFile(path);
}

Bytes testData(const std::string &name)
{
    // A file that is missing yields empty bytes, which the fuzz fixture test checks for first.
    return imagetest::readFile(std::string(PB_TEST_DATA_DIR) + "/jpeg/" + name);
}

} // namespace jpegdectest
