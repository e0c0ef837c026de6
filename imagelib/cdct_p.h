// Private to the image library: CDCT header I/O shared by the CDCT writer and
// the JPEG-to-CDCT conversion.
#ifndef CDCT_P_H
#define CDCT_P_H

#include "cdct.h"

namespace vgimage {

constexpr int kCDCTHeaderSize = 41;

void serializeCDCTHeader(const _CDCT_HEADER &header, unsigned char (&bytes)[kCDCTHeaderSize]);
void parseCDCTHeader(const unsigned char (&bytes)[kCDCTHeaderSize], _CDCT_HEADER &header);
bool writeCDCTHeader(CVGBaseStreamOutput *output, const _CDCT_HEADER &header);

// The layouts a container can hold (what the writers store): grey, R,G,B,
// B,G,R,A and B,G,R,A with a mask. Any other byte marks a damaged header.
inline bool isStoredLayout(int layout)
{
    return layout == VG_IM_GRAY || layout == VG_IM_RGB || layout == VG_IM_BGRA || layout == VG_IM_BGRA_MASK;
}

// Writes a placeholder header and the text block (when given) at the
// position; fills `header` with both tags and the text and image offsets.
// Raises `writeError` on a failed write. Returns the image offset.
uint32_t writeCDCTStart(CVGBaseStreamOutput *output, CCDCTData *texts, _CDCT_HEADER &header, const char *writeError);
// Rewrites the completed header at `start`, crops the output to its end and
// seeks there.
void finishCDCT(CVGBaseStreamOutput *output, uint64_t start, const _CDCT_HEADER &header, const char *writeError,
                const char *seekError);

} // namespace vgimage

#endif // CDCT_P_H
