/*
 * Implements the shell test helpers: whole-file reads and writes, waits for a web view load, and
 * EditorRun, which runs the real editor in a program folder of its own inside a temporary
 * directory. The EditorRun constructor copies the editor binary and the fixture interface, and
 * puts a fake xdg-open first on PATH that records its arguments in opened.txt. It sets m_valid
 * only after the temporary folder, the editor copy and the opener were all made; the fixture file
 * copies are not checked. Tests then write the case scripts, call run, and read findings, output
 * and opened(). ranCleanly wraps run and fails on a missing folder, an unclean end or any "page
 * console:" text.
 */
#include "testpaths.h"
#include "shell_test_helpers.h"

#include "common/testtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWebView>

#include <algorithm>

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes, bool executable)
{
    // Parent folders are made first, so a path such as bad1/book.folio needs no setup; a short
    // write returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    // The executable bit is set after closing; the fake xdg-open script needs it to run.
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

namespace {
bool waitForLoad(QWebView *view, const std::function<void()> &start)
{
    bool finished = false;
    bool ok = false;
    // The lambda captures locals by reference, so it is disconnected before returning; a later
    // loadFinished would otherwise write to dead stack variables.
    const auto connection = QObject::connect(view, &QWebView::loadFinished, [&](bool result) {
        finished = true;
        ok = result;
    });
    // Connecting before starting means a load that finishes at once is still caught.
    start();
    waitUntil([&] { return finished; }, 15000);
    QObject::disconnect(connection);
    // False when no load finished within the 15000 ms wait, or when the load failed.
    return finished && ok;
}
} // namespace

bool loadAndWait(QWebView *view, const QUrl &url)
{
    return waitForLoad(view, [&] { view->load(url); });
}

bool setHtmlAndWait(QWebView *view, const QString &html, const QUrl &base)
{
    return waitForLoad(view, [&] { view->setHtml(html, base); });
}

EditorRun::EditorRun()
    : m_env(QProcessEnvironment::systemEnvironment())
{
    if (!m_temp.isValid())
        return;
    m_appDir = m_temp.path() + QStringLiteral("/app");
    QDir().mkpath(m_appDir + QStringLiteral("/interface"));
    if (!QFile::copy(QStringLiteral(PB_BIN_DIR "/editor"), m_appDir + QStringLiteral("/editor")))
        return;
    const QDir fixture(QStringLiteral(PB_SOURCE_DIR "/tests/shell/interface"));
    for (const QString &name : fixture.entryList(QDir::Files))
        QFile::copy(fixture.filePath(name), m_appDir + QStringLiteral("/interface/") + name);

    const QString bin = m_temp.path() + QStringLiteral("/fakebin");
    // Each argument goes on its own line, appended to opened.txt in the temp folder, which
    // opened() splits back.
    const QByteArray opener = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + QFile::encodeName(m_temp.path())
                              + "/opened.txt\"\n";
    if (!writeFile(bin + QStringLiteral("/xdg-open"), opener, true))
        return;
    // Prepending puts the fake opener ahead of any real xdg-open.
    m_env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + m_env.value(QStringLiteral("PATH")));
    // A generic desktop, so that the opener above is the one asked.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "BROWSER", "DEFAULT_BROWSER",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        m_env.remove(QString::fromLatin1(name));
    m_valid = true;
}

void EditorRun::setControlCase(const QByteArray &script)
{
    writeFile(path(QStringLiteral("interface/case_control.js")), script);
}

void EditorRun::setPageCase(const QByteArray &script)
{
    writeFile(path(QStringLiteral("interface/case_page.js")), script);
}

bool EditorRun::run(const QStringList &arguments, int limitMs, const QStringList &until)
{
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_temp.path());
    process.start(path(QStringLiteral("editor")), arguments);
    if (!process.waitForStarted(scaledMs(10000))) {
        m_output = QStringLiteral("did not start");
        return false;
    }
    QByteArray output;
    // True only when until is non-empty and every text appears in the output so far; an empty
    // until never stops the run early.
    auto said = [&] {
        const QString text = QString::fromLocal8Bit(output);
        return !until.isEmpty() && std::all_of(until.begin(), until.end(), [&](const QString &t) {
            return text.contains(t);
        });
    };
    const int limit = scaledMs(limitMs);
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    // Polls in 50 ms steps and reads output each time, so the until texts are seen while the
    // editor still runs.
    while (!ended && !said() && clock.elapsed() < limit) {
        ended = process.waitForFinished(50);
        output += process.readAll();
    }
    // A run stopped by until or by the limit is killed, so run returns false for it even when the
    // texts were said.
    if (!ended) {
        process.kill();
        process.waitForFinished(scaledMs(5000));
    }
    output += process.readAll();
    m_output = QString::fromLocal8Bit(output);
    // A crash or kill gives -1.
    m_exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ended && m_exitCode == 0;
}

QString EditorRun::finding(const QString &name) const
{
    return QString::fromUtf8(readAll(path(QStringLiteral("findings/") + name)));
}

QStringList EditorRun::opened() const
{
    const QString text = QString::fromLocal8Bit(readAll(m_temp.path() + QStringLiteral("/opened.txt")));
    // SkipEmptyParts drops the empty entry after the last newline.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

::testing::AssertionResult ranCleanly(EditorRun &run, const QStringList &arguments)
{
    if (!run.isValid())
        return ::testing::AssertionFailure() << "no program folder";
    const bool ok = run.run(arguments);
    if (!ok)
        return ::testing::AssertionFailure() << "the editor did not end by itself (exit " << run.exitCode()
                                             << "):\n" << run.output().toStdString();
    if (run.output().contains(QLatin1String("page console:")))
        return ::testing::AssertionFailure() << "a page console message:\n" << run.output().toStdString();
    return ::testing::AssertionSuccess();
}
