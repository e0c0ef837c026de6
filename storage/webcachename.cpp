#include "webcachename.h"

#include <QCryptographicHash>

QString addressSuffix(const QString &address)
{
    const int dot = address.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : address.mid(dot);
}

QString webCacheName(const QString &cacheFolder, const QString &address)
{
    const QByteArray digest =
        QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    QString suffix = addressSuffix(address);
    if (suffix.contains(QLatin1Char('/')) || suffix.contains(QLatin1Char('\\')))
        suffix.clear();
    return cacheFolder + QString::fromLatin1(digest) + suffix;
}
