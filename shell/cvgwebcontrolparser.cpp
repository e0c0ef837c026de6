/*
 * Gives the page script a pull-style XML reader over one QXmlStreamReader. setSource loads a whole
 * string; readNext or readNextStartElement then advance one token, and the is-queries, name, text
 * and attribute calls describe the token the reader stands on. Each slot turns Qt's string views
 * into QString, so the script gets plain values. All state lives in the reader, so the script must
 * advance before it queries a token.
 */
#include "cvgwebcontrolparser.h"

#include <QXmlStreamAttributes>

CVGWebControlParser::CVGWebControlParser(CVGWebControl *control, QObject *parent)
    : QObject(parent)
    , m_control(control)
{
}

void CVGWebControlParser::setSource(const QString &value)
{
    m_reader.clear();
    // All the text arrives in this one call; a document cut short ends with QXmlStreamReader's
    // premature-end error and not with EndDocument.
    m_reader.addData(value);
}

QString CVGWebControlParser::documentEncoding()
{
    // Empty until the reader has passed an XML declaration that names an encoding; the same holds
    // for documentVersion.
    return m_reader.documentEncoding().toString();
}

QString CVGWebControlParser::documentVersion()
{
    return m_reader.documentVersion().toString();
}

bool CVGWebControlParser::atEnd()
{
    return m_reader.atEnd();
}

void CVGWebControlParser::readNext()
{
    m_reader.readNext();
}

bool CVGWebControlParser::readNextStartElement()
{
    return m_reader.readNextStartElement();
}

bool CVGWebControlParser::isStartDocument()
{
    return m_reader.tokenType() == QXmlStreamReader::StartDocument;
}

bool CVGWebControlParser::isEndDocument()
{
    return m_reader.tokenType() == QXmlStreamReader::EndDocument;
}

bool CVGWebControlParser::isStartElement()
{
    return m_reader.tokenType() == QXmlStreamReader::StartElement;
}

bool CVGWebControlParser::isEndElement()
{
    return m_reader.tokenType() == QXmlStreamReader::EndElement;
}

bool CVGWebControlParser::isCDATA()
{
    // True only on a Characters token that came from a CDATA section; isCharacters is true for it
    // as well.
    return m_reader.isCDATA();
}

bool CVGWebControlParser::isCharacters()
{
    return m_reader.tokenType() == QXmlStreamReader::Characters;
}

bool CVGWebControlParser::isComment()
{
    return m_reader.tokenType() == QXmlStreamReader::Comment;
}

bool CVGWebControlParser::isDTD()
{
    return m_reader.tokenType() == QXmlStreamReader::DTD;
}

bool CVGWebControlParser::isEntityReference()
{
    return m_reader.tokenType() == QXmlStreamReader::EntityReference;
}

bool CVGWebControlParser::isProcessingInstruction()
{
    return m_reader.tokenType() == QXmlStreamReader::ProcessingInstruction;
}

bool CVGWebControlParser::isStandaloneDocument()
{
    return m_reader.isStandaloneDocument();
}

bool CVGWebControlParser::isWhitespace()
{
    // True only on a Characters token made up entirely of whitespace, such as the line break
    // between two elements.
    return m_reader.isWhitespace();
}

qint64 CVGWebControlParser::lineNumber()
{
    return m_reader.lineNumber();
}

QString CVGWebControlParser::text()
{
    return m_reader.text().toString();
}

QString CVGWebControlParser::name()
{
    return m_reader.name().toString();
}

QString CVGWebControlParser::tokenString()
{
    return m_reader.tokenString();
}

// Must be called on a start element; it leaves the reader on the matching end element, so the next
// readNext goes on after it.
QString CVGWebControlParser::readElementText()
{
    return m_reader.readElementText();
}

QString CVGWebControlParser::attribute(const QString &value)
{
    // An absent attribute gives an empty string, the same as an attribute set to an empty value.
    return m_reader.attributes().value(value).toString();
}

QString CVGWebControlParser::attributes()
{
    QString out;
    const QXmlStreamAttributes list = m_reader.attributes();
    for (const QXmlStreamAttribute &a : list)
        out += a.name().toString() + QLatin1Char('=') + a.value().toString() + QLatin1Char('\n');
    return out;
}

bool CVGWebControlParser::hasError()
{
    return m_reader.hasError();
}

int CVGWebControlParser::error()
{
    // QXmlStreamReader::Error as a number; 0 is NoError.
    return int(m_reader.error());
}

QString CVGWebControlParser::errorString()
{
    return m_reader.errorString();
}
