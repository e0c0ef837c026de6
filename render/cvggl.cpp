/*
 * Builds and tears down the GL state of one editor context and wraps the GL calls the drawing code
 * repeats. The constructor registers the wrapper's life object, makes the context current, decides
 * the texture flags from the extension string and the program arguments, creates the pixel buffer
 * object, compiles and links the shader program, uploads the four default textures, and then
 * releases the context. The destructor clears the life object's wrapper pointer under its mutex,
 * then frees the GL objects if the context can be made current again. Most helpers look up
 * optional entry points through vgGLEntries and skip their call when the entry is missing.
 */
#include "cvggl.h"

#include "cvggl_p.h"
#include "glentries_p.h"
#include "renderlog.h"
#include "vglock_p.h"

#include <QCoreApplication>
#include <QGLContext>
#include <QGLShader>
#include <QGLShaderProgram>
#include <QImage>
#include <QOpenGLContext>
#include <QThread>

#include <climits>

void vgInitRenderResources();

namespace {

// Positions and colours come from the fixed-function attributes; `v_pos` runs
// from 0 to `size` across a quad centred on the item.
const char kVertexShader[] = R"(
uniform vec2 size;
varying vec2 v_pos;
varying vec4 v_color;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_MultiTexCoord1;
    v_pos = gl_Vertex.xy + size / 2.0;
    v_color = gl_Color;
}
)";

// The mask can only lower the image's alpha (op_alpha 1 turns it off); within
// two units of the quad's border the colour fades to transparent mid-grey,
// which smooths the edges of rotated images without multisampling.
const char kFragmentShader[] = R"(
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform vec2 size;
uniform vec2 mirr;
uniform bool en_alpha;
uniform float op_alpha;
varying vec2 v_pos;
varying vec4 v_color;
const float sharpness = 1.0;

vec4 antiAlias(vec4 c1, vec4 c2, float d)
{
    if (d < 0.0)
        return c2;
    if (d > 2.0)
        return c1;
    float dd = pow(1.0 - d / 2.0, sharpness);
    return (c2 - c1) * dd + c1;
}

float distanceToEdge(vec2 p)
{
    float dx = p.x <= 0.5 ? abs(p.x) : abs(1.0 - p.x);
    float dy = p.y <= 0.5 ? abs(p.y) : abs(1.0 - p.y);
    bool outX = false;
    bool outY = false;
    if (p.x < 0.0) { dx = -p.x; outX = true; }
    else if (p.x > 1.0) { dx = p.x - 1.0; outX = true; }
    if (p.y < 0.0) { dy = -p.y; outY = true; }
    else if (p.y > 1.0) { dy = p.y - 1.0; outY = true; }
    if (outX && outY)
        return sqrt(dx * dx + dy * dy);
    return min(dx, dy);
}

void main()
{
    vec2 s = gl_TexCoord[0].st;
    vec2 cord = vec2(mirr.x > 0.0 ? mirr.x - s.x : s.x, mirr.y > 0.0 ? mirr.y - s.y : s.y);
    vec4 t_color0 = texture2D(texture0, cord);
    if (en_alpha) {
        float a1 = t_color0.a;
        t_color0.a *= texture2D(texture1, gl_TexCoord[1].st).a + op_alpha;
        if (t_color0.a > a1)
            t_color0.a = a1;
    }
    t_color0 *= v_color;
    vec4 a_color = vec4(0.5, 0.5, 0.5, 0.0);
    vec2 n_pos = v_pos / size;
    float ed = sharpness + 1.0;
    if (v_pos.x <= ed || v_pos.x >= size.x - ed)
        gl_FragColor = antiAlias(t_color0, a_color, distanceToEdge(n_pos) * size.x);
    else if (v_pos.y <= ed || v_pos.y >= size.y - ed)
        gl_FragColor = antiAlias(t_color0, a_color, distanceToEdge(n_pos) * size.y);
    else
        gl_FragColor = t_color0;
}
)";

// A switch counts only when one argument equals it in full and in case, so "-disablepbo" or
// "-disablePBO=1" does not count.
bool hasSwitch(const QStringList &arguments, const char *name)
{
    return arguments.contains(QLatin1String(name), Qt::CaseSensitive);
}

// A substring search on lowered copies: any letter case matches, and so does a name that occurs
// inside a longer extension name.
bool hasExtension(const QByteArray &extensions, const char *name)
{
    return extensions.toLower().contains(QByteArray(name).toLower());
}

} // namespace

CVGGLFlags CVGGL::decideFlags(const QByteArray &extensions, const QStringList &arguments)
{
    CVGGLFlags f;
    // Mipmaps are on unless switched off. Hardware generation needs mipmaps on, its own explicit
    // switch and the extension, so it is off by default.
    f.mipmap = !hasSwitch(arguments, "-disableMipmap");
    f.hardMipmap = f.mipmap && hasSwitch(arguments, "-enableHardMipmap")
        && hasExtension(extensions, "GL_SGIS_generate_mipmap");
    // Non-power-of-two textures and pixel buffer objects are on whenever the extension is present
    // and no switch turns them off.
    f.nonPowerOfTwo = !hasSwitch(arguments, "-disableNonPowOfTwo")
        && hasExtension(extensions, "GL_ARB_texture_non_power_of_two");
    f.pixelBufferObject = !hasSwitch(arguments, "-disablePBO")
        && hasExtension(extensions, "GL_ARB_pixel_buffer_object");
    return f;
}

int CVGGL::getNextP2(int n)
{
    // 2^30 is the largest power of two an int holds, so larger n, whose answer would overflow, get
    // 0.
    if (n <= 0 || n > (1 << 30))
        return 0;
    // Copies the highest set bit of n-1 into every lower bit, then adds one. For n = 100, v = 99
    // (1100011) becomes 127 and the answer is 128. For n = 64, v = 63 stays 63 and the answer is
    // 64, because starting from n-1 makes an exact power of two answer itself.
    qint32 v = n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

CVGGL::CVGGL(QGLContext *context_)
    : context(context_), m_life(std::make_shared<CVGGLLife>())
{
    // The life object is registered even for a null context; its `gl` points at this wrapper until
    // the destructor clears it.
    m_life->gl = this;
    vgRegisterWrapper(m_life);
    if (!context)
        return;
    VGGLContextRestorer restore;
    // When the context belongs to another thread or cannot be made current, build is skipped:
    // every flag stays false, pbo and the textures stay 0, and program stays null.
    if (!makeCurrent()) {
        qCWarning(lcRender) << "CVGGL: the context cannot be made current on this thread; no GL features";
        return;
    }
    build();
    // The context is current only while the wrapper is built.
    context->doneCurrent();
}

CVGGL::~CVGGL()
{
    // Clearing `gl` under the mutex means a texture that holds the life object either finishes its
    // use of the wrapper first or finds the pointer null afterwards.
    VGMutexLocker lock(&m_life->mutex);
    m_life->gl = nullptr;
    // GL objects exist only when build ran, so a wrapper that never built does not make the
    // context current here.
    if (context && (pbo || defTextures[0] || program)) {
        VGGLContextRestorer restore;
        if (makeCurrent()) {
            const VGGLEntries &e = vgGLEntries();
            if (pbo && e.deleteBuffers)
                e.deleteBuffers(1, &pbo);
            for (quint32 &name : defTextures) {
                if (name)
                    glDeleteTextures(1, &name);
                name = 0;
            }
            // The program and shaders are destroyed while the context is current.
            program.reset();
            vertexShader.reset();
            fragmentShader.reset();
        } else {
            // The context's share group frees its program when it goes.
            qCWarning(lcRender) << "CVGGL: context not current at destruction; GL objects left to the context";
        }
    }
    // pbo is zeroed on every path, including the one where the context could not be made current.
    pbo = 0;
}

void CVGGL::build()
{
    // glGetString answers null on error; an empty list then turns on no extension flag.
    const GLubyte *ext = glGetString(GL_EXTENSIONS);
    const QByteArray extensions = ext ? QByteArray(reinterpret_cast<const char *>(ext)) : QByteArray();
    const CVGGLFlags f = decideFlags(extensions, QCoreApplication::arguments());
    nonPowerOfTwo = f.nonPowerOfTwo;
    pixelBufferObject = f.pixelBufferObject;
    mipmap = f.mipmap;
    hardMipmap = f.hardMipmap;

    const VGGLEntries &e = vgGLEntries();
    // Without the buffer entry point pbo stays 0, and every pbo method then answers false or null.
    if (e.genBuffers)
        e.genBuffers(1, &pbo);
    buildProgram();
    buildDefaultTextures();
}

void CVGGL::buildProgram()
{
    // Compile and link failures are only logged, and the program object is kept in either case.
    program.reset(new QGLShaderProgram(context));
    vertexShader.reset(new QGLShader(QGLShader::Vertex, context));
    fragmentShader.reset(new QGLShader(QGLShader::Fragment, context));
    if (!vertexShader->compileSourceCode(kVertexShader))
        qCWarning(lcRender) << "CVGGL: vertex shader does not compile:" << vertexShader->log();
    if (!fragmentShader->compileSourceCode(kFragmentShader))
        qCWarning(lcRender) << "CVGGL: fragment shader does not compile:" << fragmentShader->log();
    program->addShader(vertexShader.get());
    program->addShader(fragmentShader.get());
    if (!program->link())
        qCWarning(lcRender) << "CVGGL: shader program does not link:" << program->log();
}

void CVGGL::buildDefaultTextures()
{
    vgInitRenderResources();
    for (int index = 0; index < 4; ++index) {
        const QString path = QStringLiteral(":/Resources/di%1.png").arg(index);
        // ARGB32 stores each pixel as a native 32-bit value, whose bytes on a little-endian
        // machine run B, G, R, A; this is why the upload names GL_BGRA.
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            qCWarning(lcRender) << "CVGGL: default texture" << path << "cannot be loaded";
        // A texture name is made even when the image fails to load. It then gets 0x0 storage with
        // no data, and its slot in defTextures is still non-zero.
        glGenTextures(1, &defTextures[index]);
        glBindTexture(GL_TEXTURE_2D, defTextures[index]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // 32-bit rows
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     image.isNull() ? nullptr : image.constBits());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Texture 0 repeats across its quad; textures 1 to 3 clamp to their edge pixels.
        const GLint wrap = index == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

bool CVGGL::isCurrent() const
{
    // Current only when this QGLContext is the current one on this thread and a QOpenGLContext is
    // current as well.
    return context && QGLContext::currentContext() == context && QOpenGLContext::currentContext();
}

bool CVGGL::makeCurrent()
{
    // A null or invalid context is rejected before its handle is touched.
    if (!context || !context->isValid())
        return false;
    // Qt refuses (with a warning) a context owned by another thread.
    QOpenGLContext *handle = context->contextHandle();
    if (!handle || handle->thread() != QThread::currentThread())
        return false;
    // Already current (a paint, a caller's bracket): a new makeCurrent would
    // only cost a platform switch.
    if (!isCurrent())
        context->makeCurrent();
    // Checked again because QGLContext::makeCurrent returns nothing to say whether it succeeded.
    if (!isCurrent())
        return false;
    // Clears error flags left by earlier calls, so each later vgGLNoError check sees only the
    // errors of its own call.
    vgGLNoError();
    return true;
}

bool CVGGL::doneCurrent()
{
    if (!context)
        return false;
    // Releases the context whether or not it was current here.
    context->doneCurrent();
    return true;
}

void CVGGL::glBindDef(unsigned unit, int index)
{
    // defTextures holds only indices 0 to 3; any other index is ignored.
    if (index < 0 || index > 3)
        return;
    // glEnableTexture selects `unit` first, so the bind goes to that unit.
    glEnableTexture(unit);
    glBindTexture(GL_TEXTURE_2D, defTextures[index]);
}

void CVGGL::glEnableTexture(unsigned unit)
{
    const VGGLEntries &e = vgGLEntries();
    if (!e.activeTexture)
        return;
    e.activeTexture(unit);
    glEnable(GL_TEXTURE_2D);
}

void CVGGL::glDisableTexture(unsigned unit)
{
    const VGGLEntries &e = vgGLEntries();
    if (!e.activeTexture)
        return;
    e.activeTexture(unit);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CVGGL::glMultiTexCoordARBPointF(unsigned unit, const QPointF &p)
{
    const VGGLEntries &e = vgGLEntries();
    if (e.multiTexCoord2f)
        e.multiTexCoord2f(unit, GLfloat(p.x()), GLfloat(p.y()));
}

void CVGGL::glVertexPointF(const QPointF &p)
{
    glVertex2f(GLfloat(p.x()), GLfloat(p.y()));
}

void CVGGL::glGenerateMipmap(unsigned target)
{
    const VGGLEntries &e = vgGLEntries();
    if (e.generateMipmap)
        e.generateMipmap(target);
}

bool CVGGL::pboBind()
{
    const VGGLEntries &e = vgGLEntries();
    if (!pbo || !e.bindBuffer)
        return false;
    // While the buffer is bound, the data pointer of a texture upload is read as an offset into
    // this buffer, so an upload from client memory needs pboUnbind first.
    e.bindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo);
    return vgGLNoError();
}

bool CVGGL::pboUnbind()
{
    const VGGLEntries &e = vgGLEntries();
    if (!pbo || !e.bindBuffer)
        return false;
    e.bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    return vgGLNoError();
}

bool CVGGL::pboBufferData(long size)
{
    const VGGLEntries &e = vgGLEntries();
    if (!pbo || !e.bufferData || size < 0)
        return false;
    // Null data allocates storage without filling it; GL_STREAM_DRAW declares that it is written
    // once for each use.
    e.bufferData(GL_PIXEL_UNPACK_BUFFER, ptrdiff_t(size), nullptr, GL_STREAM_DRAW);
    const bool ok = vgGLNoError();
    // Records the size of the last allocation, or 0 after a failure so that pboMapStaging
    // allocates again next time.
    m_pboStorage = ok ? size : 0;
    return ok;
}

void *CVGGL::pboMap()
{
    const VGGLEntries &e = vgGLEntries();
    if (!pbo || !e.mapBuffer)
        return nullptr;
    return e.mapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY);
}

void *CVGGL::pboMapStaging(long size)
{
    const VGGLEntries &e = vgGLEntries();
    // With 4000000 bytes stored, a request for 3000000 or for 1000000 reuses the storage; a
    // request for 5000000 reallocates, and so does one for 900000, since 4000000 / 4 exceeds it. A
    // fresh allocation is sized exactly to the request.
    if (!pbo || size <= 0)
        return nullptr;
    // New storage costs an allocation the driver may clear and the kernel
    // faults in page by page: more than the copy into it.
    if ((m_pboStorage < size || m_pboStorage / 4 > size) && !pboBufferData(size))
        return nullptr;
    // Without a range map the whole buffer is mapped for writing through pboMap, and its old
    // contents are not invalidated.
    if (!e.mapBufferRange)
        return pboMap();
    // Invalidation lets the driver hand out fresh memory instead of waiting
    // when an earlier upload still reads the buffer.
    void *mapped = e.mapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, ptrdiff_t(size),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    // A mapping that raised an error is unmapped before null is returned, so the buffer is not
    // left mapped.
    if (vgGLNoError())
        return mapped;
    if (mapped && e.unmapBuffer)
        e.unmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    return nullptr;
}

bool CVGGL::pboUnmap()
{
    const VGGLEntries &e = vgGLEntries();
    if (!pbo || !e.unmapBuffer)
        return false;
    // glUnmapBuffer answers false when the contents became corrupt while mapped; the call then
    // reports failure even if no error flag is set.
    const bool ok = e.unmapBuffer(GL_PIXEL_UNPACK_BUFFER) == GL_TRUE;
    return vgGLNoError() && ok;
}
