// Private to the PNG codec: libpng's stream and error callbacks.
#ifndef PNGIO_P_H
#define PNGIO_P_H

#include <png.h>

#include <cstddef>

// The libpng structures a PNGDecoder or PNGEncoder holds while it works.
struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Read and write through the library's streams (libpng's I/O pointer is the
// stream); a failed or short transfer raises libpng's error.
void pngReadFunc(png_structp png, png_bytep data, png_size_t length);
void pngWriteFunc(png_structp png, png_bytep data, png_size_t length);
// libpng flushes through fflush() on the I/O pointer unless it is given a
// flush function of its own; our streams have nothing to flush.
void pngFlushFunc(png_structp png);

// Record libpng's message in the decoder or encoder (the error pointer) and
// jump back to the operation's return point; they never return.
void pngReadErrorFunc(png_structp png, png_const_charp message);
void pngWriteErrorFunc(png_structp png, png_const_charp message);
// Warnings are dropped: the library writes nothing on stderr.
void pngWarningFunc(png_structp png, png_const_charp message);

// Copies a message into a codec's error text, cut to its capacity.
void pngCopyText(char *to, size_t capacity, const char *text);

#endif // PNGIO_P_H
