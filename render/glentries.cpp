/*
 * Resolves the GL entry points from the calling thread's current Qt context and caches them per
 * thread. It also offers helpers for the texture code: a context check, a guard that restores the
 * current context and surface, texture filter setup, and draining of GL errors. All of them act on
 * whatever context is current on the calling thread.
 */
#include "glentries_p.h"

#include <QOpenGLContext>
#include <QSurface>

namespace {

template <typename F>
void resolve(QOpenGLContext *context, F &target, const char *arb, const char *core)
{
    // The ARB name is tried first, then the core name. With a null core name (mapBufferRange) only
    // one name is tried. An unresolved entry stays null for callers to test.
    QFunctionPointer p = context->getProcAddress(arb);
    if (!p && core)
        p = context->getProcAddress(core);
    target = reinterpret_cast<F>(p);
}

} // namespace

const VGGLEntries &vgGLEntries()
{
    thread_local QOpenGLContext *cachedFor = nullptr;
    thread_local VGGLEntries cached;
    // Without a context the caller gets this all-null set, not entries cached for an earlier
    // context.
    static const VGGLEntries none;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return none;
    if (context != cachedFor) {
        VGGLEntries e;
        resolve(context, e.activeTexture, "glActiveTextureARB", "glActiveTexture");
        resolve(context, e.multiTexCoord2f, "glMultiTexCoord2fARB", "glMultiTexCoord2f");
        resolve(context, e.genBuffers, "glGenBuffersARB", "glGenBuffers");
        resolve(context, e.deleteBuffers, "glDeleteBuffersARB", "glDeleteBuffers");
        resolve(context, e.bindBuffer, "glBindBufferARB", "glBindBuffer");
        resolve(context, e.bufferData, "glBufferDataARB", "glBufferData");
        resolve(context, e.mapBuffer, "glMapBufferARB", "glMapBuffer");
        resolve(context, e.mapBufferRange, "glMapBufferRange", nullptr);
        resolve(context, e.unmapBuffer, "glUnmapBufferARB", "glUnmapBuffer");
        resolve(context, e.generateMipmap, "glGenerateMipmap", "glGenerateMipmapEXT");
        // The entries are resolved into a local and then cached for this context, so later calls
        // with the same context skip resolving.
        cached = e;
        cachedFor = context;
    }
    return cached;
}

bool vgHasCurrentGL()
{
    return QOpenGLContext::currentContext() != nullptr;
}

VGGLContextRestorer::VGGLContextRestorer()
    : m_context(QOpenGLContext::currentContext()),
      m_surface(m_context ? m_context->surface() : nullptr)
{
}

VGGLContextRestorer::~VGGLContextRestorer()
{
    QOpenGLContext *now = QOpenGLContext::currentContext();
    // The remembered context is made current again only when the context or its surface changed. A
    // thread that had none is left with none.
    if (m_context && m_surface) {
        if (now != m_context || m_context->surface() != m_surface)
            m_context->makeCurrent(m_surface);
    } else if (now) {
        now->doneCurrent();
    }
}

void vgSetTextureFilters(bool mipmap)
{
    if (mipmap) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool vgGLNoError()
{
    bool clean = true;
    // A context can hold several error flags; 16 rounds bound a lost context.
    for (int i = 0; i < 16; ++i) {
        if (glGetError() == GL_NO_ERROR)
            break;
        clean = false;
    }
    return clean;
}
