/*
 * Builds the bytes of a zip archive for tests by writing each ZipEntry into a JSON listing in a
 * temporary folder and running the embedded Python script on it with the configured python3. The
 * script writes every entry with zipfile: stored when corrupt or stored is set, deflated
 * otherwise, with the data followed by `zeros` zero bytes. It then patches the file in place,
 * flipping a corrupt entry's bytes after its CRC was taken and, for a declared size, overwriting
 * the CRC and uncompressed size in both the local header and the central directory. Any failure
 * gives an empty array.
 */
#include "testzip.h"

#include "launcher_helpers.h"
#include "common/testtime.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Writes entries exactly as given (any name, any mode, a declared size that
// lies), which zip tools refuse to do.
const char kMakeZip[] = R"(
import base64, json, struct, sys, zipfile, zlib
entries = json.load(open(sys.argv[2]))
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for e in entries:
        info = zipfile.ZipInfo(e["name"], (2024, 1, 2, 3, 4, 5))
        info.create_system = 3
        info.external_attr = e["mode"] << 16
        info.compress_type = zipfile.ZIP_STORED if e["corrupt"] or e["stored"] else zipfile.ZIP_DEFLATED
        z.writestr(info, base64.b64decode(e["data"]) + bytes(e["zeros"]))
with open(sys.argv[1], "r+b") as f, zipfile.ZipFile(sys.argv[1]) as z:
    central = z.start_dir
    for e, info in zip(entries, z.infolist()):
        f.seek(info.header_offset + 26)
        name_len, extra_len = struct.unpack("<HH", f.read(4))
        start = info.header_offset + 30 + name_len + extra_len
        if e["corrupt"]:
            f.seek(start)
            data = f.read(info.compress_size)
            f.seek(start)
            f.write(bytes(b ^ 0x5A for b in data))
        if e["declared"] >= 0:
            data = base64.b64decode(e["data"])[:e["declared"]]
            crc = zlib.crc32(data)
            f.seek(info.header_offset + 14)
            f.write(struct.pack("<I", crc))
            f.seek(info.header_offset + 22)
            f.write(struct.pack("<I", e["declared"]))
            f.seek(central + 16)
            f.write(struct.pack("<I", crc))
            f.seek(central + 24)
            f.write(struct.pack("<I", e["declared"]))
        f.seek(central + 28)
        central += 46 + sum(struct.unpack("<HHH", f.read(6)))
)";

} // namespace

QByteArray makeZip(const QList<ZipEntry> &entries)
{
    // The folder holds both the listing and out.zip and is removed when makeZip returns, so the
    // archive must be read before that.
    QTemporaryDir temp;
    QJsonArray listing;
    // Binary data goes into the JSON as base64, because JSON carries only text; the script decodes
    // it again.
    for (const ZipEntry &e : entries)
        listing.append(QJsonObject{{"name", e.name},
                                {"data", QString::fromLatin1(e.data.toBase64())},
                                {"mode", e.mode},
                                {"corrupt", e.corrupt},
                                {"zeros", e.zeros},
                                {"declared", e.declared},
                                {"stored", e.stored}});
    const QString listingPath = temp.filePath("entries.json");
    QFile listingFile(listingPath);
    // A listing that cannot be written gives the same empty result as a failing script.
    if (!listingFile.open(QIODevice::WriteOnly))
        return QByteArray();
    listingFile.write(QJsonDocument(listing).toJson());
    listingFile.close();
    QProcess python;
    // Forwarding sends the script's output and any Python traceback to the test's own console.
    python.setProcessChannelMode(QProcess::ForwardedChannels);
    // With -c, the script sees the output path as sys.argv[1] and the listing as sys.argv[2].
    python.start(PB_PYTHON3, {"-c", kMakeZip, temp.filePath("out.zip"), listingPath});
    // An empty array is returned when the script exits with a non-zero code or outruns the scaled
    // 30-second limit.
    if (!python.waitForFinished(scaledMs(30000)) || python.exitCode() != 0)
        return QByteArray();
    return readAll(temp.filePath("out.zip"));
}

