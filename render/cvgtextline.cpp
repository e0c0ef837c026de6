/*
 * Accumulates glyphs or whole runs into one line. width sums the advances, startX comes from the
 * first thing added, overhang from the last, and ascent keeps the largest bearing. clear resets
 * every field, kind and offsets included.
 */
#include "cvgtextline.h"

#include <algorithm>

void CVGTextLine::clear()
{
    *this = CVGTextLine();
}

CVGTextLine &CVGTextLine::operator<<(const CVGTextChar &record)
{
    if (records.isEmpty())
        startX = record.penX;
    // overhang is replaced rather than summed, because only the last glyph's ink can pass the
    // line's end: bearingX 1, width 8 and advance 7 give an overhang of 2.
    overhang = record.bearingX + record.width - record.advanceX;
    width += record.advanceX;
    // ascent starts at 0, so negative bearings never lower it.
    ascent = std::max(ascent, record.bearingY);
    records.append(record);
    return *this;
}

CVGTextLine &CVGTextLine::operator<<(const CVGTextLine &run)
{
    if (records.isEmpty())
        startX = run.startX;
    overhang = run.overhang;
    width += run.width;
    ascent = std::max(ascent, run.ascent);
    records.append(run.records);
    return *this;
}
