// A run of glyphs while a text is built (a word, spaces, a hyphen or a
// newline), or a finished line once it is wrapped. Lengths in points.
#ifndef CVGTEXTLINE_H
#define CVGTEXTLINE_H

#include "cvgtextchar.h"

#include <QList>

class CVGTextLine
{
public:
    enum Kind { Word = 0, Space = 1, Hyphen = 2, Newline = 3 };

    CVGTextLine() = default;
    virtual ~CVGTextLine() = default;
    CVGTextLine(const CVGTextLine &) = default;
    CVGTextLine &operator=(const CVGTextLine &) = default;

    void clear();
    CVGTextLine &operator<<(const CVGTextChar &record);
    // An empty run still brings its overhang (and, to an empty one, its start x).
    CVGTextLine &operator<<(const CVGTextLine &run);

    QList<CVGTextChar> records;
    int kind = Word;
    double width = 0.0;         // sum of the advances
    double startX = 0.0;        // pen x of the first glyph
    double overhang = 0.0;      // how far the last glyph's ink reaches past its advance
    double ascent = 0.0;        // largest bearing y, at least 0
    double centreOffset = 0.0;  // lines only
    double rightOffset = 0.0;   // lines only
};

#endif // CVGTEXTLINE_H
