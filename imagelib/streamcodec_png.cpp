// PNG stream functions: the library's layouts on top of PNGDecoder and PNGEncoder.
#include "vgformat.h"
#include "vgformat_p.h"
#include "vgerror_p.h"
#include "png/pngdecoder.h"

namespace {

// Grey + alpha (2) is known only inside the codec; the library hands it out as BGRA.
_VG_IM_COLOR libraryLayout(_VG_IM_COLOR codecColor)
{
    return int(codecColor) == 2 ? VG_IM_BGRA : codecColor;
}

// The codec's text of a failed step. It says nothing only when it refused
// a call out of order, which these functions never make.
template <typename Codec>
const char *reason(const Codec &codec)
{
    // ErrorStr() can come back empty, and reasonOr then supplies the fallback, so the "(%s)" slot
    // of every riseError message below always holds some text.
    return vgimage::reasonOr(codec.ErrorStr(), "refused by the PNG codec");
}

} // namespace

bool isStreamPNG(CVGBaseStreamInput *input)
{
    static const char signature[4] = {'\x89', 'P', 'N', 'G'};
    // streamStartsWith returns false for a null or uninitialised stream and for a short read, and
    // its own PositionKeeper puts the stream back. Probing therefore never moves the read
    // position.
    return vgimage::streamStartsWith(input, signature, sizeof signature);
}

// Reads only the header. The PositionKeeper seeks the input back to its starting position on every
// exit, including the throw from riseError, so the same stream can be decoded right after. The
// outputs are written only on success; on failure they keep their old values and the text stays
// available through pushedText().
bool getStreamPNGParams(CVGBaseStreamInput *input, int &width, int &height, _VG_IM_COLOR &layout)
{
    vgimage::PositionKeeper keep(input);
    try {
        if (!input || !input->IsInited())
            riseError("PNG Params : Source stream not inited");
        PNGDecoder decoder;
        if (!decoder.SetSource(*input))
            riseError("PNG Params : Source setting error (%s)", reason(decoder));
        if (!decoder.ReadHeader())
            riseError("PNG Params : Header read error (%s)", reason(decoder));
        width = decoder.SrcWidth();
        height = decoder.SrcHeight();
        layout = libraryLayout(decoder.SrcColor());
        return true;
    } catch (...) {
        return false;
    }
}

// The outputs are cleared first, so a failure leaves them zeroed. There is no PositionKeeper here,
// so the input stays consumed after the call. The codec calls must come in this order: SetSource,
// ReadHeader, SetParams, SetDestination, ReadData.
bool decodeStreamPNG(CVGBaseStreamInput *input, int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout,
                     lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout, _VG_IM_COLOR wanted)
{
    vgimage::resetDecoded(srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout);
    try {
        if (!input || !input->IsInited())
            riseError("PNG Decoder : Source stream not inited");
        PNGDecoder decoder;
        if (!decoder.SetSource(*input))
            riseError("PNG Decoder : Source setting error (%s)", reason(decoder));
        if (!decoder.ReadHeader())
            riseError("PNG Decoder : Header read error (%s)", reason(decoder));
        // The codec is never asked for the mask layout. It produces plain BGRA, and decodeImpl
        // attaches a mask plane from a separate stream when one is given.
        _VG_IM_COLOR codecWanted = wanted == VG_IM_BGRA_MASK ? VG_IM_BGRA : wanted;
        // outLayout below is taken straight from DstColor() without libraryLayout. Asking for BGRA
        // when nothing was requested keeps the codec's grey + alpha value 2 out of the caller's
        // output.
        if (codecWanted == VG_IM_NONE && int(decoder.SrcColor()) == 2)
            codecWanted = VG_IM_BGRA;
        if (!decoder.SetParams(codecWanted))
            riseError("PNG Decoder : Params setting error (%s)", reason(decoder));
        srcWidth = decoder.SrcWidth();
        srcHeight = decoder.SrcHeight();
        srcLayout = libraryLayout(decoder.SrcColor());
        outWidth = decoder.DstWidth();
        outHeight = decoder.DstHeight();
        outLayout = decoder.DstColor();
        // allocPlane raises when planeBytes is 0 (a bad side or more than 32 bits), so the int32_t
        // cast on the next line always fits. Example: 100 x 50 at 4 channels gives 20000 bytes.
        image.data = vgimage::allocPlane(outWidth, outHeight, decoder.DstChannels(),
                                         "PNG Decoder : Destination buffer allocated error");
        image.dataSize = int32_t(vgimage::planeBytes(outWidth, outHeight, decoder.DstChannels()));
        if (!decoder.SetDestination(image.data))
            riseError("PNG Decoder : Destination setting error (%s)", reason(decoder));
        if (!decoder.ReadData())
            riseError("PNG Decoder : Data reading error (%s)", reason(decoder));
        return true;
    } catch (...) {
        // The holder is cleared again here, which releases a plane allocated before the failing
        // step.
        vgimage::resetDecoded(srcWidth, srcHeight, srcLayout, image, outWidth, outHeight, outLayout);
        return false;
    }
}

bool encodeStreamPNG(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout,
                     CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, _PNG_COMP_LEV level)
{
    // Only the main plane is passed on; a mask plane in the holder is not written.
    return vgimage::encodePlanePNG(image.data, width, height, layout, output, outLayout, level);
}

bool vgimage::encodePlanePNG(const unsigned char *plane, int width, int height, _VG_IM_COLOR layout,
                             CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, _PNG_COMP_LEV level)
{
    outLayout = VG_IM_NONE;
    try {
        if (!output || !output->IsInited())
            riseError("PNG Encoder : Destination stream not inited");
        if (!plane)
            riseError("PNG Encoder : Source buffer is empty");
        PNGEncoder encoder;
        encoder.SetCompressLevel(level);
        // A BGRA_MASK plane is encoded as its BGRA pixels, and outLayout reports BGRA.
        const _VG_IM_COLOR written = layout == VG_IM_BGRA_MASK ? VG_IM_BGRA : layout;
        if (!encoder.SetSource(const_cast<unsigned char *>(plane), width, height, written, 8))
            riseError("PNG Encoder : Source setting error (%s)", reason(encoder));
        if (!encoder.SetDestination(*output))
            riseError("PNG Encoder : Destination setting error (%s)", reason(encoder));
        if (!encoder.WriteHeader())
            riseError("PNG Encoder : Header read error (%s)", reason(encoder));
        if (!encoder.WriteData())
            riseError("PNG Encoder : Data reading error (%s)", reason(encoder));
        // outLayout is set only after WriteData succeeds. Until then it stays VG_IM_NONE from the
        // start of the function.
        outLayout = written;
        // The output is cropped at the position reached after the last byte written.
        output->Crop(vgimage::outputPosition(output));
        return true;
    } catch (...) {
        outLayout = VG_IM_NONE;
        // On any failure the output stream is freed as well as outLayout being reset.
        if (output)
            output->Free();
        return false;
    }
}

// Estimates the memory a decode will need without decoding. The PositionKeeper rewinds the input
// afterwards.
uint64_t vgimage::pngDecodeBytes(CVGBaseStreamInput *input, _VG_IM_COLOR wanted, int &outWidth, int &outHeight,
                                 _VG_IM_COLOR &outLayout)
{
    PositionKeeper keep(input);
    int width = 0, height = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    if (!getStreamPNGParams(input, width, height, layout))
        riseError("PNG Decoder : Header read error (%s)", vgimage::pushedText());
    outWidth = width;
    outHeight = height;
    // VG_IM_NONE yields the source layout, which libraryLayout has already mapped from grey +
    // alpha to BGRA. BGRA_MASK yields BGRA, and any other wanted layout is taken as given.
    outLayout = wanted == VG_IM_NONE ? layout : wanted == VG_IM_BGRA_MASK ? VG_IM_BGRA : wanted;
    // Four channels at most, and the row table.
    return uint64_t(planeBytes(width, height, 4)) + uint64_t(height) * sizeof(void *);
}
