#include "jscall.h"

#include <QStringList>

QString jsStringLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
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
                out += ch;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString jsCall(const QString &function, const QVariantList &arguments)
{
    QStringList texts;
    for (const QVariant &arg : arguments) {
        switch (arg.type()) {
        case QVariant::Int:
        case QVariant::UInt:
        case QVariant::LongLong:
        case QVariant::ULongLong:
        case QVariant::Double:
            texts << arg.toString();
            break;
        case QVariant::Bool:
            texts << QLatin1String(arg.toBool() ? "true" : "false");
            break;
        default:
            texts << jsStringLiteral(arg.toString());
        }
    }
    return function + QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1String(");");
}
