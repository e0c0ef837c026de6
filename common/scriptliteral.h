// Texts turned into script source; header-only so the launcher can share it.
#ifndef SCRIPTLITERAL_H
#define SCRIPTLITERAL_H

#include <QString>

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

#endif // SCRIPTLITERAL_H
