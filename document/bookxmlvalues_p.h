// Value forms of book XML shared by the writers, the readers and the
// attribute table. Private to the document library.
#ifndef BOOKXMLVALUES_P_H
#define BOOKXMLVALUES_P_H

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringRef>

class CVGStorage;

namespace bookxml {

// Limits that keep hostile text out of the book's geometry and layout.
constexpr double kMaxLength = 100000.0;  // millimetres, either sign
constexpr int kMaxFontSize = 1000;       // points
constexpr int kMaxView = 64;             // pages of one spread
constexpr int kMaxDepth = 64;            // element nesting
constexpr int kMaxGuid = 64;             // characters of a GUID token

// Millimetres per point, to nine decimals, as the files have always used it.
constexpr double kMmPerPoint = 0.352777778;

// A length or number: read as a 32-bit float; text that is not a number, NaN,
// infinities and magnitudes beyond kMaxLength read as 0.
double readNumber(const QString &value);
// A decimal integer; 0 when the text is not one.
int readInt(const QString &value);
// A hexadecimal integer that fits a signed 32-bit value; 0 otherwise.
int readHex(const QString &value);
// A stored angle (the negative of the rotation), read as a float, negated and
// brought into [0, 360); non-finite values read as 0.
double readAngle(const QString &value);
// Brings an angle into [0, 360) with the book format's tolerance.
double normalizeAngle(double a);
// A factor as 0..255: x * 255 rounded half up, held within int.
int byteValue(double x);
// Half-up rounding to int, held within int (NaN gives 0).
int roundHalfUp(double x);
// Font sizes read from files: at most kMaxFontSize points.
int capFontSize(int points);

// Content kind of a "type" word: 1 image, 2 text, 3 makeup, 4 clipart,
// 5 gadget; 0 for any other text.
int kindOfType(const QString &word);
// The word written for a content kind; empty for kinds outside 1..5.
QString typeOfKind(int kind);

// Mirror mode of a "flip" value ("Y" 1, "X" 2, "XY" and "YX" 3); -1 for any
// other value, which leaves the mode as it is.
int mirrorOfFlip(const QString &value);
// An opaque colour of a hexadecimal RRGGBB value.
QColor opaqueColor(int rgb);

// Text alignment of a TEXT "align" value, letter case ignored: "center" 132,
// "right" 2, anything else 1 (left).
int alignOf(const QString &value);
// The PARAM names "screen_text_R", "screen_text_G" and "screen_text_B".
bool isColourParam(const QString &name);
// `rgb` (0xRRGGBB) with the component named by such a PARAM replaced.
quint32 withComponent(quint32 rgb, const QString &name, int value);
// The font of a gadget's PARAM "screen_text".
const QString &defaultGadgetFont();
// The whole-point font size of a TEXT element as the project and preview
// readers take it: "size_pt", or the legacy "size" converted, with the
// 300-dpi correction; not capped.
int textSizePoints(const QString &sizePt, const QString &size, int pageDpi);

// The use key generated for a picture whose own `key` is empty and whose
// encoded `src` holds "style:\\" (exact case): the MD5 of the decoded src's
// UTF-8 bytes as 32 upper-case hexadecimal digits. Null when no key is
// generated (a key is given, or another picture).
QByteArray generatedUseKey(CVGStorage *storage, const QString &key, const QString &src);

// A GUID the project reader keeps: letters, digits, "{", "}", "-", "_", at
// most kMaxGuid characters, not empty.
bool isPlainGuid(const QString &value);

} // namespace bookxml

#endif // BOOKXMLVALUES_P_H
