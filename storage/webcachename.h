// Names of remote files in the local web cache.
#ifndef WEBCACHENAME_H
#define WEBCACHENAME_H

#include <QString>

// The address's suffix: from its last "." (searched anywhere, so a dot in the
// host or a folder counts too) to its end, the "." included; "" without a ".".
QString addressSuffix(const QString &address);

// The suffix a cache name keeps: taken from the address's last path segment
// only (after its last "/" or "\"), from that segment's last "." on, and only
// when what follows the "." is at most 10 ASCII letters and digits; otherwise
// "". So a query, a dotted folder or a long or odd ending adds nothing.
QString cacheNameSuffix(const QString &address);

// The local copy of `address`: `cacheFolder` (the decoded web-cache folder,
// ending in "/"), the MD5 of the address's UTF-8 bytes as 32 upper-case hex
// digits, and cacheNameSuffix of the address. One address always gives one
// name, and the name is always a file directly inside the cache folder.
QString webCacheName(const QString &cacheFolder, const QString &address);

#endif // WEBCACHENAME_H
