/*
 * Builds a call text by rendering each argument through scriptArgument and joining them with
 * commas.
 */
#include "jscall.h"

#include <QStringList>

QString jsCall(const QString &function, const QVariantList &arguments)
{
    QStringList texts;
    for (const QVariant &arg : arguments)
        texts << scriptArgument(arg);
    return function + QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1String(");");
}
