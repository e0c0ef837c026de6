/*
 * Runs a loopback HTTP server as a child process of the interpreter named by PB_PYTHON3 and talks
 * to it by line-based JSON. start launches it and reads the first line, which holds the ports.
 * Each command writes one compact JSON line to the server's stdin and reads one line back. URLs
 * are built from the recorded ports, and request queries filter the server's log. stop closes
 * stdin, waits, and kills the process if it has not ended within three scaled seconds.
 */
#include "httptestserver.h"

#include "../common/testtime.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {
// Limit for each wait on the process, scaled by scaledMs.
const int kAnswerWaitMs = 10000;
} // namespace

HttpTestServer::~HttpTestServer()
{
    stop();
}

bool HttpTestServer::start(const QStringList &arguments)
{
    // The server's stderr goes to the test output, leaving stdout for protocol lines only.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(PB_PYTHON3), QStringList{QStringLiteral(PB_HTTP_TEST_SERVER)} + arguments);
    if (!m_process.waitForStarted(scaledMs(kAnswerWaitMs)))
        return false;
    // The first line names the ports, written once the server listens.
    m_info = readLine();
    // readLine gives an empty object on timeout, so a server that never listens makes start return
    // false.
    return !m_info.value(QStringLiteral("ports")).toArray().isEmpty();
}

bool HttpTestServer::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

void HttpTestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    // The process is expected to end once its input closes. It is killed if it is still running
    // after the wait.
    if (!m_process.waitForFinished(scaledMs(3000))) {
        m_process.kill();
        m_process.waitForFinished(scaledMs(3000));
    }
}

QJsonObject HttpTestServer::command(const QJsonObject &cmd)
{
    m_process.write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
    // Waits until the command is written, then readLine blocks for the reply.
    m_process.waitForBytesWritten(scaledMs(kAnswerWaitMs));
    return readLine();
}

bool HttpTestServer::route(const QString &path, QJsonObject answer)
{
    answer.insert(QStringLiteral("cmd"), QStringLiteral("route"));
    answer.insert(QStringLiteral("path"), path);
    const bool ok = command(answer).value(QStringLiteral("ok")).toBool();
    EXPECT_TRUE(ok) << "route " << path.toStdString();
    return ok;
}

QString HttpTestServer::url(const QString &path, int listener) const
{
    const int port = m_info.value(QStringLiteral("ports")).toArray().at(listener).toInt();
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

QString HttpTestServer::httpsUrl(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_info.value(QStringLiteral("https_port")).toInt()).arg(path);
}

QString HttpTestServer::certificate() const
{
    return m_info.value(QStringLiteral("cert")).toString();
}

// Binding port 0 gets a free port. Closing it at once leaves nothing listening there, so
// connections to the URL are expected to be refused.
QString HttpTestServer::refusingUrl(const QString &path)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

QJsonArray HttpTestServer::log()
{
    return command({{QStringLiteral("cmd"), QStringLiteral("log")}}).value(QStringLiteral("log")).toArray();
}

QJsonObject HttpTestServer::stats()
{
    return command({{QStringLiteral("cmd"), QStringLiteral("stats")}});
}

// An empty method or path matches every entry. count uses this to tally matching log entries.
QList<QJsonObject> HttpTestServer::requests(const QString &method, const QString &path)
{
    QList<QJsonObject> found;
    for (const QJsonValue &v : log()) {
        const QJsonObject e = v.toObject();
        if ((method.isEmpty() || e.value(QStringLiteral("method")).toString() == method)
            && (path.isEmpty() || e.value(QStringLiteral("path")).toString() == path))
            found << e;
    }
    return found;
}

int HttpTestServer::count(const QString &method, const QString &path)
{
    return requests(method, path).size();
}

QJsonObject HttpTestServer::readLine()
{
    // One waitForReadyRead may bring only part of a line, so it loops until a whole line is there.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(scaledMs(kAnswerWaitMs)))
            return QJsonObject();
    }
    return QJsonDocument::fromJson(m_process.readLine()).object();
}
