// Every failure names its reason: a message with a "(%s)" slot never ends in
// an empty "()" however deep the failing step lies (codec steps that left no
// text of their own give their status's text). A table of failing inputs
// through every entry point that has such a slot.
#include "jpegdec_helpers.h"
#include "streamtest_helpers.h"

#include "imagelib/imagelib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using jpegdectest::Bytes;

// Truncates to `size` bytes; a size at or past the end copies the whole buffer.
Bytes cut(const Bytes &b, size_t size)
{
    return Bytes(b.begin(), b.begin() + std::min(size, b.size()));
}

// The first byte after marker `code`'s length field, or 0.
size_t segmentPayload(const Bytes &jpeg, int code)
{
    // npos means no such marker, so the result is 0, and `spoilt` then damages a byte near the
    // file's start instead.
    const size_t at = jpegdectest::findSegment(jpeg, code);
    // The 4 bytes skipped are the 2 marker bytes and the 2-byte length field.
    return at == std::string::npos ? 0 : at + 4;
}

// Changes one byte in a copy; an index past the end leaves the copy unchanged.
Bytes spoilt(Bytes b, size_t at, uint8_t value)
{
    if (at < b.size())
        b[at] = value;
    return b;
}

// One table row: a name for the trace and a call whose expected result is false.
struct Failure {
    std::string what;
    std::function<bool()> call;  // false expected
};

// Adds five calls for one input: full and metric-64 decodes, each also decoded to grey, plus a
// parameter read.
void addDecodes(std::vector<Failure> &table, const std::string &what, const Bytes &bytes)
{
    for (int metric : {0, 64}) {
        const std::string name = what + (metric ? " reduced" : "");
        // `bytes` is captured by value, so the call stays valid after the caller's temporary is
        // gone.
        table.push_back({name, [bytes, metric] { return imagetest::decodeBytes(bytes, metric).ok; }});
        table.push_back({name + " grey", [bytes, metric] {
                             return imagetest::decodeBytes(bytes, metric, VG_IM_GRAY).ok;
                         }});
    }
    table.push_back({what + " params", [bytes] {
                         CVGMemBuffInput in;
                         imagetest::openInput(in, bytes);
                         _VG_IM_FMT f;
                         int w, h;
                         _VG_IM_COLOR l;
                         return getStreamParams(&in, f, w, h, l, nullptr);
                     }});
}

// Encodes through the generic encoder with one text and quality 90; r.layout receives the layout
// reported as written.
imagetest::Written encodeInto(CVGBaseStreamOutput &out, _VG_IM_FMT format, const lvgptr_2 &image, int w, int h,
                              _VG_IM_COLOR layout)
{
    imagetest::Written r;
    CCDCTData texts;
    texts.str_1("text");
    // Only the success flag is used by callers; the bytes stay in `out`.
    r.ok = encodeStream(image, w, h, layout, &out, format, r.layout, &texts, 90, 72);
    return r;
}

} // namespace

// Builds failing inputs and outputs for every entry point that has a "(%s)" slot. Each call that
// fails must leave a non-empty error text without an empty " ()".
TEST(ErrorText, NoFailureLeavesAnEmptyReason)
{
    const Bytes baseline = jpegdectest::fileBytes(jpegdectest::corpusJpeg("errtext-base", 120, 90, 3, "-quality 90"));
    const Bytes progressive = jpegdectest::fileBytes(
        jpegdectest::corpusJpeg("errtext-prog", 120, 90, 3, "-quality 90 -progressive"));
    const Bytes lossless = jpegdectest::testData("lossless8_p1.jpg");
    const Bytes png = jpegdectest::testData("../pngsuite/basn2c08.png");
    ASSERT_FALSE(baseline.empty() || progressive.empty() || lossless.empty() || png.empty());

    const Bytes rgb = imagetest::gradientImage(40, 30, 3);
    const Bytes bgra = imagetest::gradientImage(40, 30, 4);
    const Bytes mask = imagetest::gradientImage(40, 30, 1);
    const lvgptr_2 rgbImage = imagetest::holderOf(rgb);
    const lvgptr_2 maskedImage = imagetest::holderOf(bgra, &mask);

    // Containers that hold the files above, to damage inside.
    auto encoded = [&](_VG_IM_FMT format, const lvgptr_2 &image, _VG_IM_COLOR layout) {
        CVGMemBuffOutput out;
        out.Open(64);
        const imagetest::Written w = encodeInto(out, format, image, 40, 30, layout);
        Bytes bytes = imagetest::outputBytes(out);
        out.Free();
        return w.ok ? bytes : Bytes();
    };
    const Bytes cdct = encoded(VG_FMT_CDCT, maskedImage, VG_IM_BGRA_MASK);
    Bytes mip;
    {
        CVGMemBuffOutput out;
        out.Open(64);
        _VG_IM_COLOR written;
        // JPEG payloads with {32, 8, 3, 2} give levels of 32, 16 and 8 for the 40 x 30 image.
        if (encodeStreamCDCTMIP(maskedImage, 40, 30, VG_IM_BGRA_MASK, &out, written, nullptr, 90, 32, 8, 3, 2, true,
                                CDCT_COMPRESS_JPEG))
            mip = imagetest::outputBytes(out);
        out.Free();
    }
    ASSERT_FALSE(cdct.empty() || mip.empty());

    std::vector<Failure> table;
    // JPEG: cut in the header and in the data, damaged segments, modes the decoder refuses.
    for (const auto &[name, file] : {std::pair<std::string, const Bytes *>{"baseline", &baseline},
                                     {"progressive", &progressive},
                                     {"lossless", &lossless}}) {
        // The cut sizes are 2 (just the start marker), 20 and 150 (inside the header segments), a
        // third of the file, and all but the last 2 bytes (the end marker).
        for (size_t size : {size_t(2), size_t(20), size_t(150), file->size() / 3, file->size() - 2})
            addDecodes(table, name + " cut at " + std::to_string(size), cut(*file, size));
        // Byte 5 of a frame header's payload is its component count, set here to zero.
        addDecodes(table, name + " bad frame header", spoilt(*file, segmentPayload(*file, 0xC0) + 5, 0));
        // Byte 0 of a scan header's payload is its component count, set to 9, beyond the 4 a scan
        // may hold.
        addDecodes(table, name + " bad scan header", spoilt(*file, segmentPayload(*file, 0xDA), 9));
        // Byte 3 is one of the 16 code-length counts after the table's class/id byte, set to 255.
        addDecodes(table, name + " bad Huffman table", spoilt(*file, segmentPayload(*file, 0xC4) + 3, 0xFF));
        // 0x37 in the first byte claims precision 3 and table 7, both out of range.
        addDecodes(table, name + " bad quantisation table", spoilt(*file, segmentPayload(*file, 0xDB), 0x37));
    }
    // A second, deeper cut of the progressive file.
    addDecodes(table, "progressive cut at 2/3", cut(progressive, progressive.size() * 2 / 3));
    // Progressive files have their frame header under 0xC2, so the 0xC0 damage above misses it.
    addDecodes(table, "frame header of progressive", spoilt(progressive, segmentPayload(progressive, 0xC2) + 5, 0));
    addDecodes(table, "arithmetic coding", jpegdectest::testData("testimgari.jpg"));
    addDecodes(table, "12-bit samples", jpegdectest::testData("ext12_q90.jpg"));
    addDecodes(table, "16-bit lossless", jpegdectest::testData("lossless16_p1.jpg"));
    addDecodes(table, "second frame", jpegdectest::testData("regress-second_frame_after_early_eoi.jpg"));
    // A start and an end marker with no frame between them.
    addDecodes(table, "no frame", Bytes{0xFF, 0xD8, 0xFF, 0xD9});

    // PNG: cut, damaged, corrupt suite files.
    for (size_t size : {size_t(4), size_t(30), size_t(60), png.size() / 2, png.size() - 1})
        addDecodes(table, "png cut at " + std::to_string(size), cut(png, size));
    // Byte 29 is the first byte of the IHDR chunk's CRC: 8 signature bytes, a length of 4, a type
    // of 4, then 13 data bytes.
    addDecodes(table, "png bad header crc", spoilt(png, 29, png[29] ^ 0xFF));
    addDecodes(table, "png bad data", spoilt(png, png.size() / 2, 0));
    // PNG suite files whose names start with x are the suite's deliberately corrupt ones.
    for (const char *name : {"xc1n0g08", "xcrn0g04", "xd0n2c08", "xdtn0g01", "xhdn0g08", "xs4n0g01"})
        addDecodes(table, name, jpegdectest::testData(std::string("../pngsuite/") + name + ".png"));

    // Containers: cut, and damaged payloads.
    for (size_t size : {size_t(12), size_t(41), size_t(80), cdct.size() / 2, cdct.size() - 1})
        addDecodes(table, "cdct cut at " + std::to_string(size), cut(cdct, size));
    for (size_t size : {size_t(16), size_t(44), size_t(100), mip.size() / 2, mip.size() - 1})
        addDecodes(table, "cdctmip cut at " + std::to_string(size), cut(mip, size));
    // Zeroes one byte inside the first payload, past the 41-byte header and the text block.
    addDecodes(table, "cdct payload damaged", spoilt(cdct, 41 + 12 + 7 + 30, 0x00));
    // Damages a byte 300 bytes before the end, inside the last stored level.
    addDecodes(table, "cdctmip level damaged", spoilt(mip, mip.size() - 300, 0xC0));

    // Mask streams that cannot be decoded.
    const Bytes withAlpha = jpegdectest::testData("../pngsuite/basn6a08.png");
    // Decodes a PNG with alpha together with a separate mask stream cut in half, once from a JPEG
    // and once from a PNG.
    for (const Bytes *maskFile : {&baseline, &png}) {
        table.push_back({"damaged mask stream", [&withAlpha, maskFile] {
                             const Bytes damaged = cut(*maskFile, maskFile->size() / 2);
                             CVGMemBuffInput in, maskIn;
                             imagetest::openInput(in, withAlpha);
                             imagetest::openInput(maskIn, damaged);
                             lvgptr_2 out;
                             _VG_IM_FMT f;
                             int sw, sh, ow, oh;
                             _VG_IM_COLOR sl, ol;
                             return decodeStream(&in, &maskIn, f, sw, sh, sl, out, ow, oh, ol, nullptr, 0, VG_IM_NONE,
                                                 false);
                         }});
    }

    // Encoders into outputs that fail part way (every payload of a masked CDCT).
    for (const _VG_IM_FMT format : {VG_FMT_JPEG, VG_FMT_PNG, VG_FMT_CDCT}) {
        for (uint64_t limit : {uint64_t(0), uint64_t(20), uint64_t(60), uint64_t(300), uint64_t(900),
                               uint64_t(2000), uint64_t(4000)}) {
            table.push_back({"encode " + std::to_string(format) + " failing after " + std::to_string(limit),
                             [&, format, limit] {
                                 imagetest::FailingOutput out(limit);
                                 const bool masked = format == VG_FMT_CDCT;
                                 return encodeInto(out, format, masked ? maskedImage : rgbImage, 40, 30,
                                                   masked ? VG_IM_BGRA_MASK : VG_IM_RGB)
                                     .ok;
                             }});
        }
    }
    for (uint64_t limit : {uint64_t(10), uint64_t(50), uint64_t(200), uint64_t(2000), uint64_t(6000)}) {
        // The same limits applied to the CDCTMIP writer and to JPEG conversion; conversion uses
        // {64, 16, 3, 2} on the 120 x 90 baseline JPEG.
        table.push_back({"cdctmip writer failing after " + std::to_string(limit), [&, limit] {
                             imagetest::FailingOutput out(limit);
                             _VG_IM_COLOR written;
                             return encodeStreamCDCTMIP(maskedImage, 40, 30, VG_IM_BGRA_MASK, &out, written, nullptr,
                                                        90, 32, 8, 3, 2, true, CDCT_COMPRESS_PNG);
                         }});
        table.push_back({"jpeg conversion failing after " + std::to_string(limit), [&, limit] {
                             imagetest::FailingOutput out(limit);
                             CVGMemBuffInput in;
                             imagetest::openInput(in, baseline);
                             int w, h;
                             _VG_IM_COLOR l;
                             return convertStreamJpegToStreamCDCTMIP(&in, w, h, l, &out, nullptr, 90, 64, 16, 3, 2,
                                                                     true);
                         }});
    }
    // A half-cut progressive JPEG and a half-cut PNG given to the JPEG converter.
    for (const Bytes *file : {&progressive, &png}) {
        table.push_back({"jpeg conversion of a damaged or other file", [file] {
                             const Bytes damaged = cut(*file, file->size() / 2);
                             CVGMemBuffInput in;
                             imagetest::openInput(in, damaged);
                             CVGMemBuffOutput out;
                             out.Open(64);
                             int w, h;
                             _VG_IM_COLOR l;
                             return convertStreamJpegToStreamCDCTMIP(&in, w, h, l, &out, nullptr, 90, 64, 16, 3, 2,
                                                                     true);
                         }});
    }
    // A zero width given to the JPEG encoder must fail and name its reason.
    table.push_back({"jpeg of a zero-width image", [&] {
                         CVGMemBuffOutput out;
                         out.Open(64);
                         _VG_IM_COLOR written;
                         return encodeStreamJPEG(rgbImage, 0, 30, VG_IM_RGB, &out, written, 90, 72, VG_IM_NONE);
                     }});
    // A negative width given to the PNG encoder.
    table.push_back({"png of a negative width", [&] {
                         CVGMemBuffOutput out;
                         out.Open(64);
                         _VG_IM_COLOR written;
                         return encodeStreamPNG(rgbImage, -4, 30, VG_IM_RGB, &out, written, PNG_COMP_LEV_2);
                     }});

    for (const Failure &f : table) {
        SCOPED_TRACE(f.what);
        // Only calls that report failure are checked.
        if (f.call())
            continue;  // some cuts still leave a decodable file
        const std::string text = getLibVgErrorStr();
        EXPECT_FALSE(text.empty());
        // An empty slot; a step's own name ("ParseJPEGBitStream()") has no blank before it.
        EXPECT_EQ(text.find(" ()"), std::string::npos) << text;
    }
}
