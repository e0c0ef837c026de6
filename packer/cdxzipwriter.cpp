/*
 * Writes a zip archive in one forward pass over the device; only pieced entries seek back. Each
 * entry's local header and data go straight to the device, while its central record collects in
 * m_directory until close() appends it with the end record. A whole entry arrives with its CRC and
 * raw deflate stream already made (makeEntry), and addEntry writes it. A pieced entry has a header
 * with zeroed CRC and sizes written by beginEntry, is streamed through one z_stream by addPiece,
 * and is patched by finishEntry. The first failure is kept in m_errorText and makes every later
 * call refuse, so begin, pieces, finish and finally close must come in that order.
 */
#include "cdxzipwriter.h"

#include "cdxstorage.h"

#include <QDateTime>
#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <zlib.h>

namespace {

// Signatures that start the local header, the central record and the end record.
const quint32 kLocalSignature = 0x04034b50;
const quint32 kCentralSignature = 0x02014b50;
const quint32 kEndSignature = 0x06054b50;
const quint16 kVersionNeeded = 20;       // deflate
const quint16 kMadeByUnix = 3 << 8;      // Unix, zip version 0 (as Qt writes it)
const quint16 kUtf8Names = 1 << 11;
const quint16 kMethodDeflated = 8;
// External attributes hold the Unix file mode in their upper 16 bits, so the entry unpacks as a
// regular file that only its owner can read and write.
const quint32 kRegularFile0600 = 0100600u << 16;
// Largest length that a stored block's 16-bit length field holds.
const int kStoredBlockMax = 65535;

// Appends `v` as two little-endian bytes, the byte order of every zip field.
void putLE16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putLE32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Only the leading signature bytes are checked, so data shorter than a signature, or in any other
// format, counts as compressible.
bool isCompressedAlready(const QByteArray &data)
{
    static const char kJpeg[] = "\xFF\xD8\xFF";
    static const char kPng[] = "\x89PNG\r\n\x1A\n";
    return data.startsWith(QByteArray::fromRawData(kJpeg, 3)) || data.startsWith(QByteArray::fromRawData(kPng, 8));
}

// A raw deflate stream of stored blocks (each a header byte, the length and
// its complement, then the bytes).
QByteArray storedBlocks(const QByteArray &data)
{
    // For example, 100000 bytes make two blocks of 65535 and 34465 bytes and an output of 100010
    // bytes, five header bytes per block. Empty data still gives one final block of length 0, five
    // bytes in all, so the stream is never empty.
    const qint64 n = data.size();
    const qint64 blocks = qMax<qint64>(1, (n + kStoredBlockMax - 1) / kStoredBlockMax);
    QByteArray out(int(n + 5 * blocks), Qt::Uninitialized);
    char *p = out.data();
    qint64 at = 0;
    for (qint64 b = 0; b < blocks; ++b) {
        const quint16 len = quint16(qMin<qint64>(kStoredBlockMax, n - at));
        *p++ = b == blocks - 1 ? 1 : 0;  // BFINAL on the last, BTYPE 00
        qToLittleEndian(len, p);
        qToLittleEndian(quint16(~len), p + 2);
        p += 4;
        std::memcpy(p, data.constData() + at, len);
        p += len;
        at += len;
    }
    return out;
}

// zlib's default level, raw (no zlib header), as Qt's zip writer deflates.
QByteArray deflated(const QByteArray &data)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return status == Z_STREAM_END ? out : QByteArray();
}

// DOS date and time (local), two-second steps; 1980 at the earliest.
void dosDateTime(const QDateTime &when, quint16 &date, quint16 &time)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // A date the format cannot hold falls back to month 1, day 1 of year offset 0 at midnight, the
    // earliest value it has.
    if (d.year() < 1980) {
        date = (1 << 5) | 1;
        time = 0;
        return;
    }
    date = quint16(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    // Seconds are stored halved: 14:30:45 becomes (14<<11)|(30<<5)|22 and reads back as 14:30:44.
    time = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

// Largest value of the format's 32-bit size and offset fields; the checks against it keep every
// stored offset from wrapping.
const qint64 kZipLimit = qint64(0xFFFFFFFFu);

QString tooLarge()
{
    return QStringLiteral("the archive would pass the zip format's 4 GB or 65,535 entries");
}

// The fields that local headers and central records share, from the version needed on.
QByteArray commonFields(const QByteArray &name, quint16 date, quint16 time, quint32 crc, qint64 deflatedSize,
                        qint64 size)
{
    // These are 26 bytes. After the 4-byte signature they end at offset 30 of a local header,
    // which is the 30 in addEntry, and the CRC lands at offset 14, which is the offset used in
    // finishEntry.
    QByteArray fields;
    putLE16(fields, kVersionNeeded);
    putLE16(fields, kUtf8Names);
    putLE16(fields, kMethodDeflated);
    putLE16(fields, time);
    putLE16(fields, date);
    putLE32(fields, crc);
    putLE32(fields, quint32(deflatedSize));
    putLE32(fields, quint32(size));
    putLE16(fields, quint16(name.size()));
    putLE16(fields, 0);  // extra field length
    return fields;
}

} // namespace

CDXZipWriter::Entry CDXZipWriter::makeEntry(const QString &name, const QByteArray &data)
{
    Entry entry;
    entry.name = name;
    entry.size = data.size();
    // The CRC starts from zlib's initial value, the crc32_z of no data.
    entry.crc = quint32(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()),
                                size_t(data.size())));
    entry.deflated = isCompressedAlready(data) ? storedBlocks(data) : deflated(data);
    return entry;
}

qint64 CDXZipWriter::deflatedBound(qint64 size)
{
    // Above both the stored-block form and zlib's own bound for raw deflate.
    return qint64(compressBound(uLong(size)));
}

// The piece-wise entry in progress.
struct CDXZipWriter::Piecewise {
    QByteArray name;
    // Device offset of this entry's local header, where finishEntry patches the CRC and sizes.
    qint64 headerAt = 0;
    quint16 date = 0;
    quint16 time = 0;
    quint32 crc = 0;
    // Bytes of data taken in so far; deflatedSize counts the compressed bytes written.
    qint64 size = 0;
    qint64 deflatedSize = 0;
    bool deflating = false;  // the stream is set up (at the first piece)
    z_stream z;
    // Output buffer that every deflate call reuses; it is set to 1 MiB when the stream starts.
    QByteArray out;
};

CDXZipWriter::CDXZipWriter(QIODevice *device)
    : m_device(device)
{
}

CDXZipWriter::~CDXZipWriter()
{
    // Releases the zlib state of a pieced entry that was never finished. finishEntry moves its
    // entry out of m_piecewise before ending the stream, so no stream is ended twice.
    if (m_piecewise && m_piecewise->deflating)
        deflateEnd(&m_piecewise->z);
}

bool CDXZipWriter::fail(const QString &why)
{
    // Only the first reason is kept, so later refusals such as "the archive is closed" do not hide
    // what went wrong first.
    if (m_errorText.isEmpty())
        m_errorText = why;
    return false;
}

bool CDXZipWriter::put(const char *data, qint64 size)
{
    if (!writeWhole(m_device, data, size))
        return fail(m_device->errorString());
    // m_offset advances only after a whole write, so it stays the device position where the next
    // header or the central directory lands.
    m_offset += size;
    return true;
}

bool CDXZipWriter::putLocalHeader(const QByteArray &name, const QByteArray &fields)
{
    QByteArray local;
    putLE32(local, kLocalSignature);
    local += fields;
    local += name;
    return put(local);
}

void CDXZipWriter::addCentralRecord(const QByteArray &name, const QByteArray &fields, qint64 headerAt)
{
    putLE32(m_directory, kCentralSignature);
    putLE16(m_directory, kMadeByUnix);
    m_directory += fields;
    putLE16(m_directory, 0);  // comment length
    putLE16(m_directory, 0);  // disk number
    putLE16(m_directory, 0);  // internal attributes
    putLE32(m_directory, kRegularFile0600);
    // 32 bits suffice, because every header offset was checked against kZipLimit before the header
    // was written.
    putLE32(m_directory, quint32(headerAt));
    m_directory += name;
    ++m_entries;
}

bool CDXZipWriter::addEntry(const Entry &entry)
{
    // Also refused while a pieced entry is open, since this entry's bytes would land inside that
    // one's.
    if (!m_errorText.isEmpty() || m_closed || m_piecewise)
        return fail(QStringLiteral("the archive is closed"));
    if (entry.deflated.isEmpty())
        return fail(QStringLiteral("\"%1\" could not be compressed").arg(entry.name));
    const QByteArray name = entry.name.toUtf8();
    // Where this entry would end on the device: the 30-byte fixed header, the name, then the
    // deflated stream.
    const qint64 end = m_offset + 30 + name.size() + entry.deflated.size();
    // m_entries == 0xFFFF refuses the 65,536th entry, because the end record counts entries in 16
    // bits.
    if (end > kZipLimit || entry.size > kZipLimit || m_entries == 0xFFFF || name.size() > 0xFFFF)
        return fail(tooLarge());

    quint16 date = 0, time = 0;
    dosDateTime(QDateTime::currentDateTime(), date, time);
    const QByteArray fields = commonFields(name, date, time, entry.crc, entry.deflated.size(), entry.size);
    const qint64 headerAt = m_offset;
    // The central record is kept only after both writes succeed, so a failed entry never appears
    // in the directory.
    if (!putLocalHeader(name, fields) || !put(entry.deflated))
        return false;
    addCentralRecord(name, fields, headerAt);
    return true;
}

bool CDXZipWriter::beginEntry(const QString &name)
{
    if (!m_errorText.isEmpty() || m_closed || m_piecewise)
        return fail(QStringLiteral("the archive is closed"));
    // finishEntry must seek back to the header, and a sequential device cannot seek.
    if (m_device->isSequential())
        return fail(QStringLiteral("\"%1\" cannot be written in pieces to this device").arg(name));
    std::unique_ptr<Piecewise> entry(new Piecewise);
    entry->name = name.toUtf8();
    // A refusal here, or a failed header write below, drops the new Piecewise: m_piecewise stays
    // empty and the error stays in m_errorText.
    if (m_entries == 0xFFFF || entry->name.size() > 0xFFFF)
        return fail(tooLarge());
    entry->headerAt = m_offset;
    entry->crc = quint32(crc32_z(0, nullptr, 0));
    dosDateTime(QDateTime::currentDateTime(), entry->date, entry->time);
    // Sizes and CRC are not known yet: finishEntry() writes them over these.
    if (!putLocalHeader(entry->name, commonFields(entry->name, entry->date, entry->time, 0, 0, 0)))
        return false;
    m_piecewise = std::move(entry);
    return true;
}

bool CDXZipWriter::addPiece(const char *data, qint64 size)
{
    if (!m_errorText.isEmpty() || !m_piecewise)
        return fail(QStringLiteral("the archive is closed"));
    Piecewise &entry = *m_piecewise;
    // The first call sets up the stream, including the empty one that finishEntry may make. The
    // level is chosen from at most 16 leading bytes, so a first piece shorter than a signature is
    // deflated at the default level.
    if (!entry.deflating) {
        std::memset(&entry.z, 0, sizeof entry.z);
        const int level = isCompressedAlready(QByteArray::fromRawData(data, int(qMin<qint64>(size, 16))))
            ? Z_NO_COMPRESSION
            : Z_DEFAULT_COMPRESSION;
        if (deflateInit2(&entry.z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return fail(QStringLiteral("\"%1\" could not be compressed").arg(QString::fromUtf8(entry.name)));
        entry.deflating = true;
        entry.out.resize(1 << 20);
    }
    // Null data of size 0 leaves the CRC alone.
    if (size > 0)
        entry.crc = quint32(crc32_z(entry.crc, reinterpret_cast<const Bytef *>(data), size_t(size)));
    entry.size += size;
    // Checked after adding, so the entry fails as soon as its uncompressed size passes what the
    // 32-bit field holds.
    if (entry.size > kZipLimit)
        return fail(tooLarge());
    return deflatePiece(data, size, false);
}

bool CDXZipWriter::deflatePiece(const char *data, qint64 size, bool last)
{
    Piecewise &entry = *m_piecewise;
    z_stream &z = entry.z;
    // zlib counts in uInt: larger pieces go in several calls.
    qint64 at = 0;
    for (;;) {
        // For example, a 3 GiB piece goes in as three 1 GiB chunks, and only the chunk that ends
        // the data carries Z_FINISH when `last` is set.
        const uInt chunk = uInt(qMin<qint64>(size - at, qint64(1) << 30));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + at));
        z.avail_in = chunk;
        at += chunk;
        const int flush = last && at == size ? Z_FINISH : Z_NO_FLUSH;
        int status;
        // Drains zlib until it leaves room in the buffer; with Z_FINISH it goes on until the
        // stream is complete. Statuses other than Z_STREAM_ERROR, such as zlib's no-progress
        // result on empty input, are not treated as failures.
        do {
            z.next_out = reinterpret_cast<Bytef *>(entry.out.data());
            z.avail_out = uInt(entry.out.size());
            status = deflate(&z, flush);
            if (status == Z_STREAM_ERROR)
                return fail(QStringLiteral("\"%1\" could not be compressed").arg(QString::fromUtf8(entry.name)));
            const qint64 produced = entry.out.size() - qint64(z.avail_out);
            entry.deflatedSize += produced;
            // Checked before writing, so the device never receives bytes that would push an offset
            // past 32 bits.
            if (m_offset + produced > kZipLimit)
                return fail(tooLarge());
            if (produced > 0 && !put(entry.out.constData(), produced))
                return false;
        } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        if (at == size)
            return true;
    }
}

bool CDXZipWriter::finishEntry()
{
    if (!m_errorText.isEmpty() || !m_piecewise)
        return fail(QStringLiteral("the archive is closed"));
    // An entry with no pieces still needs a stream, so an empty piece sets one up at the default
    // level.
    if (!m_piecewise->deflating && !addPiece(nullptr, 0))
        return false;
    if (!deflatePiece(nullptr, 0, true))
        return false;
    // Moved out first: from here on the writer is free for the next entry, and the destructor will
    // not end this stream again.
    std::unique_ptr<Piecewise> entry = std::move(m_piecewise);
    deflateEnd(&entry->z);
    const QByteArray fields =
        commonFields(entry->name, entry->date, entry->time, entry->crc, entry->deflatedSize, entry->size);
    // CRC and the two sizes, after the signature and five 16-bit fields.
    const int kCrcAt = 14;
    // `fields` has no signature, so the CRC sits at offset 10 in it; the 12 bytes written are the
    // CRC and the compressed and uncompressed sizes. Seeking back to m_offset makes the next entry
    // follow this one's data.
    if (!m_device->seek(entry->headerAt + kCrcAt) || !writeWhole(m_device, fields.constData() + kCrcAt - 4, 12)
        || !m_device->seek(m_offset))
        return fail(m_device->errorString());
    addCentralRecord(entry->name, fields, entry->headerAt);
    return true;
}

bool CDXZipWriter::close()
{
    // A repeated call writes nothing and only reports whether the archive ended without error.
    if (m_closed)
        return m_errorText.isEmpty();
    // Set before any check, so no entry can be added even when closing fails.
    m_closed = true;
    if (m_piecewise)
        return fail(QStringLiteral("an entry was not finished"));
    if (!m_errorText.isEmpty())
        return false;
    // The directory's own offset must fit the end record's 32-bit field.
    if (m_offset + m_directory.size() > kZipLimit)
        return fail(tooLarge());
    const quint32 directoryAt = quint32(m_offset);
    QByteArray end;
    putLE32(end, kEndSignature);
    putLE16(end, 0);  // this disk
    putLE16(end, 0);  // disk of the directory
    // Entries on this disk and in total; with a single disk the two counts are equal.
    putLE16(end, quint16(m_entries));
    putLE16(end, quint16(m_entries));
    putLE32(end, quint32(m_directory.size()));
    putLE32(end, directoryAt);
    putLE16(end, 0);  // comment length
    return put(m_directory) && put(end);
}
