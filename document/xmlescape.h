// Escaping of values that the book XML writers, the layout splitter and the
// product meta's makeup copy put into XML built as text. A value that needs
// nothing comes back as the same string, so ordinary books stay byte for byte
// what they were.
#ifndef XMLESCAPE_H
#define XMLESCAPE_H

#include <QString>

namespace bookxml {

// True for a UTF-16 code unit sequence position that XML 1.0 can carry
// (TAB, LF, CR, U+0020..U+D7FF, paired surrogates, U+E000..U+FFFD).
bool isXmlChar(const QString &text, int i, int *units);

// An attribute value for use between double quotes: "&", "<", ">", '"', TAB,
// LF and CR as references (so the reader's value normalisation keeps them);
// characters XML cannot carry are dropped.
QString escapeAttr(const QString &value);

// The text as CDATA: "<![CDATA[" text "]]>", split so that "]]>" never occurs
// inside a section, with each CR written as "&#13;" between sections (a parser
// turns a raw CR into LF); characters XML cannot carry are dropped.
QString cdata(const QString &text);

// The text with every character XML cannot carry removed.
QString stripNonXml(const QString &text);

} // namespace bookxml

#endif // XMLESCAPE_H
