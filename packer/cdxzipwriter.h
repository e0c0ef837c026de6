// Writes a zip archive onto a device, one finished entry at a time, in the
// layout of Qt's zip writer: every entry deflated, its name in UTF-8 (flag
// set), made on Unix with permissions 0600, dated at the moment it is
// written, then the central directory. The entries come deflated already
// (makeEntry), so that compression runs on any thread while the archive is
// written in order on one. An entry too large to hold is written in pieces
// instead (beginEntry), its sizes and CRC put into its local header at the
// end, so it looks the same. No zip64: an archive that would pass 4 GB or
// 65,535 entries is refused rather than written broken.
//
// Threads: makeEntry() on any thread; a writer on one thread at a time.
#ifndef CDXZIPWRITER_H
#define CDXZIPWRITER_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QIODevice;

class CDXZipWriter
{
public:
    struct Entry {
        QString name;
        QByteArray deflated;  // a complete raw deflate stream
        quint32 crc = 0;      // CRC-32 of the data
        qint64 size = 0;      // bytes of the data
    };

    // `data` as an entry. Text and other data get zlib's default level (as
    // Qt's writer); data that is compressed already (JPEG, PNG) would not
    // shrink and goes into stored deflate blocks, at the cost of a copy.
    static Entry makeEntry(const QString &name, const QByteArray &data);
    // The most bytes makeEntry() may need for the deflated stream of `size` bytes.
    static qint64 deflatedBound(qint64 size);

    // The device must be open for writing, at the archive's start.
    explicit CDXZipWriter(QIODevice *device);
    ~CDXZipWriter();
    CDXZipWriter(const CDXZipWriter &) = delete;
    CDXZipWriter &operator=(const CDXZipWriter &) = delete;

    bool addEntry(const Entry &entry);
    // An entry written as its data comes: beginEntry(), addPiece() for each
    // piece in order, finishEntry(). Data compressed already (judged by the
    // first piece) goes into stored blocks, as makeEntry() does. The device
    // must be seekable.
    bool beginEntry(const QString &name);
    bool addPiece(const char *data, qint64 size);
    bool finishEntry();
    // Writes the central directory; no entry may follow.
    bool close();
    QString errorText() const { return m_errorText; }

private:
    struct Piecewise;

    bool fail(const QString &why);
    bool put(const char *data, qint64 size);
    bool put(const QByteArray &bytes) { return put(bytes.constData(), bytes.size()); }
    // An entry's header, or its central record kept for close(); `fields`
    // are those the two share (commonFields in the source).
    bool putLocalHeader(const QByteArray &name, const QByteArray &fields);
    void addCentralRecord(const QByteArray &name, const QByteArray &fields, qint64 headerAt);
    bool deflatePiece(const char *data, qint64 size, bool last);

    QIODevice *m_device;
    qint64 m_offset = 0;        // bytes written so far
    QByteArray m_directory;     // central directory records so far
    int m_entries = 0;
    bool m_closed = false;
    QString m_errorText;
    std::unique_ptr<Piecewise> m_piecewise;  // the entry being written in pieces
};

#endif // CDXZIPWRITER_H
