#include "cdxmacosutils.h"

#include "utf8text_p.h"

#include <QUrl>

QString CDXMacOSUtils::getUrlFromFileId(const QString &fileId) const
{
    const QUrl url(fileId);
    if (!url.isValid() || !url.isLocalFile())
        return QString();
    // "//host/path", or "/path" for an address without an authority part.
    QString rest = url.toString(QUrl::FullyEncoded | QUrl::RemoveScheme);
    if (!rest.startsWith(QLatin1String("//"))) {
        if (!rest.startsWith(QLatin1Char('/')))
            return QString();
        rest.prepend(QLatin1String("//"));
    }
    const QByteArray encoded = QByteArrayLiteral("file:") + rest.toLatin1();
    // Escapes that are not UTF-8 give the empty text.
    QString path;
    return storagetext::decodeUtf8(QByteArray::fromPercentEncoding(encoded), &path) ? path : QString();
}
