// Conversion of dropped file addresses into path-based "file://" addresses.
#ifndef CDXMACOSUTILS_H
#define CDXMACOSUTILS_H

#include <QString>

// Linux has no file-reference addresses: a file address already names its file
// by path, so the conversion only normalises and percent-decodes it. Callers
// make one on the stack.
class CDXMacOSUtils
{
public:
    CDXMacOSUtils() = default;
    ~CDXMacOSUtils() = default;

    // "file://" followed by the percent-decoded (UTF-8) path of a file address;
    // the empty text for anything else (other schemes, relative paths, escapes
    // that are not UTF-8).
    QString getUrlFromFileId(const QString &fileId) const;
};

#endif // CDXMACOSUTILS_H
