/*
 * Checks that decide whether an update package may be fetched and unpacked: zip entry names and
 * modes, where each entry lands, the request address, the digest text, and whether the unpacked
 * size fits the free space. Each function answers a value or a reason text and changes nothing;
 * availableSpace and linkEscapeReason read the file system, and the rest work on their arguments
 * alone.
 */
#include "packagerules.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QStorageInfo>
#include <QUrl>

#include <limits>

namespace {

// S_IFMT and S_IFLNK as stored by Unix zip tools in the attributes' high half.
const quint32 kUnixTypeMask = 0170000;
const quint32 kUnixSymlink = 0120000;

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString unsafeEntryReason(const QString &name, quint32 externalAttr)
{
    if (name.isEmpty())
        return QStringLiteral("empty entry name");
    if (name.startsWith(QLatin1Char('/')))
        return QStringLiteral("absolute entry name");
    if (name.contains(QLatin1Char('\\')))
        return QStringLiteral("backslash in entry name");
    if (name.contains(QChar(0)))
        return QStringLiteral("NUL in entry name");
    // Splitting on "/" catches ".." only as a whole part, so "a/../b" is refused while "a..b" or
    // "..x" pass.
    if (name.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return QStringLiteral("\"..\" in entry name");
    // Example: attributes 0xA1FF0000 give a high half of 0120777, which masks to 0120000, a
    // symbolic link; a regular file's 0100644 masks to 0100000 and passes.
    if (((externalAttr >> 16) & kUnixTypeMask) == kUnixSymlink)
        return QStringLiteral("symbolic link entry");
    return QString();
}

QString destinationInside(const QString &folder, const QString &name)
{
    const QString root = QDir::cleanPath(folder);
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    // Cleaning folds any "..": folder "/data/app" with name "x/../../etc" cleans to "/data/etc",
    // which fails the prefix "/data/app/".
    const QString path = QDir::cleanPath(prefix + name);
    // The trailing "/" in the prefix keeps a sibling such as "/data/appx" out, and the length test
    // refuses a name that cleans to the folder itself, such as ".".
    if (path.length() <= prefix.length() || !path.startsWith(prefix))
        return QString();
    return path;
}

QString packageFileName(const QUrl &url)
{
    // From the encoded path, so that an encoded "/" ("%2F") is seen as one.
    const QString encoded = url.path(QUrl::FullyEncoded);
    // Example: path "/files/a%2Fb.zip" is cut at the last literal slash to "a%2Fb.zip", which
    // decodes to "a/b.zip" and is then refused for its slash.
    const QString name = QUrl::fromPercentEncoding(encoded.mid(encoded.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QString();
    return name;
}

QUrl packageRequestUrl(const QUrl &url, QString *refusal)
{
    // The scheme is compared in lower case; any scheme other than https, such as "ftp", becomes
    // http and must then pass the loopback rule.
    const bool https = url.scheme().toLower() == QLatin1String("https");
    QUrl request;
    request.setScheme(https ? QStringLiteral("https") : QStringLiteral("http"));
    request.setHost(url.host());
    request.setPort(url.port());
    request.setUserName(url.userName());
    request.setPassword(url.password());
    const QString path = url.path(QUrl::FullyEncoded);
    // The path is copied in its encoded form so escapes such as "%2F" stay as they were; query and
    // fragment are not copied.
    request.setPath(path.isEmpty() ? QStringLiteral("/") : path, QUrl::TolerantMode);

    QString why;
    if (url.host().isEmpty())
        why = QStringLiteral("no host in the address");
    else if (!https && !isLoopbackHost(url.host()))
        why = QStringLiteral("plain http to a host other than this machine");
    // The reason is written even when empty, so a caller's earlier text is cleared when the
    // address is accepted; a refused address yields an empty QUrl.
    if (refusal)
        *refusal = why;
    return why.isEmpty() ? request : QUrl();
}

QByteArray parseSha256(const QString &text)
{
    const QString hex = text.trimmed();
    if (hex.length() != 64)
        return QByteArray();
    for (const QChar c : hex) {
        // Digits are limited to ASCII because isDigit also accepts other scripts' digits; letters
        // are lowered first, so "A" to "F" pass.
        if (!(c.isDigit() && c.unicode() < 128) && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return QByteArray();
    }
    // After these checks fromHex sees only valid pairs, so 64 digits give exactly 32 bytes.
    return QByteArray::fromHex(hex.toLatin1());
}

quint64 addFootprint(quint64 a, quint64 b)
{
    // Comparing `a` with the maximum minus `b` before adding keeps the sum from wrapping: with `b`
    // at the maximum, any `a` above 0 saturates.
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

quint64 entryFootprint(quint64 size, bool folder, quint64 blockSize)
{
    // A zero block size is taken as 1, so sizes are then counted in bytes and the division below
    // is defined.
    const quint64 block = qMax<quint64>(blockSize, 1);
    if (folder)
        return block;
    // Example with 4096-byte blocks: 1 byte takes 1 block, 4096 take 1, 4097 take 2 (8192 bytes);
    // an empty file takes 0.
    const quint64 blocks = size / block + (size % block != 0 ? 1 : 0);
    // The multiplication is guarded the same way, answering the largest quint64 instead of
    // wrapping.
    return blocks > std::numeric_limits<quint64>::max() / block ? std::numeric_limits<quint64>::max()
                                                                : blocks * block;
}

QString freeSpaceShortage(quint64 footprint, qint64 available)
{
    // A negative figure is availableSpace's unknown value.
    if (available < 0)
        return QString();
    // Example: a 100 MiB footprint plus the 64 MiB margin needs 164 MiB, so 150 MiB free is
    // refused and 200 MiB passes; saturation keeps a huge footprint from wrapping to a small need.
    const quint64 needed = addFootprint(footprint, quint64(kInstallSpaceMargin));
    if (needed <= quint64(available))
        return QString();
    return QStringLiteral("the package needs %1 bytes and %2 more must stay free, but only %3 are free")
        .arg(footprint)
        .arg(kInstallSpaceMargin)
        .arg(available);
}

qint64 availableSpace(const QString &folder)
{
    const QStorageInfo storage(folder);
    // An invalid storage gives -1, the unknown figure.
    qint64 available = storage.isValid() ? storage.bytesAvailable() : -1;
    bool ok = false;
    const qint64 cap = qEnvironmentVariable("LAUNCHER_FREE_SPACE_BYTES").toLongLong(&ok);
    // The variable counts only when it parses as a whole non-negative number; it then replaces an
    // unknown figure or a larger one, so a cap of 10 MiB on a disk with far more free gives 10
    // MiB.
    if (ok && cap >= 0 && (available < 0 || cap < available))
        available = cap;
    return available;
}

QString linkEscapeReason(const QString &target, const QString &relative, bool folder)
{
    // canonicalFilePath resolves every link and is empty for a path that does not exist, which is
    // the refusal below.
    const QString root = QFileInfo(target).canonicalFilePath();
    if (root.isEmpty())
        return QStringLiteral("the target folder does not exist");
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A file entry's own name is dropped so only the folders on its way are walked: "a/b/c.txt"
    // checks "a" then "a/b", while a folder entry "a/b" checks both parts.
    if (!folder && !parts.isEmpty())
        parts.removeLast();
    // The walk builds on the target as given, not its canonical form, so each step's links are
    // resolved afresh by canonicalFilePath below.
    QString path = QDir::cleanPath(target);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    for (const QString &part : qAsConst(parts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (!info.exists()) {
            // exists follows links, so a link whose end is missing reports not existing while
            // isSymLink still sees the link itself.
            if (info.isSymLink())
                return QStringLiteral("\"%1\" is a symbolic link to nothing").arg(path);
            return QString();   // from here on the install makes its own folders
        }
        const QString resolved = info.canonicalFilePath();
        // Comparing with the canonical root plus its trailing slash keeps a sibling folder whose
        // name begins with the root's name from passing.
        if (resolved != root && !resolved.startsWith(prefix))
            return QStringLiteral("\"%1\" leads outside the target folder").arg(path);
    }
    return QString();
}
