// CDCTMIP: the library's multi-resolution container. A header with a table
// of levels, the CDCT text block, the full-size image as a CDCT, then one
// smaller CDCT per level. Offsets count from the container's first byte.
#ifndef CDCTMIP_H
#define CDCTMIP_H

#include "cdct.h"

// One level: its index, its larger side in pixels and the offset of its CDCT.
struct _CDCTMIP_LEVEL {
    uint32_t index;
    uint32_t size;
    uint32_t offset;
};
static_assert(sizeof(_CDCTMIP_LEVEL) == 12, "a level entry is 12 bytes on disk");

#pragma pack(push, 1)
struct _CDCTMIP_BLOCK {
    int32_t width;
    int32_t height;
    uint8_t layout;        // _VG_IM_COLOR
    uint32_t textOffset;   // 0 = no text block
    uint32_t imageOffset;  // the full-size CDCT
    uint32_t levelCount;
    uint32_t tableSize;    // levelCount * 12
};
#pragma pack(pop)
static_assert(sizeof(_CDCTMIP_BLOCK) == 25, "CDCTMIP block is 25 bytes on disk");

struct _CDCTMIP_HEADER {
    char tag[15];                    // "VGI CDCTMIPHDR{"
    _CDCTMIP_BLOCK block;
    _CDCTMIP_LEVEL *table = nullptr;  // malloc'ed, levelCount entries
    char endTag[4];                  // "}HDR"
};

extern const char cdctmip_head_id_tag[15];

// Fills the tags and a table of n levels of top / div^i pixels (offsets 0);
// false when the table cannot be allocated. clearCDCTMIPHeader frees it.
bool createCDCTMIPHeader(_CDCTMIP_HEADER &header, int top, int min, int maxLevels, int div);
void clearCDCTMIPHeader(_CDCTMIP_HEADER &header);

// The level count for these parameters: 0 when top < min, 1 when top = min.
int getCDCTMIPLevelCount(int top, int min, int maxLevels, int div);
// The first of top, top / div, ... (at most the level count) below `side`, else `min`.
int getMinMetric(int side, int top, int min, int maxLevels, int div);

bool encodeStreamCDCTMIP(const lvgptr_2 &image, int width, int height, _VG_IM_COLOR layout,
                         CVGBaseStreamOutput *output, _VG_IM_COLOR &outLayout, CCDCTData *texts, int quality,
                         int top, int min, int maxLevels, int div, bool fast, _CDCT_COMPRESS compress);
// Wraps the input JPEG's bytes unchanged as the full-size image; the levels
// are re-encoded as JPEG at `quality`.
bool convertStreamJpegToStreamCDCTMIP(CVGBaseStreamInput *input, int &width, int &height, _VG_IM_COLOR &layout,
                                      CVGBaseStreamOutput *output, CCDCTData *texts, int quality, int top,
                                      int min, int maxLevels, int div, bool fast);
// Wraps JPEG bytes (`jpeg.data`, `jpeg.dataSize`) in a CDCT without recoding.
bool convertJpegToCDCT(const lvgptr_2 &jpeg, int &width, int &height, _VG_IM_COLOR &layout,
                       CVGBaseStreamOutput *output, CCDCTData *texts);
bool getStreamCDCTMIPParams(CVGBaseStreamInput *input, int &width, int &height, _VG_IM_COLOR &layout,
                            CCDCTData *texts);
// Decodes the smallest level whose size is at least `metric` (the full image
// for metric <= 0 or when no level is that large).
bool decodeStreamCDCTMIP(CVGBaseStreamInput *input, int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout,
                         lvgptr_2 &image, int &outWidth, int &outHeight, _VG_IM_COLOR &outLayout,
                         CCDCTData *texts, int metric, _VG_IM_COLOR wanted);
bool isStreamCDCTMIP(CVGBaseStreamInput *input);

#endif // CDCTMIP_H
