#include "cdxmacosutils.h"

#include <QTextCodec>
#include <QUrl>

namespace {
// Decoded address bytes to a Qt string (UTF-16, surrogate pairs kept). A byte
// sequence that is not UTF-8 fails the conversion: the empty text.
QString utf8ToQString(const QByteArray &bytes)
{
    QTextCodec *codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars > 0 ? QString() : text;
}
} // namespace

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
    return utf8ToQString(QByteArray::fromPercentEncoding(encoded));
}
