// A QXmlStreamReader that refuses what hostile text uses: a document type
// declaration (entity expansion) is an error, and so is nesting deeper than 64
// elements. Every reader of the document library walks through it. It also
// reads the whole character content of an element (CDATA sections, references
// and text that the writers split around "]]>" and CR) as one value.
// Private to the document library.
#ifndef GUARDEDXMLREADER_P_H
#define GUARDEDXMLREADER_P_H

#include <QString>
#include <QXmlStreamReader>

namespace bookxml {

class GuardedXmlReader
{
public:
    explicit GuardedXmlReader(const QString &text);

    // The next token, or the one readCharacters stopped at.
    QXmlStreamReader::TokenType next();
    // The character content from the next token on, up to the next tag or the
    // end; the tag is left for next(). `cdata` tells whether a CDATA section
    // was among it.
    QString readCharacters(bool *cdata = nullptr);

    bool atEnd() const { return r.atEnd(); }
    bool hasError() const { return r.hasError(); }

    QXmlStreamReader r;

private:
    bool m_pending = false;
    int m_depth = 0;
};

// "<name attr="value" ...>" with the values escaped again, for the copies that
// rebuild XML from a reader (layout splitter, makeup pages).
void appendStartTag(QString &out, const QString &name, const QXmlStreamAttributes &attrs);

} // namespace bookxml

#endif // GUARDEDXMLREADER_P_H
