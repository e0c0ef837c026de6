// The picture of one preview render: drawn into a framebuffer object and read
// back into `image`.
//
// Threads: the preview engine's worker, with the engine's GL context current
// for the framebuffer calls.
#ifndef CVGPRPREVIEW_H
#define CVGPRPREVIEW_H

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class CVGPRProxyItem;
class QGLFramebufferObject;

class CVGPRPreview
{
public:
    CVGPRPreview(CVGPRProxyItem *owner, const QSize &size);
    CVGPRPreview(CVGPRProxyItem *owner, const QSize &size, const QString &fileName);
    ~CVGPRPreview();
    CVGPRPreview(const CVGPRPreview &) = delete;
    CVGPRPreview &operator=(const CVGPRPreview &) = delete;

    // Makes the framebuffer (`size`, RGB: a JPEG keeps no alpha) on first use
    // and binds it. False, with nothing bound and no framebuffer kept, when it
    // cannot be made or bound (a size beyond the driver's limits, no context).
    bool forwardInFramebuffer();
    // Reads the framebuffer into `image`, unbinds and deletes it.
    void releaseFramebuffer();
    // Reads `image` from `fileName` at its own size, the format taken from
    // the file's content; false, with `image` null, for a missing, unreadable
    // or corrupt file and for one over kMaxPreviewFileSide pixels a side.
    bool loadFromFile();

    QImage image;
    CVGPRProxyItem *owner = nullptr;
    std::unique_ptr<QGLFramebufferObject> framebuffer;
    QSize size;
    QString fileName;
};

#endif // CVGPRPREVIEW_H
