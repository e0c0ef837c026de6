/*
 * Unpacks one zip entry by reading its raw, still-compressed bytes through QuaZipFile and
 * inflating them here with zlib. Every output byte passes through EntrySink, which refuses any
 * byte past the declared uncompressed size and keeps a running CRC-32. When the data ends,
 * unpackCurrentEntry compares the byte count and the CRC with the entry's header, so both stored
 * and deflated entries are accepted only when they match exactly.
 */
#include "zipentry.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <zlib.h>

#include <QIODevice>

namespace {

// Both the input buffer and the output buffer are one chunk of 64 KiB.
const int kChunk = 64 * 1024;

// Inflates (or copies) the raw entry data into `out`, counting and checking
// every byte against the declared size as it comes.
class EntrySink
{
public:
    EntrySink(QIODevice &out, quint64 declared) : m_out(out), m_declared(declared) {}

    bool write(const char *data, quint64 n, QString *error)
    {
        // m_written never exceeds m_declared, so the subtraction cannot wrap. For example, with
        // 100 declared, 90 written and n of 20, 20 is greater than 10, and the chunk is refused
        // before any of it is written.
        if (n > m_declared - m_written) {
            *error = QStringLiteral("data runs past the declared size of %1 bytes").arg(m_declared);
            return false;
        }
        if (m_out.write(data, qint64(n)) != qint64(n)) {
            *error = QStringLiteral("cannot write: ") + m_out.errorString();
            return false;
        }
        // The CRC covers only the bytes that were actually written.
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef *>(data), size_t(n));
        m_written += n;
        return true;
    }

    quint64 written() const { return m_written; }
    quint32 crc() const { return quint32(m_crc); }

private:
    QIODevice &m_out;
    const quint64 m_declared;
    quint64 m_written = 0;
    uLong m_crc = crc32(0, nullptr, 0);
};

} // namespace

bool unpackCurrentEntry(QuaZip &zip, const QuaZipFileInfo64 &info, QIODevice &out, QString *error)
{
    // minizip's own inflating read stops at the declared size without a word,
    // so a package could hide data behind a short size and a CRC of the part
    // shown. The raw bytes are inflated here instead.
    if (info.isEncrypted()) {
        *error = QStringLiteral("encrypted entry");
        return false;
    }
    int method = 0;
    int level = 0;
    QuaZipFile in(&zip);
    // The final true opens the entry raw, and the call reports the compression method and level.
    if (!in.open(QIODevice::ReadOnly, &method, &level, true)) {
        *error = QStringLiteral("cannot read the entry");
        return false;
    }
    // Method 0 is stored, which means the raw bytes are the data itself.
    if (method != 0 && method != Z_DEFLATED) {
        *error = QStringLiteral("unsupported compression method %1").arg(method);
        return false;
    }
    const bool deflated = method == Z_DEFLATED;
    z_stream stream = {};
    // Negative window bits select raw deflate without a zlib header, which is how zip stores
    // deflated data.
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        *error = QStringLiteral("cannot start inflating");
        return false;
    }
    // StreamEnd frees the inflate state on every return after inflateInit2. For stored entries it
    // holds null and does nothing.
    struct StreamEnd {
        z_stream *stream;
        ~StreamEnd() { if (stream) inflateEnd(stream); }
    } streamEnd{deflated ? &stream : nullptr};

    EntrySink sink(out, info.uncompressedSize);
    QByteArray input(kChunk, Qt::Uninitialized);
    QByteArray output(kChunk, Qt::Uninitialized);
    // For stored entries, ended plays no part; they count as ended from the start.
    bool ended = !deflated;
    for (;;) {
        const qint64 n = in.read(input.data(), input.size());
        if (n < 0) {
            *error = QStringLiteral("cannot read the entry");
            return false;
        }
        if (n == 0)
            break;
        if (!deflated) {
            if (!sink.write(input.constData(), quint64(n), error))
                return false;
            continue;
        }
        // Once Z_STREAM_END is seen, the rest of the raw input is still read through, so the read
        // can finish, but it is dropped.
        if (ended)
            continue;   // bytes after the end of the stream are not data
        stream.next_in = reinterpret_cast<Bytef *>(input.data());
        stream.avail_in = uInt(n);
        while (stream.avail_in > 0 && !ended) {
            stream.next_out = reinterpret_cast<Bytef *>(output.data());
            stream.avail_out = uInt(output.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                *error = QStringLiteral("damaged data");
                return false;
            }
            // The bytes produced are the buffer size minus avail_out; for example, 65536 minus
            // 1000 gives 64536 bytes.
            if (!sink.write(output.constData(), quint64(output.size()) - stream.avail_out, error))
                return false;
            ended = status == Z_STREAM_END;
        }
    }
    // The stream may still hold output that needed no more input.
    while (deflated && !ended) {
        stream.next_out = reinterpret_cast<Bytef *>(output.data());
        stream.avail_out = uInt(output.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            *error = QStringLiteral("the data ends early");
            return false;
        }
        const quint64 produced = quint64(output.size()) - stream.avail_out;
        if (!sink.write(output.constData(), produced, error))
            return false;
        ended = status == Z_STREAM_END;
        if (!ended && produced == 0) {
            *error = QStringLiteral("the data ends early");
            return false;
        }
    }
    in.close();
    if (in.getZipError() != UNZ_OK) {
        *error = QStringLiteral("cannot read the entry");
        return false;
    }
    // A stream that ended short of the declared size is caught here.
    if (sink.written() != info.uncompressedSize) {
        *error = QStringLiteral("%1 bytes where %2 were declared").arg(sink.written()).arg(info.uncompressedSize);
        return false;
    }
    // The CRC is compared over exactly the declared number of bytes.
    if (sink.crc() != info.crc) {
        *error = QStringLiteral("CRC mismatch");
        return false;
    }
    return true;
}
