// A sized handle on a cached face: design metrics converted to the text's
// size, and a use count on the face while the handle lives.
#ifndef CVGFONT_H
#define CVGFONT_H

#include <QString>

class CVGCachedFont;
class CVGGL;

class CVGFont
{
public:
    CVGFont();
    // Invalid without an engine, with size <= 0, an empty path or a file that
    // is no font.
    CVGFont(CVGGL *gl, const QString &path, int size);
    CVGFont(const CVGFont &other);
    CVGFont &operator=(const CVGFont &other);
    virtual ~CVGFont();

    // Copies every field; use counts untouched.
    void copyProperty(const CVGFont &other);

    CVGGL *gl = nullptr;
    CVGCachedFont *face = nullptr;
    int size = 0;          // points, as the text passes it
    double scale = 1.0;    // size / units per em
    double ascent = 0.0;
    double descent = 0.0;
    double height = 0.0;
    bool invalid = false;
};

#endif // CVGFONT_H
