#include "jscall.h"

#include <QStringList>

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
