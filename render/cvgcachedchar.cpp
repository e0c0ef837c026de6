/*
 * Loads one character's glyph from its face, keeps its design metrics and an 8-bit coverage
 * bitmap, and turns the bitmap into a GL alpha texture at the first bind. Construction renders at
 * once; bind takes the face's glyph lock and uploads on first use, after which the bitmap is freed
 * and only the texture name stays. The bitmap's byte count joins the font engine's total when
 * rendered and leaves it only when the glyph is destroyed, so the count outlives the upload.
 */
#include "cvgcachedchar.h"

#include "cvgcachedfont.h"
#include "cvgfontengine.h"
#include "cvggl.h"
#include "glentries_p.h"
#include "vglock_p.h"

#include <cstring>

CVGCachedChar::CVGCachedChar(CVGCachedFont *face_, uint codePoint)
    : face(face_), character(codePoint)
{
    render();
}

CVGCachedChar::~CVGCachedChar()
{
    dropTexture(vgHasCurrentGL());
    if (countedBytes && fontEngine)
        fontEngine->removeGlyphBytes(countedBytes);
}

void CVGCachedChar::dropTexture(bool withGL)
{
    if (textureId && withGL)
        glDeleteTextures(1, &textureId);
    textureId = 0;
}

void CVGCachedChar::render()
{
    FT_Face ft = face ? face->face : nullptr;
    if (!ft)
        return;
    glyphIndex = FT_Get_Char_Index(ft, FT_ULong(character));
    // Index 0 means the face has no glyph for this code point; noGlyph stays true and nothing else
    // is set.
    if (glyphIndex == 0)
        return;
    noGlyph = false;
    // The first load is unscaled, so the metrics read below are in font units, not pixels.
    error = FT_Load_Glyph(ft, glyphIndex, FT_LOAD_NO_SCALE);
    if (error)
        return;
    const FT_GlyphSlot slot = ft->glyph;
    advanceX = int(slot->advance.x);
    advanceY = int(slot->advance.y);
    bearingX = int(slot->metrics.horiBearingX);
    bearingY = int(slot->metrics.horiBearingY);
    width = int(slot->metrics.width);
    height = int(slot->metrics.height);

    // The second load uses the face's pixel size, without hinting, to produce the coverage bitmap.
    error = FT_Load_Glyph(ft, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT);
    if (!error)
        error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
    if (error)
        return;
    const FT_Bitmap &bm = slot->bitmap;
    // Only 8-bit coverage becomes an image (a bitmap strike may give 1-bit rows).
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.num_grays != 256)
        return;
    const int w = int(bm.width);
    const int rows = int(bm.rows);
    // A bitmap under 2 × 2 gives no image: the glyph keeps its metrics but never binds.
    if (w < 2 || rows < 2)
        return;
    bitmapWidth = w;
    bitmapHeight = rows;
    if (!face->flags.nonPowerOfTwo) {
        bitmapWidth = CVGGL::getNextP2(w);
        bitmapHeight = CVGGL::getNextP2(rows);
        // The extents are the share of the padded texture the glyph covers: 37 columns in a
        // 64-texel width give 0.578.
        uExtent = bitmapWidth ? double(w) / bitmapWidth : 1.0;
        vExtent = bitmapHeight ? double(rows) / bitmapHeight : 1.0;
    }
    // Rows are rounded up to 4 bytes (width 37 gives 40), matching the unpack alignment bind sets;
    // the zeroed buffer leaves all padding at zero coverage.
    const int stride = (bitmapWidth + 3) / 4 * 4;
    bitmap.reset(new unsigned char[size_t(stride) * size_t(bitmapHeight)]());
    // FreeType's rows are `pitch` bytes apart, bottom-up when it is negative.
    const int pitch = bm.pitch;
    for (int y = 0; y < rows; ++y) {
        const unsigned char *src = pitch >= 0 ? bm.buffer + size_t(y) * size_t(pitch)
                                              : bm.buffer + size_t(rows - 1 - y) * size_t(-pitch);
        std::memcpy(bitmap.get() + size_t(y) * size_t(stride), src, size_t(w));
    }
    countedBytes = quint32(bitmapWidth) * quint32(bitmapHeight);
    if (fontEngine)
        fontEngine->addGlyphBytes(countedBytes);
}

bool CVGCachedChar::bind(GLenum unit)
{
    if (!face)
        return false;
    VGMutexLocker lock(&face->glyphLock);
    return bindLocked(unit);
}

bool CVGCachedChar::bindLocked(GLenum unit)
{
    if (error || !face->hasGL)
        return false;
    const VGGLEntries &e = vgGLEntries();
    if (!e.activeTexture)
        return false;
    if (textureId) {
        e.activeTexture(unit);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, textureId);
        return vgGLNoError();
    }
    if (!bitmap)
        return false;
    glGenTextures(1, &textureId);
    if (!textureId)
        return false;
    e.activeTexture(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureId);
    if (!vgGLNoError()) {
        dropTexture(true);
        return false;
    }
    const CVGGLFlags &f = face->flags;
    // GL_GENERATE_MIPMAP must be set before glTexImage2D so the upload builds the levels; without
    // hardware mipmaps the entry point generates them after the upload.
    if (f.mipmap) {
        glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
        if (f.hardMipmap)
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    }
    vgSetTextureFilters(f.mipmap);
    // Rows are padded to 4 bytes: the default alignment, set in case a caller changed it.
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, bitmapWidth, bitmapHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 bitmap.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    if (!vgGLNoError()) {
        dropTexture(true);  // the bitmap stays for a later attempt
        return false;
    }
    if (f.mipmap && !f.hardMipmap && e.generateMipmap)
        e.generateMipmap(GL_TEXTURE_2D);
    // The upload succeeded, so the CPU copy goes; later binds reuse textureId.
    bitmap.reset();
    return true;
}
