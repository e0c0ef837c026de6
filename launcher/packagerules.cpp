#include "packagerules.h"

#include <QDir>
#include <QHostAddress>
#include <QUrl>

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
    if (name.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return QStringLiteral("\"..\" in entry name");
    if (((externalAttr >> 16) & kUnixTypeMask) == kUnixSymlink)
        return QStringLiteral("symbolic link entry");
    return QString();
}

QString destinationInside(const QString &folder, const QString &name)
{
    const QString root = QDir::cleanPath(folder);
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    const QString path = QDir::cleanPath(prefix + name);
    if (path.length() <= prefix.length() || !path.startsWith(prefix))
        return QString();
    return path;
}

QString packageFileName(const QUrl &url)
{
    // From the encoded path, so that an encoded "/" ("%2F") is seen as one.
    const QString encoded = url.path(QUrl::FullyEncoded);
    const QString name = QUrl::fromPercentEncoding(encoded.mid(encoded.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QString();
    return name;
}

QUrl packageRequestUrl(const QUrl &url, QString *refusal)
{
    const bool https = url.scheme().toLower() == QLatin1String("https");
    QUrl request;
    request.setScheme(https ? QStringLiteral("https") : QStringLiteral("http"));
    request.setHost(url.host());
    request.setPort(url.port());
    request.setUserName(url.userName());
    request.setPassword(url.password());
    const QString path = url.path(QUrl::FullyEncoded);
    request.setPath(path.isEmpty() ? QStringLiteral("/") : path, QUrl::TolerantMode);

    QString why;
    if (url.host().isEmpty())
        why = QStringLiteral("no host in the address");
    else if (!https && !isLoopbackHost(url.host()))
        why = QStringLiteral("plain http to a host other than this machine");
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
        if (!(c.isDigit() && c.unicode() < 128) && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return QByteArray();
    }
    return QByteArray::fromHex(hex.toLatin1());
}
