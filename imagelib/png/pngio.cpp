/*
 * Connects libpng to the library. The read and write callbacks move bytes through the stream
 * stored as libpng's I/O pointer. The error callbacks store libpng's message in the decoder or
 * encoder given as error pointer, then jump back to the setjmp of the helper that called libpng.
 */
#include "pngio_p.h"
#include "pngdecoder.h"
#include "pngencoder.h"

#include "vgstream.h"

#include <cstring>

void pngReadFunc(png_structp png, png_bytep data, png_size_t length)
{
    auto *input = static_cast<CVGBaseStreamInput *>(png_get_io_ptr(png));
    uint64_t got = 0;
    // A short read is an error too: libpng would otherwise decode stale bytes.
    if (!input || input->Read(data, length, got) != 0 || got != length)
        png_error(png, "Error reading png file");
}

void pngWriteFunc(png_structp png, png_bytep data, png_size_t length)
{
    auto *output = static_cast<CVGBaseStreamOutput *>(png_get_io_ptr(png));
    uint64_t put = 0;
    if (!output || output->Write(data, length, put) != 0)
        png_error(png, "Error writeng png file");
}

void pngFlushFunc(png_structp)
{
}

void pngReadErrorFunc(png_structp png, png_const_charp message)
{
    if (auto *decoder = static_cast<PNGDecoder *>(png_get_error_ptr(png)))
        decoder->RiseError(message, false);
    // libpng requires an error callback never to return.
    png_longjmp(png, 1);
}

void pngWriteErrorFunc(png_structp png, png_const_charp message)
{
    if (auto *encoder = static_cast<PNGEncoder *>(png_get_error_ptr(png)))
        encoder->RiseError(message, false);
    png_longjmp(png, 1);
}

void pngWarningFunc(png_structp, png_const_charp)
{
}

void pngCopyText(char *to, size_t capacity, const char *text)
{
    // capacity must be at least 1.
    std::strncpy(to, text, capacity - 1);
    to[capacity - 1] = '\0';
}
