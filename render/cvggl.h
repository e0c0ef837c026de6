// The editor's wrapper of one OpenGL context: the texture capability flags,
// the shader program that draws page items and previews, four default
// textures, and the GL calls the drawing code repeats.
//
// Threads: used only on the thread whose context it wraps (the page view's on
// the GUI thread, the preview engine's on the preview thread); built there with
// the context free to be made current. A wrapper on a null context, or on one
// that cannot be made current, makes no GL call and has every flag false.
#ifndef CVGGL_H
#define CVGGL_H

#include <QByteArray>
#include <QMutex>
#include <QPointF>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QGLContext;
class QGLShader;
class QGLShaderProgram;
class CVGGL;

// The texture features a context may use; fixed when a wrapper is built.
struct CVGGLFlags
{
    bool nonPowerOfTwo = false;
    bool pixelBufferObject = false;
    bool mipmap = false;
    bool hardMipmap = false;
};

// Lets textures outlive the wrapper they were made with: they hold this and
// find `gl` null once the wrapper is gone. `mutex` is held while a holder uses
// the wrapper from another object, and by the wrapper's destructor.
class CVGGLLife
{
public:
    QMutex mutex;
    CVGGL *gl = nullptr;
};

class CVGGL
{
public:
    explicit CVGGL(QGLContext *context);
    ~CVGGL();
    CVGGL(const CVGGL &) = delete;
    CVGGL &operator=(const CVGGL &) = delete;

    // The flags for an extension string and the program's arguments. A switch
    // counts when one argument equals it exactly; an extension when its name
    // occurs anywhere in the string, in any letter case.
    static CVGGLFlags decideFlags(const QByteArray &extensions, const QStringList &arguments);

    // True when the context is now current on this thread (stale GL error
    // flags are cleared); false without a context or when it cannot be made
    // current here.
    bool makeCurrent();
    bool doneCurrent();

    // `unit` is a GL_TEXTURE0-based unit name.
    void glBindDef(unsigned unit, int index);
    void glEnableTexture(unsigned unit);
    void glDisableTexture(unsigned unit);
    void glMultiTexCoordARBPointF(unsigned unit, const QPointF &p);
    void glVertexPointF(const QPointF &p);
    void glGenerateMipmap(unsigned target);

    // The smallest power of two not below n; 0 for n <= 0 or n > 2^30.
    static int getNextP2(int n);

    // The pixel buffer object on the pixel-unpack target; all do nothing and
    // answer false (null) while `pbo` is 0.
    bool pboBind();
    bool pboUnbind();
    bool pboBufferData(long size);
    void *pboMap();
    bool pboUnmap();
    // The bound buffer mapped for writing its first `size` bytes, the old
    // contents dropped. The storage is kept between uploads as a staging
    // area: made anew only when it is smaller than `size`, or more than four
    // times larger (one big upload does not pin its memory). Null on failure.
    void *pboMapStaging(long size);

    // Shared with the textures, so that they never call a wrapper that is gone.
    std::shared_ptr<CVGGLLife> life() const { return m_life; }

    std::unique_ptr<QGLShaderProgram> program;
    QGLContext *context = nullptr;
    std::unique_ptr<QGLShader> vertexShader;
    std::unique_ptr<QGLShader> fragmentShader;
    quint32 pbo = 0;
    quint32 defTextures[4] = {0, 0, 0, 0};
    bool nonPowerOfTwo = false;
    bool pixelBufferObject = false;
    bool mipmap = false;
    bool hardMipmap = false;

private:
    void build();
    void buildProgram();
    void buildDefaultTextures();
    bool isCurrent() const;

    std::shared_ptr<CVGGLLife> m_life;
    // Bytes of storage the pixel buffer object has (0: none).
    long m_pboStorage = 0;
};

#endif // CVGGL_H
