// Reads a PNG file from a library stream into 8-bit samples in one of the
// library's layouts. One object per image: after a failure it refuses all
// further work (the error text stays readable).
#ifndef PNGDECODER_H
#define PNGDECODER_H

#include "../vgimage.h"
#include "../vgstream.h"

#include <cstdint>
#include <memory>

struct PngHandles;  // libpng's read or write structure and info structure

class PNGDecoder
{
public:
    PNGDecoder();
    virtual ~PNGDecoder();
    PNGDecoder(const PNGDecoder &) = delete;
    PNGDecoder &operator=(const PNGDecoder &) = delete;

    // Order of use: SetSource, ReadHeader, SetParams, SetDestination, ReadData.
    bool SetSource(CVGBaseStreamInput &input);
    bool ReadHeader();
    // 0 keeps the source layout; 1-4 convert (2 is grey + alpha, known only here).
    bool SetParams(_VG_IM_COLOR wanted);
    // The buffer holds DstWidth() * DstHeight() * DstChannels() bytes.
    bool SetDestination(unsigned char *destination);
    bool ReadData();
    void Reset();
    // Records a failure; with `leave` also drops the libpng structures and headers.
    void RiseError(const char *text, bool leave);

    const char *ErrorStr() const { return m_errorText; }

    // Source header (after ReadHeader); the colour is the channel count 1-4 after
    // palette, low-depth grey and tRNS expansion.
    int SrcWidth() const { return int(m_src.width); }
    int SrcHeight() const { return int(m_src.height); }
    int SrcChannels() const { return m_src.channels; }
    _VG_IM_COLOR SrcColor() const { return m_src.color; }
    int SrcBitDepth() const { return m_src.bitDepth; }
    // Output header (after SetParams); always 8 bits a sample.
    int DstWidth() const { return int(m_dst.width); }
    int DstHeight() const { return int(m_dst.height); }
    int DstChannels() const { return m_dst.channels; }
    _VG_IM_COLOR DstColor() const { return m_dst.color; }

private:
    struct Header {
        uint32_t width = 0;
        uint32_t height = 0;
        int channels = 0;
        _VG_IM_COLOR color = VG_IM_NONE;
        int bitDepth = 0;
    };

    void releasePng();
    bool fail(const char *text);

    bool m_headerRead = false;
    bool m_error = false;
    char m_errorText[1024] = {};
    CVGBaseStreamInput *m_input = nullptr;
    std::unique_ptr<PngHandles> m_png;  // libpng's structures while in use
    Header m_src;
    unsigned char *m_destination = nullptr;
    Header m_dst;
    int m_passes = 1;  // interlace passes of the rows to read
};

#endif // PNGDECODER_H
