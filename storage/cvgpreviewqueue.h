// What the storage needs of the page-preview renderer, which is built on top of
// the storage library and therefore reached through this interface.
#ifndef CVGPREVIEWQUEUE_H
#define CVGPREVIEWQUEUE_H

#include <QString>

class CVGStorage;
class QGLWidget;

class CVGPreviewQueue
{
public:
    virtual ~CVGPreviewQueue() = default;

    // Queues one page for rendering into previewFile; false, and nothing
    // queued, when either text is empty. Any thread: the GUI thread, and the
    // pool worker through CVGStorage::getCompositeElement, which holds the
    // storage's preview lock during the call. So it takes only the renderer's
    // own queue lock, returns without waiting for a render, and never calls
    // back into the storage's preview calls (previewEngine, initPreviewEngine,
    // getCompositeElement).
    virtual bool addSource(const QString &previewFile, const QString &pageXml) = 0;
};

// Builds the renderer bound to the storage, sharing the widget's GL context.
// The renderer's library registers it once at start-up; initPreviewEngine
// calls it on the GUI thread, under the storage's preview lock.
using CVGPreviewEngineFactory = CVGPreviewQueue *(*)(CVGStorage *storage, QGLWidget *shared);

#endif // CVGPREVIEWQUEUE_H
