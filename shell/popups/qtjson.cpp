/*
 * Converts JSON text to QVariant trees and QVariant trees back to JSON bytes, and keeps two
 * process-wide date formats used when dates are written. Reading is recursive descent: parseValue
 * peeks a token on a copy of the index, then hands the real index to the string, number, object or
 * array reader. Objects and arrays call back into parseValue, under a nesting cap. Failures travel
 * back only through the success flag. Writing recurses by variant type and marks failure with a
 * null QByteArray, which each container checks for its children. qobject2qvariant turns an
 * object's readable properties into a map.
 */
#include "qtjson.h"

#include "popupslog.h"

#include <QDate>
#include <QDateTime>
#include <QMetaProperty>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

#include <cmath>

namespace QtJson {

namespace {

enum Token {
    TokenNone = 0,
    TokenCurlyOpen = 1,
    TokenCurlyClose = 2,
    TokenSquaredOpen = 3,
    TokenSquaredClose = 4,
    TokenColon = 5,
    TokenComma = 6,
    TokenString = 7,
    TokenNumber = 8,
    TokenTrue = 9,
    TokenFalse = 10,
    TokenNull = 11
};

// One reading pass over a text. Every reader moves `index` and clears
// `success` on failure; nothing is thrown.
class Reader
{
public:
    // Holds a reference to the text, so the reader must not outlive the string it was built on;
    // parse creates one per call on its argument.
    explicit Reader(const QString &json) : m_json(json), m_length(json.size()) {}

    QVariant parseValue(int &index, bool &success);

private:
    void eatWhitespace(int &index) const;
    // The index is taken by value, so peeking never moves the caller's position.
    int lookAhead(int index) const { return nextToken(index); }
    int nextToken(int &index) const;
    QVariant parseObject(int &index, bool &success);
    QVariant parseArray(int &index, bool &success);
    QVariant parseString(int &index, bool &success) const;
    QVariant parseNumber(int &index) const;
    bool wordAt(int index, const char *word, int length) const;

    const QString &m_json;
    const int m_length;
    int m_depth = 0;  // open objects and arrays
};

// Skips only the four JSON whitespace characters and stops at the end of the text.
void Reader::eatWhitespace(int &index) const
{
    for (; index < m_length; ++index) {
        const ushort c = m_json.at(index).unicode();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            break;
    }
}

bool Reader::wordAt(int index, const char *word, int length) const
{
    if (m_length - index < length)
        return false;
    for (int i = 0; i < length; ++i) {
        if (m_json.at(index + i).unicode() != ushort(word[i]))
            return false;
    }
    return true;
}

int Reader::nextToken(int &index) const
{
    eatWhitespace(index);
    if (index >= m_length)
        return TokenNone;

    const ushort c = m_json.at(index).unicode();
    // Only the first character is consumed, which for strings and numbers is just the quote or the
    // leading sign or digit; parseValue passes its own unmoved index on to those readers.
    ++index;
    if (c <= 255) {
        switch (c) {
        case '{': return TokenCurlyOpen;
        case '}': return TokenCurlyClose;
        case '[': return TokenSquaredOpen;
        case ']': return TokenSquaredClose;
        case ':': return TokenColon;
        case ',': return TokenComma;
        case '"': return TokenString;
        case '-': case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            return TokenNumber;
        default:
            break;
        }
    }
    // Steps back so the word comparison starts at the character just read.
    --index;

    // Words need no delimiter after them: "truex" is true and then no token.
    if (wordAt(index, "true", 4)) {
        index += 4;
        return TokenTrue;
    }
    if (wordAt(index, "false", 5)) {
        index += 5;
        return TokenFalse;
    }
    if (wordAt(index, "null", 4)) {
        index += 4;
        return TokenNull;
    }
    return TokenNone;
}

QVariant Reader::parseValue(int &index, bool &success)
{
    switch (lookAhead(index)) {
    case TokenString:
        return parseString(index, success);
    case TokenNumber:
        return parseNumber(index);
    case TokenCurlyOpen:
    case TokenSquaredOpen: {
        // Refusing before recursing bounds the stack for deeply nested input.
        if (m_depth >= kMaxDepth) {
            qCWarning(lcPopups) << "QtJson: nesting deeper than" << kMaxDepth << "levels refused";
            success = false;
            return QVariant();
        }
        ++m_depth;
        const bool object = lookAhead(index) == TokenCurlyOpen;
        QVariant value = object ? parseObject(index, success) : parseArray(index, success);
        // Decremented on failure as well, so the count stays equal to the containers still open.
        --m_depth;
        return value;
    }
    case TokenTrue:
        nextToken(index);
        return QVariant(true);
    case TokenFalse:
        nextToken(index);
        return QVariant(false);
    case TokenNull:
        nextToken(index);
        return QVariant();
    default:
        break;
    }
    // Anything else fails without moving the index, including a stray colon, comma or closing
    // bracket and the end of the text.
    success = false;
    return QVariant();
}

QVariant Reader::parseObject(int &index, bool &success)
{
    QVariantMap map;
    nextToken(index);  // the left brace

    for (;;) {
        // Because commas are skipped wherever they stand, {,"a":1,,"b":2,} reads as a map of two
        // members.
        const int token = lookAhead(index);
        if (token == TokenNone) {
            success = false;
            return QVariantMap();
        }
        if (token == TokenComma) {  // commas are optional, may repeat or trail
            nextToken(index);
            continue;
        }
        if (token == TokenCurlyClose) {
            nextToken(index);
            return map;
        }

        // Whatever the token, its first character is taken as the opening quote.
        const QString name = parseString(index, success).toString();
        if (!success)
            return QVariantMap();
        if (nextToken(index) != TokenColon) {
            success = false;
            return QVariantMap();
        }
        const QVariant value = parseValue(index, success);
        if (!success)
            return QVariantMap();
        // A repeated name keeps its last value, since the assignment replaces the earlier one.
        map[name] = value;
    }
}

QVariant Reader::parseArray(int &index, bool &success)
{
    QVariantList list;
    nextToken(index);  // the left bracket

    for (;;) {
        // Arrays have the same comma tolerance as objects: [1,,2,] reads as [1, 2].
        const int token = lookAhead(index);
        if (token == TokenNone) {
            success = false;
            return QVariantList();
        }
        if (token == TokenComma) {
            nextToken(index);
            continue;
        }
        if (token == TokenSquaredClose) {
            nextToken(index);
            return list;
        }
        const QVariant value = parseValue(index, success);
        if (!success)
            return QVariantList();
        list.append(value);
    }
}

// Four characters as one UTF-16 code unit; anything but four hex digits is 0.
ushort hexUnit(const QChar *digits)
{
    ushort unit = 0;
    for (int i = 0; i < 4; ++i) {
        const ushort c = digits[i].unicode();
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return 0;
        unit = ushort(unit * 16 + v);
    }
    return unit;
}

// Reads from the character after the opening quote up to the next unescaped quote; running out of
// text, even right after a backslash, fails the string.
QVariant Reader::parseString(int &index, bool &success) const
{
    QString s;
    eatWhitespace(index);
    ++index;  // the opening quote, not tested

    while (index < m_length) {
        const QChar c = m_json.at(index++);
        if (c == QLatin1Char('"'))
            return QVariant(s);
        if (c != QLatin1Char('\\')) {
            s.append(c);
            continue;
        }
        if (index >= m_length)
            break;
        switch (m_json.at(index++).unicode()) {
        case '"': s.append(QLatin1Char('"')); break;
        case '\\': s.append(QLatin1Char('\\')); break;
        case '/': s.append(QLatin1Char('/')); break;
        case 'b': s.append(QLatin1Char('\b')); break;
        case 'f': s.append(QLatin1Char('\f')); break;
        case 'n': s.append(QLatin1Char('\n')); break;
        case 'r': s.append(QLatin1Char('\r')); break;
        case 't': s.append(QLatin1Char('\t')); break;
        case 'u':
            if (m_length - index < 4) {
                success = false;
                return QVariant();
            }
            // Surrogate halves arrive one escape each; nothing checks the pairing.
            s.append(QChar(hexUnit(m_json.constData() + index)));
            index += 4;
            break;
        default:
            break;  // an unknown escape vanishes with its backslash
        }
    }
    success = false;
    return QVariant();
}

// Takes the longest run of number characters without checking their order, then picks the
// narrowest type that holds it. "3.5" becomes a double, "-7" an int, "-3000000000" a qlonglong and
// "4000000000" a uint, while digits too large for qulonglong come back as the text itself. The
// index always ends after the run, and success is never cleared.
QVariant Reader::parseNumber(int &index) const
{
    eatWhitespace(index);
    const int start = index;
    static const QString kNumberChars = QStringLiteral("0123456789+-.eE");
    while (index < m_length && kNumberChars.contains(m_json.at(index)))
        ++index;
    const QString text = m_json.mid(start, index - start);

    bool ok = false;
    if (text.contains(QLatin1Char('.')))
        return QVariant(text.toDouble());  // 0.0 when it does not convert
    if (text.startsWith(QLatin1Char('-'))) {
        const int i = text.toInt(&ok, 10);
        if (ok)
            return QVariant(i);
        const qlonglong ll = text.toLongLong(&ok, 10);
        if (ok)
            return QVariant(ll);
        return QVariant(text);
    }
    const uint u = text.toUInt(&ok, 10);
    if (ok)
        return QVariant(u);
    const qulonglong ull = text.toULongLong(&ok, 10);
    if (ok)
        return QVariant(ull);
    return QVariant(text);
}

// The process-wide date formats.
struct DateFormats
{
    // One mutex guards both formats; the function-local static is built on first use.
    QMutex lock;
    QString dateTime;
    QString date;
};

DateFormats &dateFormats()
{
    static DateFormats formats;
    return formats;
}

QByteArray join(const QList<QByteArray> &parts, const QByteArray &separator)
{
    // The separator goes only between parts, never before the first or after the last.
    QByteArray result;
    for (const QByteArray &part : parts) {
        if (!result.isEmpty())
            result += separator;
        result += part;
    }
    return result;
}

// The named escapes as the reader knows them, and \u00XX for every other
// control character (so strict readers accept the text); everything else,
// non-ASCII included, passes unchanged.
QString sanitizeString(const QString &text)
{
    static const char kHex[] = "0123456789abcdef";
    QString out;
    // Reserves room for the text plus the two quotes; escapes may still make the result longer.
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar ch : text) {
        const ushort c = ch.unicode();
        switch (c) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(kHex[c >> 4]);
                out += QLatin1Char(kHex[c & 15]);
            } else {
                out += ch;
            }
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Writes each pair as key, spaced colon, value, so a map holding a = 1 comes out as { "a" : 1 }. A
// value that fails to serialize stops the loop and clears success, and the caller then returns a
// null result.
template <typename Map>
QByteArray serializeMap(const Map &map, bool &success)
{
    QList<QByteArray> pairs;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        bool ok = true;
        const QByteArray value = serialize(it.value(), ok);
        if (value.isNull()) {
            success = false;
            break;
        }
        pairs << sanitizeString(it.key()).toUtf8() + " : " + value;
    }
    return "{ " + join(pairs, ", ") + " }";
}

} // namespace

QVariant parse(const QString &json)
{
    bool success = true;
    return parse(json, success);
}

QVariant parse(const QString &json, bool &success)
{
    success = true;
    // A null string yields an invalid QVariant with success true, while an empty but non-null
    // string reaches the reader, finds no token and fails.
    if (json.isNull())
        return QVariant();
    Reader reader(json);
    int index = 0;
    // Only the first complete value is read; whatever follows is ignored.
    return reader.parseValue(index, success);
}

QByteArray serialize(const QVariant &data)
{
    bool success = true;
    return serialize(data, success);
}

QByteArray serialize(const QVariant &data, bool &success)
{
    QByteArray str;
    success = true;

    const int type = data.userType();
    // The order of tests matters. Bool and ULongLong come before the general qlonglong conversion,
    // so true stays a word and values above the qlonglong range keep their digits. Any type
    // convertible to qlonglong is written as an integer by that branch before the date tests are
    // reached.
    if (!data.isValid()) {
        str = "null";
    } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QList<QByteArray> values;
        // A QStringList is read through toList, so each element is written as a string.
        const QVariantList list = data.toList();
        for (const QVariant &v : list) {
            bool ok = true;
            const QByteArray serialized = serialize(v, ok);
            if (serialized.isNull()) {
                success = false;
                break;
            }
            values << serialized;
        }
        // An empty list gives "[  ]"; on failure the partial text is discarded below.
        str = "[ " + join(values, ", ") + " ]";
    } else if (type == QMetaType::QVariantHash) {
        str = serializeMap(data.toHash(), success);
    } else if (type == QMetaType::QVariantMap) {
        str = serializeMap(data.toMap(), success);
    } else if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        str = sanitizeString(data.toString()).toUtf8();
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
        // A float is written as a number too, not truncated to its integer part.
        const double value = data.toDouble();
        // NaN and infinities have no JSON form, so they fail the whole value.
        if (!std::isfinite(value)) {
            success = false;
        } else {
            str = QByteArray::number(value, 'g', 6);
            // The number is written with six significant digits, so 3.14159265 becomes 3.14159.
            // 2.0 prints as 2 and gets ".0", so a reader sees a double again, while 1e+21 already
            // has an e and keeps its form.
            if (!str.contains('.') && !str.contains('e'))
                str += ".0";
        }
    } else if (type == QMetaType::Bool) {
        str = data.toBool() ? "true" : "false";
    } else if (type == QMetaType::ULongLong) {
        str = QByteArray::number(data.value<qulonglong>());
    } else if (data.canConvert<qlonglong>()) {
        str = QByteArray::number(data.value<qlonglong>());
    } else if (data.canConvert<long>()) {
        str = QString::number(data.value<long>()).toUtf8();
    } else if (type == QMetaType::QDateTime) {
        const QString format = getDateTimeFormat();
        const QDateTime dt = data.toDateTime();
        // An empty format, which is the starting state, selects Qt::TextDate.
        str = sanitizeString(format.isEmpty() ? dt.toString(Qt::TextDate) : dt.toString(format)).toUtf8();
    } else if (type == QMetaType::QDate) {
        const QString format = getDateFormat();
        const QDate d = data.toDate();
        str = sanitizeString(format.isEmpty() ? d.toString(Qt::TextDate) : d.toString(format)).toUtf8();
    } else if (data.canConvert<QString>()) {
        str = sanitizeString(data.toString()).toUtf8();
    } else {
        success = false;
    }

    // A failure anywhere, including in a nested value, leaves success false and returns the null
    // array that the container branches test for.
    if (success)
        return str;
    return QByteArray();
}

QString serializeStr(const QVariant &data)
{
    // A failed serialization decodes to an empty string; use the two-argument form to tell it
    // apart from success.
    return QString::fromUtf8(serialize(data));
}

QString serializeStr(const QVariant &data, bool &success)
{
    return QString::fromUtf8(serialize(data, success));
}

void setDateTimeFormat(const QString &format)
{
    // The setters and getters all take the shared lock, so formats can be changed while another
    // thread serializes dates.
    DateFormats &f = dateFormats();
    QMutexLocker locker(&f.lock);
    f.dateTime = format;
}

void setDateFormat(const QString &format)
{
    DateFormats &f = dateFormats();
    QMutexLocker locker(&f.lock);
    f.date = format;
}

QString getDateTimeFormat()
{
    DateFormats &f = dateFormats();
    QMutexLocker locker(&f.lock);
    return f.dateTime;
}

QString getDateFormat()
{
    DateFormats &f = dateFormats();
    QMutexLocker locker(&f.lock);
    return f.date;
}

QVariantMap qobject2qvariant(const QObject *object, const QStringList &ignoredProperties)
{
    QVariantMap result;
    if (!object)
        return result;
    const QMetaObject *metaObject = object->metaObject();
    // The loop starts at index 0, so properties inherited from base classes, objectName included,
    // are read too.
    for (int i = 0; i < metaObject->propertyCount(); ++i) {
        const QMetaProperty property = metaObject->property(i);
        const QString name = QString::fromLatin1(property.name());
        // Names in the ignore list must match exactly, case included; write-only properties are
        // skipped.
        if (ignoredProperties.contains(name) || !property.isReadable())
            continue;
        result[name] = object->property(property.name());
    }
    return result;
}

} // namespace QtJson
