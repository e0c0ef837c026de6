// Rules an update package and its address must meet before anything is
// requested or written. No shared state: safe on any thread. All but the last
// two are pure; those read the file system.
#ifndef PACKAGERULES_H
#define PACKAGERULES_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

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

// Free space, in bytes, an install must leave on the target's file system: room
// for what runs right after an update (the launcher's log and reports, the
// editor's thumbnails, previews and first saves) and for the file system's own
// metadata (inodes, folder and index blocks), which entryFootprint leaves out.
const qint64 kInstallSpaceMargin = qint64(64) << 20;

// Bytes one entry takes once unpacked on a file system of `blockSize`-byte
// blocks: a file's declared size rounded up to whole blocks, a folder one
// block. Saturates instead of wrapping on absurd sizes.
quint64 entryFootprint(quint64 size, bool folder, quint64 blockSize);

// `a` + `b`, saturating at the largest quint64.
quint64 addFootprint(quint64 a, quint64 b);

// Why `footprint` bytes may not be unpacked where `available` bytes are free
// ("" when they may): they must fit with kInstallSpaceMargin left over. An
// unknown figure (negative) refuses nothing: a full disk midway still rolls back.
QString freeSpaceShortage(quint64 footprint, qint64 available);

// Bytes free to us on the file system that holds `folder`; -1 when unknown.
// LAUNCHER_FREE_SPACE_BYTES, when set, lowers the figure (it never raises it):
// tests stand in for a small disk with it.
qint64 availableSpace(const QString &folder);

// Why unpacking the cleaned entry path `relative` into `target` would write
// outside it ("" when it would not): every folder on its way that already
// exists (for a folder entry, the entry too) must resolve, through any symbolic
// links, to `target` or a folder inside it. A link whose end is missing is refused.
QString linkEscapeReason(const QString &target, const QString &relative, bool folder);

#endif // PACKAGERULES_H
