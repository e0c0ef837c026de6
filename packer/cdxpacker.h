// Writes the order archive: every plain, visible file of the work folder as a
// top-level entry. The archive is written to a temporary file beside the
// output path and renamed into place only when it is complete, so a failed
// run never leaves a partial archive under the final name.
//
// pack() reads and deflates the files on all cores (CDXWorkQueue) and writes
// the finished entries in listing order on its own thread. A file larger than
// a piece is read, deflated and written piece by piece on that thread
// instead, so no file is ever held whole.
//
// Threads: built and destroyed on the GUI thread, pack() on the worker thread.
#ifndef CDXPACKER_H
#define CDXPACKER_H

#include <QObject>
#include <QString>
#include <QStringList>

class CDXStorage;
class CDXZipWriter;
class QTemporaryFile;

class CDXPacker : public QObject
{
    Q_OBJECT

public:
    explicit CDXPacker(CDXStorage *storage, QObject *parent = nullptr);
    ~CDXPacker() override;

    // False when the archive could not be created; errorText() tells why.
    bool isReady() const;
    // Adds every file and publishes the archive; false on any failure.
    bool pack();
    // One file read, deflated and added on this thread.
    bool addFile(const QString &fileName);
    QString errorText() const { return m_errorText; }

    // The files pack() adds, in the order it adds them.
    static QStringList listFiles(const QString &folder);

    // Files larger than this go into the archive in pieces of this size.
    static const qint64 kPieceBytes = qint64(8) << 20;
    void setPieceBytes(qint64 bytes) { m_pieceBytes = qMax<qint64>(bytes, 1); }

signals:
    // Files added so far (emitted on the worker thread).
    void currentValue(int);

private:
    class EntryTask;
    bool addEntry(EntryTask &task);
    bool addInPieces(const QString &path);
    bool archiveFailed();
    bool publish();

    CDXZipWriter *m_zip = nullptr;
    CDXStorage *m_storage;
    QString m_tmpFolder;
    QTemporaryFile *m_file = nullptr;  // the archive until it is complete
    QString m_errorText;
    qint64 m_pieceBytes = kPieceBytes;
};

#endif // CDXPACKER_H
