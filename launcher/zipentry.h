// Reading one entry of an update package. Used by the unpacking thread only.
#ifndef ZIPENTRY_H
#define ZIPENTRY_H

#include <QString>

class QIODevice;
class QuaZip;
struct QuaZipFileInfo64;

// Writes the current entry of the open `zip` to `out`: exactly the declared
// uncompressed size, never a byte more. Fails (with the reason in `*error`)
// when the data runs past that size, ends short of it, fails its CRC, is
// encrypted or uses a method other than stored or deflated. `out` may then
// hold a part of the entry: the caller discards it.
bool unpackCurrentEntry(QuaZip &zip, const QuaZipFileInfo64 &info, QIODevice &out, QString *error);

#endif // ZIPENTRY_H
