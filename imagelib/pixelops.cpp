// Constant fills and channel moves of packed pixel planes.
#include "vgerror_p.h"
#include "vgpixel.h"

#include <cstdlib>
#include <cstring>

namespace {

// A plane with a side <= 0 is no image ("Source buffer is empty").
bool hasPixels(const void *plane, int width, int height)
{
    return plane && width > 0 && height > 0;
}

// Repeats the first `unit` bytes of p over `total` bytes by doubling copies.
void repeatPattern(unsigned char *p, int64_t unit, int64_t total)
{
    // The first unit bytes must already hold the pattern. Each copy reads only bytes already
    // written, and n never exceeds done, so source and destination never overlap. With unit 3 and
    // total 12 the copies move 3 then 6 bytes. A total that is not a multiple of unit ends with a
    // partial pattern.
    int64_t done = unit;
    while (done < total) {
        int64_t n = done < total - done ? done : total - done;
        std::memcpy(p + done, p, size_t(n));
        done += n;
    }
}

// Validates a one-channel operation on a 3- or 4-channel plane in the order of
// its texts ("<name> : Source buffer is empty", "<name> : Unsupported source
// color", then `tooLarge` for a plane over the 32-bit size); returns the pixel
// count and sets the channel count.
int64_t channelPixels(const char *name, bool present, int width, int height, _VG_IM_COLOR color,
                      _VG_IM_CHAN chan, const char *tooLarge, int &channels)
{
    if (!present || width <= 0 || height <= 0)
        riseError("%s : Source buffer is empty", name);
    channels = getChanFromColor(color);
    // The channel must index an existing channel of a 3- or 4-channel plane. chan 3 passes for
    // RGBA but not for RGB, and grey planes are refused whatever chan is.
    if ((channels != 3 && channels != 4) || int(chan) < 0 || int(chan) >= channels)
        riseError("%s : Unsupported source color", name);
    // Bytes divided by channels give the pixel count: 10 x 2 RGB is 60 bytes and 20 pixels. A size
    // of 0 from planeBytes is reported with the caller's tooLarge text.
    const int64_t pixels = vgimage::planeBytes(width, height, channels) / channels;
    if (pixels == 0)
        riseError("%s : %s", name, tooLarge);
    return pixels;
}

} // namespace

bool setConstToImage(unsigned char *plane, int width, int height, _VG_IM_COLOR color, uint32_t value)
{
    try {
        if (!hasPixels(plane, width, height))
            riseError("setConstChanToImage : Source buffer is empty");
        const int c = getChanFromColor(color);
        if (c != 1 && c != 3 && c != 4)
            riseError("setConstChanToImage : Unsupported source color");
        const int64_t bytes = vgimage::planeBytes(width, height, c);
        if (bytes == 0)
            riseError("setConstChanToImage : Source buffer is empty");
        // Most significant byte first in memory.
        const unsigned char pixel[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                                        uint8_t(value)};
        // Grey takes only the top byte and a 3-channel plane the top three, so 0x11223344 fills R,
        // G, B with 11, 22, 33 and leaves the low byte unused.
        if (c == 1) {
            std::memset(plane, pixel[0], size_t(bytes));
        } else {
            std::memcpy(plane, pixel, size_t(c));
            // The first pixel is written once, then doubled over the whole plane.
            repeatPattern(plane, c, bytes);
        }
        return true;
    } catch (...) {
        // Any exception raised inside, the validation errors included, becomes a false result.
        return false;
    }
}

bool setConstChanToImage(unsigned char *plane, int width, int height, _VG_IM_COLOR color, _VG_IM_CHAN chan,
                         unsigned char value)
{
    try {
        int c;
        const int64_t pixels = channelPixels("setConstChanToImage", plane, width, height, color, chan,
                                             "Source buffer is empty", c);
        // chan is the byte offset of the channel inside a pixel and c the pixel stride: for RGBA
        // and chan 2, pixel i has the channel at byte 4i + 2.
        unsigned char *p = plane + int(chan);
        for (int64_t i = 0; i < pixels; ++i)
            p[i * c] = value;
        return true;
    } catch (...) {
        return false;
    }
}

unsigned char *getChanFromImage(const unsigned char *plane, int width, int height, _VG_IM_COLOR color,
                                _VG_IM_CHAN chan)
{
    // Null until allocation succeeds, so the catch can free it in every case; freeing a null
    // pointer does nothing.
    unsigned char *out = nullptr;
    try {
        int c;
        const int64_t pixels = channelPixels("getChanFromImage", plane, width, height, color, chan,
                                             "Temp buffer allocated error", c);
        // One byte per pixel, in the source's pixel order.
        out = vgimage::allocPlane(width, height, 1, "getChanFromImage : Temp buffer allocated error");
        const unsigned char *p = plane + int(chan);
        for (int64_t i = 0; i < pixels; ++i)
            out[i] = p[i * c];
        return out;
    } catch (...) {
        std::free(out);
        return nullptr;
    }
}

bool setChanToImgage(unsigned char *plane, const unsigned char *chanPlane, int width, int height,
                     _VG_IM_COLOR color, _VG_IM_CHAN chan)
{
    try {
        // Its texts carry the name of the take-out function.
        int c;
        // Both planes must exist; chanPlane is read as one byte per pixel, pixels bytes in all.
        const int64_t pixels = channelPixels("getChanFromImage", plane && chanPlane, width, height, color, chan,
                                             "Source buffer is empty", c);
        unsigned char *p = plane + int(chan);
        for (int64_t i = 0; i < pixels; ++i)
            p[i * c] = chanPlane[i];
        return true;
    } catch (...) {
        return false;
    }
}

unsigned char *getRGBFromRGBAImage(const unsigned char *plane, int width, int height)
{
    unsigned char *out = nullptr;
    try {
        if (!hasPixels(plane, width, height))
            riseError("RGBFromRGBA : Source buffer is empty");
        // The size check runs on the 4-channel source before the 3-channel buffer is allocated; an
        // oversize plane reports the allocation text.
        if (vgimage::planeBytes(width, height, 4) == 0)
            riseError("RGBFromRGBA : Temp buffer allocated error");
        out = vgimage::allocPlane(width, height, 3, "RGBFromRGBA : Temp buffer allocated error");
        // Product taken in 64 bits so large sides do not overflow int.
        const int64_t pixels = int64_t(width) * height;
        for (int64_t i = 0; i < pixels; ++i) {
            out[i * 3] = plane[i * 4];
            out[i * 3 + 1] = plane[i * 4 + 1];
            out[i * 3 + 2] = plane[i * 4 + 2];
        }
        return out;
    } catch (...) {
        std::free(out);
        return nullptr;
    }
}
