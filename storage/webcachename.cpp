/*
 * Derives web-cache file names: the upper-case hex MD5 of the address's UTF-8 bytes, in the cache
 * folder, plus a short alphanumeric extension when the address's last part has one.
 */
#include "webcachename.h"

#include <QCryptographicHash>

namespace {
const int kMaxSuffixLength = 10; // characters after the "."
} // namespace

QString addressSuffix(const QString &address)
{
    const int dot = address.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : address.mid(dot);
}

QString cacheNameSuffix(const QString &address)
{
    const int slash = qMax(address.lastIndexOf(QLatin1Char('/')), address.lastIndexOf(QLatin1Char('\\')));
    const int dot = address.lastIndexOf(QLatin1Char('.'));
    // The dot must follow the last slash or backslash and have at most ten characters after it:
    // "a/b.png" keeps ".png", "a.b/c" gets none.
    if (dot <= slash || address.size() - dot - 1 > kMaxSuffixLength)
        return QString();
    for (int i = dot + 1; i < address.size(); ++i) {
        const ushort c = address.at(i).unicode();
        const bool asciiAlnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!asciiAlnum)
            return QString();
    }
    return address.mid(dot);
}

QString webCacheName(const QString &cacheFolder, const QString &address)
{
    const QByteArray digest =
        QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    return cacheFolder + QString::fromLatin1(digest) + cacheNameSuffix(address);
}
