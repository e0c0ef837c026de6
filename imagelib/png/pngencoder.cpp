/*
 * Drives libpng's writer from an 8-bit pixel buffer to a library output stream. SetSource or
 * Encode records the buffer and maps the colour to a PNG colour type. WriteHeader builds the
 * libpng structures, sets compression and writes the IHDR, and WriteData points libpng at every
 * row. libpng errors land in the setjmp helpers after the error callback has stored the message,
 * and fail records a text and drops the structures. m_error survives Reset, so after any failure
 * WriteHeader and WriteData return false at once.
 */
#include "pngencoder.h"
#include "pngio_p.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Functions holding a libpng return point (setjmp): no C++ object with a
// destructor inside; 0 on success, 1 after a libpng error.

struct HeaderParams {
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colorType;
    int level;
    bool swap;
};

int writeInfo(png_structp png, png_infop info, const HeaderParams *p)
{
    if (setjmp(png_jmpbuf(png)))
        return 1;
    // png_set_bgr makes libpng read the buffer's B,G,R,A order; a level outside 0-3 keeps libpng's
    // default compression.
    if (p->swap)
        png_set_bgr(png);
    switch (p->level) {
    case PNG_COMP_LEV_0:
        png_set_compression_level(png, 0);
        break;
    case PNG_COMP_LEV_1:
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        break;
    case PNG_COMP_LEV_2:
        png_set_compression_level(png, 1);
        break;
    case PNG_COMP_LEV_3:
        png_set_compression_level(png, 9);
        break;
    default:
        break;
    }
    // Sides, depth and colour type reach IHDR unchecked here; libpng rejects bad ones through the
    // error callback, which lands on the setjmp above.
    png_set_IHDR(png, info, p->width, p->height, p->bitDepth, p->colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    return 0;
}

int writeRows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return 1;
    png_write_image(png, rows);
    png_write_end(png, info);
    return 0;
}

} // namespace

PNGEncoder::PNGEncoder() = default;

PNGEncoder::~PNGEncoder()
{
    releasePng();
}

void PNGEncoder::releasePng()
{
    if (m_png && m_png->png)
        png_destroy_write_struct(&m_png->png, m_png->info ? &m_png->info : nullptr);
    m_png.reset();
}

void PNGEncoder::Reset()
{
    releasePng();
    m_headerWritten = false;
    m_pixels = nullptr;
    // m_error, m_errorText, m_output and m_level are kept. This makes errors sticky and lets
    // Encode set the level before calling Reset.
    m_width = m_height = m_channels = 0;
    m_color = VG_IM_NONE;
    m_pngColorType = 0;
    m_bitDepth = 0;
    m_swap = false;
}

void PNGEncoder::RiseError(const char *text, bool leave)
{
    m_error = true;
    if (text)
        pngCopyText(m_errorText, sizeof m_errorText, text);
    if (leave)
        Reset();
}

void PNGEncoder::RiseError(const char *text, const char *inner, bool leave)
{
    char combined[sizeof m_errorText];
    // snprintf cuts the joined text to the error text's size, and the local copy lets inner be
    // m_errorText itself.
    std::snprintf(combined, sizeof combined, "%s (%s)", text, inner);
    RiseError(combined, leave);
}

bool PNGEncoder::fail(const char *text)
{
    RiseError(text, true);
    return false;
}

void PNGEncoder::SetCompressLevel(_PNG_COMP_LEV level)
{
    m_level = level;
}

void PNGEncoder::recordSource(unsigned char *pixels, int width, int height, _VG_IM_COLOR color, int bitDepth)
{
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_color = color;
    m_bitDepth = bitDepth;
    switch (int(color)) {
    case 1: m_channels = 1; m_pngColorType = PNG_COLOR_TYPE_GRAY; break;
    case 2: m_channels = 2; m_pngColorType = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case 3: m_channels = 3; m_pngColorType = PNG_COLOR_TYPE_RGB; break;
    case 4: m_channels = 4; m_pngColorType = PNG_COLOR_TYPE_RGB_ALPHA; m_swap = true; break;
    default:
        // Reported by WriteHeader, which refuses to run in error.
        RiseError("Source color error", false);
        break;
    }
}

bool PNGEncoder::SetSource(unsigned char *pixels, int width, int height, _VG_IM_COLOR color, int bitDepth)
{
    Reset();
    if (!pixels)
        return fail("Source buffer empty");
    recordSource(pixels, width, height, color, bitDepth);
    return true;
}

bool PNGEncoder::SetDestination(CVGBaseStreamOutput &output)
{
    m_output = &output;
    return true;
}

bool PNGEncoder::WriteHeader()
{
    if (m_error)
        return false;
    m_headerWritten = false;
    releasePng();
    if (!m_output || !m_pixels)
        return fail("Destination stream not inited");
    m_png.reset(new (std::nothrow) PngHandles);
    if (!m_png)
        return fail("PNG Write structure create error");
    m_png->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, pngWriteErrorFunc, pngWarningFunc);
    if (!m_png->png)
        return fail("PNG Write structure create error");
    m_png->info = png_create_info_struct(m_png->png);
    if (!m_png->info)
        return fail("PNG Info structure create error");
    png_set_write_fn(m_png->png, m_output, pngWriteFunc, pngFlushFunc);

    // Negative sides become huge unsigned values, which png_set_IHDR refuses.
    HeaderParams p = {png_uint_32(m_width), png_uint_32(m_height), m_bitDepth, m_pngColorType, int(m_level), m_swap};
    if (writeInfo(m_png->png, m_png->info, &p) != 0)
        return fail(nullptr);
    m_headerWritten = true;
    return true;
}

bool PNGEncoder::WriteData()
{
    if (m_error || !m_headerWritten)
        return false;
    // libpng's row size comes from the IHDR: 10 RGBA pixels at 8 bits give 40 bytes. Rows are
    // taken as packed back to back in the buffer.
    const size_t rowBytes = png_get_rowbytes(m_png->png, m_png->info);
    // At least one pointer, so malloc never gets a zero size.
    auto rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * size_t(m_height > 0 ? m_height : 1)));
    if (!rows)
        return fail("Row buffer allocated error");
    for (int i = 0; i < m_height; ++i)
        rows[i] = m_pixels + size_t(i) * rowBytes;
    int status = writeRows(m_png->png, m_png->info, rows);
    std::free(rows);
    if (status != 0)
        return fail(nullptr);
    return true;
}

bool PNGEncoder::Encode(CVGBaseStreamOutput &output, const char *pixels, int width, int height, _VG_IM_COLOR color,
                        int &written, _PNG_COMP_LEV level)
{
    written = 0;
    if (!pixels)
        return fail("Source buffer is empty");
    // Set before Reset, which keeps it.
    m_level = level;
    Reset();
    recordSource(reinterpret_cast<unsigned char *>(const_cast<char *>(pixels)), width, height, color, 8);
    m_output = &output;
    if (!WriteHeader()) {
        // The inner text is the message WriteHeader left, so the stored text reads e.g. Header
        // read error (Source color error).
        RiseError("Header read error", m_errorText, false);
        return false;
    }
    if (!WriteData()) {
        RiseError("Data reading error", m_errorText, false);
        return false;
    }
    uint64_t position = 0;
    // written is the stream's position after the image, so bytes already in the stream before it
    // are counted too.
    output.Position(position);
    written = int(position);
    return true;
}
