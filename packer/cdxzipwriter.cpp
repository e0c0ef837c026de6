#include "cdxzipwriter.h"

#include <QDateTime>
#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <zlib.h>

namespace {

const quint32 kLocalSignature = 0x04034b50;
const quint32 kCentralSignature = 0x02014b50;
const quint32 kEndSignature = 0x06054b50;
const quint16 kVersionNeeded = 20;       // deflate
const quint16 kMadeByUnix = 3 << 8;      // Unix, zip version 0 (as Qt writes it)
const quint16 kUtf8Names = 1 << 11;
const quint16 kMethodDeflated = 8;
const quint32 kRegularFile0600 = 0100600u << 16;
const int kStoredBlockMax = 65535;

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
    if (d.year() < 1980) {
        date = (1 << 5) | 1;
        time = 0;
        return;
    }
    date = quint16(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    time = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

} // namespace

CDXZipWriter::Entry CDXZipWriter::makeEntry(const QString &name, const QByteArray &data)
{
    Entry entry;
    entry.name = name;
    entry.size = data.size();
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

CDXZipWriter::CDXZipWriter(QIODevice *device)
    : m_device(device)
{
}

bool CDXZipWriter::fail(const QString &why)
{
    if (m_errorText.isEmpty())
        m_errorText = why;
    return false;
}

bool CDXZipWriter::put(const QByteArray &bytes)
{
    if (m_device->write(bytes) != bytes.size())
        return fail(m_device->errorString());
    m_offset += bytes.size();
    return true;
}

bool CDXZipWriter::addEntry(const Entry &entry)
{
    if (!m_errorText.isEmpty() || m_closed)
        return fail(QStringLiteral("the archive is closed"));
    if (entry.deflated.isEmpty())
        return fail(QStringLiteral("\"%1\" could not be compressed").arg(entry.name));
    const QByteArray name = entry.name.toUtf8();
    const qint64 end = m_offset + 30 + name.size() + entry.deflated.size();
    if (end > qint64(0xFFFFFFFFu) || entry.size > qint64(0xFFFFFFFFu) || m_entries == 0xFFFF || name.size() > 0xFFFF)
        return fail(QStringLiteral("the archive would pass the zip format's 4 GB or 65,535 entries"));

    quint16 date = 0, time = 0;
    dosDateTime(QDateTime::currentDateTime(), date, time);
    // The fields that local and central headers share, from the version needed on.
    QByteArray common;
    putLE16(common, kVersionNeeded);
    putLE16(common, kUtf8Names);
    putLE16(common, kMethodDeflated);
    putLE16(common, time);
    putLE16(common, date);
    putLE32(common, entry.crc);
    putLE32(common, quint32(entry.deflated.size()));
    putLE32(common, quint32(entry.size));
    putLE16(common, quint16(name.size()));
    putLE16(common, 0);  // extra field length

    QByteArray local;
    putLE32(local, kLocalSignature);
    local += common;
    local += name;

    QByteArray central;
    putLE32(central, kCentralSignature);
    putLE16(central, kMadeByUnix);
    central += common;
    putLE16(central, 0);  // comment length
    putLE16(central, 0);  // disk number
    putLE16(central, 0);  // internal attributes
    putLE32(central, kRegularFile0600);
    putLE32(central, quint32(m_offset));
    central += name;

    if (!put(local) || !put(entry.deflated))
        return false;
    m_directory += central;
    ++m_entries;
    return true;
}

bool CDXZipWriter::close()
{
    if (m_closed)
        return m_errorText.isEmpty();
    m_closed = true;
    if (!m_errorText.isEmpty())
        return false;
    if (m_offset + m_directory.size() > qint64(0xFFFFFFFFu))
        return fail(QStringLiteral("the archive would pass the zip format's 4 GB or 65,535 entries"));
    const quint32 directoryAt = quint32(m_offset);
    QByteArray end;
    putLE32(end, kEndSignature);
    putLE16(end, 0);  // this disk
    putLE16(end, 0);  // disk of the directory
    putLE16(end, quint16(m_entries));
    putLE16(end, quint16(m_entries));
    putLE32(end, quint32(m_directory.size()));
    putLE32(end, directoryAt);
    putLE16(end, 0);  // comment length
    return put(m_directory) && put(end);
}
