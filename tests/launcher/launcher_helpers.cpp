#include "testpaths.h"
#include "launcher_helpers.h"

#include "common/testtime.h"
#include "tools/waituntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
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
    return waitUntil([&] { return QFile::exists(path); }, waitMs, 20000);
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
    if (!process.waitForStarted(scaledMs(10000))) {
        m_output = QStringLiteral("launcher did not start: ") + process.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    bool flagged = count <= 0;
    bool finished = false;
    while (!finished && clock.elapsed() < scaledMs(limitMs)) {
        finished = process.waitForFinished(50);
        output += process.readAll();
        if (!flagged && QString::fromUtf8(output).count(pattern) >= count) {
            writeFile(QStringLiteral("quit.flag"), "1");
            flagged = true;
        }
    }
    if (!finished) {
        process.kill();
        process.waitForFinished(scaledMs(5000));
        output += process.readAll();
    }
    m_output = QString::fromUtf8(output);
    if (!finished)
        m_output += QStringLiteral("\n[killed after %1 ms]").arg(scaledMs(limitMs));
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
        if (lines.size() >= count || clock.elapsed() >= scaledMs(waitMs))
            return lines;
        QThread::msleep(20);
    }
}

HttpServer::HttpServer(bool tls)
    : m_tls(tls)
{
    if (!m_temp.isValid() || !m_server.start(tls ? QStringList{QStringLiteral("--https")} : QStringList()))
        return;
    const auto text = [](int status, const QString &type, const QString &body) {
        return QJsonObject{{QStringLiteral("status"), status},
                           {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), type}}},
                           {QStringLiteral("body"), body}};
    };
    const QString plain = QStringLiteral("text/plain");
    const QString html = QStringLiteral("text/html");
    QJsonObject remote = text(200, html, QString());
    remote.remove(QStringLiteral("body"));
    remote.insert(QStringLiteral("body_file"), kPages + QStringLiteral("remote.html"));
    const QList<QPair<QString, QJsonObject>> routes = {
        {QStringLiteral("/ok"), text(200, plain, QStringLiteral("ok"))},
        {QStringLiteral("/missing"), text(404, plain, QStringLiteral("not here"))},
        {QStringLiteral("/cyrillic"),
         text(200, QStringLiteral("text/plain; charset=utf-8"), QStringLiteral("Привет, мир: ёЁ"))},
        {QStringLiteral("/empty"), text(200, plain, QString())},
        {QStringLiteral("/feedback"), text(200, plain, QStringLiteral("thanks"))},
        {QStringLiteral("/remote.html"), remote},
        {QStringLiteral("/nav.html"), text(200, html, QStringLiteral("<html><body>navigated</body></html>"))},
        {QStringLiteral("/silent"), QJsonObject{{QStringLiteral("hang"), true}}},
    };
    for (const auto &route : routes) {
        if (!m_server.route(route.first, route.second))
            return;
    }
    m_valid = true;
}

QString HttpServer::url(const QString &path) const
{
    return m_tls ? m_server.httpsUrl(path) : m_server.url(path);
}

void HttpServer::addFile(const QString &name, const QByteArray &bytes)
{
    const QString file = m_temp.path() + QLatin1Char('/') + name;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << file.toStdString();
        return;
    }
    const QString type = name.endsWith(QLatin1String(".html")) ? QStringLiteral("text/html")
                                                               : QStringLiteral("application/zip");
    const QJsonObject answer{{QStringLiteral("body_file"), file},
                             {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), type}}}};
    m_server.route(QStringLiteral("/files/") + name, answer);
    QJsonObject cut = answer;
    cut.insert(QStringLiteral("drop_after"), bytes.size() / 2);
    m_server.route(QStringLiteral("/cut/") + name, cut);
}

QList<QJsonObject> HttpServer::requests() const
{
    QList<QJsonObject> out;
    for (QJsonObject request : m_server.requests()) {
        request.insert(QStringLiteral("path"), request.value(QStringLiteral("target")));
        out << request;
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

