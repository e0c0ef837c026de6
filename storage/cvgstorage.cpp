#include "cvgstorage.h"

#include "cdxmacosinfo.h"
#include "cvcalculator.h"
#include "cvgbookuseitem.h"
#include "cvgnetwork.h"

#include <QCryptographicHash>
#include <QDir>

#include <atomic>

namespace {
// Set once at start-up by the preview renderer's library, before any storage
// asks for it.
std::atomic<CVGPreviewEngineFactory> g_previewEngineFactory{nullptr};
// Registered by the pool library; GUI thread only, like the tooltip.
CVGStorage::CVGToolTipMaker g_toolTipMake = nullptr;
CVGStorage::CVGToolTipDestroyer g_toolTipDestroy = nullptr;
} // namespace

CVGStorage::CVGStorage()
    : QObject(nullptr)
    , m_network(std::make_unique<CVGNetwork>())
    , m_calculator(std::make_unique<CVCalculator>())
{
    setObjectName(QStringLiteral("storage"));
    // Emitted on the download thread: queued to the GUI thread here.
    connect(m_network.get(), &CVGNetwork::signalNetStatusChange, this, &CVGStorage::signalNetStatusChange);
    connect(m_network.get(), &CVGNetwork::signalNetProgress, this, &CVGStorage::signalNetProgress);
    connect(m_network.get(), &CVGNetwork::signalNetTasks, this, &CVGStorage::signalNetTasks);
    // "products_root:\\" with an http address names the cache host.
    connect(&m_paths, &CVGPathTable::signalNetCacheHost, this, &CVGStorage::setNetCacheHost);
    // Last, as the probe may take a while on the platforms where it asks the
    // system; here it only reads QSysInfo.
    m_osInfo = std::make_unique<CDXMacOSInfo>();
}

CVGStorage::~CVGStorage()
{
    // The renderer's thread decodes paths: stop it before the table empties.
    // Workers that ask for previews have stopped before the storage goes.
    m_previewEngine.reset();
    m_paths.clearEncoder();
    if (m_toolTip && m_toolTipDestroy)
        m_toolTipDestroy(m_toolTip);
}

void CVGStorage::setToolTipFactory(CVGToolTipMaker make, CVGToolTipDestroyer destroy)
{
    g_toolTipMake = make;
    g_toolTipDestroy = destroy;
}

CVGToolTip *CVGStorage::toolTip() const
{
    if (!m_toolTip && g_toolTipMake && g_toolTipDestroy) {
        m_toolTip = g_toolTipMake();
        m_toolTipDestroy = g_toolTipDestroy;
    }
    return m_toolTip;
}

void CVGStorage::setPreviewEngineFactory(CVGPreviewEngineFactory factory)
{
    g_previewEngineFactory.store(factory);
}

CVGPreviewQueue *CVGStorage::previewEngine() const
{
    QMutexLocker lock(&m_previewLock);
    return m_previewEngine.get();
}

void CVGStorage::initPreviewEngine(QGLWidget *shared)
{
    QMutexLocker lock(&m_previewLock);
    if (m_previewEngine)
        return;
    if (const CVGPreviewEngineFactory factory = g_previewEngineFactory.load())
        m_previewEngine.reset(factory(this, shared));
}

void CVGStorage::releasePreviewEngine()
{
    std::unique_ptr<CVGPreviewQueue> engine;
    {
        QMutexLocker lock(&m_previewLock);
        engine.swap(m_previewEngine);
    }
    // Stopped outside the lock: its end may wait for its thread, which may
    // still ask the storage for paths.
    engine.reset();
}

bool CVGStorage::getCompositeElement(const QString &previewFile, const QString &pageXml)
{
    // The renderer queues under its own lock and never calls back here.
    QMutexLocker lock(&m_previewLock);
    if (!m_previewEngine)
        return false;
    return m_previewEngine->addSource(previewFile, pageXml);
}

void CVGStorage::addHashBookUse(const QByteArray &hash)
{
    if (hash.isEmpty())
        return;
    const int count = m_hashUse.value(hash, 0) + 1;
    m_hashUse.insert(hash, count);
    tellPoolItem(hash, count);
}

void CVGStorage::delHashBookUse(const QByteArray &hash)
{
    if (hash.isEmpty())
        return;
    const int old = m_hashUse.value(hash, 0);
    int count = 0;
    if (old < 2)
        m_hashUse.remove(hash);
    else
        m_hashUse.insert(hash, count = old - 1);
    tellPoolItem(hash, count);
}

int CVGStorage::valieHashBookUse(const QByteArray &hash) const
{
    return m_hashUse.value(hash, 0);
}

void CVGStorage::clearHashBookUse()
{
    m_hashUse.clear();
}

void CVGStorage::tellPoolItem(const QByteArray &hash, int count)
{
    const QPointer<QObject> item = m_poolItems.value(hash);
    if (CVGBookUseItem *view = qobject_cast<CVGBookUseItem *>(item.data()))
        view->setUseCount(count);
}

QString CVGStorage::getPathApplication()
{
    return QDir::currentPath();
}

QString CVGStorage::getDirSeparatop()
{
    return QString(QDir::separator());
}

void CVGStorage::clearEncoder()
{
    m_paths.clearEncoder();
}

bool CVGStorage::addPathInEncoder(const QString &tag, const QString &value, bool create)
{
    const bool added = m_paths.addPathInEncoder(tag, value, create);
    if (added)
        webCacheTagChanged(tag);
    return added;
}

QString CVGStorage::pathDecode(const QString &value)
{
    return m_paths.pathDecode(value);
}

QString CVGStorage::pathEncode(const QString &value)
{
    return m_paths.pathEncode(value);
}

QString CVGStorage::pathCheck(const QString &value, bool rightSlash)
{
    return m_paths.pathCheck(value, rightSlash);
}

void CVGStorage::registerProtocol(const QString &protocol, const QString &value)
{
    m_paths.registerProtocol(protocol, value);
    webCacheTagChanged(protocol);
}

QString CVGStorage::md5(const QString &value)
{
    return QString::fromLatin1(QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Md5).toHex());
}
