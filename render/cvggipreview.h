// A page's preview picture: read from its saved file (at most 1024 pixels a
// side), or rendered off screen into a framebuffer object and read back.
//
// Threads: loadFromFile runs on any thread (image reading only); the
// framebuffer calls run with the page view's GL context current.
#ifndef CVGGIPREVIEW_H
#define CVGGIPREVIEW_H

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class CVGGraphicsItem;
class QGLFramebufferObject;

class CVGGIPreview
{
public:
    // Read previews are scaled inside the reader to this on their larger side.
    static const int kMaxReadSide = 1024;

    CVGGIPreview(CVGGraphicsItem *pageItem, const QSize &size);
    CVGGIPreview(CVGGraphicsItem *pageItem, const QSize &size, const QString &path);
    ~CVGGIPreview();
    CVGGIPreview(const CVGGIPreview &) = delete;
    CVGGIPreview &operator=(const CVGGIPreview &) = delete;

    // Reads `filePath` by content, whatever its name says; false, with `image`
    // null, for a missing, unreadable, corrupt or oversized file.
    bool loadFromFile();
    // The picture of a file, scaled as loadFromFile does; null on failure
    // (files over kMaxPreviewFileSide a side are refused unread).
    static QImage readFile(const QString &path);

    // With the context current: makes `fbo` (fboSize, RGB, no depth or
    // stencil) on first use and binds it. False, with nothing bound, when
    // the object cannot be made, is invalid, or does not bind.
    bool forwardInFramebuffer();
    // Reads `fbo` back into `image`, unbinds and deletes it.
    void releaseFramebuffer();

    QImage image;
    CVGGraphicsItem *pageItem = nullptr;
    std::unique_ptr<QGLFramebufferObject> fbo;
    QSize fboSize;
    QString filePath;
};

#endif // CVGGIPREVIEW_H
