#include "vunzupthread.h"

#include "csignal.h"
#include "packagerules.h"
#include "stagedinstall.h"
#include "updatereport.h"

#include <JlCompress.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

struct Entry {
    QString relative;   // cleaned, inside the target folder
    bool folder;
};

// Checks every entry of the open archive; the entries in archive order, or the
// reason the package is refused.
bool checkEntries(QuaZip &zip, const QString &target, QList<Entry> *entries, QString *error)
{
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            *error = QStringLiteral("unreadable entry");
            return false;
        }
        QString why = unsafeEntryReason(info.name, info.externalAttr);
        const QString destination = why.isEmpty() ? destinationInside(target, info.name) : QString();
        if (why.isEmpty() && destination.isEmpty())
            why = QStringLiteral("entry outside the target folder");
        if (!why.isEmpty()) {
            *error = QStringLiteral("%1: \"%2\"").arg(why, info.name);
            return false;
        }
        entries->append({QDir(target).relativeFilePath(destination), info.name.endsWith(QLatin1Char('/'))});
    }
    if (zip.getZipError() != UNZ_OK) {
        *error = QStringLiteral("damaged archive directory");
        return false;
    }
    if (entries->isEmpty()) {
        *error = QStringLiteral("no entries");
        return false;
    }
    return true;
}

// Writes the current entry's bytes to `path`, checking its CRC and size, and
// gives the file the entry's stored permissions when it has any.
bool extractCurrent(QuaZip &zip, const QString &path)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info) || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char chunk[64 * 1024];
    quint64 written = 0;
    for (;;) {
        const qint64 n = in.read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(chunk, n) != n)
            return false;
        written += quint64(n);
    }
    in.close();
    if (in.getZipError() != UNZ_OK || written != info.uncompressedSize || !out.flush())
        return false;
    out.close();
    const QFile::Permissions permissions = info.getPermissions();
    return permissions == 0 || out.setPermissions(permissions);
}

} // namespace

vUnzupThread::vUnzupThread(const QString &archivePath, const QString &guid, QObject *parent)
    : QThread(parent)
    , m_archivePath(archivePath)
    , m_programFolder(QCoreApplication::applicationDirPath())
    , m_targetFolder(QDir::cleanPath(QFileInfo(m_programFolder + QLatin1String("/..")).absoluteFilePath()))
    , m_entries(JlCompress::getFileList(archivePath))
    , m_guid(guid)
{
    qDebug().noquote() << "CDIR == " + m_targetFolder;
}

vUnzupThread::~vUnzupThread()
{
    stop();
}

void vUnzupThread::stop()
{
    requestInterruption();
    // quit() before the loop starts is not kept in every case: repeat it.
    do {
        quit();
    } while (!wait(50));
}

void vUnzupThread::reportProgress(int installed, int total)
{
    QMutexLocker lock(&m_reportMutex);
    if (m_installedReported)
        return;
    if (!writeUpdateReport(m_programFolder, m_guid, UpdateStage::Installing, installed, total))
        qDebug("ERROR: no can write XML file about fullinstaller");
}

void vUnzupThread::run()
{
    qDebug("vUnzupThread start");
    QString error;
    if (!install(&error)) {
        qWarning().noquote() << "vUnzupThread: package" << m_archivePath << "not installed:" << error;
        qDebug("error decompress");
        return;
    }
    {
        QMutexLocker lock(&m_reportMutex);
        if (!writeUpdateReport(m_programFolder, m_guid, UpdateStage::Installed, 100, 100))
            qDebug("ERROR: no can write XML file about fullinstaller");
        m_installedReported = true;
    }
    qDebug().noquote() << "vUnzupThread installed" << m_archivePath << "into" << m_targetFolder;
    if (!isInterruptionRequested())
        exec();
    if (_signal)
        _signal->isDownloaded(m_archivePath);
}

bool vUnzupThread::install(QString *error)
{
    QuaZip zip(m_archivePath);
    if (!zip.open(QuaZip::mdUnzip)) {
        *error = QStringLiteral("cannot open the archive");
        return false;
    }
    // Nothing is written before every entry passed.
    QList<Entry> entries;
    if (!checkEntries(zip, m_targetFolder, &entries, error))
        return false;

    StagedInstall staging(m_targetFolder);
    if (!staging.begin(error))
        return false;
    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        if (isInterruptionRequested()) {
            *error = QStringLiteral("stopped");
            return false;
        }
        if (index >= entries.size()) {
            *error = QStringLiteral("damaged archive");
            return false;
        }
        const Entry &entry = entries.at(index);
        const QString path = staging.stagedPath(entry.relative);
        if (entry.folder ? !QDir().mkpath(path) : !extractCurrent(zip, path)) {
            *error = QStringLiteral("cannot unpack \"%1\"").arg(entry.relative);
            return false;
        }
        if (entry.folder)
            staging.addFolder(entry.relative);
        else
            staging.addFile(entry.relative);
        emit unzipped();
        msleep(10);
    }
    zip.close();
    if (zip.getZipError() != UNZ_OK || index != entries.size()) {
        *error = QStringLiteral("damaged archive");
        return false;
    }
    return staging.commit(error);
}
