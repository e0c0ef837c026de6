// Texts turned into script source; header-only so the launcher can share it.
#ifndef SCRIPTLITERAL_H
#define SCRIPTLITERAL_H

#include <QString>
#include <QVariant>

// A double-quoted JavaScript string literal that evaluates to `text` exactly,
// whatever it holds (quotes, backslashes, line breaks, U+2028/U+2029, control
// characters), so a text from a file can never end the literal early.
inline QString scriptStringLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            // Control codes, and the two separators JavaScript counts as line ends.
            if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029)
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// One argument of a call evaluated as script: numbers and booleans as
// JavaScript writes them, every other value as a string literal of its text.
inline QString scriptArgument(const QVariant &value)
{
    switch (value.type()) {
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double:
        return value.toString();
    case QVariant::Bool:
        return QLatin1String(value.toBool() ? "true" : "false");
    default:
        return scriptStringLiteral(value.toString());
    }
}

#endif // SCRIPTLITERAL_H
