#include "pngdecoder.h"
#include "pngio_p.h"
#include "../vgerror_p.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The functions below hold a libpng return point (setjmp): they keep no C++
// object with a destructor, and return 0 on success, 1 after a libpng error
// (whose text the error callback has already recorded).

struct RawHeader {
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colorType;
    int channels;
};

int readInfo(png_structp png, png_infop info, RawHeader *h)
{
    if (setjmp(png_jmpbuf(png)))
        return 1;
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &h->width, &h->height, &h->bitDepth, &h->colorType, &interlace, nullptr, nullptr);
    h->channels = png_get_channels(png, info);

    if (h->colorType == PNG_COLOR_TYPE_GRAY && h->bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
        h->bitDepth = 8;
    }
    if (h->colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        h->colorType = PNG_COLOR_TYPE_RGB;
        h->channels = 3;
        h->bitDepth = 8;
    }
    // A grey image's tRNS chunk is ignored.
    if (png_get_valid(png, info, PNG_INFO_tRNS) && h->colorType != PNG_COLOR_TYPE_GRAY) {
        png_set_tRNS_to_alpha(png);
        h->channels = 4;
    }
    return 0;
}

enum Transform {
    AddAlpha = 1,
    StripAlpha = 2,
    RgbToGrey = 4,
    GreyToRgb = 8,
    BgrOrder = 16
};

// Transformations by wanted layout (rows 0-4) and source channels (columns 1-4).
const int kTransforms[5][4] = {
    {0, 0, 0, BgrOrder},
    {0, StripAlpha, RgbToGrey, StripAlpha | RgbToGrey},
    {AddAlpha, 0, AddAlpha | RgbToGrey, RgbToGrey},
    {GreyToRgb, StripAlpha | GreyToRgb, 0, StripAlpha},
    {AddAlpha | GreyToRgb, GreyToRgb, AddAlpha | BgrOrder, BgrOrder},
};

struct OutInfo {
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int channels;
    png_size_t rowBytes;
    int passes;  // 7 for an Adam7 file, else 1
};

int applyTransforms(png_structp png, png_infop info, int bitDepth, int transforms, OutInfo *out)
{
    if (setjmp(png_jmpbuf(png)))
        return 1;
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (transforms & StripAlpha)
        png_set_strip_alpha(png);
    if (transforms & RgbToGrey) {
        // Plain weights on the stored samples whatever the file says of its
        // colour space: libpng weighs in linear light once a gamma is known
        // (gAMA, or sRGB, which implies one), so the file's gamma is taken
        // as 1.0, like the screen's (no gamma correction either way).
        png_set_gamma_fixed(png, PNG_FP_1, PNG_FP_1);
        // Red 6912/32768, green 23424/32768 (0.2109375, 0.71484375), blue the
        // rest; libpng truncates fixed-point weights, hence the odd figures.
        png_set_rgb_to_gray_fixed(png, PNG_ERROR_ACTION_NONE, 21094, 71485);
    }
    if (transforms & GreyToRgb)
        png_set_gray_to_rgb(png);
    if (transforms & AddAlpha)
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    if (transforms & BgrOrder)
        png_set_bgr(png);
    // Must precede png_read_update_info, or an Adam7 file reads only its first pass.
    out->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &out->width, &out->height, &out->bitDepth, &colorType, &interlace, nullptr, nullptr);
    out->channels = png_get_channels(png, info);
    out->rowBytes = png_get_rowbytes(png, info);
    return 0;
}

// As png_read_image, asking the go-on scope before every row of every
// pass; 2 when it said stop.
int readRows(png_structp png, png_bytepp rows, png_uint_32 height, int passes)
{
    if (setjmp(png_jmpbuf(png)))
        return 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (!vgimage::goOn())
                return 2;
            png_read_row(png, rows[y], nullptr);
        }
    }
    png_read_end(png, nullptr);
    return 0;
}

} // namespace

PNGDecoder::PNGDecoder() = default;

PNGDecoder::~PNGDecoder()
{
    releasePng();
}

void PNGDecoder::releasePng()
{
    // Also when only the read structure exists (its info structure failed).
    if (m_png && m_png->png)
        png_destroy_read_struct(&m_png->png, m_png->info ? &m_png->info : nullptr, nullptr);
    m_png.reset();
}

void PNGDecoder::Reset()
{
    releasePng();
    m_headerRead = false;
    m_src = Header();
    m_dst = Header();
    m_passes = 1;
}

void PNGDecoder::RiseError(const char *text, bool leave)
{
    m_error = true;
    if (text)
        pngCopyText(m_errorText, sizeof m_errorText, text);
    if (leave)
        Reset();
}

bool PNGDecoder::fail(const char *text)
{
    RiseError(text, true);
    return false;
}

bool PNGDecoder::SetSource(CVGBaseStreamInput &input)
{
    Reset();
    m_input = &input;
    return true;
}

bool PNGDecoder::ReadHeader()
{
    if (m_error)
        return false;
    m_headerRead = false;
    releasePng();
    if (!m_input)
        return fail("Source stream not inited");
    m_png.reset(new (std::nothrow) PngHandles);
    if (!m_png)
        return fail("PNG Read structure create error");
    m_png->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, pngReadErrorFunc, pngWarningFunc);
    if (!m_png->png)
        return fail("PNG Read structure create error");
    m_png->info = png_create_info_struct(m_png->png);
    if (!m_png->info)
        return fail("PNG Info structure create error");
    png_set_read_fn(m_png->png, m_input, pngReadFunc);

    RawHeader h = {};
    if (readInfo(m_png->png, m_png->info, &h) != 0)
        return fail(nullptr);
    if (h.bitDepth != 8 && h.bitDepth != 16)
        return fail("Precision not supported");
    m_src.width = h.width;
    m_src.height = h.height;
    m_src.bitDepth = h.bitDepth;
    m_src.channels = h.channels;
    m_src.color = h.channels >= 1 && h.channels <= 4 ? _VG_IM_COLOR(h.channels) : VG_IM_NONE;
    m_headerRead = true;
    return true;
}

bool PNGDecoder::SetParams(_VG_IM_COLOR wanted)
{
    if (m_error || !m_headerRead)
        return false;
    m_dst = m_src;
    if (int(wanted) < 0 || int(wanted) > 4)
        return fail("Unsupported destination color");
    if (m_src.channels < 1 || m_src.channels > 4)
        return fail("Destination color error");
    OutInfo out = {};
    if (applyTransforms(m_png->png, m_png->info, m_src.bitDepth, kTransforms[wanted][m_src.channels - 1], &out) != 0)
        return fail(nullptr);
    // The rows we hand libpng are exactly width x channels bytes.
    if (out.channels < 1 || out.channels > 4 || out.bitDepth != 8 ||
        out.rowBytes != png_size_t(out.width) * png_size_t(out.channels))
        return fail("Destination color error");
    m_dst.width = out.width;
    m_dst.height = out.height;
    m_dst.bitDepth = out.bitDepth;
    m_dst.channels = out.channels;
    m_dst.color = _VG_IM_COLOR(out.channels);
    m_passes = out.passes;
    return true;
}

bool PNGDecoder::SetDestination(unsigned char *destination)
{
    if (!destination)
        return fail("Destination buffer empty");
    m_destination = destination;
    return true;
}

bool PNGDecoder::ReadData()
{
    if (m_error || !m_headerRead || !m_destination || m_dst.channels == 0)
        return false;
    const size_t rowBytes = size_t(m_dst.width) * size_t(m_dst.channels);
    auto rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * (m_dst.height ? m_dst.height : 1)));
    if (!rows)
        return fail("Row buffer allocated error");
    for (png_uint_32 i = 0; i < m_dst.height; ++i)
        rows[i] = m_destination + size_t(i) * rowBytes;
    int status = readRows(m_png->png, rows, m_dst.height, m_passes);
    std::free(rows);
    if (status == 2)
        return fail(vgimage::kStoppedText);
    if (status != 0)
        return fail(nullptr);
    return true;
}
