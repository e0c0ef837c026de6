// The preview renderer of composite pool elements: a request is the path of a
// preview picture and the XML of one page; the engine reads the page into a
// tree of preview nodes, waits until every file the tree needs is on disk
// (style pictures and fonts are downloaded meanwhile), draws the page off
// screen in a hidden GL widget that shares the page editor's context, and
// writes the picture as a JPEG beside a copy of the page XML. The requester
// learns of the result only by the picture file appearing.
//
// Threads: the engine is made and destroyed on the GUI thread; its worker
// thread starts on the first request and ends by itself when nothing is left
// to do. addSource may be called from any thread, including the pool worker
// inside CVGStorage::getCompositeElement, which holds the storage's preview
// lock: it decodes the path and queues, and never calls the storage's
// preview operations. startThread, stopThread and breakThread are GUI-thread
// calls. `mutex` guards only the two queues and the worker's running state;
// reading, drawing and saving run without it, on trees no other thread
// reaches. The hidden widget's context is current on the GUI thread only
// while the GL wrapper is built; it then belongs to the worker, which also
// deletes every GL object (the destructor runs a last pass for that).
//
// Where pictures go: the preview path is decoded once, when it is queued, and
// must lie inside the decoded folder of "web_cache:\\", "temp:\\", "book:\\"
// or "pages:\\" without holding ".."; the picture, its ".tmp" and its "X"
// file are written there and nowhere else.
#ifndef CVGPREVIEWENGINE_H
#define CVGPREVIEWENGINE_H

#include "storage/cvgpreviewqueue.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

class CVGGL;
class CVGPRProxyItem;
class CVGStorage;
class QGLWidget;
struct CVGPreviewEngineHooks;

class CVGPreviewEngine : public QObject, public CVGPreviewQueue
{
    Q_OBJECT

public:
    CVGPreviewEngine(CVGStorage *storage, QGLWidget *shared);
    ~CVGPreviewEngine() override;
    CVGPreviewEngine(const CVGPreviewEngine &) = delete;
    CVGPreviewEngine &operator=(const CVGPreviewEngine &) = delete;

    // Registers the engine's constructor with the storage (once, at start-up,
    // before the root window calls CVGStorage::initPreviewEngine).
    static void registerFactory();

    // Any thread. False, with nothing queued, for an empty text or a preview
    // path that is not inside the preview folders (see above). A request
    // queued while stopThread runs waits for the next start.
    bool addSource(const QString &previewFile, const QString &pageXml) override;
    // GUI thread. Starts the worker at `priority` when it is idle.
    void startThread(QThread::Priority priority);
    // GUI thread. Stops the worker after its current texture or pass and
    // waits for it; queued requests stay queued for the next start.
    void stopThread();
    // Stops the texture loading of the current pass; the tree is drawn in a
    // later pass.
    void breakThread();

    // Worker: the node factory of the preview reader.
    CVGPRProxyItem *createItem(CVGPRProxyItem *parent);
    // Worker: asked before every texture load; pauses `sleepLoad` ms and
    // refuses once a break or stop is asked.
    static bool callLoadStatic(void *engine, CVGPRProxyItem *item);
    bool callLoad(CVGPRProxyItem *item);
    // Worker: savePreview of a node; false for none.
    bool saveItem(CVGPRProxyItem *item);

    QGLWidget *glWidget = nullptr;
    QThread thread;
    CVGGL *gl = nullptr;
    CVGStorage *storage = nullptr;
    // A standard mutex rather than QMutex: ThreadSanitizer sees its waits,
    // while Qt's are inside a library not built for it.
    std::mutex mutex;
    // Pairs of (decoded preview path, page XML) not yet read.
    QList<QPair<QString, QString>> queueRaw;
    // Trees waiting to be drawn; owned.
    QList<CVGPRProxyItem *> queue;
    std::atomic<bool> exitFlag{false};
    std::atomic<bool> breakFlag{false};
    std::atomic<int> sleepIdle{10};  // ms at the end of a pass
    std::atomic<int> sleepLoad{1};   // ms before each texture load
    // Tests only: points in the worker's life a test can hold.
    CVGPreviewEngineHooks *hooks = nullptr;

private slots:
    void process();

private:
    void processQueueRaw();
    CVGPRProxyItem *popQueue();
    // Under `mutex`: the worker's decision to end, taken together with the
    // running state that addSource and startThread read.
    bool mustExit();
    // Under `mutex`.
    void startLocked(QThread::Priority priority);
    void teardownOnWorker();

    QThread *m_home = nullptr;  // the GUI thread, where the context goes back at the end
    bool m_running = false;     // under `mutex`: the worker runs or has been started
    bool m_stopping = false;    // under `mutex`: stopThread waits for the worker
    bool m_teardown = false;    // the destructor's last pass
};

#endif // CVGPREVIEWENGINE_H
