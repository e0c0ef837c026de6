// Writes an 8-bit image in one of the library's layouts to a library stream
// as a non-interlaced PNG. One object per image; sticky error state.
#ifndef PNGENCODER_H
#define PNGENCODER_H

#include "../vgimage.h"
#include "../vgstream.h"

#include <cstdint>
#include <memory>

// Compression settings: zlib level and row filtering.
enum _PNG_COMP_LEV : int {
    PNG_COMP_LEV_0 = 0,  // zlib 0 (stored), default filters
    PNG_COMP_LEV_1 = 1,  // zlib 1, filter type 0 on every row
    PNG_COMP_LEV_2 = 2,  // zlib 1, default filters
    PNG_COMP_LEV_3 = 3   // zlib 9, default filters
};

struct PngHandles;

class PNGEncoder
{
public:
    PNGEncoder();
    virtual ~PNGEncoder();
    PNGEncoder(const PNGEncoder &) = delete;
    PNGEncoder &operator=(const PNGEncoder &) = delete;

    void SetCompressLevel(_PNG_COMP_LEV level);
    // Colours 1 grey, 2 grey + alpha, 3 R,G,B, 4 B,G,R,A; another colour is
    // recorded as an error that WriteHeader then reports.
    bool SetSource(unsigned char *pixels, int width, int height, _VG_IM_COLOR color, int bitDepth);
    bool SetDestination(CVGBaseStreamOutput &output);
    bool WriteHeader();
    bool WriteData();
    // The whole encoding in one call; `written` is the output position afterwards.
    bool Encode(CVGBaseStreamOutput &output, const char *pixels, int width, int height, _VG_IM_COLOR color,
                int &written, _PNG_COMP_LEV level);
    void Reset();
    void RiseError(const char *text, bool leave);
    void RiseError(const char *text, const char *inner, bool leave);

    const char *ErrorStr() const { return m_errorText; }

private:
    void releasePng();
    bool fail(const char *text);
    void recordSource(unsigned char *pixels, int width, int height, _VG_IM_COLOR color, int bitDepth);

    bool m_headerWritten = false;
    bool m_error = false;
    char m_errorText[256] = {};
    CVGBaseStreamOutput *m_output = nullptr;
    std::unique_ptr<PngHandles> m_png;  // libpng's structures while in use
    _PNG_COMP_LEV m_level = PNG_COMP_LEV_2;
    unsigned char *m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_channels = 0;
    _VG_IM_COLOR m_color = VG_IM_NONE;
    int m_pngColorType = 0;
    int m_bitDepth = 0;
    bool m_swap = false;  // buffer is B,G,R,A; libpng writes R,G,B,A
};

#endif // PNGENCODER_H
