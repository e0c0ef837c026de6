// One opened font face, shared by every text that names its file; its glyphs
// are made once and kept while the face lives. The face keeps the texture
// flags of the wrapper it was opened with (a copy: the wrapper may go first).
#ifndef CVGCACHEDFONT_H
#define CVGCACHEDFONT_H

#include "cvggl.h"

#include <QByteArray>
#include <QMutex>

#include <memory>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

class CVGCachedChar;

class CVGCachedFont
{
public:
    // Takes the face and the memory it was opened from; `gl` may be null
    // (layout only, its glyphs never bind).
    CVGCachedFont(CVGGL *gl, FT_Face face, int pixelSize, QByteArray fontData = QByteArray());
    virtual ~CVGCachedFont();
    CVGCachedFont(const CVGCachedFont &) = delete;
    CVGCachedFont &operator=(const CVGCachedFont &) = delete;

    // The glyph of a Unicode code point, made on first request (failures are
    // kept too); null only without a face.
    CVGCachedChar *getChar(uint codePoint);
    CVGCachedChar *getChar(QChar c) { return getChar(uint(c.unicode())); }

    void incRef();
    void decRef();
    int getRefCount();

    // Whether any glyph holds a texture; under the glyph lock.
    bool hasTextures();
    // Drops the glyphs' texture names without GL calls (the contexts are gone).
    void forgetTextures();

    QMutex glyphLock;     // the glyph cache, FreeType work on the face, glyph binds
    QMutex useCountLock;
    bool hasGL = false;   // opened with a wrapper: its glyphs may bind
    CVGGLFlags flags;
    std::unordered_map<uint, std::unique_ptr<CVGCachedChar>> glyphs;
    FT_Face face = nullptr;
    QByteArray cacheKey;
    int unitsPerEM = 0;
    int ascent = 0;       // font units, upwards
    int descent = 0;      // font units, downwards, positive
    int pixelSize = 0;
    int useCount = 0;

private:
    QByteArray m_fontData;  // FreeType reads the face from here
};

#endif // CVGCACHEDFONT_H
