// Private to the image library: stream helpers shared by the format
// dispatch, the PNG stream functions and the containers.
#ifndef VGFORMAT_P_H
#define VGFORMAT_P_H

#include "vgimage.h"
#include "vgstream.h"
#include "png/pngencoder.h"

#include <cstddef>
#include <cstdint>

class CCDCTData;

namespace vgimage {

// Current position; 0 when the stream cannot tell.
uint64_t inputPosition(CVGBaseStreamInput *input);
uint64_t outputPosition(CVGBaseStreamOutput *output);

// Whole-record transfers: false on any short read or write.
bool readExact(CVGBaseStreamInput *input, void *buffer, uint64_t length);
bool writeExact(CVGBaseStreamOutput *output, const void *buffer, uint64_t length);

// Bytes left between the position and the end of the stream (0 when unknown).
uint64_t bytesLeft(CVGBaseStreamInput *input);

// Notes an input's position and seeks back to it when it goes out of scope
// (readers that restore the position on success and on failure alike).
class PositionKeeper
{
public:
    explicit PositionKeeper(CVGBaseStreamInput *input);
    ~PositionKeeper();
    PositionKeeper(const PositionKeeper &) = delete;
    PositionKeeper &operator=(const PositionKeeper &) = delete;
    uint64_t start() const { return m_start; }

private:
    CVGBaseStreamInput *m_input = nullptr;
    uint64_t m_start = 0;
};

// True when the next `length` bytes equal `tag`; the position is restored.
bool streamStartsWith(CVGBaseStreamInput *input, const char *tag, size_t length);

// Little-endian fields of the container headers.
void putU32(unsigned char *at, uint32_t value);
uint32_t getU32(const unsigned char *at);

// The JPEG and PNG writers on a bare plane (rows of width x channels bytes)
// that no holder owns: the alpha and mask payloads of the containers.
bool encodePlaneJPEG(const unsigned char *plane, int width, int height, _VG_IM_COLOR layout,
                     CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, int quality, int dpi,
                     _VG_IM_COLOR wanted);
bool encodePlanePNG(const unsigned char *plane, int width, int height, _VG_IM_COLOR layout,
                    CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, _PNG_COMP_LEV level);

// Bytes a decode of the stream at the position would announce to the go-on
// scope's reserve (an upper bound, from the headers alone), and the size and
// layout it would give; the position is restored. They raise the decoders' texts.
uint64_t jpegDecodeBytes(CVGBaseStreamInput *input, int metric, _VG_IM_COLOR wanted, int &outWidth, int &outHeight,
                         _VG_IM_COLOR &outLayout);
uint64_t pngDecodeBytes(CVGBaseStreamInput *input, _VG_IM_COLOR wanted, int &outWidth, int &outHeight,
                        _VG_IM_COLOR &outLayout);
uint64_t cdctDecodeBytes(CVGBaseStreamInput *input, int metric, _VG_IM_COLOR wanted, int &outWidth, int &outHeight,
                         _VG_IM_COLOR &outLayout);
uint64_t cdctmipDecodeBytes(CVGBaseStreamInput *input, int metric, _VG_IM_COLOR wanted, int &outWidth,
                            int &outHeight, _VG_IM_COLOR &outLayout);

// Bytes that resizeImage to `metric` announces, and the size it gives.
uint64_t metricResizeBytes(int width, int height, _VG_IM_COLOR color, int metric, bool fast, int &newWidth,
                           int &newHeight);

// Zeroes a decoder's six out-values and empties the holder.
void resetDecoded(int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout, lvgptr_2 &image, int &outWidth,
                  int &outHeight, _VG_IM_COLOR &outLayout);

// The CDCT text block at the position: 12 header bytes and the texts.
// Returns the bytes written, 0 after a failed write.
uint64_t writeTextBlock(CVGBaseStreamOutput *output, const CCDCTData &texts);
// Reads a text block at the position into `texts`. Sizes are checked against
// the bytes the stream holds before anything is allocated. Raises `readError`
// on a short or lying block.
void readTextBlock(CVGBaseStreamInput *input, CCDCTData &texts, const char *readError);

} // namespace vgimage

#endif // VGFORMAT_P_H
