#include "launcher_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

namespace {

const QString kPages = QStringLiteral(PB_SOURCE_DIR "/tests/launcher/pages/");

} // namespace

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitForFile(const QString &path, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(path) && clock.elapsed() < waitMs) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return QFile::exists(path);
}

LauncherRun::LauncherRun()
    : m_env(QProcessEnvironment::systemEnvironment())
{
    if (!m_temp.isValid())
        return;
    m_appDir = m_temp.path() + QStringLiteral("/app");
    const QString bin = m_temp.path() + QStringLiteral("/bin");
    if (!QDir().mkpath(m_appDir + QStringLiteral("/Interface")) || !QDir().mkpath(bin))
        return;
    if (!QFile::copy(QStringLiteral(PB_BIN_DIR "/launcher"), path(QStringLiteral("launcher"))))
        return;

    const QString opener = bin + QStringLiteral("/xdg-open");
    QFile script(opener);
    if (!script.open(QIODevice::WriteOnly))
        return;
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + QFile::encodeName(m_temp.path()) + "/opened.txt\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    m_env.insert(QStringLiteral("PATH"), bin + ':' + m_env.value(QStringLiteral("PATH")));
    // Keep the desktop detection generic so the opener above is the one asked.
    m_env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    m_env.remove(QStringLiteral("DESKTOP_SESSION"));
    m_env.remove(QStringLiteral("BROWSER"));
    m_env.remove(QStringLiteral("DEFAULT_BROWSER"));
    m_valid = true;
}

QString LauncherRun::interfaceUrl(const QString &page) const
{
    return QUrl::fromLocalFile(path(QStringLiteral("Interface/") + page)).toString();
}

void LauncherRun::addPage(const QString &fixture, const QString &asName)
{
    writeFile(QStringLiteral("Interface/") + asName, readAll(kPages + fixture));
    if (!QFile::exists(path(QStringLiteral("Interface/harness.js"))))
        writeFile(QStringLiteral("Interface/harness.js"), readAll(kPages + QStringLiteral("harness.js")));
}

void LauncherRun::writeFile(const QString &relative, const QByteArray &bytes, bool executable)
{
    QFile file(path(relative));
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

void LauncherRun::setParams(QJsonObject params)
{
    params.insert(QStringLiteral("dir"), m_appDir);
    writeFile(QStringLiteral("Interface/params.js"),
              "var params = " + QJsonDocument(params).toJson(QJsonDocument::Compact) + ";\n");
}

bool LauncherRun::run(int limitMs)
{
    return runUntil(QRegularExpression(), 0, limitMs);
}

bool LauncherRun::runUntil(const QRegularExpression &pattern, int count, int limitMs)
{
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(m_appDir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (m_fileSizeLimit > 0) {
        const QString limit = QStringLiteral("ulimit -f %1; trap '' XFSZ; exec \"$0\"").arg(m_fileSizeLimit);
        process.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), limit, path(QStringLiteral("launcher"))});
    } else {
        process.start(path(QStringLiteral("launcher")), QStringList());
    }
    if (!process.waitForStarted(10000)) {
        m_output = QStringLiteral("launcher did not start: ") + process.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    bool flagged = count <= 0;
    bool finished = false;
    while (!finished && clock.elapsed() < limitMs) {
        finished = process.waitForFinished(50);
        output += process.readAll();
        if (!flagged && QString::fromUtf8(output).count(pattern) >= count) {
            writeFile(QStringLiteral("quit.flag"), "1");
            flagged = true;
        }
    }
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
        output += process.readAll();
    }
    m_output = QString::fromUtf8(output);
    if (!finished)
        m_output += QStringLiteral("\n[killed after %1 ms]").arg(limitMs);
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QJsonObject LauncherRun::findings(const QString &name) const
{
    return QJsonDocument::fromJson(readAll(path(name))).object();
}

QStringList LauncherRun::opened(int count, int waitMs) const
{
    const QString file = m_temp.path() + QStringLiteral("/opened.txt");
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const QStringList lines = QString::fromUtf8(readAll(file)).split('\n', Qt::SkipEmptyParts);
        if (lines.size() >= count || clock.elapsed() >= waitMs)
            return lines;
        QThread::msleep(20);
    }
}

HttpServer::HttpServer(bool tls)
    : m_tls(tls)
{
    const QString record = m_temp.path() + QStringLiteral("/requests.jsonl");
    const QString files = m_temp.path() + QStringLiteral("/files");
    QStringList args{QStringLiteral(PB_SOURCE_DIR "/tests/launcher/http_server.py"), record, files};
    if (!QDir().mkpath(files))
        return;
    if (tls) {
        const QString cert = m_temp.path() + QStringLiteral("/cert.pem");
        const QString key = m_temp.path() + QStringLiteral("/key.pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return;
        args << cert << key;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(PB_PYTHON3), args);
    if (!m_process.waitForStarted(10000))
        return;
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine() && clock.elapsed() < 10000)
        m_process.waitForReadyRead(200);
    const QByteArray line = m_process.readLine().trimmed();
    if (line.startsWith("PORT "))
        m_port = line.mid(5).toInt();
}

HttpServer::~HttpServer()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString HttpServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_tls ? "https" : "http").arg(m_port).arg(path);
}

void HttpServer::addFile(const QString &name, const QByteArray &bytes)
{
    QFile file(m_temp.path() + QStringLiteral("/files/") + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QList<QJsonObject> HttpServer::requests() const
{
    QList<QJsonObject> out;
    const QList<QByteArray> lines = readAll(m_temp.path() + QStringLiteral("/requests.jsonl")).split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

::testing::AssertionResult runPage(LauncherRun &run, QJsonObject &findings)
{
    if (!run.run())
        return ::testing::AssertionFailure() << run.output().toStdString();
    findings = run.findings();
    if (findings.contains(QLatin1String("error")))
        return ::testing::AssertionFailure() << "page: " << text(findings, "error").toStdString();
    return ::testing::AssertionSuccess();
}

QString text(const QJsonObject &findings, const char *key)
{
    return findings.value(QLatin1String(key)).toString();
}

QString closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}
