// CVGTexture: construction, release and decoding on the loader thread.
#include "cvgtexture.h"

#include "glentries_p.h"
#include "renderlog.h"
#include "vgplanes_p.h"
#include "vglock_p.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <utility>

// A null gl leaves m_flags at its defaults and m_life empty, so deleteTextures can then only hand
// names to the owner, and uploadPBO refuses.
CVGTexture::CVGTexture(CVGGL *gl_, QObject *owner_)
    : gl(gl_), owner(owner_)
{
    if (gl) {
        // Sharing the wrapper's life lets later code check under m_life->mutex whether the wrapper
        // still exists (m_life->gl) before using it.
        m_life = gl->life();
        m_flags.nonPowerOfTwo = gl->nonPowerOfTwo;
        m_flags.pixelBufferObject = gl->pixelBufferObject;
        m_flags.mipmap = gl->mipmap;
        m_flags.hardMipmap = gl->hardMipmap;
    }
    // loadFromFile reads usePbo: the power-of-two padding is skipped only when PBO uploads and
    // non-power-of-two sizes are both available.
    usePbo = m_flags.pixelBufferObject;
    if (owner) {
        // Queued deletions and deleteLater must reach the owner's thread even
        // when a loader thread made the texture.
        if (owner->thread() != thread())
            moveToThread(owner->thread());
        // Once the texture lives on the owner's thread, an emit from another thread reaches
        // slotDelTextures as a queued call.
        connect(this, SIGNAL(signalDelTextures(quint32, quint32)), owner, SLOT(slotDelTextures(quint32, quint32)));
    }
}

CVGTexture::~CVGTexture()
{
    release();
}

// Only the image state is reset; release clears the GL names and their storage sizes itself.
// usePbo and sameSize are kept.
void CVGTexture::resetFields()
{
    pixels.reset();
    loaded = false;
    colorPending = false;
    alphaPending = false;
    colorUploaded = false;
    alphaUploaded = false;
    hasAlpha = false;
    srcWidth = srcHeight = 0;
    srcColor = VG_IM_NONE;
    width = height = texWidth = texHeight = 0;
    aspect = scaleX = scaleY = 1.0;
    alphaRect = QRectF(0, 0, 1, 1);
}

void CVGTexture::release()
{
    quint32 colour = 0;
    quint32 alpha = 0;
    {
        VGMutexLocker lock(&mutex);
        resetFields();
        colour = textureId;
        alpha = alphaId;
        textureId = alphaId = 0;
        m_colorStorage = m_alphaStorage = QSize();
    }
    // Outside the lock: the owner's slot may run right here.
    deleteTextures(colour, alpha);
}

// Deletes directly only when this thread already has a context, the wrapper still exists and can
// be made current. Otherwise both names go to the owner's slot. A pair of zeros does nothing.
void CVGTexture::deleteTextures(unsigned colourName, unsigned alphaName)
{
    if (!colourName && !alphaName)
        return;
    if (vgHasCurrentGL() && m_life) {
        // The life's mutex stays held while the wrapper is used, so m_life->gl is read and used
        // under the same lock.
        VGMutexLocker lock(&m_life->mutex);
        if (CVGGL *wrapper = m_life->gl) {
            // makeCurrent may switch this thread's context; the restorer puts the caller's context
            // and surface back when the block ends.
            VGGLContextRestorer restore;
            if (wrapper->makeCurrent()) {
                const GLuint names[2] = {colourName, alphaName};
                for (GLuint name : names)
                    if (name)
                        glDeleteTextures(1, &name);
                return;
            }
        }
    }
    // Reached without a current context, without a wrapper, or when makeCurrent fails.
    emit signalDelTextures(colourName, alphaName);
}

QString CVGTexture::lastError() const
{
    VGMutexLocker lock(&m_errorMutex);
    return m_error;
}

// Every failure path uses this: the reason is stored, any earlier image and GL names are dropped,
// and the caller can `return fail(...)`.
bool CVGTexture::fail(const QString &reason)
{
    {
        VGMutexLocker lock(&m_errorMutex);
        m_error = reason;
    }
    qCDebug(lcRender) << "CVGTexture::loadFromFile:" << reason;
    release();
    return false;
}

// The size is halved while it exceeds the larger side, at most levels - 1 times. For 300x200, size
// 1024 and 4 levels: 1024, then 512, then 256 (300 < 256 is false), so 256. With levels <= 1 it is
// size.
int CVGTexture::wantedSize(int srcWidth, int srcHeight, int size, int levels)
{
    const int larger = std::max(srcWidth, srcHeight);
    int wanted = size;
    for (int i = 0; i < levels - 1 && larger < wanted; ++i)
        wanted = int(wanted * 0.5);
    return wanted;
}

// Any three-character ending is replaced: "dir/pic.jpg" becomes "dir/pic.pna". For "a/b" the
// ending holds '/', so the result is empty.
QString CVGTexture::maskPath(const QString &path)
{
    if (path.size() < 3 || path.rightRef(3).contains(QLatin1Char('/')))
        return QString();
    return path.left(path.size() - 3) + QStringLiteral("pna");
}

QRectF CVGTexture::maskBox(const unsigned char *mask, int w, int h)
{
    // left starts at w so that std::min takes the first marked column.
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y) {
        const unsigned char *row = mask + size_t(y) * size_t(w);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            // For a 4x2 mask whose second row is set at x = 1 and 2: top = bottom = 1, left = 1,
            // right = 2. The box is (0.25, 0.5, 0.5, 0.5).
            if (row[x]) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // With w or h <= 0 the loops set nothing, and this return also keeps the divisions below from
    // running.
    if (top < 0 || w <= 0 || h <= 0)
        return QRectF(0, 0, 0, 0);
    return QRectF(double(left) / w, double(top) / h, double(right - left + 1) / w, double(bottom - top + 1) / h);
}

namespace {

QString libraryError(const char *step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromUtf8(getLibVgErrorStr()));
}

} // namespace

// Steps: read the header, decode at wantedSize, merge a companion mask, find the mask's box, pad
// to a power of two, then publish. The lock is held only for publishing, so a bind meanwhile still
// sees the previous image. A failure at any step empties the texture.
bool CVGTexture::loadFromFile(const QString &path, int size, int levels)
{
    if (size <= 0)
        return fail(QStringLiteral("refused size %1 for %2").arg(size).arg(path));

    QtStdFileInput input;
    if (input.Open(path) != 0)
        return fail(QStringLiteral("cannot open %1").arg(path));
    _VG_IM_FMT format = VG_FMT_UNKNOWN;
    int fileWidth = 0, fileHeight = 0;
    _VG_IM_COLOR fileColor = VG_IM_NONE;
    // fileWidth and fileHeight are the file's own size; they become srcWidth and srcHeight, not
    // the decoded size.
    if (!getStreamParams(&input, format, fileWidth, fileHeight, fileColor, nullptr))
        return fail(libraryError("getStreamParams"));

    const int wanted = wantedSize(fileWidth, fileHeight, size, levels);
    lvgptr_2 image;
    int decodedWidth = 0, decodedHeight = 0;
    _VG_IM_COLOR decodedColor = VG_IM_NONE;
    _VG_IM_COLOR color = VG_IM_NONE;
    int sw = 0, sh = 0;
    if (!decodeStream(&input, format, sw, sh, color, image, decodedWidth, decodedHeight, decodedColor,
                      nullptr, wanted, VG_IM_BGRA_MASK, true))
        return fail(libraryError("decodeStream"));
    // The input is closed before a companion file is opened.
    input.engine.close();
    // Uploads read 4 bytes a pixel (and one of a mask): nothing else may pass.
    if (decodedColor != VG_IM_BGRA && decodedColor != VG_IM_BGRA_MASK)
        return fail(QStringLiteral("%1 decoded in layout %2, not BGRA").arg(path).arg(int(decodedColor)));

    // A companion is looked for only when the image brought no mask plane of its own. A missing
    // companion is no error, but one that exists and fails to open or decode fails the load.
    if (color == VG_IM_BGRA && decodedColor == VG_IM_BGRA) {
        const QString companion = maskPath(path);
        if (!companion.isEmpty() && QFileInfo(companion).isFile()) {
            QtStdFileInput maskInput;
            if (maskInput.Open(companion) != 0)
                return fail(QStringLiteral("cannot open %1").arg(companion));
            lvgptr_2 mask;
            _VG_IM_FMT maskFormat = VG_FMT_UNKNOWN;
            int msw = 0, msh = 0, mw = 0, mh = 0;
            _VG_IM_COLOR msc = VG_IM_NONE, mc = VG_IM_NONE;
            if (!decodeStream(&maskInput, maskFormat, msw, msh, msc, mask, mw, mh, mc, nullptr, wanted,
                              VG_IM_GRAY, true))
                return fail(libraryError("decodeStream (mask)"));
            maskInput.engine.close();
            // The mask is brought to the decoded size because maskBox and the alpha upload read
            // both planes as decodedWidth x decodedHeight.
            if ((mw != decodedWidth || mh != decodedHeight)
                && !resizeImage(mask, mw, mh, VG_IM_GRAY, mask, decodedWidth, decodedHeight, true))
                return fail(libraryError("resizeImage (mask)"));
            // The grey plane becomes the image's mask plane.
            vgFreePlane(image.ext, image.extSize);
            // The grey plane becomes image.ext, and the image's old mask slot goes to mask in
            // exchange.
            std::swap(image.ext, mask.data);
            std::swap(image.extSize, mask.dataSize);
            color = decodedColor = VG_IM_BGRA_MASK;
        }
    }

    bool withMask = false;
    QRectF box(0, 0, 1, 1);
    // Without a mask plane the box stays the whole picture.
    if (color == VG_IM_BGRA_MASK && image.ext) {
        withMask = true;
        box = maskBox(image.ext, decodedWidth, decodedHeight);
    }

    int newTexWidth = decodedWidth;
    int newTexHeight = decodedHeight;
    // Padding leaves width and height at the decoded size. For 300x200 padded to 512x256, scaleX =
    // 300/512 ≈ 0.586 and scaleY = 200/256 = 0.78125.
    if (!(usePbo && m_flags.nonPowerOfTwo)
        && !getP2Image(image, decodedWidth, decodedHeight, withMask ? VG_IM_BGRA_MASK : VG_IM_BGRA, image,
                       newTexWidth, newTexHeight))
        return fail(libraryError("getP2Image"));

    // Publish: a concurrent bind finds either nothing pending or the whole new image.
    VGMutexLocker lock(&mutex);
    // The flags are cleared before the fields change, so an unlocked read of the flags in
    // bindPlane sees nothing pending while the fields are mixed.
    loaded = false;
    colorPending = false;
    alphaPending = false;
    const int previousTexWidth = texWidth;
    const int previousTexHeight = texHeight;
    pixels = std::move(image);
    srcWidth = fileWidth;
    srcHeight = fileHeight;
    srcColor = color;
    hasAlpha = withMask;
    alphaRect = box;
    width = decodedWidth;
    height = decodedHeight;
    texWidth = newTexWidth;
    texHeight = newTexHeight;
    aspect = double(width) / height;
    scaleX = double(width) / texWidth;
    scaleY = double(height) / texHeight;
    // The old padded size is compared with the new one; true when both sides are unchanged.
    sameSize = texWidth == previousTexWidth && texHeight == previousTexHeight;
    loaded = true;
    // The pending flags are set last. alphaPending is set only with a mask. The uploaded flags are
    // left as they were, so the old texture stays bindable until the new upload.
    colorPending = true;
    alphaPending = hasAlpha;
    return true;
}
