#include "cdxpacker.h"

#include "cdxstorage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <private/qzipwriter_p.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

CDXPacker::CDXPacker(CDXStorage *storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_tmpFolder(storage->folder(kTmpFolderName))
{
    // A hidden temporary file beside the archive, so the final rename stays on one file system.
    const QFileInfo target(storage->outputPath);
    m_file = new QTemporaryFile(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (storage->outputPath.isEmpty() || target.isDir() || !m_file->open()) {
        m_errorText = QStringLiteral("cannot create the archive \"%1\": %2").arg(storage->outputPath, m_file->errorString());
        return;
    }
    m_zip = new QZipWriter(m_file);
}

CDXPacker::~CDXPacker()
{
    // An archive not published by pack() is dropped with its temporary file.
    delete m_zip;
    delete m_file;
}

bool CDXPacker::isReady() const
{
    return m_zip != nullptr;
}

QStringList CDXPacker::listFiles(const QString &folder)
{
    QStringList files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries)
        files.append(entry.absoluteFilePath());
    return files;
}

bool CDXPacker::pack()
{
    if (!isReady())
        return false;
    const QStringList files = listFiles(m_tmpFolder);
    for (int i = 0; i < files.size(); ++i) {
        if (QThread::currentThread()->isInterruptionRequested()) {
            m_errorText = QStringLiteral("cancelled");
            return false;
        }
        qDebug() << "CDXPacker::pack addFile" << files.at(i);
        if (!addFile(files.at(i)))
            return false;
        emit currentValue(i + 1);
    }
    m_zip->close();  // writes the central directory and closes the file
    if (m_zip->status() != QZipWriter::NoError) {
        m_errorText = QStringLiteral("cannot write the archive \"%1\": %2").arg(m_storage->outputPath, m_file->errorString());
        return false;
    }
    return publish();
}

bool CDXPacker::addFile(const QString &fileName)
{
    qDebug() << "CDXPacker::addFile fileName =" << fileName;
    QFile file(fileName);
    // An entry without its content would be a broken order: fail instead.
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText = QStringLiteral("cannot read \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_errorText = QStringLiteral("cannot read \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    file.close();
    // Entries are flat: the bare file name.
    m_zip->addFile(QFileInfo(fileName).fileName(), content);
    if (m_zip->status() != QZipWriter::NoError) {
        m_errorText = QStringLiteral("cannot write the archive \"%1\": %2").arg(m_storage->outputPath, m_file->errorString());
        return false;
    }
    return true;
}

bool CDXPacker::publish()
{
    // The temporary file is private (0600); the archive gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    const QString temp = m_file->fileName();
    chmod(QFile::encodeName(temp).constData(), 0666 & ~mask);
    // rename() replaces an older archive in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_storage->outputPath).constData()) != 0) {
        m_errorText = QStringLiteral("cannot write the archive \"%1\": %2")
                          .arg(m_storage->outputPath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_file->setAutoRemove(false);
    return true;
}
