// One glyph of a text, placed on the text's single unwrapped line (points,
// y growing downwards, the first baseline at the font's ascent).
#ifndef CVGTEXTCHAR_H
#define CVGTEXTCHAR_H

#include <QPointF>
#include <QRectF>

#include <qopengl.h>

class CVGCachedChar;

class CVGTextChar
{
public:
    CVGTextChar() = default;
    // Only the break class is set; every number is 0.
    explicit CVGTextChar(uint codePoint);
    virtual ~CVGTextChar() = default;
    CVGTextChar(const CVGTextChar &) = default;
    CVGTextChar &operator=(const CVGTextChar &) = default;

    // 3 newline, 2 hyphen, 1 ASCII space, 0 anything else (a tab too).
    static int breakClassOf(uint codePoint);

    // Box, quad and texture coordinates from the metrics and the pen position.
    void place(double penX, double penY, double uExtent, double vExtent);

    bool bind(GLenum unit);

    uint character = 0;                 // Unicode code point
    CVGCachedChar *glyph = nullptr;     // shared with the font engine
    double advanceX = 0.0;
    double advanceY = 0.0;
    double bearingX = 0.0;
    double bearingY = 0.0;
    double width = 0.0;
    double height = 0.0;
    int breakClass = 0;
    QRectF box;
    double penX = 0.0;
    QPointF quad[4];                    // bottom-left, top-left, top-right, bottom-right
    QPointF texCoord[4];
};

#endif // CVGTEXTCHAR_H
