// JPEG stream functions of the decoding side: header parameters and
// decoding into the library's layouts, reduced in the DCT domain when the
// caller's metric allows.
#include "vgerror_p.h"
#include "vgformat_p.h"
#include "vgjpegstream.h"

#include "jpeg/jpegdecoder.h"

#include <cstdlib>
#include <memory>

namespace {

// Restores a stream position however the function leaves.
class PositionGuard
{
public:
    explicit PositionGuard(CVGBaseStreamInput *in) : m_in(in) { m_in->Position(m_pos); }
    ~PositionGuard() { m_in->Seek(int64_t(m_pos), CVGBaseStream::SeekBegin); }

private:
    CVGBaseStreamInput *m_in;
    uint64_t m_pos = 0;
};

struct Header {
    int width = 0, height = 0, channels = 0, precision = 0;
    _JPEG_COLOR color = JPEG_COLOR_UNKNOWN;
    _JPEG_SAMPLING sampling = JPEG_SAMPLING_OTHER;
};

// The decoder's text of a failed step, else what its status means: a step
// that left no text still names its reason. The reader's end of data comes
// back as "buffer too small", which says nothing to a user.
const char *decoderReason(const CJPEGDecoder &decoder, int status)
{
    if (status == JPEG_ERR_BUFFER_TOO_SMALL)
        return vgimage::reasonOr(decoder.GetErrorStr(), "unexpected end of data");
    return vgimage::reasonOr(decoder.GetErrorStr(), GetErrorStr(status));
}

// Attaches the stream and reads the header; each function keeps its texts.
Header openHeader(CJPEGDecoder &decoder, CVGBaseStreamInput *input, const char *sourceError,
                  const char *headerError)
{
    Header h;
    if (decoder.SetSource(input) != JPEG_ERR_NONE)
        riseError("%s", sourceError);
    const int status = decoder.ReadHeader(&h.width, &h.height, &h.channels, &h.color, &h.sampling, &h.precision);
    if (status != JPEG_ERR_NONE)
        riseError(headerError, decoderReason(decoder, status));
    return h;
}

// A progressive frame keeps the coefficients of the whole image until its
// last scan. At 1/8 an interleaved destination still keeps all 64 of each
// 2x2-subsampled chroma block (for the 2x2 transform), 128 bytes a block: a
// store that follows the size the header claims, not the output. Decoded
// into planes, every component keeps only its DC (2 bytes a block); the
// chroma is then up-sampled from those (a slightly softer result), and the
// planes are interleaved here. Taken only past this store size, about 67
// megapixels of 4:2:0, so that photos decode as before.
const int64_t kChromaStoreLimit = int64_t(64) << 20;

bool decodeViaPlanes(const Header &hdr, _JPEG_MODE mode, _JPEG_DCT_SCALE scale, _JPEG_COLOR dstColor)
{
    // Two chroma blocks of 128 bytes per 16 x 16 MCU.
    const int64_t chromaStore = int64_t((hdr.width + 15) / 16) * ((hdr.height + 15) / 16) * 256;
    return mode == JPEG_MODE_PROGRESSIVE && scale == JPEG_SCALE_1_8 && hdr.channels == 3
        && hdr.color == JPEG_COLOR_YCBCR && hdr.sampling != JPEG_SAMPLING_444 && hdr.precision == 8
        && (dstColor == JPEG_COLOR_RGB || dstColor == JPEG_COLOR_BGRA) && chromaStore > kChromaStoreLimit;
}

// R, G, B planes of w x h into `out`: RGB bytes, or BGRA with opaque alpha.
void interleavePlanes(const uint8_t *planes, int w, int h, _JPEG_COLOR dstColor, uint8_t *out)
{
    const size_t n = size_t(w) * size_t(h);
    const uint8_t *r = planes, *g = planes + n, *b = planes + 2 * n;
    if (dstColor == JPEG_COLOR_RGB) {
        for (size_t i = 0; i < n; ++i, out += 3) {
            out[0] = r[i];
            out[1] = g[i];
            out[2] = b[i];
        }
    } else {
        for (size_t i = 0; i < n; ++i, out += 4) {
            out[0] = b[i];
            out[1] = g[i];
            out[2] = r[i];
            out[3] = 255;
        }
    }
}

// What a decode makes of a header: the DCT-domain reduction (never below the
// metric) and the destination layout.
struct Plan {
    _JPEG_DCT_SCALE scale = JPEG_SCALE_1_1;
    int width = 0, height = 0, channels = 0;
    _JPEG_COLOR color = JPEG_COLOR_UNKNOWN;
    _VG_IM_COLOR source = VG_IM_NONE, layout = VG_IM_NONE;
};

Plan planDecode(const Header &hdr, _JPEG_MODE mode, int metric, _VG_IM_COLOR wanted)
{
    Plan plan;
    const int w = hdr.width, h = hdr.height;
    plan.width = w;
    plan.height = h;
    const int m = w > h ? w : h;
    if (metric > 0 && m / 2 >= metric && (mode == JPEG_MODE_BASELINE || mode == JPEG_MODE_PROGRESSIVE)) {
        const int r = m / metric;
        const int d = r >= 8 ? 8 : r >= 4 ? 4 : 2;
        plan.scale = d == 8 ? JPEG_SCALE_1_8 : d == 4 ? JPEG_SCALE_1_4 : JPEG_SCALE_1_2;
        plan.width = (w + d - 1) / d;
        plan.height = (h + d - 1) / d;
    }

    _JPEG_COLOR sourceColor = JPEG_COLOR_UNKNOWN;
    if (hdr.channels == 1) {
        plan.source = VG_IM_GRAY;
        sourceColor = JPEG_COLOR_GRAY;
    } else if (hdr.channels == 3 || hdr.channels == 4) {
        plan.source = VG_IM_RGB;
        sourceColor = JPEG_COLOR_RGB;
    } else {
        riseError("JPEG Decoder : Unsupported source channels");
    }

    switch (wanted) {
    case VG_IM_NONE:
        plan.color = sourceColor;
        plan.layout = plan.source;
        plan.channels = getChanFromColor(plan.source);
        break;
    case VG_IM_GRAY:
        plan.color = JPEG_COLOR_GRAY;
        plan.channels = 1;
        plan.layout = VG_IM_GRAY;
        break;
    case VG_IM_RGB:
        plan.color = JPEG_COLOR_RGB;
        plan.channels = 3;
        plan.layout = VG_IM_RGB;
        break;
    case VG_IM_BGRA:
    case VG_IM_BGRA_MASK:  // the mask comes from elsewhere
        plan.color = JPEG_COLOR_BGRA;
        plan.channels = 4;
        plan.layout = VG_IM_BGRA;
        break;
    default:
        riseError("JPEG Decoder : Unsupported destination color");
    }
    return plan;
}

} // namespace

bool getStreamJPEGParams(CVGBaseStreamInput *input, int &width, int &height, _VG_IM_COLOR &layout)
{
    try {
        if (!input || !input->IsInited())
            riseError("JPEG Params : Source stream not inited");
        PositionGuard guard(input);
        CJPEGDecoder decoder;
        const Header hdr = openHeader(decoder, input, "PEG Decoder : Source setting error",
                                      "JPEG Params : Header read error (%s)");
        if (hdr.channels == 1)
            layout = VG_IM_GRAY;
        else if (hdr.channels == 3 || hdr.channels == 4)
            layout = VG_IM_RGB;
        else
            riseError("PEG Params : Unsupported source channels");
        width = hdr.width;
        height = hdr.height;
        return true;
    } catch (...) {
        return false;
    }
}

bool decodeStreamJPEG(CVGBaseStreamInput *input, int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout,
                      lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout,
                      int metric, _VG_IM_COLOR wanted)
{
    srcWidth = srcHeight = outWidth = outHeight = 0;
    srcLayout = outLayout = VG_IM_NONE;
    image.reset();
    try {
        if (!input || !input->IsInited())
            riseError("JPEG Decoder : Source stream not inited");
        CJPEGDecoder decoder;
        const Header hdr = openHeader(decoder, input, "JPEG Decoder : Source setting error",
                                      "JPEG Decoder : Header read error (%s)");
        const int w = hdr.width, h = hdr.height;
        const _JPEG_MODE mode = decoder.Mode();
        decoder.SetThreadingMode(JPEG_THREADING_BY_RESTART);

        const Plan plan = planDecode(hdr, mode, metric, wanted);
        const int ow = plan.width, oh = plan.height, dstChannels = plan.channels;
        const _JPEG_DCT_SCALE scale = plan.scale;
        const _JPEG_COLOR dstColor = plan.color;
        const _VG_IM_COLOR source = plan.source, layout = plan.layout;

        image.data = vgimage::allocPlane(ow, oh, dstChannels, "JPEG Decoder : Destination buffer allocated error");
        image.dataSize = int32_t(vgimage::planeBytes(ow, oh, dstChannels));
        JpegSize size;
        size.width = ow;
        size.height = oh;
        if (decodeViaPlanes(hdr, mode, scale, dstColor)) {
            struct Freer {
                void operator()(uint8_t *p) const { std::free(p); }
            };
            const std::unique_ptr<uint8_t, Freer> planes(
                vgimage::allocPlane(ow, oh, 3, "JPEG Decoder : Destination buffer allocated error"));
            const size_t n = size_t(ow) * size_t(oh);
            uint8_t *dst[4] = {planes.get(), planes.get() + n, planes.get() + 2 * n, nullptr};
            const int steps[4] = {ow, ow, ow, 0};
            int status = decoder.SetDestination(dst, steps, size, 3, JPEG_COLOR_RGB, JPEG_SAMPLING_444, 8, scale);
            if (status != JPEG_ERR_NONE)
                riseError("JPEG Decoder : Destination setting error (%s)", decoderReason(decoder, status));
            status = decoder.ReadData();
            if (status != JPEG_ERR_NONE)
                riseError("JPEG Decoder : Data reading error (%s)", decoderReason(decoder, status));
            interleavePlanes(planes.get(), ow, oh, dstColor, image.data);
        } else {
            int status = decoder.SetDestination(image.data, ow * dstChannels, size, dstChannels, dstColor,
                                                JPEG_SAMPLING_444, 8, scale);
            if (status != JPEG_ERR_NONE)
                riseError("JPEG Decoder : Destination setting error (%s)", decoderReason(decoder, status));
            status = decoder.ReadData();
            if (status != JPEG_ERR_NONE)
                riseError("JPEG Decoder : Data reading error (%s)", decoderReason(decoder, status));
        }

        srcWidth = w;
        srcHeight = h;
        srcLayout = source;
        outWidth = ow;
        outHeight = oh;
        outLayout = layout;
        return true;
    } catch (...) {
        image.reset();
        srcWidth = srcHeight = outWidth = outHeight = 0;
        srcLayout = outLayout = VG_IM_NONE;
        return false;
    }
}

uint64_t vgimage::jpegDecodeBytes(CVGBaseStreamInput *input, int metric, _VG_IM_COLOR wanted, int &outWidth,
                                  int &outHeight, _VG_IM_COLOR &outLayout)
{
    PositionGuard guard(input);
    CJPEGDecoder decoder;
    const Header hdr = openHeader(decoder, input, "JPEG Decoder : Source setting error",
                                  "JPEG Decoder : Header read error (%s)");
    const _JPEG_MODE mode = decoder.Mode();
    const Plan plan = planDecode(hdr, mode, metric, wanted);
    outWidth = plan.width;
    outHeight = plan.height;
    outLayout = plan.layout;
    uint64_t bytes = uint64_t(vgimage::planeBytes(plan.width, plan.height, plan.channels));
    if (decodeViaPlanes(hdr, mode, plan.scale, plan.color))
        bytes += uint64_t(vgimage::planeBytes(plan.width, plan.height, 3));
    // Rows of blocks and samples: well under 64 bytes a source column per channel.
    bytes += uint64_t(hdr.width) * uint64_t(hdr.channels) * 64 + (uint64_t(64) << 10);
    if (mode == JPEG_MODE_PROGRESSIVE) {
        // Every coefficient of every component, in blocks of 128 bytes, MCUs of up to 16 x 16.
        const uint64_t mcus = uint64_t((hdr.width + 15) / 16) * uint64_t((hdr.height + 15) / 16);
        const uint64_t chroma = hdr.sampling == JPEG_SAMPLING_420 ? 1
                              : hdr.sampling == JPEG_SAMPLING_422 || hdr.sampling == JPEG_SAMPLING_440 ? 2
                                                                                                     : 4;
        const uint64_t chromaBlocks = hdr.channels == 1 ? 0 : chroma * uint64_t(hdr.channels - 1);
        if (plan.scale == JPEG_SCALE_1_8) {
            // DC coefficients apart; only 2x2-subsampled chroma keeps its blocks.
            bytes += mcus * (4 + chromaBlocks) * 2 + (chroma == 1 ? mcus * chromaBlocks * 128 : 0);
        } else {
            bytes += mcus * (4 + chromaBlocks) * 128;
        }
    }
    return bytes;
}
