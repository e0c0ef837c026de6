/*
 * Gives each code point its break class and turns a glyph's scaled metrics and the pen position
 * into a box, a screen quad and texture coordinates; create sets the metrics first and then calls
 * place.
 */
#include "cvgtextchar.h"

#include "cvgcachedchar.h"

CVGTextChar::CVGTextChar(uint codePoint)
    : character(codePoint), breakClass(breakClassOf(codePoint))
{
}

int CVGTextChar::breakClassOf(uint c)
{
    switch (c) {
    case '\n':
        return 3;
    case '-':
        return 2;
    case ' ':
        return 1;
    default:
        return 0;
    }
}

void CVGTextChar::place(double penX_, double penY, double u, double v)
{
    penX = penX_;
    // y grows downwards, so a glyph with bearingY 7 on baseline 10 has its top at y 3.
    box = QRectF(penX + bearingX, penY - bearingY, width, height);
    const double left = box.x();
    const double top = box.y();
    const double right = left + width;
    const double bottom = top + height;
    quad[0] = QPointF(left, bottom);
    quad[1] = QPointF(left, top);
    quad[2] = QPointF(right, top);
    quad[3] = QPointF(right, bottom);
    // Row 0 of a glyph image is its top row; 0.02 widens the sampled area by
    // 2% of the texture on every side.
    texCoord[0] = QPointF(-0.02, v + 0.02);
    texCoord[1] = QPointF(-0.02, -0.02);
    texCoord[2] = QPointF(u + 0.02, -0.02);
    texCoord[3] = QPointF(u + 0.02, v + 0.02);
}

bool CVGTextChar::bind(GLenum unit)
{
    // Without a glyph there is nothing to bind, and the result is false.
    return glyph && glyph->bind(unit);
}
