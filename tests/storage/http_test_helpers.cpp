/*
 * Starts the loopback test server as a child Python process and talks to it over its standard
 * streams, with one compact JSON object per line in each direction. start reads the server's first
 * line, which holds its listening ports, its HTTPS port and its certificate path. It keeps that
 * line in m_info for url, httpsUrl and certificate. Every later exchange goes through command,
 * which writes one line and then blocks for one answer line, so calls must strictly alternate. The
 * request queries fetch the server's whole log and filter it on the client side.
 */
#include "http_test_helpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonValue>
#include <QThread>

#include <gtest/gtest.h>

namespace httptest {

// Polls done between short event-loop slices, so queued signals and timers reach the test. The 2
// ms sleep keeps the loop from spinning. Answers false once more than ms have passed and done
// still fails.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

TestHttpServer::~TestHttpServer()
{
    // There is nothing to stop if start failed or was never called.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();  // the server quits when stdin closes
    // Gives the server 3 s to leave on its own before killing it, so a hung server cannot hang the
    // test's end.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool TestHttpServer::start(const QStringList &arguments)
{
    // The server's stderr goes straight to the test's own output, while stdout stays readable for
    // the JSON answers.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(PB_PYTHON3),
                    QStringList{QStringLiteral(PB_SOURCE_DIR "/tests/tools/http_test_server.py")} + arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    // The server's first line is its startup info. If nothing comes within 10 s it is an empty
    // object with no "ports", so start answers false.
    m_info = readLine();
    return !m_info.value(QStringLiteral("ports")).toArray().isEmpty();
}

QJsonObject TestHttpServer::command(const QJsonObject &cmd)
{
    m_process.write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
    m_process.waitForBytesWritten(5000);
    return readLine();
}

void TestHttpServer::route(const QString &path, QJsonObject answer)
{
    answer.insert(QStringLiteral("cmd"), QStringLiteral("route"));
    answer.insert(QStringLiteral("path"), path);
    EXPECT_TRUE(command(answer).value(QStringLiteral("ok")).toBool()) << path.toStdString();
}

QString TestHttpServer::url(const QString &path, int listener) const
{
    // listener indexes the "ports" array, so 1 names the second listener of a server started with
    // "--listeners 2".
    const int port = m_info.value(QStringLiteral("ports")).toArray().at(listener).toInt();
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

QString TestHttpServer::httpsUrl(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_info.value(QStringLiteral("https_port")).toInt()).arg(path);
}

QString TestHttpServer::certificate() const
{
    return m_info.value(QStringLiteral("cert")).toString();
}

QJsonArray TestHttpServer::log()
{
    return command({{QStringLiteral("cmd"), QStringLiteral("log")}}).value(QStringLiteral("log")).toArray();
}

QJsonObject TestHttpServer::stats()
{
    return command({{QStringLiteral("cmd"), QStringLiteral("stats")}});
}

QList<QJsonObject> TestHttpServer::requests(const QString &method, const QString &path)
{
    QList<QJsonObject> found;
    // Each call asks for the whole log afresh, so results cover every request since the server
    // started, across all tests' steps.
    for (const QJsonValue &v : log()) {
        const QJsonObject e = v.toObject();
        if (e.value(QStringLiteral("method")).toString() == method
            && (path.isEmpty() || e.value(QStringLiteral("path")).toString() == path))
            found << e;
    }
    return found;
}

int TestHttpServer::count(const QString &method, const QString &path)
{
    return requests(method, path).size();
}

QJsonObject TestHttpServer::readLine()
{
    // Waits in 10 s steps until a whole line is buffered. A timeout answers an empty object, which
    // callers read as false, 0 or an empty array.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000))
            return QJsonObject();
    }
    // A line that is not a JSON object also yields an empty object.
    return QJsonDocument::fromJson(m_process.readLine()).object();
}

} // namespace httptest
