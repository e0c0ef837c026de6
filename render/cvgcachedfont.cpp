/*
 * Owns a FreeType face and the memory it reads from, reads its line metrics, sets its render size
 * and caches one CVGCachedChar per code point under the glyph lock. Use counts are only counted
 * here; the font engine deletes a face whose count is zero.
 */
#include "cvgcachedfont.h"

#include "cvgcachedchar.h"
#include "glentries_p.h"
#include "vglock_p.h"

#include FT_TRUETYPE_TABLES_H

CVGCachedFont::CVGCachedFont(CVGGL *gl, FT_Face face_, int pixelSize_, QByteArray fontData)
    : face(face_), pixelSize(pixelSize_), m_fontData(std::move(fontData))
{
    if (gl) {
        hasGL = true;
        flags.nonPowerOfTwo = gl->nonPowerOfTwo;
        flags.pixelBufferObject = gl->pixelBufferObject;
        flags.mipmap = gl->mipmap;
        flags.hardMipmap = gl->hardMipmap;
    }
    if (!face)
        return;
    unitsPerEM = face->units_per_EM;
    // FreeType marks a missing OS/2 table with version 0xFFFF, so only a real table gives the
    // Windows ascent and descent.
    if (auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else if (auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        // No OS/2 table: the horizontal header's line metrics.
        ascent = hhea->Ascender;
        // The header's descender is negative, so it is negated to keep descent positive.
        descent = -hhea->Descender;
    } else {
        ascent = face->ascender;
        descent = -face->descender;
    }
    // Glyph bitmaps are rendered at this pixel size.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
}

CVGCachedFont::~CVGCachedFont()
{
    // Glyph textures go in the context current on this thread (the purge makes
    // the editor's current; teardown forgets them first).
    const bool withGL = vgHasCurrentGL();
    for (auto &entry : glyphs)
        entry.second->dropTexture(withGL);
    glyphs.clear();
    // The body runs before the members are destroyed, so m_fontData still holds the bytes when
    // FT_Done_Face releases the face.
    if (face)
        FT_Done_Face(face);
}

CVGCachedChar *CVGCachedFont::getChar(uint codePoint)
{
    if (!face)
        return nullptr;
    VGMutexLocker lock(&glyphLock);
    auto found = glyphs.find(codePoint);
    if (found != glyphs.end())
        return found->second.get();
    // The glyph is made and rendered while the lock is held, and kept even when it failed, so each
    // code point is tried once.
    auto glyph = std::make_unique<CVGCachedChar>(this, codePoint);
    CVGCachedChar *result = glyph.get();
    glyphs.emplace(codePoint, std::move(glyph));
    return result;
}

void CVGCachedFont::incRef()
{
    VGMutexLocker lock(&useCountLock);
    ++useCount;
}

void CVGCachedFont::decRef()
{
    VGMutexLocker lock(&useCountLock);
    --useCount;
}

int CVGCachedFont::getRefCount()
{
    VGMutexLocker lock(&useCountLock);
    return useCount;
}

bool CVGCachedFont::hasTextures()
{
    VGMutexLocker lock(&glyphLock);
    for (auto &entry : glyphs)
        if (entry.second->textureId)
            return true;
    return false;
}

void CVGCachedFont::forgetTextures()
{
    VGMutexLocker lock(&glyphLock);
    for (auto &entry : glyphs)
        entry.second->dropTexture(false);
}
