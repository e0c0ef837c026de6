// One image file as OpenGL textures: a colour texture and, when the image has
// a mask (its own mask plane or a ".pna" companion), a one-byte alpha texture.
//
// Threads: loadFromFile runs on a loader thread and publishes its result under
// `mutex`; bind and bindAlpha run on the drawing thread with the wrapper's
// context current and only try the mutex (a busy texture is skipped for that
// frame); release may run on any thread and waits for the mutex. GL names
// that cannot be deleted on the calling thread go to the owner through
// signalDelTextures; the owner's slotDelTextures(quint32, quint32) deletes them
// with its context current.
#ifndef CVGTEXTURE_H
#define CVGTEXTURE_H

#include "cvggl.h"

#include "imagelib/imagelib.h"

#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class CVGTexture : public QObject
{
    Q_OBJECT

public:
    // Moves itself to the owner's thread (it may be made on a loader thread).
    CVGTexture(CVGGL *gl, QObject *owner);
    ~CVGTexture() override;

    // Loader thread. Decodes `path` with its larger side at `size` pixels
    // (halved up to levels - 1 times for smaller images) and keeps the planes
    // for upload. False, with the texture empty and lastError() set, on any
    // failure, and for size <= 0.
    bool loadFromFile(const QString &path, int size, int levels);

    // Drawing thread, context current. `unit` is GL_TEXTURE0-based; the unit is
    // left enabled with the texture bound.
    bool bind(unsigned unit);
    bool bindAlpha(unsigned unit);

    // Any thread: back to the empty state, GL names deleted or handed on.
    void release();
    void deleteTextures(unsigned colourName, unsigned alphaName);

    // GL steps of bind; context current.
    unsigned createTexture(unsigned unit);
    bool uploadTexture(unsigned unit, unsigned name, int width, int height, unsigned format,
                       const unsigned char *data);
    bool uploadPBO(const unsigned char *data, int width, int height, unsigned format);
    void releasePBO();

    // The reason of the last failed load (the image library's text or ours).
    QString lastError() const;

    // The size a file of srcWidth x srcHeight is decoded at.
    static int wantedSize(int srcWidth, int srcHeight, int size, int levels);
    // The ".pna" companion: the path with its last three characters replaced.
    // Empty when those reach into the folder part (a name of fewer than three
    // characters): the companion lies beside the picture or nowhere.
    static QString maskPath(const QString &path);
    // The box of a mask's non-zero bytes as fractions of its size, last row and
    // column included; (0, 0, 0, 0) for a mask without one.
    static QRectF maskBox(const unsigned char *mask, int width, int height);

signals:
    void signalDelTextures(quint32 colourName, quint32 alphaName);

public:
    QMutex mutex;
    CVGGL *gl = nullptr;
    QObject *owner = nullptr;
    quint32 textureId = 0;
    quint32 alphaId = 0;
    lvgptr_2 pixels;
    bool usePbo = false;
    std::atomic<bool> loaded{false};
    std::atomic<bool> colorPending{false};
    std::atomic<bool> alphaPending{false};
    std::atomic<bool> colorUploaded{false};
    std::atomic<bool> alphaUploaded{false};
    bool hasAlpha = false;
    int srcWidth = 0;
    int srcHeight = 0;
    _VG_IM_COLOR srcColor = VG_IM_NONE;
    int width = 0;
    int height = 0;
    int texWidth = 0;
    int texHeight = 0;
    double aspect = 1.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    bool sameSize = false;
    QRectF alphaRect{0, 0, 1, 1};

private:
    bool bindPlane(unsigned unit, bool alpha);
    void resetFields();
    bool fail(const QString &reason);
    QSize &storageOf(unsigned name);

    std::shared_ptr<CVGGLLife> m_life;
    CVGGLFlags m_flags;
    // The level-0 size each GL name has storage for; only an equal size may be
    // overwritten in place.
    QSize m_colorStorage;
    QSize m_alphaStorage;
    QSize m_noStorage;
    mutable QMutex m_errorMutex;
    QString m_error;
};

#endif // CVGTEXTURE_H
