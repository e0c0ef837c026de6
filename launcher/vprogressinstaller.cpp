/*
 * A progress bar that downloads one update package, checks it against a SHA-256 digest and then
 * hands it to an unpacking thread. The constructor reads the embedding arguments and starts the
 * GET. readBody() feeds every chunk both to the hash and to a QSaveFile, and transferFinished()
 * decides the outcome and calls isDownloaded(). After a good download the bar is reset to count
 * unpacked entries, advancing on each unzipped signal. Progress steps rewrite the package's update
 * report under the GUID.
 */
#include "vprogressinstaller.h"

#include "csignal.h"
#include "packagerules.h"
#include "updatereport.h"
#include "vunzupthread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <limits>

namespace {

int clampToInt(qint64 value)
{
    // -1 becomes 0, and a value above INT_MAX becomes INT_MAX.
    return int(qBound<qint64>(0, value, std::numeric_limits<int>::max()));
}

} // namespace

vProgressInstaller::vProgressInstaller(const QUrl &url, const QStringList &argumentNames,
                                       const QStringList &argumentValues, QWidget *parent)
    : QProgressBar(parent)
    , m_http(new QNetworkAccessManager)
{
    if (_signal)
        _signal->startDownload(url.toString());
    setRange(0, 100);
    setValue(0);

    int width = 0;
    int height = 0;
    QString to;
    QString digest;
    // Names and values pair by position, and extra entries of the longer list are ignored. Unknown
    // names are skipped. A repeated "guid" is appended to what came before, while any other
    // repeated name keeps its last value.
    for (int i = 0; i < argumentNames.size() && i < argumentValues.size(); ++i) {
        const QString &name = argumentNames.at(i);
        const QString &value = argumentValues.at(i);
        if (name == QLatin1String("width"))
            width = value.toInt();
        else if (name == QLatin1String("height"))
            height = value.toInt();
        else if (name == QLatin1String("to"))
            to = value;
        else if (name == QLatin1String("guid"))
            m_guid += value;
        else if (name == QLatin1String("sha256"))
            digest = value;
    }
    // An empty m_digest makes startDownload refuse, so no package is fetched without a digest.
    m_digest = parseSha256(digest);

    const QString programFolder = QCoreApplication::applicationDirPath();
    QString folder = programFolder;
    // "to" counts only when it names an existing folder, taken relative to the program folder;
    // otherwise the package lands in the program folder.
    if (!to.isEmpty()) {
        const QString named = QDir::cleanPath(QDir(programFolder).filePath(to));
        if (QFileInfo(named).isDir())
            folder = named;
    }
    setMaximumWidth(width);
    setMaximumHeight(height);
    // A refusal only logs a warning: the bar stays at 0 and no request is made.
    startDownload(url, folder);
}

vProgressInstaller::~vProgressInstaller()
{
    // The unpacking thread is stopped and deleted before the reply, the manager and the file go.
    if (m_thread) {
        m_thread->stop();
        delete m_thread;
    }
    if (m_reply) {
        // Disconnecting first keeps the finished signal that abort sends from reaching
        // transferFinished during destruction.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    // Deleting the manager also deletes any reply it still owns.
    delete m_http;
    discardFile();
    if (_signal)
        _signal->isDownloaded(QStringLiteral("undefined"));
}

void vProgressInstaller::refuse(const QString &why)
{
    qWarning().noquote() << "vProgressInstaller: download refused:" << why;
}

void vProgressInstaller::startDownload(const QUrl &url, const QString &folder)
{
    const QString name = packageFileName(url);
    if (name.isEmpty()) {
        refuse(QStringLiteral("no usable file name in ") + url.toString());
        return;
    }
    if (m_digest.isEmpty()) {
        refuse(QStringLiteral("no valid \"sha256\" digest for ") + url.toString());
        return;
    }
    QString why;
    const QUrl request = packageRequestUrl(url, &why);
    if (request.isEmpty()) {
        refuse(why + QStringLiteral(": ") + url.toString());
        return;
    }

    // The bytes go to a temporary file beside the target, which takes the
    // target's name only once the digest matched.
    m_targetPath = folder + QLatin1Char('/') + name;
    m_file = new QSaveFile(m_targetPath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        discardFile();
        refuse(QStringLiteral("cannot write ") + m_targetPath);
        return;
    }

    QNetworkRequest get(request);
    // A redirect is not followed, and its reply goes through the same checks in transferFinished.
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No ignoreSslErrors anywhere: a certificate error fails the transfer.
    m_reply = m_http->get(get);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // An unknown total (-1) shows as 0, the busy bar.
        updateDataReadProgress(clampToInt(received), clampToInt(total));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &vProgressInstaller::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &vProgressInstaller::transferFinished);
}

void vProgressInstaller::readBody()
{
    // After a write error m_writeFailed drops every further chunk.
    if (!m_reply || !m_file || m_writeFailed)
        return;
    const QByteArray bytes = m_reply->readAll();
    // The hash takes the same bytes as the file, so the digest check covers exactly what was
    // saved.
    m_hash.addData(bytes);
    if (m_file->write(bytes) != bytes.size()) {
        m_writeFailed = true;
        m_reply->abort();
    }
}

void vProgressInstaller::updateDataReadProgress(int bytesRead, int totalBytes)
{
    // A total of 0, with the minimum also 0, shows QProgressBar's busy indicator.
    setMaximum(totalBytes);
    setValue(bytesRead);
    writeUpdateReport(QCoreApplication::applicationDirPath(), m_guid, UpdateStage::Load, bytesRead, totalBytes);
}

void vProgressInstaller::transferFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || !m_file)
        return;
    // Drains any bytes still buffered when finished arrives.
    readBody();
    reply->deleteLater();
    // Cleared before the checks, so the destructor no longer aborts a finished reply.
    m_reply = nullptr;

    // A missing status, for example when no connection was made, reads 0, and the error check
    // below then decides.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString why;
    // The first failing check names the reason. commit() runs only when all others passed, so a
    // bad download never takes the target's name.
    if (m_writeFailed)
        why = QStringLiteral("cannot write ") + m_targetPath;
    else if (status >= 400)
        why = QStringLiteral("HTTP status %1").arg(status);
    else if (reply->error() != QNetworkReply::NoError)
        why = reply->errorString();
    else if (m_hash.result() != m_digest)
        why = QStringLiteral("the downloaded bytes do not match the \"sha256\" digest");
    else if (!m_file->commit())
        why = QStringLiteral("cannot write ") + m_targetPath;
    if (!why.isEmpty())
        qWarning().noquote() << "vProgressInstaller: download failed:" << reply->url().toString() << why;
    // The argument is true when the download failed.
    isDownloaded(!why.isEmpty());
}

void vProgressInstaller::discardFile()
{
    // An uncommitted save file takes its temporary file with it.
    delete m_file;
    m_file = nullptr;
}

void vProgressInstaller::isDownloaded(bool sucess)
{
    // After a commit, deleting m_file leaves the saved file alone; after a failure it removes the
    // partial temporary file.
    discardFile();
    // A failed download ends here, with the bar left where it stood.
    if (sucess)
        return;
    setValue(maximum());
    writeUpdateReport(QCoreApplication::applicationDirPath(), m_guid, UpdateStage::Done, maximum(), maximum());

    m_thread = new vUnzupThread(m_targetPath, m_guid);
    // The range becomes the number of entries, so 12 entries give 0 to 12, with one step per
    // unzipped signal.
    setRange(0, m_thread->entryList().size());
    setValue(0);
    connect(m_thread, &vUnzupThread::unzipped, this, &vProgressInstaller::incrementValue);
    m_thread->start(QThread::InheritPriority);
}

void vProgressInstaller::incrementValue()
{
    setValue(value() + 1);
    // repaint draws the bar now instead of at the next paint event.
    repaint();
    if (m_thread)
        m_thread->reportProgress(value(), maximum());
}
