// encodeStreamJPEG: the library's layouts onto the JPEG encoder.
#include "vgjpegstream.h"

#include "jpeg/jpegencoder.h"
#include "vgerror_p.h"
#include "vgformat_p.h"

#include <climits>

namespace {
// The encoder's own text of the failed step, or the status text when the
// step left none.
const char *encoderText(const CJPEGEncoder &encoder, int status)
{
    return vgimage::reasonOr(encoder.GetErrorStr(), GetErrorStr(status));
}
} // namespace

// Forwards only the main plane. A mask plane in `ext` is not passed on.
bool encodeStreamJPEG(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout,
                      CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, int quality, int dpi,
                      _VG_IM_COLOR wanted)
{
    return vgimage::encodePlaneJPEG(image.data, width, height, layout, output, outLayout, quality, dpi, wanted);
}

// Runs the encoder's steps in a fixed order: source, destination, parameters, resolution, comment,
// header, data. The first failing step throws, and the handler below returns false. outLayout is
// written before most steps run, so after a false return it may still hold a value.
bool vgimage::encodePlaneJPEG(const unsigned char *plane, int width, int height, _VG_IM_COLOR layout,
                              CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, int quality, int dpi,
                              _VG_IM_COLOR wanted)
{
    try {
        if (!output || !output->IsInited())
            riseError("JPEG Encoder : Destination stream not inited");
        if (!plane)
            riseError("JPEG Encoder : Source buffer is empty");

        _JPEG_COLOR srcColor;
        _JPEG_COLOR fileColor;
        int channels;
        // The source layout fixes the pixel format and a default file colour: colour layouts are
        // written as YCbCr, gray as gray.
        switch (layout) {
        case VG_IM_GRAY:
            srcColor = JPEG_COLOR_GRAY;
            channels = 1;
            outLayout = VG_IM_GRAY;
            fileColor = JPEG_COLOR_GRAY;
            break;
        case VG_IM_RGB:
            srcColor = JPEG_COLOR_RGB;
            channels = 3;
            outLayout = VG_IM_RGB;
            fileColor = JPEG_COLOR_YCBCR;
            break;
        case VG_IM_BGRA:
        case VG_IM_BGRA_MASK:
            // The mask plane and the alpha bytes are not written.
            srcColor = JPEG_COLOR_BGRA;
            channels = 4;
            outLayout = VG_IM_RGB;
            fileColor = JPEG_COLOR_YCBCR;
            break;
        default:
            riseError("JPEG Encoder : Unsupported source color");
        }
        // A non-none `wanted` overrides the file colour chosen above. Example: an RGB source with
        // VG_IM_GRAY yields a gray file.
        switch (wanted) {
        case VG_IM_NONE:
            break;
        case VG_IM_GRAY:
            fileColor = JPEG_COLOR_GRAY;
            outLayout = VG_IM_GRAY;
            break;
        case VG_IM_RGB:
        case VG_IM_BGRA:
        case VG_IM_BGRA_MASK:
            fileColor = JPEG_COLOR_YCBCR;
            outLayout = VG_IM_RGB;
            break;
        default:
            riseError("JPEG Encoder : Unsupported destination color");
        }

        CJPEGEncoder encoder;
        // A row step that does not fit an int is refused by SetSource (as 0).
        const int64_t step = int64_t(width) * channels;
        int status = encoder.SetSource(const_cast<unsigned char *>(plane), step > INT_MAX ? 0 : int(step), IppiSize{width, height}, channels,
                                       srcColor, JPEG_SAMPLING_444, 8);
        if (status != JPEG_ERR_NONE)
            riseError("JPEG Encoder : Source setting error (%s)", encoderText(encoder, status));
        status = encoder.SetDestination(output);
        if (status != JPEG_ERR_NONE)
            riseError("JPEG Encoder : Destination setting error (%s)", encoderText(encoder, status));
        // The file is baseline with 4:4:4 sampling, so chroma is not subsampled.
        status = encoder.SetParams(JPEG_MODE_BASELINE, fileColor, JPEG_SAMPLING_444, 0, 0, quality,
                                   JPEG_THREADING_BY_RESTART);
        if (status != JPEG_ERR_NONE)
            riseError("JPEG Encoder : Param setting error (%s)", encoderText(encoder, status));
        // The same dpi value is used for both axes.
        status = encoder.SetJFIFApp0Resolution(JPEG_RES_DPI, dpi, dpi);
        if (status != JPEG_ERR_NONE)
            riseError("JPEG Encoder : DPI setting error (%s)", encoderText(encoder, status));
        status = encoder.SetComment(0, nullptr);
        if (status != JPEG_ERR_NONE)
            riseError("JPEG Encoder : Comment setting error (%s)", encoderText(encoder, status));
        status = encoder.WriteHeader();
        if (status != JPEG_ERR_NONE)
            riseError("JPEG Encoder : Header write error (%s)", encoderText(encoder, status));
        status = encoder.WriteData();
        if (status != JPEG_ERR_NONE)
            riseError("JPEG Encoder : Data write error (%s)", encoderText(encoder, status));

        // Trims the output to the bytes written. A growing memory buffer reserves more than it
        // uses, and Crop does nothing unless the output is cropable. Crop's status is not checked.
        uint64_t position = 0;
        output->Position(position);
        output->Crop(position);
        return true;
    } catch (...) {
        // A memory output drops its buffer; a file keeps what was written.
        if (output)
            output->Free();
        return false;
    }
}
