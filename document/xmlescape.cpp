/*
 * Makes strings fit to go into XML that is built as text. isXmlChar judges one UTF-16 position at
 * a time: whether XML 1.0 can carry the character there, and how many code units it spans.
 * escapeAttr, cdata and stripNonXml each first scan quickly for the first position that needs
 * work. When there is none they return the input unchanged (cdata only wraps it). Otherwise they
 * copy the clean prefix and walk the rest with isXmlChar, dropping whatever it rejects. The quick
 * scans flag more than isXmlChar rejects, so a flagged character may still be copied as it is.
 */
#include "xmlescape.h"

namespace bookxml {

bool isXmlChar(const QString &text, int i, int *units)
{
    const ushort c = text.at(i).unicode();
    *units = 1;
    if (c == 0x9 || c == 0xA || c == 0xD)
        return true;
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
        return false;
    // A high surrogate counts only when a low one follows it, and then both units are taken. For
    // example, U+1F600 is stored as D83D DE00, so units becomes 2; a lone D83D at the end of the
    // text is rejected with units 1.
    if (QChar::isHighSurrogate(c)) {
        if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            *units = 2;
            return true;
        }
        return false;
    }
    // In a left-to-right walk, a low surrogate reaching this line had no high surrogate just
    // before it, because a valid pair is skipped as two units, so it is rejected.
    return !QChar::isLowSurrogate(c);
}

namespace {

// Characters that make a value need work: markup, white space the reader
// would normalise, controls, surrogates and the two non-characters.
inline bool needsAttrWork(ushort c)
{
    return c < 0x20 || c == '&' || c == '<' || c == '>' || c == '"' || (c >= 0xD800 && c <= 0xDFFF)
        || c >= 0xFFFE;
}

inline bool needsCDataWork(ushort c)
{
    return (c < 0x20 && c != 0x9 && c != 0xA) || c == ']' || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE;
}

} // namespace

QString escapeAttr(const QString &value)
{
    const int n = value.size();
    const QChar *p = value.constData();
    int first = 0;
    while (first < n && !needsAttrWork(p[first].unicode()))
        ++first;
    if (first == n)
        return value;
    QString out;
    out.reserve(n + 16);
    out.append(p, first);
    for (int i = first; i < n;) {
        int units = 1;
        // Rejected positions are skipped by their unit count, so a broken pair is dropped as a
        // whole.
        if (!isXmlChar(value, i, &units)) {
            i += units;
            continue;
        }
        const ushort c = p[i].unicode();
        switch (c) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case 0x9: out += QLatin1String("&#9;"); break;
        case 0xA: out += QLatin1String("&#10;"); break;
        case 0xD: out += QLatin1String("&#13;"); break;
        default: out.append(p + i, units); break;
        }
        i += units;
    }
    return out;
}

QString cdata(const QString &text)
{
    static const QLatin1String open("<![CDATA[");
    static const QLatin1String close("]]>");
    const int n = text.size();
    const QChar *p = text.constData();
    int first = 0;
    while (first < n && !needsCDataWork(p[first].unicode()))
        ++first;
    QString out;
    out.reserve(n + 12);
    out += open;
    if (first == n) {
        out += text;
        out += close;
        return out;
    }
    out.append(p, first);
    for (int i = first; i < n;) {
        int units = 1;
        if (!isXmlChar(text, i, &units)) {
            i += units;
            continue;
        }
        const ushort c = p[i].unicode();
        // A raw CR is not allowed inside the section, so the section is closed, the reference is
        // written outside it and a new section is opened: "a\rb" becomes
        // <![CDATA[a]]>&#13;<![CDATA[b]]>.
        if (c == 0xD) {
            out += close;
            out += QLatin1String("&#13;");
            out += open;
        } else if (c == ']' && i + 2 < n && p[i + 1] == QLatin1Char(']') && p[i + 2] == QLatin1Char('>')) {
            // "]]" ends this section; ">" opens the next.
            out += QLatin1String("]]]]><![CDATA[>");
            // All three units are consumed: "x]]>y" becomes <![CDATA[x]]]]><![CDATA[>y]]>.
            i += 3;
            continue;
        } else {
            out.append(p + i, units);
        }
        i += units;
    }
    out += close;
    return out;
}

QString stripNonXml(const QString &text)
{
    const int n = text.size();
    int i = 0;
    for (; i < n; ++i) {
        const ushort c = text.at(i).unicode();
        // This test rejects the same characters as isXmlChar and also every surrogate. A paired
        // surrogate therefore stops the scan, but the loop below keeps it.
        if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE)
            break;
    }
    if (i == n)
        return text;
    QString out = text.left(i);
    while (i < n) {
        int units = 1;
        if (isXmlChar(text, i, &units))
            out.append(text.constData() + i, units);
        i += units;
    }
    return out;
}

} // namespace bookxml
