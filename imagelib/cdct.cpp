// CDCT container: writer and readers.
#include "cdct.h"
#include "cdct_p.h"
#include "vgerror_p.h"
#include "vgformat.h"
#include "vgformat_p.h"
#include "vgpixel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// All 12 bytes go into every header written. Detection and the readers compare only the first 11,
// and "VGI CDCTMIPHDR{" already differs from this tag at its ninth byte ('M' against 'H').
const char cdct_head_id_tag[12] = {'V', 'G', 'I', ' ', 'C', 'D', 'C', 'T', 'H', 'D', 'R', '{'};

namespace {

const char kEndTag[4] = {'}', 'H', 'D', 'R'};
// Detection and the readers compare the tag without its brace.
constexpr size_t kTagCompared = 11;

// JPEG payloads carry this density.
constexpr int kPayloadDpi = 200;

// Frees the old text and stores a zero-filled copy whose size counts the terminator: "abc" gives
// size 4. A null text returns before anything is freed, so the old text stays.
void replaceText(char *&field, uint32_t &size, const char *text)
{
    if (!text)
        return;
    std::free(field);
    const size_t length = std::strlen(text);
    field = static_cast<char *>(std::calloc(length + 1, 1));
    if (!field) {
        size = 0;
        return;
    }
    std::memcpy(field, text, length);
    size = uint32_t(length + 1);
}

} // namespace

// Both texts come from calloc in replaceText, or are still null, which free accepts.
CCDCTData::~CCDCTData()
{
    std::free(text1);
    std::free(text2);
}

void CCDCTData::str_1(const char *text)
{
    replaceText(text1, size1, text);
}

void CCDCTData::str_2(const char *text)
{
    replaceText(text2, size2, text);
}

void createCDCTHeader(_CDCT_HEADER &header)
{
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.tag, cdct_head_id_tag, sizeof header.tag);
    std::memcpy(header.endTag, kEndTag, sizeof header.endTag);
}

namespace vgimage {

// Writes each field at a fixed byte offset with putU32, not by copying the packed struct: tag at
// 0–11, width 12, height 16, layout 20, text 21, image 25, alpha 29, mask 33, end tag 37–40, 41
// bytes in all.
void serializeCDCTHeader(const _CDCT_HEADER &header, unsigned char (&bytes)[kCDCTHeaderSize])
{
    std::memcpy(bytes, header.tag, 12);
    putU32(bytes + 12, uint32_t(header.width));
    putU32(bytes + 16, uint32_t(header.height));
    bytes[20] = header.layout;
    putU32(bytes + 21, header.textOffset);
    putU32(bytes + 25, header.imageOffset);
    putU32(bytes + 29, header.alphaOffset);
    putU32(bytes + 33, header.maskOffset);
    std::memcpy(bytes + 37, header.endTag, 4);
}

// Only copies fields, without checking them; readCDCTHeader checks the tag and the layout itself.
void parseCDCTHeader(const unsigned char (&bytes)[kCDCTHeaderSize], _CDCT_HEADER &header)
{
    std::memcpy(header.tag, bytes, 12);
    header.width = int32_t(getU32(bytes + 12));
    header.height = int32_t(getU32(bytes + 16));
    header.layout = bytes[20];
    header.textOffset = getU32(bytes + 21);
    header.imageOffset = getU32(bytes + 25);
    header.alphaOffset = getU32(bytes + 29);
    header.maskOffset = getU32(bytes + 33);
    std::memcpy(header.endTag, bytes + 37, 4);
}

bool writeCDCTHeader(CVGBaseStreamOutput *output, const _CDCT_HEADER &header)
{
    unsigned char bytes[kCDCTHeaderSize];
    serializeCDCTHeader(header, bytes);
    return writeExact(output, bytes, sizeof bytes);
}

// The header written here is a placeholder with zero sizes and offsets; finishCDCT rewrites it
// once the payloads are known.
uint32_t writeCDCTStart(CVGBaseStreamOutput *output, CCDCTData *texts, _CDCT_HEADER &header, const char *writeError)
{
    createCDCTHeader(header);
    if (!writeCDCTHeader(output, header))
        riseError("%s", writeError);
    // Offsets count from the header's first byte. With a 50-byte text block, textOffset is 41 and
    // imageOffset is 91; without texts, textOffset stays 0 and imageOffset is 41.
    uint64_t imageOffset = kCDCTHeaderSize;
    if (texts) {
        const uint64_t written = writeTextBlock(output, *texts);
        if (written == 0)
            riseError("%s", writeError);
        header.textOffset = kCDCTHeaderSize;
        imageOffset += written;
    }
    header.imageOffset = uint32_t(imageOffset);
    return header.imageOffset;
}

void finishCDCT(CVGBaseStreamOutput *output, uint64_t start, const _CDCT_HEADER &header, const char *writeError,
                const char *seekError)
{
    // The end is taken before seeking back, because rewriting the 41-byte header leaves the
    // position at start + 41.
    const uint64_t end = outputPosition(output);
    if (output->Seek(int64_t(start), CVGBaseStream::SeekBegin) != 0)
        riseError("%s", seekError);
    if (!writeCDCTHeader(output, header))
        riseError("%s", writeError);
    // Cropping to the recorded end cuts off anything the output holds past the container; the
    // final seek then leaves the position at the container's end, as encodeStreamCDCT promises.
    output->Crop(end);
    if (output->Seek(int64_t(end), CVGBaseStream::SeekBegin) != 0)
        riseError("%s", seekError);
}

} // namespace vgimage

namespace {

// One grey payload (alpha or mask) from a one-byte plane.
bool encodeGreyPayload(const unsigned char *plane, int width, int height, CVGBaseStreamOutput *output,
                       int quality, _CDCT_COMPRESS compress)
{
    // PNG payloads always use compression level 1; JPEG payloads use the caller's quality and 200
    // dpi. The layout the codec reports back is not needed here.
    _VG_IM_COLOR written = VG_IM_NONE;
    if (compress == CDCT_COMPRESS_PNG)
        return vgimage::encodePlanePNG(plane, width, height, VG_IM_GRAY, output, written, PNG_COMP_LEV_1);
    return vgimage::encodePlaneJPEG(plane, width, height, VG_IM_GRAY, output, written, quality, kPayloadDpi,
                                    VG_IM_NONE);
}

} // namespace

bool encodeStreamCDCT(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout,
                      CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, CCDCTData *texts, int quality,
                      _CDCT_COMPRESS compress)
{
    // Cleared first, so every early failure leaves the caller with no layout.
    outLayout = VG_IM_NONE;
    // Holds the caller's cropping setting from the point it is read, so the catch block can set
    // cropping back on.
    bool cropable = true;
    try {
        if (!output || !output->IsInited())
            riseError("CDCT Encoder : Destination stream not inited");
        if (!image.data)
            riseError("CDCT Encoder : Source buffer is empty");
        // Checked before anything is written, so a refused image leaves no partial container.
        if (layout != VG_IM_GRAY && layout != VG_IM_RGB && layout != VG_IM_BGRA && layout != VG_IM_BGRA_MASK)
            riseError("JPEG Encoder : Unsupported source color");
        if (layout == VG_IM_BGRA_MASK && !image.ext)
            riseError("CDCT Encoder : Source buffer is empty");

        // Every offset in the header is measured from this position, not from the stream's
        // beginning.
        const uint64_t start = vgimage::outputPosition(output);
        _CDCT_HEADER header;
        // The error this may raise is caught below like any other; the header variable then has
        // its tags and the text and image offsets.
        vgimage::writeCDCTStart(output, texts, header, "CDCT Encoder : Destination stream write error");

        // The payload encoders crop the output at their end; a memory output
        // must keep its capacity until the whole container is written.
        cropable = output->Cropable();
        output->Cropable(false);

        _VG_IM_COLOR written = VG_IM_NONE;
        if (compress == CDCT_COMPRESS_JPEG) {
            if (!encodeStreamJPEG(image, width, height, layout, output, written, quality, kPayloadDpi, VG_IM_NONE))
                riseError("CDCT Encoder : (%s)", vgimage::pushedText());
            if (layout == VG_IM_BGRA || layout == VG_IM_BGRA_MASK) {
                // Relative to the container: if the container starts at 1000 and the colour
                // payload ends at 1500, alphaOffset is 500.
                header.alphaOffset = uint32_t(vgimage::outputPosition(output) - start);
                lvgptr_2 alpha;
                // Channel 3 of B,G,R,A is the alpha. It is taken out as a one-byte plane and
                // stored as a grey payload after the colour payload.
                alpha.data = getChanFromImage(image.data, width, height, VG_IM_BGRA, VG_IM_CHAN_3);
                if (!alpha.data || !encodeGreyPayload(alpha.data, width, height, output, quality, compress))
                    riseError("CDCT Encoder : (%s)", vgimage::pushedText());
            }
        } else if (compress == CDCT_COMPRESS_PNG) {
            if (!encodeStreamPNG(image, width, height, layout, output, written, PNG_COMP_LEV_1))
                riseError("CDCT Encoder : (%s)", vgimage::pushedText());
        }
        // For both codecs the mask is a grey payload of its own, written last: after the colour
        // payload, and for JPEG after the alpha payload too.
        if ((compress == CDCT_COMPRESS_JPEG || compress == CDCT_COMPRESS_PNG) && layout == VG_IM_BGRA_MASK) {
            header.maskOffset = uint32_t(vgimage::outputPosition(output) - start);
            if (!encodeGreyPayload(image.ext, width, height, output, quality, compress))
                riseError("CDCT Encoder : (%s)", vgimage::pushedText());
        }

        // The caller's cropping setting is back in place before the header is rewritten and the
        // container is cropped.
        output->Cropable(cropable);
        outLayout = layout;
        header.width = width;
        header.height = height;
        header.layout = uint8_t(layout);
        vgimage::finishCDCT(output, start, header, "CDCT Encoder : Destination stream write error",
                            "CDCT Encoder : Destination stream seek error");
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

bool isStreamCDCT(CVGBaseStreamInput *input)
{
    // Compares 11 tag bytes at the stream's position; the header comment says the position is
    // restored.
    return vgimage::streamStartsWith(input, cdct_head_id_tag, kTagCompared);
}

namespace {

// Reads the header at `start` (and the texts when asked); raises the
// module's texts ("CDCT Params" or "CDCT Decoder").
void readCDCTHeader(CVGBaseStreamInput *input, const char *module, uint64_t start, _CDCT_HEADER &header,
                    CCDCTData *texts)
{
    // The tag is read at the current position, which must be start, and the stream is then rewound
    // so the full 41 bytes are read in one go.
    char tag[kTagCompared];
    if (!vgimage::readExact(input, tag, sizeof tag) || std::memcmp(tag, cdct_head_id_tag, sizeof tag) != 0)
        riseError("%s : Not CDCT stream", module);
    if (input->Seek(int64_t(start), CVGBaseStream::SeekBegin) != 0)
        riseError("%s : Source stream seek error", module);
    unsigned char bytes[vgimage::kCDCTHeaderSize];
    if (!vgimage::readExact(input, bytes, sizeof bytes))
        riseError("%s : Source stream read error", module);
    vgimage::parseCDCTHeader(bytes, header);
    // A layout byte outside the four stored layouts marks the stream as not CDCT, before any
    // offset in it is used.
    if (!vgimage::isStoredLayout(header.layout))
        riseError("%s : Not CDCT stream", module);
    if (header.textOffset != 0 && texts) {
        if (input->Seek(int64_t(start + header.textOffset), CVGBaseStream::SeekBegin) != 0)
            riseError("%s : Source stream seek error", module);
        // The read error names the calling module. Text longer than 63 characters is cut off by
        // snprintf.
        char readError[64];
        std::snprintf(readError, sizeof readError, "%s : Source stream read error", module);
        vgimage::readTextBlock(input, *texts, readError);
    }
}

// The layout asked of the main payload's codec, and whether the mask payload
// is decoded too, for a stored layout and a wanted one (0: as stored).
struct PayloadChoice {
    _VG_IM_COLOR codecWanted;
    bool withMask;
};

// Examples: stored B,G,R,A with mask and wanted 0 gives codec B,G,R,A with the mask. Stored
// B,G,R,A and wanted B,G,R,A with mask gives B,G,R,A without a mask, since none is stored. Stored
// with mask and wanted RGB gives RGB without a mask.
PayloadChoice choosePayloads(int headerLayout, _VG_IM_COLOR wanted)
{
    const _VG_IM_COLOR effective = wanted != VG_IM_NONE ? wanted : _VG_IM_COLOR(headerLayout);
    return {effective == VG_IM_BGRA_MASK ? VG_IM_BGRA : effective,
            effective == VG_IM_BGRA_MASK && headerLayout == VG_IM_BGRA_MASK};
}

// An alpha or mask payload at `start + offset`: a one-channel image of the
// main image's decoded size, in the same format as the main payload.
void decodeGreyPayload(CVGBaseStreamInput *input, uint64_t position, bool jpeg, int metric, int width, int height,
                       lvgptr_2 &plane)
{
    // Decodes with no wanted layout, then requires grey output of exactly the main image's decoded
    // size. A plane that does not match would not fit the channel copy or the mask that follow.
    if (input->Seek(int64_t(position), CVGBaseStream::SeekBegin) != 0)
        riseError("CDCT Decoder : Source stream seek error");
    if (jpeg ? !isStreamJPEG(input) : !isStreamPNG(input))
        riseError("CDCT Decoder : Not CDCT stream");
    int sw = 0, sh = 0, ow = 0, oh = 0;
    _VG_IM_COLOR sl = VG_IM_NONE, ol = VG_IM_NONE;
    const bool ok = jpeg ? decodeStreamJPEG(input, sw, sh, sl, plane, ow, oh, ol, metric, VG_IM_NONE)
                         : decodeStreamPNG(input, sw, sh, sl, plane, ow, oh, ol, VG_IM_NONE);
    if (!ok)
        riseError("CDCT Decoder : (%s)", vgimage::pushedText());
    if (ow != width || oh != height || ol != VG_IM_GRAY)
        riseError("CDCT Decoder : Header metrics error");
}

} // namespace

bool getStreamCDCTParams(CVGBaseStreamInput *input, int &width, int &height, _VG_IM_COLOR &layout,
                         CCDCTData *texts)
{
    // Records the entry position as start and restores it on every path out, including a raised
    // error.
    vgimage::PositionKeeper keep(input);
    try {
        if (!input || !input->IsInited())
            riseError("CDCT Params : Source stream not inited");
        _CDCT_HEADER header;
        readCDCTHeader(input, "CDCT Params", keep.start(), header, texts);
        width = header.width;
        height = header.height;
        layout = _VG_IM_COLOR(header.layout);
        return true;
    } catch (...) {
        return false;
    }
}

bool decodeStreamCDCT(CVGBaseStreamInput *input, int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout,
                      lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout, CCDCTData *texts,
                      int metric, _VG_IM_COLOR wanted)
{
    // Outputs are cleared first and again on failure, so a caller never sees part of a decode.
    vgimage::resetDecoded(srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout);
    lvgptr_2 plane;
    try {
        if (!input || !input->IsInited())
            riseError("CDCT Decoder : Source stream not inited");
        const uint64_t start = vgimage::inputPosition(input);
        _CDCT_HEADER header;
        readCDCTHeader(input, "CDCT Decoder", start, header, texts);
        const int headerLayout = header.layout;

        // The colour payload is found through imageOffset, so a text block of any length before it
        // is skipped.
        if (input->Seek(int64_t(start + header.imageOffset), CVGBaseStream::SeekBegin) != 0)
            riseError("CDCT Decoder : Source stream seek error");
        const PayloadChoice choice = choosePayloads(headerLayout, wanted);
        const _VG_IM_COLOR codecWanted = choice.codecWanted;
        const bool withMask = choice.withMask;

        int sw = 0, sh = 0;
        _VG_IM_COLOR sl = VG_IM_NONE;
        bool jpeg;
        bool ok;
        // The colour payload's own signature picks the codec. The jpeg flag also chooses the codec
        // for the mask payload.
        if (isStreamJPEG(input)) {
            jpeg = true;
            ok = decodeStreamJPEG(input, sw, sh, sl, image, outWidth, outHeight, outLayout, metric, codecWanted);
        } else if (isStreamPNG(input)) {
            jpeg = false;
            ok = decodeStreamPNG(input, sw, sh, sl, image, outWidth, outHeight, outLayout, codecWanted);
        } else {
            riseError("CDCT Decoder : Not CDCT stream");
        }
        if (!ok)
            riseError("CDCT Decoder : (%s)", vgimage::pushedText());
        // The payload's source size must match the header; the output size may be smaller when the
        // metric reduced a JPEG.
        if (sw != header.width || sh != header.height)
            riseError("CDCT Decoder : Header metrics error");

        // JPEG keeps the alpha in a payload of its own; PNG has it inside.
        if (jpeg && (headerLayout == VG_IM_BGRA || headerLayout == VG_IM_BGRA_MASK) && outLayout == VG_IM_BGRA) {
            // Runs only when the codec returned B,G,R,A. For a wanted RGB or grey layout the alpha
            // payload is never read. The alpha is written into channel 3 of the decoded image.
            decodeGreyPayload(input, start + header.alphaOffset, true, metric, outWidth, outHeight, plane);
            if (!setChanToImgage(image.data, plane.data, outWidth, outHeight, VG_IM_BGRA, VG_IM_CHAN_3))
                riseError("CDCT Decoder : (%s)", vgimage::pushedText());
            // Emptied so the mask decode fills a fresh plane.
            plane.reset();
        }
        // A mask is attached only to B,G,R,A output, and the output layout then reports it.
        if (withMask && outLayout == VG_IM_BGRA) {
            decodeGreyPayload(input, start + header.maskOffset, jpeg, metric, outWidth, outHeight, plane);
            vgimage::attachMask(image, plane);
            outLayout = VG_IM_BGRA_MASK;
        }
        // The source fields are set only after everything has decoded.
        srcWidth = header.width;
        srcHeight = header.height;
        srcLayout = _VG_IM_COLOR(headerLayout);
        return true;
    } catch (...) {
        vgimage::resetDecoded(srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout);
        return false;
    }
}

// Works like decodeStreamCDCT but without decoding: the main payload's count comes from the
// codec's estimate, and the grey planes are added on top. Nothing is caught, so an error raised
// here reaches the caller. The keeper restores the position.
uint64_t vgimage::cdctDecodeBytes(CVGBaseStreamInput *input, int metric, _VG_IM_COLOR wanted, int &outWidth,
                                  int &outHeight, _VG_IM_COLOR &outLayout)
{
    PositionKeeper keep(input);
    _CDCT_HEADER header;
    readCDCTHeader(input, "CDCT Decoder", keep.start(), header, nullptr);
    if (input->Seek(int64_t(keep.start() + header.imageOffset), CVGBaseStream::SeekBegin) != 0)
        riseError("CDCT Decoder : Source stream seek error");
    const PayloadChoice choice = choosePayloads(header.layout, wanted);
    uint64_t bytes;
    if (isStreamJPEG(input))
        bytes = jpegDecodeBytes(input, metric, choice.codecWanted, outWidth, outHeight, outLayout);
    else if (isStreamPNG(input))
        bytes = pngDecodeBytes(input, choice.codecWanted, outWidth, outHeight, outLayout);
    else
        riseError("CDCT Decoder : Not CDCT stream");
    // Alpha and mask payloads: a grey plane each, decoded from its own stream.
    const bool alpha = getAlphaPresentFromColor(_VG_IM_COLOR(header.layout));
    // The alpha is counted whenever the stored layout has one, whatever the codec or the wanted
    // layout.
    const int greyPlanes = (alpha ? 1 : 0) + (choice.withMask ? 1 : 0);
    // Each grey plane adds twice its one-channel plane size plus 64 KiB. For a plane of 800,000
    // bytes with both alpha and mask: 2 × (1,600,000 + 65,536) = 3,331,072.
    bytes += uint64_t(greyPlanes) * (2 * uint64_t(planeBytes(outWidth, outHeight, 1)) + (uint64_t(64) << 10));
    // Reports the layout decodeStreamCDCT would return when the mask is attached.
    if (choice.withMask && outLayout == VG_IM_BGRA)
        outLayout = VG_IM_BGRA_MASK;
    return bytes;
}
