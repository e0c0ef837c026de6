// Network slots of the bridge: address check, form post, multipart feedback post.
// Each call blocks the page in a local event loop until the answer is there or
// the time limit runs out.
#include "rezuvozadiz.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

const char kBoundary[] = "----WebKitFormBoundaryhfKAtuHulHim9uqT";

// Milliseconds a request may take; LAUNCHER_NET_TIMEOUT_MS overrides the 30 s.
int requestTimeLimit()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("LAUNCHER_NET_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : 30000;
}

// Runs a local loop until `reply` finishes. A reply still running when the time
// limit passes (or when the application quits the loop) is aborted; the result
// says whether it finished on its own.
bool waitForReply(QNetworkReply *reply, QEventLoop::ProcessEventsFlags flags)
{
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(requestTimeLimit());
        loop.exec(flags);
    }
    if (reply->isFinished())
        return true;
    reply->abort();
    return false;
}

// One form field (or header) line of the multipart body; texts travel as Latin-1.
void appendLine(QByteArray &body, const QString &text)
{
    body += text.toLatin1();
    body += '\n';
}

} // namespace

QString REzuvoZadiz::net_check_url(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.head(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
    const bool finished = waitForReply(reply, QEventLoop::AllEvents);
    return finished && reply->error() == QNetworkReply::NoError ? QStringLiteral("OK") : QStringLiteral("ERR");
}

QString REzuvoZadiz::net_send_post(const QString &url, const QString &data)
{
    const int nul = data.indexOf(QChar(0));
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return postAndWait(request, (nul < 0 ? data : data.left(nul)).toUtf8());
}

QString REzuvoZadiz::net_send_feedback(const QString &url, const QString &data, const QString &filename)
{
    const QString boundaryLine = QStringLiteral("--") + QLatin1String(kBoundary);
    QByteArray body;
    for (const QString &field : data.split(QLatin1Char('&'))) {
        const QStringList parts = field.split(QLatin1Char('='));
        appendLine(body, boundaryLine);
        appendLine(body, QStringLiteral("Content-Disposition: form-data; name=\"%1\"").arg(parts.at(0)));
        appendLine(body, QString());
        appendLine(body, parts.size() > 1 ? parts.at(1) : QString());
    }
    appendLine(body, boundaryLine);
    appendLine(body, QStringLiteral("Content-Disposition: form-data; name=\"attachment\"; filename=\"%1\"").arg(filename));
    appendLine(body, QStringLiteral("Content-Type: image/jpeg"));
    appendLine(body, QString());

    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("ERR: CAN NOT OPEN FILE");
    body += file.readAll();
    file.close();
    body += '\n';
    appendLine(body, boundaryLine + QLatin1String("--"));

    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("multipart/form-data; boundary=") + QLatin1String(kBoundary));
    return postAndWait(request, body);
}

QString REzuvoZadiz::postAndWait(const QNetworkRequest &request, const QByteArray &body)
{
    m_replyText = QLatin1String("");
    QNetworkReply *reply = m_network->post(request, body);
    // User input waits; timers, network and paint events go on.
    if (!waitForReply(reply, QEventLoop::ExcludeUserInputEvents)
        || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        // No answer from a server at all (refused, unreachable, out of time):
        // "" would read like an empty reply, so the page gets "ERR".
        return QStringLiteral("ERR");
    }
    // Read here rather than on finished(): a post the page starts during this
    // wait then cannot swap its answer with ours.
    m_reply = reply;
    getReplyFinished();
    return QString::fromUtf8(m_replyText.toLatin1());
}

void REzuvoZadiz::getReplyFinished()
{
    if (m_reply)
        m_replyText = latin1UpToZero(m_reply->readAll());
}
