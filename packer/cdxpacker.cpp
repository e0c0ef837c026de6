#include "cdxpacker.h"

#include "cdxstorage.h"
#include "cdxworkqueue.h"
#include "cdxzipwriter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// The archive until it is complete, written unbuffered so that a write that
// fails part way reports the system's reason (see writeWhole()).
class ArchiveFile : public QTemporaryFile
{
public:
    using QTemporaryFile::QTemporaryFile;
    bool openUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

} // namespace

CDXPacker::CDXPacker(CDXStorage *storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_tmpFolder(storage->folder(kTmpFolderName))
{
    // A hidden temporary file beside the archive, so the final rename stays on one file system.
    const QFileInfo target(storage->outputPath);
    ArchiveFile *file = new ArchiveFile(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    m_file = file;
    if (storage->outputPath.isEmpty() || target.isDir() || !file->openUnbuffered()) {
        m_errorText = QStringLiteral("cannot create the archive \"%1\": %2").arg(storage->outputPath, m_file->errorString());
        return;
    }
    m_zip = new CDXZipWriter(m_file);
}

// One file of the work folder read and deflated (on a worker, or inline).
class CDXPacker::EntryTask : public CDXWorkQueue::Task
{
public:
    EntryTask(const QString &path, qint64 pieceBytes)
        : m_path(path)
        , m_pieceBytes(pieceBytes)
    {
    }

    void run() override
    {
        m_errorText.clear();
        m_entry = CDXZipWriter::Entry();
        QFile file(m_path);
        // An entry without its content would be a broken order: fail instead.
        if (!file.open(QIODevice::ReadOnly)) {
            m_errorText = QStringLiteral("cannot read \"%1\": %2").arg(m_path, file.errorString());
            return;
        }
        // Left to the archive's thread, which writes it piece by piece.
        if (file.size() > m_pieceBytes) {
            m_inPieces = true;
            return;
        }
        // The content, then its deflated copy, are held at once.
        if (!CDXWorkQueue::reserve(file.size() + CDXZipWriter::deflatedBound(file.size()))) {
            m_errorText = QStringLiteral("cancelled");
            return;
        }
        const QByteArray content = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            m_errorText = QStringLiteral("cannot read \"%1\": %2").arg(m_path, file.errorString());
            return;
        }
        file.close();
        // Entries are flat: the bare file name.
        m_entry = CDXZipWriter::makeEntry(QFileInfo(m_path).fileName(), content);
    }

    qint64 heldBytes() const override { return m_entry.deflated.size(); }

    QString path() const { return m_path; }
    QString errorText() const { return m_errorText; }
    bool inPieces() const { return m_inPieces; }
    const CDXZipWriter::Entry &entry() const { return m_entry; }

private:
    QString m_path;
    qint64 m_pieceBytes;
    bool m_inPieces = false;
    QString m_errorText;
    CDXZipWriter::Entry m_entry;
};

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
    // Destroyed before returning: a failure waits here for the files still being read.
    std::unique_ptr<CDXWorkQueue> queue;
    if (!files.isEmpty())
        queue.reset(new CDXWorkQueue(qMin(CDXWorkQueue::availableCores(), files.size())));
    int pushed = 0;
    for (int i = 0; i < files.size(); ++i) {
        if (QThread::currentThread()->isInterruptionRequested()) {
            m_errorText = QStringLiteral("cancelled");
            return false;
        }
        while (pushed < files.size() && queue->pending() < queue->window())
            queue->push(std::unique_ptr<CDXWorkQueue::Task>(new EntryTask(files.at(pushed++), m_pieceBytes)));
        std::unique_ptr<CDXWorkQueue::Task> task = queue->take();
        qDebug() << "CDXPacker::pack addFile" << files.at(i);
        if (!addEntry(*static_cast<EntryTask *>(task.get())))
            return false;
        emit currentValue(i + 1);
    }
    if (!m_zip->close() || !m_file->flush()) {
        const QString why = m_zip->errorText().isEmpty() ? m_file->errorString() : m_zip->errorText();
        m_errorText = QStringLiteral("cannot write the archive \"%1\": %2").arg(m_storage->outputPath, why);
        return false;
    }
    m_file->close();
    return publish();
}

bool CDXPacker::addFile(const QString &fileName)
{
    EntryTask task(fileName, m_pieceBytes);
    task.run();
    return addEntry(task);
}

bool CDXPacker::addEntry(EntryTask &task)
{
    qDebug() << "CDXPacker::addFile fileName =" << task.path();
    if (!task.errorText().isEmpty()) {
        m_errorText = task.errorText();
        return false;
    }
    if (task.inPieces())
        return addInPieces(task.path());
    if (!m_zip->addEntry(task.entry()))
        return archiveFailed();
    return true;
}

bool CDXPacker::addInPieces(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_errorText = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    if (!m_zip->beginEntry(QFileInfo(path).fileName()))
        return archiveFailed();
    QByteArray piece(int(qMin<qint64>(m_pieceBytes, file.size())), Qt::Uninitialized);
    for (;;) {
        if (QThread::currentThread()->isInterruptionRequested()) {
            m_errorText = QStringLiteral("cancelled");
            return false;
        }
        const qint64 n = file.read(piece.data(), piece.size());
        if (n < 0) {
            m_errorText = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
            return false;
        }
        if (n == 0)
            break;
        if (!m_zip->addPiece(piece.constData(), n))
            return archiveFailed();
    }
    if (!m_zip->finishEntry())
        return archiveFailed();
    return true;
}

bool CDXPacker::archiveFailed()
{
    m_errorText = QStringLiteral("cannot write the archive \"%1\": %2").arg(m_storage->outputPath, m_zip->errorText());
    return false;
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
