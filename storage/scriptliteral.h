// Texts turned into script source.
#ifndef SCRIPTLITERAL_H
#define SCRIPTLITERAL_H

#include <QString>

// A double-quoted JavaScript string literal that evaluates to `text` exactly,
// whatever it holds (quotes, backslashes, line breaks, U+2028/U+2029, control
// characters), so a text from a file can never end the literal early.
QString scriptStringLiteral(const QString &text);

#endif // SCRIPTLITERAL_H
