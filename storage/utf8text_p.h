// Strict UTF-8 decoding for text that may be written back: a byte sequence
// that is not UTF-8 is refused whole instead of being turned into U+FFFD,
// which would lose the bytes on the next save. Private to the storage.
#ifndef UTF8TEXT_P_H
#define UTF8TEXT_P_H

#include <QByteArray>
#include <QString>

namespace storagetext {

// The text of `bytes` in `text` (a leading byte order mark dropped); false,
// with `text` untouched, for any invalid, overlong, surrogate or truncated
// sequence.
bool decodeUtf8(const QByteArray &bytes, QString *text);

} // namespace storagetext

#endif // UTF8TEXT_P_H
