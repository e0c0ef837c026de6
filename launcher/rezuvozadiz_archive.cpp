// Archive slots of the bridge: read one entry as text, add one text entry.
#include "rezuvozadiz.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>

#include <cstdio>
#include <zlib.h>

namespace {

// Copies `from` into the open `to`; false on any short read or write.
bool copyInto(QFile &from, QFile &to)
{
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = from.read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (to.write(chunk, n) != n)
            return false;
    }
}

// Adds the entry to the zip at `path` in place; true when the archive closed without error.
bool addEntry(const QString &path, const QString &name, const QByteArray &bytes)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdAdd))
        return false;
    QuaZipFile entry(&zip);
    // The local file of the same name, if any, lends its time and permissions.
    const QuaZipNewInfo info(name, name);
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION, false,
                    -MAX_WBITS, 8, Z_DEFAULT_STRATEGY))
        return false;
    entry.write(bytes);
    if (entry.getZipError() != UNZ_OK)
        return false;
    entry.close();
    if (entry.getZipError() != UNZ_OK)
        return false;
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

} // namespace

QString REzuvoZadiz::fs_arhive_read(const QString &arhive_name, const QString &file_name)
{
    QuaZip zip(arhive_name);
    if (!zip.open(QuaZip::mdUnzip))
        return QStringLiteral("ARCH_FALSE");
    if (!zip.setCurrentFile(file_name, QuaZip::csSensitive))
        return QStringLiteral("FILE_FALSE");
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return QStringLiteral("FILE_FALSE");
    // UTF-8 unless a byte-order mark names another Unicode form; the mark is dropped.
    QTextStream in(&entry);
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);
    return in.readAll();
}

int REzuvoZadiz::fs_arhive_write(const QString &arhive_name, const QString &file_name, const QString &data)
{
    // The entry goes into a copy beside the archive, which replaces it only when
    // the whole write succeeded: a failure never leaves a damaged archive.
    const QFileInfo target(arhive_name);
    if (!target.isFile())
        return 0;
    const QString path = target.canonicalFilePath();
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return 0;
    QTemporaryFile copy(QFileInfo(path).absolutePath() + QLatin1String("/.") + target.fileName()
                        + QLatin1String(".XXXXXX"));
    if (!copy.open() || !copyInto(original, copy) || !copy.flush())
        return 0;
    copy.close();
    original.close();

    if (!addEntry(copy.fileName(), file_name, data.toUtf8()))
        return 0;
    QFile::setPermissions(copy.fileName(), QFile::permissions(path));
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return 0;
    copy.setAutoRemove(false);
    return 1;
}
