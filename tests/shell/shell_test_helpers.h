// Helpers of the shell's tests: a run of the real editor in a program folder
// of its own with the fixture interface, and waits that keep events flowing.
#ifndef SHELL_TEST_HELPERS_H
#define SHELL_TEST_HELPERS_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include "tools/waituntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

class QWebView;

// Stands in for the desktop's URL handler: records what it is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}

// Reads a file whole; empty when missing.
QByteArray readAll(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false);

// Loads `url` (or shows `html` with `base`) and waits for the end of the load.
bool loadAndWait(QWebView *view, const QUrl &url);
bool setHtmlAndWait(QWebView *view, const QString &html, const QUrl &base);

// A copy of build/bin/editor in <temp>/app with tests/shell/interface as its
// "interface" folder. The test adds the case's parts: interface/case_control.js
// (run by the control script) and interface/case_page.js (run by the page,
// which closes the editor afterwards unless it sets window.keepOpen). Findings
// land in app/findings/. A fake desktop opener (xdg-open) on PATH records
// what the editor hands to the desktop.
class EditorRun
{
public:
    EditorRun();

    bool isValid() const { return m_valid; }
    QString dir() const { return m_appDir; }
    QString path(const QString &relative) const { return m_appDir + QLatin1Char('/') + relative; }
    QString tempPath() const { return m_temp.path(); }

    void setControlCase(const QByteArray &script);
    void setPageCase(const QByteArray &script);
    void setEnv(const QString &name, const QString &value) { m_env.insert(name, value); }

    // Runs until the editor quits (killed after limitMs, scaled by the test
    // time factor); true when it ended by itself with exit code 0. With
    // `until`, a run that has written all of those texts is killed: for a
    // run that waits for a click, killed once it has said what it must.
    bool run(const QStringList &arguments = QStringList(), int limitMs = 60000, const QStringList &until = {});
    QString output() const { return m_output; }
    int exitCode() const { return m_exitCode; }

    // A finding written by the fixture ("" when missing).
    QString finding(const QString &name) const;
    // Arguments the fake desktop opener got, one per line.
    QStringList opened() const;

private:
    QTemporaryDir m_temp;
    QString m_appDir;
    QProcessEnvironment m_env;
    QString m_output;
    int m_exitCode = -1;
    bool m_valid = false;
};

// The editor ran to its end with no page console message.
::testing::AssertionResult ranCleanly(EditorRun &run, const QStringList &arguments = QStringList());

#endif // SHELL_TEST_HELPERS_H
