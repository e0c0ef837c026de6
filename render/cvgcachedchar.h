// One character of one face: its design metrics and, once rendered at the
// face's pixel size, an 8-bit coverage image that becomes an alpha texture at
// the first bind. Made under its face's glyph lock.
#ifndef CVGCACHEDCHAR_H
#define CVGCACHEDCHAR_H

#include <qopengl.h>

#include <memory>

class CVGCachedFont;

class CVGCachedChar
{
public:
    CVGCachedChar(CVGCachedFont *face, uint codePoint);
    virtual ~CVGCachedChar();
    CVGCachedChar(const CVGCachedChar &) = delete;
    CVGCachedChar &operator=(const CVGCachedChar &) = delete;

    // Binds the glyph's texture to `unit` (GL_TEXTURE0-based), uploading it
    // first; a context sharing the editor's must be current. Takes the face's
    // glyph lock.
    bool bind(GLenum unit);

    // Deletes the texture in the current context (or only forgets it without one).
    void dropTexture(bool withGL);

    CVGCachedFont *face;
    uint character;                       // Unicode code point
    GLuint textureId = 0;
    std::unique_ptr<unsigned char[]> bitmap;
    int error = 0;                        // last FreeType error, 0 = none
    bool noGlyph = true;
    unsigned glyphIndex = 0;
    int advanceX = 0;                     // font units
    int advanceY = 0;
    int bearingX = 0;
    int bearingY = 0;
    int width = 0;
    int height = 0;
    int bitmapWidth = 0;                  // texels, padded where the wrapper needs powers of two
    int bitmapHeight = 0;
    double uExtent = 1.0;                 // used part of the texture
    double vExtent = 1.0;
    quint32 countedBytes = 0;             // what this glyph added to the engine's total

private:
    bool bindLocked(GLenum unit);
    void render();
};

#endif // CVGCACHEDCHAR_H
