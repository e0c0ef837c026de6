// Rules an update package and its address must meet before anything is
// requested or written. Pure functions: safe on any thread.
#ifndef PACKAGERULES_H
#define PACKAGERULES_H

#include <QByteArray>
#include <QString>

class QUrl;

// Why a zip entry may not be unpacked ("" when it may): an empty or absolute
// name, ".." as a path part, a backslash, or the Unix symbolic-link mode in the
// high 16 bits of the external attributes.
QString unsafeEntryReason(const QString &name, quint32 externalAttr);

// `name` joined to `folder` and cleaned; "" unless it lies strictly inside `folder`.
QString destinationInside(const QString &folder, const QString &name);

// The decoded last component of the address's path; "" when it is empty, "."
// or "..", or holds a separator ("/", "\\", or a NUL) once decoded.
QString packageFileName(const QUrl &url);

// The address actually requested: HTTPS for "https", else HTTP, to the same
// host, port, user and path ("/" when empty), without the query. Plain HTTP is
// only allowed to loopback hosts; an invalid URL comes back with the reason in
// `*refusal`.
QUrl packageRequestUrl(const QUrl &url, QString *refusal);

// The 32 bytes of a SHA-256 digest written as 64 hex digits (either case,
// blanks around allowed); empty for anything else.
QByteArray parseSha256(const QString &text);

#endif // PACKAGERULES_H
