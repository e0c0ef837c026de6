/*
 * Implements the guarded reader. next() tracks element depth and turns a document type declaration
 * or too-deep nesting into a reader error, while readCharacters gathers consecutive character
 * tokens into one value. The two share m_pending: readCharacters reads one token past the text and
 * flags it, and the following next() returns that token without reading again. appendStartTag
 * rebuilds a start tag with its values escaped again.
 */
#include "guardedxmlreader_p.h"

#include "bookxmlvalues_p.h"
#include "xmlescape.h"

namespace bookxml {

GuardedXmlReader::GuardedXmlReader(const QString &text)
    : r(text)
{
}

QXmlStreamReader::TokenType GuardedXmlReader::next()
{
    // A pending token was already read but not yet checked, so it goes through the same depth and
    // DTD checks here.
    if (m_pending)
        m_pending = false;
    else
        r.readNext();
    switch (r.tokenType()) {
    case QXmlStreamReader::DTD:
        r.raiseError(QStringLiteral("Document type declarations are not accepted"));
        return QXmlStreamReader::Invalid;
    case QXmlStreamReader::StartElement:
        // Depth rises on each start and falls on each end, so the error is raised at the first
        // element one level past kMaxDepth.
        if (++m_depth > kMaxDepth) {
            r.raiseError(QStringLiteral("Elements nested deeper than %1").arg(kMaxDepth));
            return QXmlStreamReader::Invalid;
        }
        break;
    case QXmlStreamReader::EndElement:
        --m_depth;
        break;
    default:
        break;
    }
    return r.tokenType();
}

QString GuardedXmlReader::readCharacters(bool *cdata)
{
    QString out;
    bool sawCData = false;
    // Comments and processing instructions are skipped. The loop stops at the first other token: a
    // tag, the end of the document, or Invalid.
    while (!m_pending) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::Characters) {
            sawCData = sawCData || r.isCDATA();
            out += r.text();
        } else if (t != QXmlStreamReader::Comment && t != QXmlStreamReader::ProcessingInstruction) {
            // A tag, the end or an error: next() hands it on.
            m_pending = true;
        }
    }
    if (cdata)
        *cdata = sawCData;
    return out;
}

void appendStartTag(QString &out, const QString &name, const QXmlStreamAttributes &attrs)
{
    out += QLatin1Char('<');
    out += name;
    for (const QXmlStreamAttribute &a : attrs) {
        out += QLatin1Char(' ');
        // Names are copied as read; only the values are escaped.
        out += a.name();
        out += QLatin1String("=\"");
        out += escapeAttr(a.value().toString());
        out += QLatin1Char('"');
    }
    out += QLatin1Char('>');
}

} // namespace bookxml
