// CVGTexture: the GL side, on the drawing thread with the wrapper's context current.
#include "cvgtexture.h"

#include "glentries_p.h"
#include "renderlog.h"
#include "vgplanes_p.h"
#include "vglock_p.h"

namespace {

void selectUnit(unsigned unit)
{
    const VGGLEntries &e = vgGLEntries();
    if (e.activeTexture)
        e.activeTexture(unit);
    glEnable(GL_TEXTURE_2D);
}

// The largest unpack alignment a row stride of `stride` bytes satisfies.
GLint alignmentFor(int stride)
{
    if (stride % 8 == 0)
        return 8;
    if (stride % 4 == 0)
        return 4;
    if (stride % 2 == 0)
        return 2;
    return 1;
}

} // namespace

bool CVGTexture::bind(unsigned unit)
{
    return bindPlane(unit, false);
}

bool CVGTexture::bindAlpha(unsigned unit)
{
    return bindPlane(unit, true);
}

QSize &CVGTexture::storageOf(unsigned name)
{
    if (name && name == textureId)
        return m_colorStorage;
    if (name && name == alphaId)
        return m_alphaStorage;
    m_noStorage = QSize();
    return m_noStorage;
}

bool CVGTexture::bindPlane(unsigned unit, bool alpha)
{
    std::atomic<bool> &pending = alpha ? alphaPending : colorPending;
    std::atomic<bool> &uploaded = alpha ? alphaUploaded : colorUploaded;
    if (!pending && !uploaded)
        return false;
    if (!vgHasCurrentGL())
        return false;  // pixels stay pending for a bind with a context
    if (!vgTryLock(mutex))
        return false;
    quint32 &name = alpha ? alphaId : textureId;
    if (!pending) {
        bool ok = false;
        if (name) {
            selectUnit(unit);
            glBindTexture(GL_TEXTURE_2D, name);
            ok = vgGLNoError();
        }
        vgUnlock(mutex);
        return ok;
    }
    unsigned char *&plane = alpha ? pixels.ext : pixels.data;
    int32_t &planeSize = alpha ? pixels.extSize : pixels.dataSize;
    if (!plane) {
        vgUnlock(mutex);
        return false;
    }
    const QSize size(texWidth, texHeight);
    if (name && storageOf(name) != size) {
        // Storage of another size: a fresh name, as the mip levels differ too.
        const quint32 old = name;
        storageOf(name) = QSize();
        name = 0;
        deleteTextures(alpha ? 0 : old, alpha ? old : 0);
    }
    if (!name) {
        name = createTexture(unit);
        if (!name) {
            vgUnlock(mutex);
            return false;
        }
    }
    const bool ok = uploadTexture(unit, name, texWidth, texHeight, alpha ? GL_ALPHA : GL_RGBA, plane);
    storageOf(name) = ok ? size : QSize();
    uploaded = ok;
    pending = false;
    // The texture holds the pixels now (or the upload failed for good).
    vgFreePlane(plane, planeSize);
    vgUnlock(mutex);
    return ok;
}

unsigned CVGTexture::createTexture(unsigned unit)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name)
        return 0;
    selectUnit(unit);
    glBindTexture(GL_TEXTURE_2D, name);
    if (!vgGLNoError()) {
        glDeleteTextures(1, &name);
        return 0;
    }
    if (m_flags.mipmap) {
        if (m_flags.hardMipmap) {
            glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        } else {
            glHint(GL_GENERATE_MIPMAP_HINT, GL_FASTEST);
        }
    }
    vgSetTextureFilters(m_flags.mipmap);
    vgGLNoError();
    return name;
}

bool CVGTexture::uploadTexture(unsigned unit, unsigned name, int w, int h, unsigned format,
                               const unsigned char *data)
{
    const int bytesPerPixel = format == GL_ALPHA ? 1 : 4;
    const bool viaPbo = usePbo;
    const unsigned char *source = data;
    int stride = w * bytesPerPixel;
    if (viaPbo) {
        if (!uploadPBO(data, w, h, format))
            return false;
        source = nullptr;  // offset 0 in the bound buffer
        stride = (stride + 3) / 4 * 4;
    }
    bool ok = false;
    selectUnit(unit);
    glBindTexture(GL_TEXTURE_2D, name);
    if (vgGLNoError()) {
        GLint previousAlignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
        // A tight plane of 1- or 2-byte rows would be read past its end under
        // the default alignment of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignmentFor(stride));
        const GLenum pixelFormat = format == GL_RGBA ? GL_BGRA : format;
        if (storageOf(name) == QSize(w, h))
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, pixelFormat, GL_UNSIGNED_BYTE, source);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, pixelFormat, GL_UNSIGNED_BYTE, source);
        glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
        ok = vgGLNoError();
        if (ok && m_flags.mipmap && !m_flags.hardMipmap) {
            const VGGLEntries &e = vgGLEntries();
            if (e.generateMipmap)
                e.generateMipmap(GL_TEXTURE_2D);
            ok = vgGLNoError();
        }
        if (!ok)
            qCWarning(lcRender) << "CVGTexture: upload of" << w << "x" << h << "failed";
    }
    if (viaPbo) {
        // The storage stays as the wrapper's staging area for the next
        // upload; after a failure its state is unknown and it goes.
        if (ok) {
            if (CVGGL *wrapper = m_life ? m_life->gl : nullptr)
                wrapper->pboUnbind();
        } else {
            releasePBO();
        }
    }
    return ok;
}

bool CVGTexture::uploadPBO(const unsigned char *data, int w, int h, unsigned format)
{
    CVGGL *wrapper = m_life ? m_life->gl : nullptr;
    if (!wrapper || !data || w <= 0 || h <= 0)
        return false;
    const long rowPixels = (long(w) + 3) / 4 * 4;
    const long bytesPerPixel = format == GL_ALPHA ? 1 : 4;
    const long size = rowPixels * bytesPerPixel * h;
    if (!wrapper->pboBind())
        return false;
    auto *mapped = static_cast<unsigned char *>(wrapper->pboMapStaging(size));
    if (!mapped) {
        releasePBO();
        return false;
    }
    // Views on planes owned elsewhere (the texture's, the mapped buffer):
    // set back to null before the holders go.
    lvgptr_2 source;
    lvgptr_2 target;
    source.data = const_cast<unsigned char *>(data);
    target.data = mapped;
    const bool copied = convertAlignPageImage(source, w, h, format == GL_ALPHA ? VG_IM_GRAY : VG_IM_BGRA, target);
    source.data = nullptr;
    target.data = nullptr;
    const bool unmapped = wrapper->pboUnmap();
    if (copied && unmapped)
        return true;
    releasePBO();
    return false;
}

void CVGTexture::releasePBO()
{
    CVGGL *wrapper = m_life ? m_life->gl : nullptr;
    if (!wrapper)
        return;
    wrapper->pboBufferData(0);
    wrapper->pboUnbind();
}
