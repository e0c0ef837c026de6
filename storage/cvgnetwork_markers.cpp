// Empty files that tell readers a download failed, and the ".retry" notes that
// tell a failure of this run only from one that holds for good. Readers see
// only the empty file; the notes are for the next run, which must try again.
#include "cvgnetwork.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kRetrySuffix = QStringLiteral(".retry");

QString retryNote(const QString &marker)
{
    return marker + kRetrySuffix;
}

// One spelling per file, whatever folder text the caller used.
QString markerKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() == 0;
}

bool createEmpty(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "CVGNetwork: cannot mark" << path << "as failed:" << file.errorString();
        return false;
    }
    return true;
}

// The marker goes before its note: a run that dies between the two leaves a
// note alone, which nothing mistakes for a failure.
void removePair(const QString &marker)
{
    if (isEmptyFile(marker))
        QFile::remove(marker);
    QFile::remove(retryNote(marker));
}

} // namespace

void CVGNetwork::markFailedForGood(const QString &fileName)
{
    std::lock_guard<std::mutex> lock(m_markerLock);
    if (QFile::exists(fileName))
        return;
    // A note left alone by a run that died must not make this one look transient.
    QFile::remove(retryNote(fileName));
    createEmpty(fileName);
}

void CVGNetwork::markFailedForThisRun(const QString &fileName)
{
    std::lock_guard<std::mutex> lock(m_markerLock);
    if (QFile::exists(fileName))
        return;
    // The note goes first, so the marker never stands without it: without a
    // note (folder not writable) readers get no marker and keep waiting.
    const QString note = retryNote(fileName);
    if (!createEmpty(note))
        return;
    if (!createEmpty(fileName)) {
        QFile::remove(note);
        return;
    }
    m_runMarkers.insert(markerKey(fileName));
}

bool CVGNetwork::takeStaleMarker(const QString &fileName)
{
    std::lock_guard<std::mutex> lock(m_markerLock);
    if (m_runMarkers.contains(markerKey(fileName)) || !isEmptyFile(fileName)
        || !QFile::exists(retryNote(fileName)))
        return false;
    removePair(fileName);
    return !QFile::exists(fileName);
}

void CVGNetwork::dropRunMarkers()
{
    std::lock_guard<std::mutex> lock(m_markerLock);
    for (const QString &marker : qAsConst(m_runMarkers))
        removePair(marker);
    m_runMarkers.clear();
}

void CVGNetwork::clearTransientMarkers(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    std::lock_guard<std::mutex> lock(m_markerLock);
    const QStringList notes = dir.entryList({QLatin1Char('*') + kRetrySuffix}, QDir::Files | QDir::Hidden);
    for (const QString &note : notes) {
        const QString marker = dir.filePath(note.left(note.size() - kRetrySuffix.size()));
        if (!m_runMarkers.contains(markerKey(marker)))
            removePair(marker);
    }
}
