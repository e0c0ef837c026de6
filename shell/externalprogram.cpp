#include "externalprogram.h"

#include "shelllog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace externalprogram {

int runAndWait(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // A child that reads its input gets its end at once instead of waiting
    // forever; its messages go where the editor's go, not into memory.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(kStartLimitMs)) {
        qCWarning(lcShell) << "could not start" << program << process.errorString();
        return kNotStarted;
    }
    process.waitForFinished(-1);
    // Qt gives the signal's number as the exit code of a killed child, which
    // reads like a real result (SIGHUP would be the packer's 1).
    if (process.exitStatus() == QProcess::CrashExit)
        return kCrashed;
    return process.exitCode();
}

namespace {

// The executable that `word` names, or "" when it names none.
QString executableFor(const QString &word)
{
    if (word.contains(QLatin1Char('/'))) {
        const QFileInfo info(word);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    // A bare name is a program on PATH only when nothing of that name lies here.
    if (QFileInfo::exists(word))
        return QString();
    return QStandardPaths::findExecutable(word);
}

QUrl documentUrl(const QString &word)
{
    const QUrl url(word, QUrl::StrictMode);
    // A scheme of more than one letter is an address; the rest are paths.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(word).absoluteFilePath());
}

} // namespace

int startDetached(const QString &command)
{
    const QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty())
        return kNotStarted;
    const QString program = executableFor(words.first());
    if (!program.isEmpty()) {
        if (QProcess::startDetached(program, words.mid(1)))
            return 0;
        qCWarning(lcShell) << "could not start" << program;
        return kNotStarted;
    }
    bool opened = false;
    for (const QString &word : words) {
        const QUrl url = documentUrl(word);
        if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
            qCWarning(lcShell) << "no such document" << word;
            continue;
        }
        if (QDesktopServices::openUrl(url))
            opened = true;
        else
            qCWarning(lcShell) << "could not open" << url.toString();
    }
    return opened ? 0 : kNotStarted;
}

} // namespace externalprogram
