#include "cvgpreviewengine.h"

#include "cvgpreviewengine_p.h"
#include "cvgprproxyitem.h"
#include "cvgxmlfactoryold.h"
#include "documentlog.h"
#include "previewtarget.h"

#include <common/sanitizerhints.h>
#include <render/cvggl.h>
#include <storage/cvgstorage.h>

#include <QGLContext>
#include <QGLFormat>
#include <QGLWidget>

#include <memory>
#include <mutex>

namespace {

using Lock = std::lock_guard<std::mutex>;

CVGPreviewQueue *makeEngine(CVGStorage *storage, QGLWidget *shared)
{
    return new CVGPreviewEngine(storage, shared);
}

} // namespace

void CVGPreviewEngine::registerFactory()
{
    CVGStorage::setPreviewEngineFactory(&makeEngine);
}

CVGPreviewEngine::CVGPreviewEngine(CVGStorage *storage_, QGLWidget *shared)
    : QObject(nullptr), storage(storage_), m_home(QThread::currentThread())
{
    moveToThread(&thread);
    QGLFormat format;
    format.setSampleBuffers(false);
    format.setSwapInterval(0);
    glWidget = new QGLWidget(format, nullptr, shared);
    // CVGGL makes the context current on this thread while it builds its
    // program and textures, and leaves it free again.
    gl = new CVGGL(const_cast<QGLContext *>(glWidget->context()));
    if (glWidget->context() && glWidget->context()->contextHandle())
        const_cast<QGLContext *>(glWidget->context())->moveToThread(&thread);
    connect(&thread, &QThread::started, this, &CVGPreviewEngine::process);
}

CVGPreviewEngine::~CVGPreviewEngine()
{
    stopThread();
    if (gl) {
        // A last pass on the worker deletes the GL objects where their context
        // is current and gives the context back to this thread.
        Lock lock(mutex);
        m_teardown = true;
        m_running = true;
        thread.start();
    }
    thread.wait();
    tsanAcquire(&thread);
    QList<CVGPRProxyItem *> trees;
    CVGGL *wrapper = nullptr;
    {
        Lock lock(mutex);
        trees.swap(queue);
        queueRaw.clear();
        wrapper = gl;
        gl = nullptr;
    }
    // Only without a usable context are these still here.
    qDeleteAll(trees);
    delete wrapper;
    delete glWidget;
    glWidget = nullptr;
}

// --- requests and the worker's running state -----------------------------------

bool CVGPreviewEngine::addSource(const QString &previewFile, const QString &pageXml)
{
    if (previewFile.isEmpty() || pageXml.isEmpty()) {
        qCWarning(lcDocument) << "Preview refused: no" << (previewFile.isEmpty() ? "picture path" : "page XML");
        return false;
    }
    const QString target = previewtarget::decodePreviewPath(storage, previewFile);
    if (target.isEmpty()) {
        qCWarning(lcDocument) << "Preview refused: its path is outside the preview folders:" << previewFile;
        return false;
    }
    Lock lock(mutex);
    queueRaw.append(qMakePair(target, pageXml));
    startLocked(QThread::InheritPriority);
    return true;
}

void CVGPreviewEngine::startThread(QThread::Priority priority)
{
    Lock lock(mutex);
    startLocked(priority);
}

void CVGPreviewEngine::startLocked(QThread::Priority priority)
{
    if (!gl || m_running || m_stopping || m_teardown)
        return;
    if (thread.isRunning()) {
        // The worker decided to end under the mutex and is on its way out:
        // it reads no queue any more, so it ends soon and is started again.
        if (hooks && hooks->waitingForEnd)
            hooks->waitingForEnd();
        thread.wait();
        tsanAcquire(&thread);
    }
    m_running = true;
    exitFlag = false;
    breakFlag = false;
    thread.start(priority);
}

void CVGPreviewEngine::stopThread()
{
    {
        Lock lock(mutex);
        if (!m_running && !thread.isRunning())
            return;
        exitFlag = true;
        breakFlag = true;
        m_stopping = true;
    }
    thread.wait();
    tsanAcquire(&thread);
    Lock lock(mutex);
    m_stopping = false;
}

void CVGPreviewEngine::breakThread()
{
    breakFlag = true;
}

bool CVGPreviewEngine::mustExit()
{
    Lock lock(mutex);
    if (!exitFlag && !(queue.isEmpty() && queueRaw.isEmpty()))
        return false;
    m_running = false;
    return true;
}

// --- nodes -----------------------------------------------------------------------

CVGPRProxyItem *CVGPreviewEngine::createItem(CVGPRProxyItem *parent)
{
    auto *item = new CVGPRProxyItem(storage, gl, parent);
    item->setLoadCallback(this, &CVGPreviewEngine::callLoadStatic);
    // Pages and regions alike: quads are exact and every node takes scales.
    item->type = CVGPRProxyItem::VGGI_PAGE;
    return item;
}

bool CVGPreviewEngine::callLoadStatic(void *engine, CVGPRProxyItem *item)
{
    return static_cast<CVGPreviewEngine *>(engine)->callLoad(item);
}

bool CVGPreviewEngine::callLoad(CVGPRProxyItem *)
{
    if (hooks && hooks->loadAsked)
        hooks->loadAsked();
    if (!breakFlag)
        QThread::msleep(unsigned(qMax(0, sleepLoad.load())));
    return !breakFlag;
}

bool CVGPreviewEngine::saveItem(CVGPRProxyItem *item)
{
    if (!item)
        return false;
    item->savePreview();
    return true;
}

// --- the worker --------------------------------------------------------------------

void CVGPreviewEngine::process()
{
    if (m_teardown) {
        teardownOnWorker();
        tsanRelease(&thread);
        thread.exit(0);
        return;
    }
    while (!mustExit()) {
        breakFlag = false;
        processQueueRaw();
        if (CVGPRProxyItem *root = popQueue()) {
            if (root->loadTextures()) {
                root->paintToPreview();
                if (!root->savePreview())
                    qCWarning(lcDocument) << "No preview written for" << root->sourcePreview;
                delete root;
            } else {
                // A stop or break refused a texture: a half-loaded page must not
                // stand for the finished one. It is drawn after the next start.
                Lock lock(mutex);
                queue.prepend(root);
            }
        }
        if (mustExit())
            break;
        if (!breakFlag)
            QThread::msleep(unsigned(qMax(0, sleepIdle.load())));
    }
    // Nothing stays current on a thread that ends.
    if (gl)
        gl->doneCurrent();
    if (hooks && hooks->beforeEnd)
        hooks->beforeEnd();
    // The worker's last steps come before the owner's wait() returns (its
    // tsanAcquire): ThreadSanitizer cannot see that through Qt.
    tsanRelease(&thread);
    // No event loop is wanted: the thread ends when this returns.
    thread.exit(0);
}

void CVGPreviewEngine::processQueueRaw()
{
    QList<QPair<QString, QString>> pending;
    {
        Lock lock(mutex);
        pending.swap(queueRaw);
    }
    QList<CVGPRProxyItem *> trees;
    for (const QPair<QString, QString> &request : qAsConst(pending)) {
        CVGXMLFactoryOld factory(storage);
        CVGPRProxyItem *root = factory.getPRProxyItemFromXML(request.second, this);
        if (!root) {
            qCWarning(lcDocument) << "No page in the XML for" << request.first << "; no preview drawn";
            continue;
        }
        root->setSourcePreview(request.first);
        root->pageXml = request.second;
        trees.append(root);
    }
    if (trees.isEmpty())
        return;
    Lock lock(mutex);
    queue.append(trees);
}

CVGPRProxyItem *CVGPreviewEngine::popQueue()
{
    CVGPRProxyItem *root = nullptr;
    {
        Lock lock(mutex);
        if (queue.isEmpty())
            return nullptr;
        root = queue.takeFirst();
    }
    // Asked without the lock: readiness checks files and may request downloads.
    if (root->readyForLoad())
        return root;
    // Waiting for a download: the others go first.
    Lock lock(mutex);
    queue.append(root);
    return nullptr;
}

void CVGPreviewEngine::teardownOnWorker()
{
    QGLContext *context = glWidget ? const_cast<QGLContext *>(glWidget->context()) : nullptr;
    QList<CVGPRProxyItem *> trees;
    {
        Lock lock(mutex);
        trees.swap(queue);
    }
    // Textures of trees that never drew are deleted with the context current.
    gl->makeCurrent();
    qDeleteAll(trees);
    delete gl;
    if (context) {
        context->doneCurrent();
        if (context->contextHandle())
            context->moveToThread(m_home);
    }
    Lock lock(mutex);
    gl = nullptr;
    m_running = false;
}
