// CDCT: the library's single-image container. A 41-byte header, an optional
// block of two texts, then the image as complete JPEG or PNG streams (colour,
// and apart from it the alpha and the mask where the layout has them).
// Integers are little-endian; offsets count from the header's first byte.
#ifndef CDCT_H
#define CDCT_H

#include "vgimage.h"
#include "vgstream.h"

#include <cstdint>

// The two texts a CDCT or CDCTMIP image carries; the library does not
// interpret them. Sizes count the terminating zero; 0 means no text.
class CCDCTData
{
public:
    CCDCTData() = default;
    virtual ~CCDCTData();
    CCDCTData(const CCDCTData &) = delete;
    CCDCTData &operator=(const CCDCTData &) = delete;

    // Replace a text with a copy (null changes nothing); on allocation
    // failure the text is left null with size 0.
    void str_1(const char *text);
    void str_2(const char *text);

    uint32_t headSize = 12;  // bytes of the block's own header in a file
    uint32_t size1 = 0;
    uint32_t size2 = 0;
    char *text1 = nullptr;   // malloc'ed
    char *text2 = nullptr;
};

enum _CDCT_COMPRESS : int {
    CDCT_COMPRESS_JPEG = 0,  // JPEG payloads; alpha and mask as grey JPEGs
    CDCT_COMPRESS_PNG = 1    // PNG payloads (alpha inside); mask as a grey PNG
};

#pragma pack(push, 1)
struct _CDCT_HEADER {
    char tag[12];          // "VGI CDCTHDR{"
    int32_t width;
    int32_t height;
    uint8_t layout;        // _VG_IM_COLOR
    uint32_t textOffset;   // 0 = no text block
    uint32_t imageOffset;
    uint32_t alphaOffset;  // 0 = none
    uint32_t maskOffset;   // 0 = none
    char endTag[4];        // "}HDR"
};
#pragma pack(pop)
static_assert(sizeof(_CDCT_HEADER) == 41, "CDCT header is 41 bytes on disk");

extern const char cdct_head_id_tag[12];

// Both tags, every other field 0.
void createCDCTHeader(_CDCT_HEADER &header);

// Writes a container at the output's position and leaves the position at its end.
bool encodeStreamCDCT(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout,
                      CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, CCDCTData *texts, int quality,
                      _CDCT_COMPRESS compress);
// Header values (and the texts, when asked); the position is restored.
bool getStreamCDCTParams(CVGBaseStreamInput *input, int &width, int &height, _VG_IM_COLOR &layout,
                         CCDCTData *texts);
// The metric only reduces JPEG payloads in the DCT domain; decodeStream does the exact resize.
bool decodeStreamCDCT(CVGBaseStreamInput *input, int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout,
                      lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout, CCDCTData *texts,
                      int metric, _VG_IM_COLOR wanted);
// The first 11 bytes of the tag at the position; the position is restored.
bool isStreamCDCT(CVGBaseStreamInput *input);

#endif // CDCT_H
