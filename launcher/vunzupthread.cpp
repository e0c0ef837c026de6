/*
 * Unpacks an update package in two passes over the same archive. checkEntries walks every entry
 * and the free space without writing anything, then install walks the entries again, unpacks each
 * into a staging folder and commits only when all of them succeeded. The entry list from the first
 * pass is matched to the second pass by index, so both passes must visit the entries in the same
 * archive order. run() calls install on the worker thread and writes the INSTALLED report under
 * the mutex that reportProgress also takes. It then waits in its event loop until stop() ends it.
 */
#include "vunzupthread.h"

#include "csignal.h"
#include "packagerules.h"
#include "stagedinstall.h"
#include "updatereport.h"
#include "zipentry.h"

#include <JlCompress.h>
#include <quazip.h>
#include <quazipfileinfo.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStorageInfo>

namespace {

struct Entry {
    QString relative;   // cleaned, inside the target folder
    bool folder;
};

// Checks every entry of the open archive, then the package as a whole against
// the target folder; the entries in archive order, or the reason the package
// is refused. Reads the target folder but writes nothing.
bool checkEntries(QuaZip &zip, const QString &target, QList<Entry> *entries, QString *error)
{
    const QStorageInfo storage(target);
    // When the target's volume cannot be queried, the block size falls back to 4096;
    // entryFootprint then uses that value for each entry.
    const quint64 blockSize = storage.isValid() && storage.blockSize() > 0 ? quint64(storage.blockSize()) : 4096;
    quint64 footprint = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            *error = QStringLiteral("unreadable entry");
            return false;
        }
        QString why = unsafeEntryReason(info.name, info.externalAttr);
        // destinationInside is only asked about names that unsafeEntryReason passed. An empty
        // result is treated as a destination outside the target folder.
        const QString destination = why.isEmpty() ? destinationInside(target, info.name) : QString();
        if (why.isEmpty() && destination.isEmpty())
            why = QStringLiteral("entry outside the target folder");
        const bool folder = info.name.endsWith(QLatin1Char('/'));
        // The relative path is what linkEscapeReason checks here, and it is later where the
        // staging folder places the entry.
        const QString relative = why.isEmpty() ? QDir(target).relativeFilePath(destination) : QString();
        if (why.isEmpty())
            why = linkEscapeReason(target, relative, folder);
        if (!why.isEmpty()) {
            *error = QStringLiteral("%1: \"%2\"").arg(why, info.name);
            return false;
        }
        // The footprints of all entries are summed here and compared only once, against the free
        // space, after the loop.
        footprint = addFootprint(footprint, entryFootprint(info.uncompressedSize, folder, blockSize));
        entries->append({relative, folder});
    }
    // goToNextFile returns false both at the end of the list and on a read error; the zip error
    // tells the two apart.
    if (zip.getZipError() != UNZ_OK) {
        *error = QStringLiteral("damaged archive directory");
        return false;
    }
    // An archive without entries is refused, so no update is reported as installed when nothing
    // was written.
    if (entries->isEmpty()) {
        *error = QStringLiteral("no entries");
        return false;
    }
    // Declared sizes are binding: unpacking stops at them (unpackCurrentEntry).
    *error = freeSpaceShortage(footprint, availableSpace(target));
    return error->isEmpty();
}

// Writes the current entry to `path` and gives the file the entry's stored
// permissions when it has any.
bool extractCurrent(QuaZip &zip, const QString &path, QString *error)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info) || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder for it");
        return false;
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.errorString();
        return false;
    }
    if (!unpackCurrentEntry(zip, info, out, error))
        return false;
    if (!out.flush()) {
        *error = out.errorString();
        return false;
    }
    out.close();
    const QFile::Permissions permissions = info.getPermissions();
    // Zero means the entry stored no permissions, so the file keeps the ones it was created with.
    if (permissions != 0 && !out.setPermissions(permissions)) {
        *error = QStringLiteral("cannot set its permissions");
        return false;
    }
    return true;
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
    // Stopping and waiting here keeps the QThread from being destroyed while run() is still
    // executing.
    stop();
}

void vUnzupThread::stop()
{
    requestInterruption();
    // quit() before the loop starts is not kept in every case: repeat it.
    do {
        // quit() is repeated every 50 ms until the thread ends. This covers a call that comes
        // before run() reaches exec(). With interruption requested, run() skips exec() altogether.
        quit();
    } while (!wait(50));
}

void vUnzupThread::reportProgress(int installed, int total)
{
    QMutexLocker lock(&m_reportMutex);
    // Once INSTALLED is written, a late INSTALLING report would overwrite it, so the late report
    // is dropped.
    if (m_installedReported)
        return;
    if (!writeUpdateReport(m_programFolder, m_guid, UpdateStage::Installing, installed, total))
        qDebug("ERROR: no can write XML file about fullinstaller");
}

void vUnzupThread::run()
{
    qDebug("vUnzupThread start");
    QString error;
    // On failure, no report is written, the event loop is not entered and _signal is not called.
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
    // If stop() came during install, the thread does not enter the loop and goes straight on.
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
        // This guards against the second pass finding more entries than the first one recorded.
        if (index >= entries.size()) {
            *error = QStringLiteral("damaged archive");
            return false;
        }
        const Entry &entry = entries.at(index);
        const QString path = staging.stagedPath(entry.relative);
        QString why;
        if (entry.folder ? !QDir().mkpath(path) : !extractCurrent(zip, path, &why)) {
            *error = QStringLiteral("cannot unpack \"%1\"").arg(entry.relative);
            if (!why.isEmpty())
                *error += QStringLiteral(": ") + why;
            return false;
        }
        if (entry.folder)
            staging.addFolder(entry.relative);
        else
            staging.addFile(entry.relative);
        emit unzipped();
        // This adds at least 10 ms per entry; a package of 500 entries takes at least 5 seconds.
        msleep(10);
    }
    zip.close();
    // A second pass that found fewer entries than the first ends with index below entries.size().
    if (zip.getZipError() != UNZ_OK || index != entries.size()) {
        *error = QStringLiteral("damaged archive");
        return false;
    }
    // The staged entries replace the target only here, after every entry unpacked.
    return staging.commit(error);
}
