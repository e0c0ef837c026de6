// Private to render/: the GL entry points past OpenGL 1.1 (multitexture,
// buffer objects, mipmap generation), resolved through Qt from the context
// that is current on the calling thread. The 1.1 calls (glBindTexture,
// glTexImage2D, glBegin, ...) are linked from libGL directly.
#ifndef GLENTRIES_P_H
#define GLENTRIES_P_H

#include <qopengl.h>

#include <cstddef>

struct VGGLEntries
{
    void (*activeTexture)(GLenum) = nullptr;
    void (*multiTexCoord2f)(GLenum, GLfloat, GLfloat) = nullptr;
    void (*genBuffers)(GLsizei, GLuint *) = nullptr;
    void (*deleteBuffers)(GLsizei, const GLuint *) = nullptr;
    void (*bindBuffer)(GLenum, GLuint) = nullptr;
    void (*bufferData)(GLenum, ptrdiff_t, const void *, GLenum) = nullptr;
    void *(*mapBuffer)(GLenum, GLenum) = nullptr;
    void *(*mapBufferRange)(GLenum, ptrdiff_t, ptrdiff_t, GLbitfield) = nullptr;
    GLboolean (*unmapBuffer)(GLenum) = nullptr;
    void (*generateMipmap)(GLenum) = nullptr;
};

// The entry points of the current context; all null without one. Cached per
// thread for the context last asked about.
const VGGLEntries &vgGLEntries();

// True when some OpenGL context is current on the calling thread.
bool vgHasCurrentGL();

// Remembers the calling thread's current context and surface and puts them
// back when it goes (or leaves none current when there was none).
class VGGLContextRestorer
{
public:
    VGGLContextRestorer();
    ~VGGLContextRestorer();
    VGGLContextRestorer(const VGGLContextRestorer &) = delete;
    VGGLContextRestorer &operator=(const VGGLContextRestorer &) = delete;

private:
    class QOpenGLContext *m_context;
    class QSurface *m_surface;
};

// Drains the GL error flags; true when there was none. Only with a current context.
bool vgGLNoError();

// The filters of the bound GL_TEXTURE_2D: linear, through mipmap levels 0 to
// 4 when `mipmap`; edges clamped. The mipmap hint is the caller's.
void vgSetTextureFilters(bool mipmap);

#endif // GLENTRIES_P_H
