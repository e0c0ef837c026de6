// Temporary: failing stand-ins for functions that land from other branches.
// Removed as soon as the real code is on main.
#include "vgerror_p.h"
#include "vgjpegstream.h"

bool encodeStreamJPEG(const lvgptr_2 &, int, int, _VG_IM_COLOR, CVGBaseStreamOutput *, _VG_IM_COLOR &, int, int,
                      _VG_IM_COLOR)
{
    try { riseError("JPEG Encoder : not available"); } catch (...) {}
    return false;
}
