// Format detection and the generic decode/encode entry points.
#include "vgformat.h"
#include "vgformat_p.h"
#include "vgerror_p.h"
#include "vgpixel.h"
#include "cdct.h"
#include "cdctmip.h"

#include <algorithm>
#include <utility>

// The first byte must be 0xFF. Any further 0xFF bytes are skipped, and the first other byte
// decides the result. Example: FF FF D8 is true, FF D9 is false, and a stream holding only FF
// bytes is false once reading stops.
bool isStreamJPEG(CVGBaseStreamInput *input)
{
    if (!input || !input->IsInited())
        return false;
    vgimage::PositionKeeper keep(input);
    unsigned char byte = 0;
    if (!vgimage::readExact(input, &byte, 1) || byte != 0xFF)
        return false;
    // Fill bytes (0xFF) may precede the start-of-image code.
    while (vgimage::readExact(input, &byte, 1)) {
        if (byte != 0xFF)
            return byte == 0xD8;
    }
    return false;
}

// The probes run in a fixed order and the first match wins. Each probe restores the position
// itself, and the outer keeper rewinds once more when this function returns.
_VG_IM_FMT getStreamFormat(CVGBaseStreamInput *input)
{
    if (!input || !input->IsInited())
        return VG_FMT_UNKNOWN;
    vgimage::PositionKeeper keep(input);
    if (isStreamJPEG(input))
        return VG_FMT_JPEG;
    if (isStreamPNG(input))
        return VG_FMT_PNG;
    if (isStreamCDCT(input))
        return VG_FMT_CDCT;
    if (isStreamCDCTMIP(input))
        return VG_FMT_CDCTMIP;
    return VG_FMT_UNKNOWN;
}

bool getStreamParams(CVGBaseStreamInput *input, _VG_IM_FMT &format, int &width, int &height, _VG_IM_COLOR &layout,
                     CCDCTData *texts)
{
    try {
        // format is written even when the call then fails, so after an unsupported stream it reads
        // VG_FMT_UNKNOWN.
        format = getStreamFormat(input);
        bool ok = false;
        switch (format) {
        case VG_FMT_JPEG: ok = getStreamJPEGParams(input, width, height, layout); break;
        case VG_FMT_PNG: ok = getStreamPNGParams(input, width, height, layout); break;
        case VG_FMT_CDCT: ok = getStreamCDCTParams(input, width, height, layout, texts); break;
        case VG_FMT_CDCTMIP: ok = getStreamCDCTMIPParams(input, width, height, layout, texts); break;
        default: riseError("Stream Params : Unsupported image format");
        }
        if (!ok)
            riseError("Stream Params : (%s)", vgimage::pushedText());
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// The codecs only reduce by powers of two; the larger side must be the metric exactly.
bool resizesToMetric(int metric, int width, int height)
{
    // A metric of 0 means no target size. Example: with metric 512, a 1024 x 768 result needs a
    // resize, while 512 x 384 does not.
    return metric != 0 && metric != std::max(width, height);
}

} // namespace

// Sums the decoder's own estimate and, when the decoded size misses the metric, the resize
// estimate. All outputs are zeroed on failure.
bool getStreamDecodeBytes(CVGBaseStreamInput *input, int metric, _VG_IM_COLOR wanted, bool fast, uint64_t &bytes,
                          int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout)
{
    bytes = 0;
    outWidth = outHeight = 0;
    outLayout = VG_IM_NONE;
    try {
        if (!input || !input->IsInited())
            riseError("Stream Decoder : Source stream not inited");
        switch (getStreamFormat(input)) {
        case VG_FMT_JPEG: bytes = vgimage::jpegDecodeBytes(input, metric, wanted, outWidth, outHeight, outLayout); break;
        case VG_FMT_PNG: bytes = vgimage::pngDecodeBytes(input, wanted, outWidth, outHeight, outLayout); break;
        case VG_FMT_CDCT: bytes = vgimage::cdctDecodeBytes(input, metric, wanted, outWidth, outHeight, outLayout); break;
        case VG_FMT_CDCTMIP:
            bytes = vgimage::cdctmipDecodeBytes(input, metric, wanted, outWidth, outHeight, outLayout);
            break;
        default: riseError("Stream Decoder : Unsupported image format");
        }
        if (resizesToMetric(metric, outWidth, outHeight))
            bytes += vgimage::metricResizeBytes(outWidth, outHeight, outLayout, metric, fast, outWidth, outHeight);
        return true;
    } catch (...) {
        bytes = 0;
        outWidth = outHeight = 0;
        outLayout = VG_IM_NONE;
        return false;
    }
}

namespace {

// Decodes by format into `image`; raises the generic decoder's texts.
void decodeByFormat(CVGBaseStreamInput *input, _VG_IM_FMT format, int &srcWidth, int &srcHeight,
                    _VG_IM_COLOR &srcLayout, lvgptr_2 &image, int &outWidth, int &outHeight,
                    _VG_IM_COLOR &outLayout, CCDCTData *texts, int metric, _VG_IM_COLOR wanted)
{
    bool ok = false;
    switch (format) {
    case VG_FMT_JPEG:
        ok = decodeStreamJPEG(input, srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout, metric,
                              wanted);
        break;
    case VG_FMT_PNG:
        // PNG takes no metric, so its result may be larger than the metric; decodeImpl resizes it
        // afterwards.
        ok = decodeStreamPNG(input, srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout, wanted);
        break;
    case VG_FMT_CDCT:
        ok = decodeStreamCDCT(input, srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout, texts,
                              metric, wanted);
        break;
    case VG_FMT_CDCTMIP:
        ok = decodeStreamCDCTMIP(input, srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout,
                                 texts, metric, wanted);
        break;
    default:
        riseError("Stream Decoder : Unsupported image format");
    }
    if (!ok)
        riseError("Stream Decoder : (%s)", vgimage::pushedText());
}

// Moves the planes of `image` aside and resamples them back into it.
void resizeInPlace(lvgptr_2 &image, int &width, int &height, _VG_IM_COLOR layout, int metric, int exactWidth,
                   int exactHeight, bool fast)
{
    // The source holder lives only until this function returns, so its planes are released whether
    // the resize succeeds or fails.
    const lvgptr_2 source = std::move(image);
    bool ok;
    if (metric != 0) {
        ok = resizeImage(source, width, height, layout, image, width, height, metric, fast);
    } else {
        // The exact size is copied into width and height only after a successful resize.
        ok = resizeImage(source, width, height, layout, image, exactWidth, exactHeight, fast);
        if (ok) {
            width = exactWidth;
            height = exactHeight;
        }
    }
    if (!ok)
        riseError("Stream Decoder : Resize error");
}

// The steps run in order: clear the outputs, probe the format, decode, ask goOn(), resize to the
// metric, then optionally decode and attach a mask. Any raised error clears every output. The
// local mask holder is released by its own destructor.
bool decodeImpl(CVGBaseStreamInput *input, CVGBaseStreamInput *maskInput, _VG_IM_FMT &format, int &srcWidth,
                int &srcHeight, _VG_IM_COLOR &srcLayout, lvgptr_2 &image, int &outWidth, int &outHeight,
                _VG_IM_COLOR &outLayout, CCDCTData *texts, int metric, _VG_IM_COLOR wanted, bool fast)
{
    format = VG_FMT_UNKNOWN;
    vgimage::resetDecoded(srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout);
    lvgptr_2 mask;
    try {
        if (!input || !input->IsInited())
            riseError("Stream Decoder : Source stream not inited");
        format = getStreamFormat(input);
        decodeByFormat(input, format, srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout, texts,
                       metric, wanted);

        // Asked between the decode and the resize, so a stop request skips the resize and the
        // failure reports kStoppedText.
        if (!vgimage::goOn())
            riseError("Stream Decoder : (%s)", vgimage::kStoppedText);
        if (resizesToMetric(metric, outWidth, outHeight))
            resizeInPlace(image, outWidth, outHeight, outLayout, metric, 0, 0, fast);

        // A mask is taken only when the decoded main image is BGRA and the caller asked for no
        // layout or for BGRA_MASK. Otherwise maskInput is ignored and the call still succeeds.
        if (maskInput && maskInput->IsInited() && outLayout == VG_IM_BGRA &&
            (wanted == VG_IM_NONE || wanted == VG_IM_BGRA_MASK)) {
            int mw = 0, mh = 0, msw = 0, msh = 0;
            _VG_IM_COLOR ml = VG_IM_NONE, msl = VG_IM_NONE;
            const _VG_IM_FMT maskFormat = getStreamFormat(maskInput);
            bool ok = false;
            switch (maskFormat) {
            case VG_FMT_CDCT:
                // The mask is decoded as grey with the same metric and no texts. Only CDCT, PNG
                // and JPEG are accepted as mask formats.
                ok = decodeStreamCDCT(maskInput, msw, msh, msl, mask, mw, mh, ml, nullptr, metric, VG_IM_GRAY);
                break;
            case VG_FMT_PNG:
                ok = decodeStreamPNG(maskInput, msw, msh, msl, mask, mw, mh, ml, VG_IM_GRAY);
                break;
            case VG_FMT_JPEG:
                ok = decodeStreamJPEG(maskInput, msw, msh, msl, mask, mw, mh, ml, metric, VG_IM_GRAY);
                break;
            default:
                riseError("Stream Decoder : Unsupported image format");
            }
            if (!ok)
                riseError("Stream Decoder : (%s)", vgimage::pushedText());
            // The mask is resampled to the image's exact size without keeping its proportions.
            // Example: a 256 x 256 mask for a 512 x 384 image becomes 512 x 384.
            if (mw != outWidth || mh != outHeight)
                resizeInPlace(mask, mw, mh, VG_IM_GRAY, 0, outWidth, outHeight, fast);
            vgimage::attachMask(image, mask);
            // attachMask leaves the local mask holder empty, and the reported layout changes to
            // BGRA_MASK.
            outLayout = VG_IM_BGRA_MASK;
        }
        return true;
    } catch (...) {
        vgimage::resetDecoded(srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout);
        return false;
    }
}

} // namespace

bool decodeStream(CVGBaseStreamInput *input, _VG_IM_FMT &format, int &srcWidth, int &srcHeight,
                  _VG_IM_COLOR &srcLayout, lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout,
                  CCDCTData *texts, int metric, _VG_IM_COLOR wanted, bool fast)
{
    // This overload has no mask stream, so the result is never BGRA_MASK.
    return decodeImpl(input, nullptr, format, srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout,
                      texts, metric, wanted, fast);
}

bool decodeStream(CVGBaseStreamInput *input, CVGBaseStreamInput *maskInput, _VG_IM_FMT &format, int &srcWidth,
                  int &srcHeight, _VG_IM_COLOR &srcLayout, lvgptr_2 &image, int &outWidth, int &outHeight,
                  _VG_IM_COLOR &outLayout, CCDCTData *texts, int metric, _VG_IM_COLOR wanted, bool fast)
{
    return decodeImpl(input, maskInput, format, srcWidth, srcHeight, srcLayout, image, outWidth, outHeight,
                      outLayout, texts, metric, wanted, fast);
}

// Only JPEG, PNG and CDCT can be written. For PNG, quality is capped at 3 and used as the
// compression level, so quality 90 gives level 3. dpi is passed only to the JPEG encoder.
// outLayout stays VG_IM_NONE on any failure.
bool encodeStream(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout, CVGBaseStreamOutput *output,
                  _VG_IM_FMT format, _VG_IM_COLOR &outLayout, CCDCTData *texts, int quality, int dpi)
{
    outLayout = VG_IM_NONE;
    try {
        if (!output || !output->IsInited())
            riseError("Stream Encoder : Destination stream not inited");
        if (!image.data)
            riseError("Stream Encoder : Source buffer is empty");
        bool ok = false;
        switch (format) {
        case VG_FMT_JPEG:
            ok = encodeStreamJPEG(image, width, height, layout, output, outLayout, quality, dpi, VG_IM_NONE);
            break;
        case VG_FMT_PNG:
            ok = encodeStreamPNG(image, width, height, layout, output, outLayout,
                                 _PNG_COMP_LEV(std::min(quality, 3)));
            break;
        case VG_FMT_CDCT:
            ok = encodeStreamCDCT(image, width, height, layout, output, outLayout, texts, quality,
                                  CDCT_COMPRESS_JPEG);
            break;
        default:
            riseError("Stream Encoder : Unsupported image format");
        }
        if (!ok)
            riseError("Stream Encoder : (%s)", vgimage::pushedText());
        return true;
    } catch (...) {
        outLayout = VG_IM_NONE;
        return false;
    }
}
