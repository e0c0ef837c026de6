// Names of remote files in the local web cache.
#ifndef WEBCACHENAME_H
#define WEBCACHENAME_H

#include <QString>

// The address's suffix: from its last "." (searched anywhere, so a dot in the
// host or a folder counts too) to its end, the "." included; "" without a ".".
QString addressSuffix(const QString &address);

// The local copy of `address`: `cacheFolder` (the decoded web-cache folder,
// ending in "/"), the MD5 of the address's UTF-8 bytes as 32 upper-case hex
// digits, and the address's suffix. One address always gives one name. A
// suffix holding a "/" or "\" (the last dot lies in the host or a folder) is
// left out: the name always stays a file directly inside the cache folder.
QString webCacheName(const QString &cacheFolder, const QString &address);

#endif // WEBCACHENAME_H
