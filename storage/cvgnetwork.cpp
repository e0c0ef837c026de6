#include "cvgnetwork.h"

#include "webcachename.h"

#include <common/sanitizerhints.h>

#include <QAuthenticator>
#include <QDebug>
#include <QFile>
#include <QNetworkRequest>
#include <QSslError>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <climits>
#include <cstdio>

namespace {

const char kPngSuffix[] = ".png";
const char kMaskSuffix[] = ".pna";

QFile *partialFile(QNetworkReply *reply)
{
    return qobject_cast<QFile *>(reply->property("fileObject").value<QObject *>());
}

// The mask companion of a PNG's local name. Only a dot inside the file name
// counts, so a dotted folder never sends the mask into another folder.
QString maskFileName(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    return (dot > slash ? fileName.left(dot) : fileName) + QLatin1String(kMaskSuffix);
}

// Moves a complete partial file to its final name. `replace` lets a newer
// mask replace an older one; otherwise an existing file wins. The partial file
// never stays behind.
bool moveIntoPlace(const QString &partial, const QString &target, bool replace)
{
    const bool moved = replace
        ? std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) == 0
        : QFile::rename(partial, target);
    if (!moved) {
        qDebug() << "CVGNetwork: cannot move" << partial << "to" << target;
        QFile::remove(partial);
    }
    return moved;
}

// The answer is a redirect: its body is not the file.
bool isRedirect(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

} // namespace

CVGNetwork::Failure CVGNetwork::failureOf(QNetworkReply::NetworkError error)
{
    // By enumerator: Qt 5's numbers are not Qt 4's. Every enumerator is listed,
    // so the compiler flags one that a newer Qt adds.
    switch (error) {
    case QNetworkReply::NoError:
        return NoFailure;

    // Transport: the network, the host or a proxy did not answer.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // also the transfer time-out
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return NetworkFailure;

    // Server errors (5xx) and a garbled answer: may pass.
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
    case QNetworkReply::ProtocolFailure:
        return ServerFailure;

    // Certificates and redirects: refused for safety, asking again changes nothing.
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    // Content errors (4xx): the server's answer about this file.
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    // The address itself cannot be fetched.
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return DefiniteFailure;
    }
    return DefiniteFailure;
}

CVGNetwork::CVGNetwork()
    : CVGNetwork(Timing())
{
}

CVGNetwork::CVGNetwork(const Timing &timing)
    : QNetworkAccessManager(nullptr)
    , m_thread(new QThread)
    , m_probeTimer(new QTimer)
    , m_partialSuffix(QStringLiteral("download"))
    , m_timing(timing)
    , m_retryTimer(new QTimer(this))
{
    m_thread->setObjectName(QStringLiteral("CVGNetwork"));
    m_retryTimer->setSingleShot(true);
    // Qt follows no redirect; followRedirect asks each hop anew.
    setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    if (m_timing.transferTimeoutMs > 0)
        setTransferTimeout(m_timing.transferTimeoutMs);

    connect(this, &QNetworkAccessManager::sslErrors, this, &CVGNetwork::slotSslErrors);
    connect(this, &QNetworkAccessManager::authenticationRequired,
            this, &CVGNetwork::slotAuthenticationRequired);
    connect(this, &CVGNetwork::signalAddTask, this, &CVGNetwork::slotAddTask, Qt::QueuedConnection);
    connect(m_probeTimer, &QTimer::timeout, this, &CVGNetwork::slotCheckNetStatus, Qt::QueuedConnection);
    connect(m_retryTimer, &QTimer::timeout, this, &CVGNetwork::slotRetryDue);

    moveToThread(m_thread);
    m_thread->start();
    m_probeTimer->start(m_timing.probeIntervalMs);
}

CVGNetwork::~CVGNetwork()
{
    delete m_probeTimer;
    // Clean up on the download thread, where the replies live, and come back
    // to this thread so the base class is destroyed where it is owned.
    QThread *const owner = QThread::currentThread();
    if (m_thread->isRunning()) {
        QMetaObject::invokeMethod(
            this,
            [this, owner] {
                shutdown(owner);
                tsanRelease(this);
            },
            Qt::BlockingQueuedConnection);
        // The blocking call returns through a semaphore inside Qt, unseen by
        // ThreadSanitizer: what the download thread wrote last is ours now.
        tsanAcquire(this);
    } else {
        shutdown(nullptr);
    }
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void CVGNetwork::shutdown(QThread *target)
{
    m_retryTimer->stop();
    const QList<QNetworkReply *> running = m_active;
    m_active.clear();
    for (QNetworkReply *reply : running) {
        disconnect(reply, nullptr, this, nullptr);
        dropPartial(reply);
        const QString mainPartial = reply->property("fileNameExtInComplite").toString();
        if (!mainPartial.isEmpty())
            QFile::remove(mainPartial);
        reply->abort();
        delete reply;
    }
    // A mask waiting for another try holds its PNG's partial file.
    for (const Task &task : qAsConst(m_queue)) {
        if (!task.mainFile.isEmpty())
            QFile::remove(partialName(task.mainFile));
    }
    m_queue.clear();
    if (m_probeReply) {
        disconnect(m_probeReply, nullptr, this, nullptr);
        m_probeReply->abort();
        delete m_probeReply;
        m_probeReply = nullptr;
    }
    // Failures that hold for this run only must not block the next one.
    dropRunMarkers();
    m_pending.clear();
    m_attempts.clear();
    if (target)
        moveToThread(target);
}

void CVGNetwork::addTask(const QString &url, const QString &fileName)
{
    emit signalAddTask(url, fileName);
}

void CVGNetwork::netStatusChange(bool available)
{
    emit signalNetStatusChange(available);
}

void CVGNetwork::setNetCacheHost(const QString &value)
{
    // One copy under a lock for both threads: a queued copy for the download
    // thread was freed by whichever thread let it go last, through Qt's own
    // reference count, a hand-over ThreadSanitizer cannot see.
    std::lock_guard<std::mutex> lock(m_cacheHostLock);
    m_cacheHost = value;
}

QString CVGNetwork::getNetCacheHost() const
{
    std::lock_guard<std::mutex> lock(m_cacheHostLock);
    return m_cacheHost;
}

QString CVGNetwork::partialName(const QString &fileName) const
{
    return fileName + QLatin1Char('.') + m_partialSuffix;
}

void CVGNetwork::emitTasks()
{
    emit signalNetTasks(m_pending.size(), m_queue.size(), m_active.size());
}

void CVGNetwork::slotAddTask(const QString &url, const QString &fileName)
{
    if (fileName.isEmpty()) {
        qDebug() << "CVGNetwork: no local file name for" << url;
        return;
    }
    // An existing file is cached already, or the empty file of a failure;
    // only the marker of an earlier run's transient failure gives way.
    if ((QFile::exists(fileName) && !takeStaleMarker(fileName)) || m_pending.contains(fileName))
        return;
    m_pending.insert(fileName, 0);
    m_queue.append(Task{url, fileName, QString(), QDeadlineTimer(0)});
    emitTasks();
    processJob();
}

bool CVGNetwork::processJob()
{
    if (m_queue.isEmpty() || m_active.size() >= m_jobLimit || !m_online)
        return false;
    // First in, first out, among the tasks whose back-off has ended.
    qint64 wait = -1;
    for (int i = 0; i < m_queue.size(); ++i) {
        const qint64 left = m_queue.at(i).notBefore.remainingTime();
        if (left == 0) {
            const Task task = m_queue.takeAt(i);
            addJob(task.url, task.fileName, task.mainFile);
            return true;
        }
        if (wait < 0 || left < wait)
            wait = left;
    }
    m_retryTimer->start(int(qMin<qint64>(wait, INT_MAX)));
    return false;
}

void CVGNetwork::slotRetryDue()
{
    while (processJob()) {
    }
}

void CVGNetwork::addJob(const QString &url, const QString &fileName, const QString &mainFile,
                        const QUrl &address, int redirects)
{
    QNetworkReply *reply = get(QNetworkRequest(address.isEmpty() ? QUrl(url) : address));
    const bool ext = !mainFile.isEmpty();
    reply->setProperty("fileObject", 0);
    reply->setProperty("url", url);
    reply->setProperty("redirects", redirects);
    reply->setProperty("fileNameComplite", fileName);
    reply->setProperty("fileNameInComplite", partialName(fileName));
    reply->setProperty("fileNameExtComplite", ext ? mainFile : QString());
    reply->setProperty("fileNameExtInComplite", ext ? partialName(mainFile) : QString());
    reply->setProperty("ext", ext);
    connect(reply, &QNetworkReply::finished, this, &CVGNetwork::slotReplayFinished);
    connect(reply, &QIODevice::readyRead, this, &CVGNetwork::slotReplayReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &CVGNetwork::slotReplayUpdateDataReadProgress);
    m_active.append(reply);
    emitTasks();
}

void CVGNetwork::slotCheckNetStatus()
{
    if (m_probeReply)
        return;
    m_probeReply = head(QNetworkRequest(QUrl(getNetCacheHost())));
    connect(m_probeReply, &QNetworkReply::finished, this, &CVGNetwork::slotReplayFinished);
    connect(m_probeReply, &QIODevice::readyRead, this, &CVGNetwork::slotReplayReadyRead);
    connect(m_probeReply, &QNetworkReply::downloadProgress,
            this, &CVGNetwork::slotReplayUpdateDataReadProgress);
}

void CVGNetwork::slotReplayUpdateDataReadProgress(qint64 bytesRead, qint64 totalBytes)
{
    emit signalNetProgress(bytesRead, totalBytes);
}

void CVGNetwork::slotReplayReadyRead()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    if (!m_active.contains(reply) || isRedirect(reply)) {
        reply->readAll();
        return;
    }
    if (!writeAvailable(reply)) {
        // Ends in slotReplayFinished (abort emits finished), which fails the task.
        reply->setProperty("writeFailed", true);
        reply->abort();
    }
}

bool CVGNetwork::writeAvailable(QNetworkReply *reply)
{
    QFile *file = partialFile(reply);
    if (!file) {
        file = new QFile(reply->property("fileNameInComplite").toString());
        // Unbuffered, so a full disk shows at the write that hits it.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            qDebug() << "CVGNetwork: cannot create" << file->fileName() << file->errorString();
            delete file;
            reply->readAll();
            return false;
        }
        reply->setProperty("fileObject", QVariant::fromValue<QObject *>(file));
    }
    const QByteArray data = reply->readAll();
    if (file->write(data) != data.size()) {
        qDebug() << "CVGNetwork: cannot write" << file->fileName() << file->errorString();
        return false;
    }
    return true;
}

bool CVGNetwork::closePartial(QNetworkReply *reply)
{
    QFile *file = partialFile(reply);
    if (!file)
        return false;
    file->close();
    const bool ok = file->error() == QFileDevice::NoError;
    delete file;
    reply->setProperty("fileObject", 0);
    return ok;
}

void CVGNetwork::dropPartial(QNetworkReply *reply)
{
    closePartial(reply);
    QFile::remove(reply->property("fileNameInComplite").toString());
}

void CVGNetwork::slotReplayFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    if (reply == m_probeReply) {
        probeFinished(reply);
        return;
    }
    if (!m_active.removeOne(reply))
        return;

    const Task task{reply->property("url").toString(), reply->property("fileNameComplite").toString(),
                    reply->property("fileNameExtComplite").toString(), QDeadlineTimer(0)};
    const QNetworkReply::NetworkError error = reply->error();
    const bool writeFailed = reply->property("writeFailed").toBool();
    const bool redirected = isRedirect(reply);

    if (!writeFailed && error == QNetworkReply::NoError && redirected && followRedirect(reply, task))
        return;

    bool complete = false;
    if (!writeFailed && error == QNetworkReply::NoError && !redirected) {
        // Creates the partial file of an empty body too.
        complete = writeAvailable(reply) && closePartial(reply);
    }
    if (!complete)
        dropPartial(reply);
    reply->close();
    reply->deleteLater();

    if (complete) {
        m_attempts.remove(task.fileName);
        publish(task);
    } else if (writeFailed || error == QNetworkReply::NoError) {
        // A local file that cannot be written: the next run may succeed.
        if (redirected) {
            // A redirect refused by followRedirect.
            failTask(task, true);
        } else {
            failTask(task, false);
        }
    } else {
        const Failure failure = failureOf(error);
        if (failure == DefiniteFailure) {
            failTask(task, true);
        } else {
            if (failure == NetworkFailure)
                goOffline();
            const int attempt = ++m_attempts[task.fileName];
            if (attempt >= kMaxAttempts) {
                qDebug() << "CVGNetwork: giving up" << task.url << "after" << attempt << "tries:"
                         << reply->errorString();
                failTask(task, false);
            } else {
                retryLater(task, attempt);
            }
        }
    }
    emitTasks();
    processJob();
}

bool CVGNetwork::followRedirect(QNetworkReply *reply, const Task &task)
{
    const QUrl from = reply->url();
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    const QUrl target = from.resolved(location);
    const int redirects = reply->property("redirects").toInt() + 1;
    const QString scheme = target.scheme().toLower();
    const char *refusal = nullptr;
    if (location.isEmpty() || !target.isValid())
        refusal = "no target";
    else if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || target.host().isEmpty())
        refusal = "not to a web address";
    else if (scheme == QLatin1String("http") && from.scheme().toLower() == QLatin1String("https"))
        refusal = "from https to http";
    else if (redirects > kMaxRedirects)
        refusal = "too many redirects";
    if (refusal) {
        qDebug() << "CVGNetwork: redirect not followed for" << task.url << "to" << location << refusal;
        return false;
    }
    // This hop's request ends here and the next one takes its place.
    dropPartial(reply);
    reply->close();
    reply->deleteLater();
    addJob(task.url, task.fileName, task.mainFile, target, redirects);
    return true;
}

void CVGNetwork::probeFinished(QNetworkReply *reply)
{
    m_probeReply = nullptr;
    reply->deleteLater();
    // The products host answers the probe with 404 when it is reachable;
    // anything else, a success included, means offline.
    const bool online = reply->error() == QNetworkReply::ContentNotFoundError;
    if (online == m_online) {
        if (m_firstReport)
            emit signalNetStatusChange(m_online);
    } else {
        m_online = online;
        if (online)
            processJob();
        emit signalNetStatusChange(online);
    }
    m_firstReport = false;
}

void CVGNetwork::goOffline()
{
    if (m_online)
        emit signalNetStatusChange(false);
    m_online = false;
}

void CVGNetwork::retryLater(const Task &task, int attempt)
{
    Task again = task;
    again.notBefore = QDeadlineTimer(qint64(m_timing.retryDelayMs) << qMin(attempt - 1, 16));
    m_queue.append(again);
}

void CVGNetwork::failTask(const Task &task, bool forGood)
{
    m_attempts.remove(task.fileName);
    if (!task.mainFile.isEmpty()) {
        // The mask failed: the PNG goes out alone, and no mask file is made.
        moveIntoPlace(partialName(task.mainFile), task.mainFile, false);
        m_pending.remove(task.mainFile);
        return;
    }
    m_pending.remove(task.fileName);
    // The empty file tells the waiting readers that the download failed.
    if (forGood)
        markFailedForGood(task.fileName);
    else
        markFailedForThisRun(task.fileName);
}

void CVGNetwork::publish(const Task &task)
{
    if (!task.mainFile.isEmpty()) {
        // Mask first: a reader that finds the PNG finds its mask too.
        moveIntoPlace(partialName(task.fileName), task.fileName, true);
        moveIntoPlace(partialName(task.mainFile), task.mainFile, false);
        m_pending.remove(task.mainFile);
        return;
    }
    if (addressSuffix(task.url).compare(QLatin1String(kPngSuffix), Qt::CaseInsensitive) != 0) {
        moveIntoPlace(partialName(task.fileName), task.fileName, false);
        m_pending.remove(task.fileName);
        return;
    }
    // A PNG waits under its partial name, still pending, until its mask was tried.
    const QString url = task.url.left(task.url.lastIndexOf(QLatin1Char('.'))) + QLatin1String(kMaskSuffix);
    addJob(url, maskFileName(task.fileName), task.fileName);
}

void CVGNetwork::slotSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    Q_UNUSED(reply)
    // Not ignored: a certificate that does not verify fails the download.
    QStringList texts;
    for (const QSslError &error : errors)
        texts << error.errorString();
    qDebug() << "One or more SSL errors has occurred:" << texts.join(QStringLiteral(", "));
}

void CVGNetwork::slotAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    Q_UNUSED(reply)
    authenticator->setUser(QString());
    authenticator->setPassword(QString());
}
