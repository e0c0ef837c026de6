/*
 * Builds a QRect from 64-bit position and size, refusing any edge outside int.
 */
#include "scriptargs_p.h"

#include <limits>

namespace scriptargs {

bool intRect(qint64 x, qint64 y, qint64 width, qint64 height, QRect *out)
{
    const qint64 lo = std::numeric_limits<int>::min();
    const qint64 hi = std::numeric_limits<int>::max();
    // Inclusive edges as QRect keeps them: x 2147483600, width 100 gives right 2147483699, past
    // int, so false.
    const qint64 right = x + width - 1;
    const qint64 bottom = y + height - 1;
    for (const qint64 v : {x, y, right, bottom}) {
        if (v < lo || v > hi)
            return false;
    }
    out->setCoords(int(x), int(y), int(right), int(bottom));
    return true;
}

} // namespace scriptargs
