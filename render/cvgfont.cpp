/*
 * Holds a counted reference on a cached face with its metrics scaled to the text size; each copy
 * adds a use and each destruction removes one.
 */
#include "cvgfont.h"

#include "cvgcachedfont.h"
#include "cvgfontengine.h"

CVGFont::CVGFont() = default;

CVGFont::CVGFont(CVGGL *gl_, const QString &path, int size_)
    : gl(gl_), size(size_)
{
    if (size > 0 && fontEngine && !path.isEmpty())
        face = fontEngine->acquireCachedFont(gl, path);
    if (!face) {
        invalid = true;
        return;
    }
    // Design units to text size: size 12 with 2048 units per em gives scale 0.00586, so an ascent
    // of 1900 becomes 11.1.
    scale = face->unitsPerEM ? double(size) / face->unitsPerEM : 1.0;
    ascent = face->ascent * scale;
    descent = face->descent * scale;
    height = ascent + descent;
}

CVGFont::CVGFont(const CVGFont &other)
{
    copyProperty(other);
    if (face)
        face->incRef();
}

CVGFont &CVGFont::operator=(const CVGFont &other)
{
    if (this == &other)
        return *this;
    // The other face is counted before this one is released, so assigning a handle on the same
    // face never drops its count to zero.
    if (other.face)
        other.face->incRef();
    if (face)
        face->decRef();
    copyProperty(other);
    return *this;
}

CVGFont::~CVGFont()
{
    if (face)
        face->decRef();
}

void CVGFont::copyProperty(const CVGFont &other)
{
    gl = other.gl;
    face = other.face;
    size = other.size;
    scale = other.scale;
    ascent = other.ascent;
    descent = other.descent;
    height = other.height;
    invalid = other.invalid;
}
