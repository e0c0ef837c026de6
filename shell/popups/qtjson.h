// JSON text <-> Qt variants for the JSON popups. The reader is lenient
// (optional and repeated commas, trailing text ignored, unknown escapes
// dropped) and reports failure only through its flag; the writer produces a
// spaced form of its own ("{ "a" : 1 }") that the interface scripts read
// back. Both forms are fixed: the page scripts see exactly these texts.
//
// Limits: the reader refuses nesting deeper than 512 objects and arrays
// (instead of running out of stack); the writer escapes every control
// character, so its output is strict JSON.
//
// Threads: reentrant; the two date formats are process-wide and guarded.
#ifndef QTJSON_H
#define QTJSON_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;

namespace QtJson {

// Objects read as QVariantMap (the later of two equal keys wins), arrays as
// QVariantList, null as an invalid QVariant. Numbers: with a point, double;
// with a leading minus, int, else long long, else the number's own text;
// otherwise unsigned int, else unsigned long long, else the text.
// A null text gives an invalid value and success; the empty text fails.
QVariant parse(const QString &json, bool &success);
QVariant parse(const QString &json);

// UTF-8 text, or a null QByteArray on failure (a non-finite double or a value
// of no writable kind, anywhere inside containers too).
QByteArray serialize(const QVariant &data, bool &success);
QByteArray serialize(const QVariant &data);
QString serializeStr(const QVariant &data, bool &success);
QString serializeStr(const QVariant &data);

// Formats for QDateTime and QDate values; empty (Qt::TextDate) until set.
void setDateTimeFormat(const QString &format);
void setDateFormat(const QString &format);
QString getDateTimeFormat();
QString getDateFormat();

// The readable properties of the object's class (inherited ones included), in
// index order, by name; names in `ignoredProperties` are left out.
QVariantMap qobject2qvariant(const QObject *object, const QStringList &ignoredProperties = QStringList());

// Deepest nesting of objects and arrays that parse accepts.
constexpr int kMaxDepth = 512;

} // namespace QtJson

#endif // QTJSON_H
