// Runs the real launcher program with fixture pages, and a loopback HTTP server
// that records what it was sent.
#ifndef LAUNCHER_HELPERS_H
#define LAUNCHER_HELPERS_H

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "tools/httptestserver.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}

// A copy of build/bin/launcher in <temp>/app with its "Interface/" folder.
// A fake desktop opener (xdg-open) on PATH records what the launcher hands to
// the desktop instead of opening a browser.
class LauncherRun
{
public:
    LauncherRun();

    bool isValid() const { return m_valid; }
    QString dir() const { return m_appDir; }                 // the program's folder
    QString path(const QString &relative) const { return m_appDir + '/' + relative; }
    QString interfaceUrl(const QString &page) const;

    // Copies tests/launcher/pages/<fixture> into Interface/ as `asName`; the
    // shared page helpers come along.
    void addPage(const QString &fixture, const QString &asName = QStringLiteral("content.htm"));
    void writeFile(const QString &relative, const QByteArray &bytes, bool executable = false);
    // Interface/params.js: "var params = {...};", with "dir" set to dir().
    void setParams(QJsonObject params);
    void setEnv(const QString &name, const QString &value) { m_env.insert(name, value); }
    // Caps every file the program writes at `kib` KiB; a write past it fails
    // (EFBIG) instead of ending the program, like a full disk.
    void setFileSizeLimit(int kib) { m_fileSizeLimit = kib; }

    // Runs the program until it quits (killed after `limitMs`); true when it
    // ended by itself with exit code 0.
    bool run(int limitMs = 60000);
    // The same, but once the program's output has matched `pattern` `count`
    // times, creates the file "quit.flag" in dir() that a waiting page polls for.
    bool runUntil(const QRegularExpression &pattern, int count, int limitMs = 60000);
    QString output() const { return m_output; }

    // "findings.json" (or another file) written by the page, parsed.
    QJsonObject findings(const QString &name = QStringLiteral("findings.json")) const;
    // Arguments the fake desktop opener got, one per line, waiting up to `waitMs` for `count` of them.
    QStringList opened(int count = 0, int waitMs = 0) const;

private:
    QTemporaryDir m_temp;
    QString m_appDir;
    QProcessEnvironment m_env;
    QString m_output;
    int m_fileSizeLimit = 0;
    bool m_valid = false;
};

// The shared loopback test server set up with the answers the launcher's pages
// ask for: "/ok", "/missing", "/cyrillic", "/empty", "/feedback",
// "/remote.html", "/nav.html", and "/silent", which never answers. With `tls`
// its addresses are those of its HTTPS listener (a fresh self-signed certificate).
class HttpServer
{
public:
    explicit HttpServer(bool tls = false);

    bool isValid() const { return m_valid; }
    QString url(const QString &path = QString()) const;
    // Served as "/files/<name>", and as "/cut/<name>": the whole size announced,
    // half of it sent, then the connection closed.
    void addFile(const QString &name, const QByteArray &bytes);
    // Every request so far: method, path (with its query), headers (lower-case
    // names), body (bytes in base64).
    QList<QJsonObject> requests() const;

private:
    QTemporaryDir m_temp;
    mutable HttpTestServer m_server;
    bool m_tls = false;
    bool m_valid = false;
};

// Runs the program and reads the page's "findings.json"; fails with the
// program's output when it did not quit by itself or the page hit an error.
::testing::AssertionResult runPage(LauncherRun &run, QJsonObject &findings);

// A text finding ("" when missing).
QString text(const QJsonObject &findings, const char *key);

// Reads a file whole; empty when missing.
QByteArray readAll(const QString &path);

// Polls (keeping events flowing) until `path` exists or `waitMs` pass.
bool waitForFile(const QString &path, int waitMs);

#endif // LAUNCHER_HELPERS_H
