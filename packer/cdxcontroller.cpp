#include "cdxcontroller.h"

#include "cdxpacker.h"
#include "cdxstorage.h"
#include "cdxxml.h"
#include "common/sanitizerhints.h"


CDXController::CDXController(CDXStorage *storage, QObject *parent)
    : QThread(parent)
    , m_storage(storage)
    , m_total(0)
{
    calcTotalImages();
    m_xml = new CDXXML(storage);
    connect(m_xml, &CDXXML::currentValue, this, &CDXController::currentValue);
    m_packer = new CDXPacker(storage);
    connect(m_packer, &CDXPacker::currentValue, this, &CDXController::currentValue);
}

CDXController::~CDXController()
{
    // The worker uses both objects: it must be gone first.
    requestInterruption();
    wait();
    // All the thread did comes before wait() returns, which ThreadSanitizer cannot see.
    tsanAcquire(this);
    delete m_xml;
    delete m_packer;
}

void CDXController::calcTotalImages()
{
    const QString text = CDXXML::decode(m_storage->projectPath);
    m_total.storeRelease(text.count(QStringLiteral("book:\\")) + m_storage->additionalFiles.size());
}

void CDXController::calcTotalFiles()
{
    const int files = CDXPacker::listFiles(m_storage->folder(QString::fromLatin1(kTmpFolderName))).size();
    if (QThread::currentThread() == thread()) {
        m_total.storeRelease(files);
        return;
    }
    // The progress values reach the window queued: the new total is queued
    // behind the first stage's last value, so each value is shown against the
    // total of its own stage, however far the worker has run ahead.
    QMetaObject::invokeMethod(
        this, [this, files] { m_total.storeRelease(files); }, Qt::QueuedConnection);
}

void CDXController::run()
{
    // The destructor takes over after wait(). Qt still reads this object
    // after run() returns, as it queues finished() to the window: the
    // hand-over is released after that, by the last receiver of finished().
    connect(this, &QThread::finished, this, [this] { tsanRelease(this); }, Qt::DirectConnection);
    if (!m_storage->tmpFolderReady) {
        emit fatalError(QStringLiteral("cannot create the work folder \"%1\"").arg(m_storage->tmpFolder));
        return;
    }
    if (!m_packer->isReady()) {
        emit fatalError(m_packer->errorText());
        return;
    }
    switch (m_xml->parse()) {
    case CDXXML::ParseOk:
        break;
    case CDXXML::ParsePhotoFailed:
        emit resizeFail(m_xml->failedName(), m_xml->pagesDone() + 1, m_xml->failReason());
        return;
    case CDXXML::ParseFatal:
        emit fatalError(m_xml->errorText());
        return;
    case CDXXML::ParseCancelled:
        return;
    }
    m_storage->copyAdditionalFiles();
    calcTotalFiles();
    emit stageComplete(QStringLiteral("resize"));
    if (!m_packer->pack()) {
        if (!isInterruptionRequested())
            emit fatalError(m_packer->errorText());
        return;
    }
    emit stageComplete(QStringLiteral("pack"));
}
