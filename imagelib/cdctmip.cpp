// CDCTMIP container: writers, the JPEG conversions and the readers.
#include "cdctmip.h"
#include "cdct_p.h"
#include "vgerror_p.h"
#include "vgformat.h"
#include "vgformat_p.h"
#include "vgpixel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// All 15 bytes, brace included, are written and compared. The shorter CDCT tag differs at the
// ninth byte, so neither container is taken for the other.
const char cdctmip_head_id_tag[15] = {'V', 'G', 'I', ' ', 'C', 'D', 'C', 'T', 'M', 'I', 'P', 'H', 'D', 'R', '{'};

namespace {

const char kEndTag[4] = {'}', 'H', 'D', 'R'};
constexpr int kTagSize = 15;
// Layout from the container's start: tag 0–14, block 15–39, level table from 40 at 12 bytes per
// level, then the end tag, the optional texts, the full image and the levels.
constexpr int kBlockSize = 25;
constexpr int kEntrySize = 12;
// Tag, block, table, end tag: the table starts at 40.
static_assert(kTagSize + kBlockSize == 40, "level table offset");

// Block field offsets: width 0, height 4, layout 8, textOffset 9, imageOffset 13, levelCount 17,
// tableSize 21.
void serializeBlock(const _CDCTMIP_BLOCK &block, unsigned char (&bytes)[kBlockSize])
{
    vgimage::putU32(bytes, uint32_t(block.width));
    vgimage::putU32(bytes + 4, uint32_t(block.height));
    bytes[8] = block.layout;
    vgimage::putU32(bytes + 9, block.textOffset);
    vgimage::putU32(bytes + 13, block.imageOffset);
    vgimage::putU32(bytes + 17, block.levelCount);
    vgimage::putU32(bytes + 21, block.tableSize);
}

void parseBlock(const unsigned char (&bytes)[kBlockSize], _CDCTMIP_BLOCK &block)
{
    block.width = int32_t(vgimage::getU32(bytes));
    block.height = int32_t(vgimage::getU32(bytes + 4));
    block.layout = bytes[8];
    block.textOffset = vgimage::getU32(bytes + 9);
    block.imageOffset = vgimage::getU32(bytes + 13);
    block.levelCount = vgimage::getU32(bytes + 17);
    block.tableSize = vgimage::getU32(bytes + 21);
}

bool writeBlock(CVGBaseStreamOutput *output, const _CDCTMIP_BLOCK &block)
{
    unsigned char bytes[kBlockSize];
    serializeBlock(block, bytes);
    return vgimage::writeExact(output, bytes, sizeof bytes);
}

// Writes levelCount entries as index, size and offset. The first call writes offsets of 0, which
// finishContainer overwrites after the levels are written.
bool writeTable(CVGBaseStreamOutput *output, const _CDCTMIP_HEADER &header)
{
    for (uint32_t i = 0; i < header.block.levelCount; ++i) {
        unsigned char bytes[kEntrySize];
        vgimage::putU32(bytes, header.table[i].index);
        vgimage::putU32(bytes + 4, header.table[i].size);
        vgimage::putU32(bytes + 8, header.table[i].offset);
        if (!vgimage::writeExact(output, bytes, sizeof bytes))
            return false;
    }
    return true;
}

// The header's table, freed on every path out of a writer or reader.
struct HeaderGuard {
    _CDCTMIP_HEADER header;
    // Only the block is zeroed here; the table pointer is set by createCDCTMIPHeader or
    // readMipHeader, and the destructor hands it to clearCDCTMIPHeader.
    HeaderGuard() { std::memset(&header.block, 0, sizeof header.block); }
    ~HeaderGuard() { clearCDCTMIPHeader(header); }
};

// The top level for an image whose larger side is `side`: a top the image
// exceeds is kept; otherwise the first pyramid size below the side, else min.
int chooseTop(int side, int top, int min, int maxLevels, int div)
{
    // Example: side 800, top 1024, min 128, div 2. The pyramid is 1024, 512, 256, 128; 1024 is not
    // below 800, so 512 becomes the top. With side 3000 the top stays 1024.
    return top >= side ? getMinMetric(side, top, min, maxLevels, div) : top;
}

// Where the writers are in their container: the output, the container's
// start and where the block and the table were written.
struct Writing {
    // Filled by writeHeaderStart and used by writeLevels and finishContainer. Every position here
    // is absolute, while the offsets stored in the header are position minus start.
    CVGBaseStreamOutput *output = nullptr;
    uint64_t start = 0;
    uint64_t blockAt = 0;
    uint64_t tableAt = 0;
    int top = 0;  // the chosen size of the largest level
};

// Chooses the top, creates the header and writes tag, block, table, end tag
// and the text block; the full image follows at the block's image offset.
void writeHeaderStart(Writing &w, HeaderGuard &guard, int width, int height, _VG_IM_COLOR layout, CCDCTData *texts,
                      int top, int min, int maxLevels, int div, const char *writeError)
{
    // The table and the block are written with zero offsets so the space is reserved; blockAt and
    // tableAt let finishContainer overwrite them in place.
    _CDCTMIP_HEADER &header = guard.header;
    w.top = chooseTop(std::max(width, height), top, min, maxLevels, div);
    if (!createCDCTMIPHeader(header, w.top, min, maxLevels, div))
        riseError("%s", writeError);
    header.block.width = width;
    header.block.height = height;
    header.block.layout = uint8_t(layout);

    w.start = vgimage::outputPosition(w.output);
    if (!vgimage::writeExact(w.output, header.tag, sizeof header.tag))
        riseError("%s", writeError);
    w.blockAt = vgimage::outputPosition(w.output);
    if (!writeBlock(w.output, header.block))
        riseError("%s", writeError);
    w.tableAt = vgimage::outputPosition(w.output);
    if (!writeTable(w.output, header) || !vgimage::writeExact(w.output, header.endTag, sizeof header.endTag))
        riseError("%s", writeError);
    // The offset just past the end tag. With 4 levels it is 40 + 48 + 4 = 92: a 30-byte text block
    // then gets textOffset 92 and the full image imageOffset 122.
    const uint64_t here = vgimage::outputPosition(w.output) - w.start;
    if (texts) {
        const uint64_t written = vgimage::writeTextBlock(w.output, *texts);
        if (written == 0)
            riseError("%s", writeError);
        header.block.textOffset = uint32_t(here);
        header.block.imageOffset = uint32_t(here + written);
    } else {
        header.block.textOffset = 0;
        header.block.imageOffset = uint32_t(here);
    }
}

// Writes every level, each resampled from the one before (the first from
// `full`), as a CDCT without texts. The caller's planes are only read.
void writeLevels(Writing &w, _CDCTMIP_HEADER &header, const lvgptr_2 &full, int width, int height,
                 _VG_IM_COLOR layout, int quality, bool fast, _CDCT_COMPRESS compress)
{
    // previous points at the caller's image for the first level and at kept after that, so each
    // level is resampled from the next larger one.
    const lvgptr_2 *previous = &full;
    lvgptr_2 kept;  // the last level written, the source of the next one
    int pw = width, ph = height;
    for (uint32_t i = 0; i < header.block.levelCount; ++i) {
        if (!vgimage::goOn())
            riseError("CDCTMIP Encoder : (%s)", vgimage::kStoppedText);
        lvgptr_2 level;
        int lw = 0, lh = 0;
        // Reads *previous, which may be kept, before kept is reassigned on the next line, so the
        // source stays valid while it is resampled.
        if (!resizeImage(*previous, pw, ph, layout, level, lw, lh, int(header.table[i].size), fast))
            riseError("CDCTMIP Encoder : Resize error");
        kept = std::move(level);
        previous = &kept;
        pw = lw;
        ph = lh;
        // Each level's offset is recorded just before its CDCT is written. The goOn check above
        // lets a stop request end the build between levels.
        header.table[i].offset = uint32_t(vgimage::outputPosition(w.output) - w.start);
        _VG_IM_COLOR written = VG_IM_NONE;
        if (!encodeStreamCDCT(kept, lw, lh, layout, w.output, written, nullptr, quality, compress))
            riseError("CDCTMIP Encoder : (%s)", vgimage::pushedText());
    }
}

// Rewrites the block and the table with their offsets, crops the output to
// the container's end and leaves the position there.
void finishContainer(Writing &w, const _CDCTMIP_HEADER &header)
{
    // The end is taken before either seek back. Block and table are rewritten at their recorded
    // positions, because the table's size is the same as when it was first written.
    const uint64_t end = vgimage::outputPosition(w.output);
    if (w.output->Seek(int64_t(w.blockAt), CVGBaseStream::SeekBegin) != 0)
        riseError("CDCTMIP Encoder : Destination stream seek error");
    if (!writeBlock(w.output, header.block))
        riseError("CDCTMIP Encoder : Destination stream write error");
    if (w.output->Seek(int64_t(w.tableAt), CVGBaseStream::SeekBegin) != 0)
        riseError("CDCTMIP Encoder : Destination stream seek error");
    if (!writeTable(w.output, header))
        riseError("CDCTMIP Encoder : Destination stream write error");
    w.output->Crop(end);
    if (w.output->Seek(int64_t(end), CVGBaseStream::SeekBegin) != 0)
        riseError("CDCTMIP Encoder : Destination stream seek error");
}

} // namespace

// Example: top 1024, min 100, div 2. Then t = 10.24, log2 gives about 3.36, and n = 4, for levels
// 1024, 512, 256, 128. The result is capped at maxLevels and never negative.
int getCDCTMIPLevelCount(int top, int min, int maxLevels, int div)
{
    if (top < min)
        return 0;
    if (top == min)
        return 1;
    // Factors of 1 or less (and sizes of 0 or less) have no pyramid: one level.
    if (div <= 1 || min <= 0)
        return std::min(maxLevels, 1) > 0 ? 1 : 0;
    const float t = float(top) / float(min);
    const float q = vgLog(t, float(div));
    const int n = int(q) + 1;
    return std::max(0, std::min(maxLevels, n));
}

// Walks the same sizes that createCDCTMIPHeader stores and returns the first one below side. When
// all are at least side, it returns min: side 100, top 1024, min 128 gives 128.
int getMinMetric(int side, int top, int min, int maxLevels, int div)
{
    if (top < min)
        return min;
    const int n = getCDCTMIPLevelCount(top, min, maxLevels, div);
    int size = top;
    for (int i = 0; i < n; ++i) {
        if (size < side)
            return size;
        if (div > 1)
            size /= div;
    }
    return min;
}

// Table entries get index i, the size top divided by div i times, and offset 0. When the count is
// 0 there is no table and the call still succeeds; when calloc fails the call returns false.
bool createCDCTMIPHeader(_CDCTMIP_HEADER &header, int top, int min, int maxLevels, int div)
{
    std::memcpy(header.tag, cdctmip_head_id_tag, sizeof header.tag);
    std::memcpy(header.endTag, kEndTag, sizeof header.endTag);
    header.table = nullptr;
    header.block.levelCount = 0;
    header.block.tableSize = 0;
    const int n = getCDCTMIPLevelCount(top, min, maxLevels, div);
    if (n <= 0)
        return true;
    header.table = static_cast<_CDCTMIP_LEVEL *>(std::calloc(size_t(n), sizeof(_CDCTMIP_LEVEL)));
    if (!header.table)
        return false;
    int size = top;
    for (int i = 0; i < n; ++i) {
        header.table[i] = {uint32_t(i), uint32_t(size), 0};
        if (div > 1)
            size /= div;
    }
    header.block.levelCount = uint32_t(n);
    // tableSize is always 12 bytes per level, the same rule readMipHeader checks.
    header.block.tableSize = uint32_t(n) * kEntrySize;
    return true;
}

void clearCDCTMIPHeader(_CDCTMIP_HEADER &header)
{
    std::free(header.table);
    header.table = nullptr;
    header.block.levelCount = 0;
    header.block.tableSize = 0;
}

bool isStreamCDCTMIP(CVGBaseStreamInput *input)
{
    return vgimage::streamStartsWith(input, cdctmip_head_id_tag, kTagSize);
}

// Writes the header, then the full image as a CDCT without texts at the block's image offset, then
// the levels, and then the block and the table are rewritten. Any error empties the output through
// the catch block.
bool encodeStreamCDCTMIP(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout,
                         CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, CCDCTData *texts, int quality,
                         int top, int min, int maxLevels, int div, bool fast, _CDCT_COMPRESS compress)
{
    outLayout = VG_IM_NONE;
    HeaderGuard guard;
    try {
        if (!output || !output->IsInited())
            riseError("CDCTMIP Encoder : Destination stream not inited");
        if (!image.data)
            riseError("CDCTMIP Encoder : Source buffer is empty");
        Writing w;
        w.output = output;
        writeHeaderStart(w, guard, width, height, layout, texts, top, min, maxLevels, div,
                         "CDCTMIP Encoder : Destination stream write error");

        // Payload writers crop at their end; the container is cropped once, at its end.
        const bool cropable = output->Cropable();
        output->Cropable(false);
        _VG_IM_COLOR written = VG_IM_NONE;
        // Written right after the header and the texts, where writeHeaderStart computed
        // imageOffset to be.
        if (!encodeStreamCDCT(image, width, height, layout, output, written, nullptr, quality, compress))
            riseError("CDCTMIP Encoder : (%s)", vgimage::pushedText());
        writeLevels(w, guard.header, image, width, height, layout, quality, fast, compress);
        output->Cropable(cropable);
        outLayout = layout;
        finishContainer(w, guard.header);
        return true;
    } catch (...) {
        outLayout = VG_IM_NONE;
        if (output) {
            output->Cropable(true);
            output->Free();
        }
        return false;
    }
}

// Wraps the JPEG bytes without re-encoding them: the size and layout come from the JPEG itself,
// and the bytes follow the header and texts as they are.
bool convertJpegToCDCT(const lvgptr_2 &jpeg, int &width, int &height, _VG_IM_COLOR &layout,
                       CVGBaseStreamOutput *output, CCDCTData *texts)
{
    try {
        if (!jpeg.data || jpeg.dataSize <= 0)
            riseError("convertJpegToCDCT : Source buffer is empty");
        if (!output || !output->IsInited())
            riseError("convertJpegToCDCT : Destination stream not inited");
        CVGMemBuffInput raw;
        if (raw.Open(reinterpret_cast<const char *>(jpeg.data), uint64_t(jpeg.dataSize)) != 0)
            riseError("convertJpegToCDCT : Source stream RAW not inited");
        if (!getStreamJPEGParams(&raw, width, height, layout))
            riseError("convertJpegToCDCT : (%s)", vgimage::pushedText());

        const char *writeError = "convertJpegToCDCT : Destination stream write error";
        const uint64_t start = vgimage::outputPosition(output);
        _CDCT_HEADER header;
        vgimage::writeCDCTStart(output, texts, header, writeError);
        const bool cropable = output->Cropable();
        output->Cropable(false);
        // All of the JPEG's bytes are copied unchanged, so its payload is exactly what the caller
        // gave.
        if (!vgimage::writeExact(output, jpeg.data, uint64_t(jpeg.dataSize)))
            riseError("%s", writeError);
        output->Cropable(cropable);
        header.width = width;
        header.height = height;
        header.layout = uint8_t(layout);
        vgimage::finishCDCT(output, start, header, writeError, "convertJpegToCDCT : Destination stream seek error");
        return true;
    } catch (...) {
        if (output) {
            output->Cropable(true);
            output->Free();
        }
        return false;
    }
}

// The full image is the source JPEG stored as it is, and the levels are JPEG CDCTs built from a
// decode of that JPEG reduced toward the chosen top. Any error empties the output.
bool convertStreamJpegToStreamCDCTMIP(CVGBaseStreamInput *input, int &width, int &height, _VG_IM_COLOR &layout,
                                      CVGBaseStreamOutput *output, CCDCTData *texts, int quality, int top,
                                      int min, int maxLevels, int div, bool fast)
{
    HeaderGuard guard;
    lvgptr_2 raw;
    lvgptr_2 decoded;
    try {
        if (!input || !input->IsInited())
            riseError("CDCTMIPRaw Eecoder : Source stream not inited");
        if (!output || !output->IsInited())
            riseError("CDCTMIPRaw Encoder : Destination stream not inited");
        _VG_IM_FMT format = VG_FMT_UNKNOWN;
        if (!getStreamParams(input, format, width, height, layout, nullptr))
            riseError("CDCTMIPRaw Eecoder : (%s)", vgimage::pushedText());
        if (format != VG_FMT_JPEG)
            riseError("Stream Decoder : Unsupported image format");
        // The JPEG runs from the position to the end of the input.
        const uint64_t inputAt = vgimage::inputPosition(input);
        // Everything from the position to the end of the input is taken as the JPEG.
        const uint64_t rawSize = vgimage::bytesLeft(input);

        Writing w;
        w.output = output;
        writeHeaderStart(w, guard, width, height, layout, texts, top, min, maxLevels, div,
                         "CDCTMIPRaw Encoder : Destination stream write error");
        const bool cropable = output->Cropable();
        output->Cropable(false);

        // raw.dataSize is an int32_t, so larger inputs are refused here, as are empty ones.
        if (rawSize == 0 || rawSize > uint64_t(INT32_MAX))
            riseError("CDCTMIPRaw Encoder : Source RAW buffer allocated error");
        raw.data = static_cast<unsigned char *>(std::malloc(size_t(rawSize)));
        if (!raw.data)
            riseError("CDCTMIPRaw Encoder : Source RAW buffer allocated error");
        raw.dataSize = int32_t(rawSize);
        if (!vgimage::readExact(input, raw.data, rawSize))
            riseError("CDCTMIPRaw Encoder : Source RAW buffer read error");
        // The full-image CDCT gets an empty text set; the caller's texts go only into the
        // container's own text block.
        CCDCTData emptyTexts;
        int jw = 0, jh = 0;
        _VG_IM_COLOR jl = VG_IM_NONE;
        if (!convertJpegToCDCT(raw, jw, jh, jl, output, &emptyTexts))
            riseError("CDCTMIPRaw Encoder : (%s)", vgimage::pushedText());
        // The input is returned to where the JPEG starts; the bytes read here stay in raw.
        input->Seek(int64_t(inputAt), CVGBaseStream::SeekBegin);

        {
            CVGMemBuffInput rawInput;
            CVGMemBuffInput noMask;  // never opened: no mask is attached
            if (rawInput.Open(reinterpret_cast<const char *>(raw.data), rawSize) != 0)
                riseError("CDCTMIPRaw Eecoder : Source RAW stream not inited");
            _VG_IM_FMT f = VG_FMT_UNKNOWN;
            int sw = 0, sh = 0, dw = 0, dh = 0;
            _VG_IM_COLOR sl = VG_IM_NONE, dl = VG_IM_NONE;
            // The metric w.top lets the decoder reduce the image toward the top level's size, so
            // the levels are resampled from this smaller image and not from the full one.
            if (!decodeStream(&rawInput, &noMask, f, sw, sh, sl, decoded, dw, dh, dl, nullptr, w.top, VG_IM_NONE,
                              fast))
                riseError("CDCTMIPRaw Eecoder : (%s)", vgimage::pushedText());
            // The JPEG bytes are released once decoded, so they are not held while the levels are
            // built.
            raw.reset();
            writeLevels(w, guard.header, decoded, dw, dh, dl, quality, fast, CDCT_COMPRESS_JPEG);
        }
        decoded.reset();
        output->Cropable(cropable);
        finishContainer(w, guard.header);
        return true;
    } catch (...) {
        if (output) {
            output->Cropable(true);
            output->Free();
        }
        return false;
    }
}

namespace {

// Reads tag, block, level table and end tag at `start` (and the texts when
// asked). Sizes are checked against the stream before the table is allocated.
void readMipHeader(CVGBaseStreamInput *input, const char *module, uint64_t start, _CDCTMIP_HEADER &header,
                   CCDCTData *texts)
{
    unsigned char block[kBlockSize];
    if (!vgimage::readExact(input, header.tag, sizeof header.tag) || !vgimage::readExact(input, block, sizeof block))
        riseError("%s : Source stream read error", module);
    parseBlock(block, header.block);
    if (!vgimage::isStoredLayout(header.block.layout))
        riseError("%s : Source stream read error", module);
    // With 4 levels, tableSize must be exactly 48, and at least 52 bytes (table plus end tag) must
    // remain. The 64-bit product keeps a huge count from wrapping past the check.
    const uint32_t count = header.block.levelCount;
    const uint32_t tableSize = header.block.tableSize;
    // A table is whole levels, as many as the count, and lies inside the stream.
    if (tableSize % kEntrySize != 0 || uint64_t(count) * kEntrySize != tableSize ||
        uint64_t(tableSize) + sizeof header.endTag > vgimage::bytesLeft(input))
        riseError("%s : Source stream read error", module);
    header.table = nullptr;
    if (count > 0) {
        header.table = static_cast<_CDCTMIP_LEVEL *>(std::calloc(count, sizeof(_CDCTMIP_LEVEL)));
        if (!header.table)
            riseError("%s : Source stream read error", module);
        for (uint32_t i = 0; i < count; ++i) {
            unsigned char entry[kEntrySize];
            if (!vgimage::readExact(input, entry, sizeof entry))
                riseError("%s : Source stream read error", module);
            header.table[i] = {vgimage::getU32(entry), vgimage::getU32(entry + 4), vgimage::getU32(entry + 8)};
        }
    }
    if (!vgimage::readExact(input, header.endTag, sizeof header.endTag))
        riseError("%s : Source stream read error", module);
    if (header.block.textOffset != 0 && texts) {
        if (input->Seek(int64_t(start + header.block.textOffset), CVGBaseStream::SeekBegin) != 0)
            riseError("%s : Source stream seek error", module);
        char readError[64];
        std::snprintf(readError, sizeof readError, "%s : Source stream read error", module);
        vgimage::readTextBlock(input, *texts, readError);
    }
}

// The smallest level that is at least the metric, else the full image. A
// level no smaller than the full image is an enlarged copy (a small photo
// stored with a 1024 level): the original is always better.
uint32_t levelOffset(const _CDCTMIP_HEADER &header, int metric)
{
    // Walks from the smallest level up. For a full image of 3000×2000 with levels 1024, 512, 256,
    // 128 and metric 300, it passes 128 and 256 and picks 512. For metric 2000, or metric 0 or
    // less, the full image is used.
    uint32_t offset = header.block.imageOffset;
    const int64_t fullSide = std::max<int64_t>(header.block.width, header.block.height);
    if (metric > 0) {
        for (uint32_t i = header.block.levelCount; i-- > 0;) {
            // A stored level not smaller than the full image's larger side is skipped: for an
            // 800×600 image with a 1024 level and metric 700, the full image is read.
            if (header.table[i].size >= uint32_t(metric) && int64_t(header.table[i].size) < fullSide) {
                offset = header.table[i].offset;
                break;
            }
        }
    }
    return offset;
}

} // namespace

bool getStreamCDCTMIPParams(CVGBaseStreamInput *input, int &width, int &height, _VG_IM_COLOR &layout,
                            CCDCTData *texts)
{
    // The position is restored on every path out; the table is freed by the guard.
    vgimage::PositionKeeper keep(input);
    HeaderGuard guard;
    try {
        if (!input || !input->IsInited())
            riseError("CDCTMIP Params : Source stream not inited");
        readMipHeader(input, "CDCTMIP Params", keep.start(), guard.header, texts);
        width = guard.header.block.width;
        height = guard.header.block.height;
        layout = _VG_IM_COLOR(guard.header.block.layout);
        return true;
    } catch (...) {
        return false;
    }
}

bool decodeStreamCDCTMIP(CVGBaseStreamInput *input, int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout,
                         lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout,
                         CCDCTData *texts, int metric, _VG_IM_COLOR wanted)
{
    vgimage::resetDecoded(srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout);
    HeaderGuard guard;
    try {
        if (!input || !input->IsInited())
            riseError("CDCTMIP Decoder : Source stream not inited");
        const uint64_t start = vgimage::inputPosition(input);
        _CDCTMIP_HEADER &header = guard.header;
        readMipHeader(input, "CDCTMIP Decoder", start, header, texts);

        // The chosen level, or the full image, is then decoded as an ordinary CDCT found at this
        // offset from the container's start.
        const uint32_t offset = levelOffset(header, metric);
        if (!vgimage::goOn())
            riseError("CDCTMIP Decoder : (%s)", vgimage::kStoppedText);
        if (input->Seek(int64_t(start + offset), CVGBaseStream::SeekBegin) != 0)
            riseError("CDCT Decoder : Source stream seek error");
        // The level's own (empty) text block must not replace the container's texts.
        int sw = 0, sh = 0;
        _VG_IM_COLOR sl = VG_IM_NONE;
        // The metric is passed on as well, so a JPEG level can still be reduced in the DCT domain.
        if (!decodeStreamCDCT(input, sw, sh, sl, image, outWidth, outHeight, outLayout, nullptr, metric, wanted))
            riseError("CDCT Decoder : (%s)", vgimage::pushedText());
        // The source fields describe the container's full image, not the level that was decoded.
        srcWidth = header.block.width;
        srcHeight = header.block.height;
        srcLayout = _VG_IM_COLOR(header.block.layout);
        return true;
    } catch (...) {
        vgimage::resetDecoded(srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout);
        return false;
    }
}

uint64_t vgimage::cdctmipDecodeBytes(CVGBaseStreamInput *input, int metric, _VG_IM_COLOR wanted, int &outWidth,
                                     int &outHeight, _VG_IM_COLOR &outLayout)
{
    // Nothing is caught, so a raised error reaches the caller; the keeper still restores the
    // position.
    PositionKeeper keep(input);
    HeaderGuard guard;
    readMipHeader(input, "CDCTMIP Decoder", keep.start(), guard.header, nullptr);
    if (input->Seek(int64_t(keep.start() + levelOffset(guard.header, metric)), CVGBaseStream::SeekBegin) != 0)
        riseError("CDCT Decoder : Source stream seek error");
    // The chosen level's own CDCT header gives the byte count, just as decodeStreamCDCTMIP reads
    // that level.
    return cdctDecodeBytes(input, metric, wanted, outWidth, outHeight, outLayout);
}
