// Script texts that the native side evaluates in the launcher's pages.
#ifndef JSCALL_H
#define JSCALL_H

#include "common/scriptliteral.h"

#include <QString>
#include <QVariantList>

// A double-quoted JavaScript string literal that reads back as `text`, whatever
// it holds (quotes, backslashes, line breaks, U+2028/U+2029, control codes).
inline QString jsStringLiteral(const QString &text)
{
    return scriptStringLiteral(text);
}

// "function(a,b);": numbers and booleans as JavaScript writes them, every other
// argument as a string literal.
QString jsCall(const QString &function, const QVariantList &arguments = QVariantList());

#endif // JSCALL_H
