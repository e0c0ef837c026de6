// The script's XML pull parser ("QXmlStreamReader"): a QObject that is its
// QXmlStreamReader. Token types and errors cross as names.
#ifndef QSCRIPTXMLSTREAMREADER_H
#define QSCRIPTXMLSTREAMREADER_H

#include <QObject>
#include <QScriptValue>
#include <QString>
#include <QXmlStreamReader>

class QScriptContext;
class QScriptEngine;

// GUI thread. Parse errors are answers (hasError, error, errorString and the
// token "Invalid"), never script errors.
class QScriptXmlStreamReader : public QObject, public QXmlStreamReader
{
    Q_OBJECT

public:
    explicit QScriptXmlStreamReader(QScriptEngine *engine);
    QScriptXmlStreamReader(QScriptEngine *engine, const QString &text);

    // The engine given at construction.
    QScriptEngine *engine() const { return m_engine; }

    // The predicates and positions below all answer for the current token, straight from the base
    // reader.
    Q_INVOKABLE bool hasError() const { return QXmlStreamReader::hasError(); }
    Q_INVOKABLE bool isCDATA() const { return QXmlStreamReader::isCDATA(); }
    Q_INVOKABLE bool isCharacters() const { return QXmlStreamReader::isCharacters(); }
    Q_INVOKABLE bool isComment() const { return QXmlStreamReader::isComment(); }
    Q_INVOKABLE bool isDTD() const { return QXmlStreamReader::isDTD(); }
    Q_INVOKABLE bool isEndDocument() const { return QXmlStreamReader::isEndDocument(); }
    Q_INVOKABLE bool isEndElement() const { return QXmlStreamReader::isEndElement(); }
    Q_INVOKABLE bool isEntityReference() const { return QXmlStreamReader::isEntityReference(); }
    Q_INVOKABLE bool isProcessingInstruction() const { return QXmlStreamReader::isProcessingInstruction(); }
    Q_INVOKABLE bool isStandaloneDocument() const { return QXmlStreamReader::isStandaloneDocument(); }
    Q_INVOKABLE bool isStartDocument() const { return QXmlStreamReader::isStartDocument(); }
    Q_INVOKABLE bool isStartElement() const { return QXmlStreamReader::isStartElement(); }
    Q_INVOKABLE bool isWhitespace() const { return QXmlStreamReader::isWhitespace(); }
    Q_INVOKABLE bool namespaceProcessing() const { return QXmlStreamReader::namespaceProcessing(); }
    Q_INVOKABLE bool atEnd() const { return QXmlStreamReader::atEnd(); }
    // Line and column of the reader's position in the text read so far, useful for reporting a
    // parse error.
    Q_INVOKABLE qint64 lineNumber() const { return QXmlStreamReader::lineNumber(); }
    Q_INVOKABLE qint64 columnNumber() const { return QXmlStreamReader::columnNumber(); }
    Q_INVOKABLE qint64 characterOffset() const { return QXmlStreamReader::characterOffset(); }
    // Unlike the base method, answers the new token's type as a name rather than an enum.
    Q_INVOKABLE QString readNext();
    // True when a start element is reached; false at the end of the enclosing element or on an
    // error.
    Q_INVOKABLE bool readNextStartElement() { return QXmlStreamReader::readNextStartElement(); }
    // Reads on to the end element matching the current start element, skipping any children.
    Q_INVOKABLE void skipCurrentElement() { QXmlStreamReader::skipCurrentElement(); }
    // No argument: ErrorOnUnexpectedElement; else the first argument names the
    // behaviour.
    Q_INVOKABLE QString readElementText();
    // The raw text of the current token as the base reader keeps it.
    Q_INVOKABLE QString tokenString() const { return QXmlStreamReader::tokenString(); }
    Q_INVOKABLE QString errorString() const { return QXmlStreamReader::errorString(); }
    // The kind of the current error as a name, next to errorString's message.
    Q_INVOKABLE QString error() const;
    Q_INVOKABLE QString tokenType() const;
    // Each view into the reader's buffer is copied into a QString, so the script keeps the text
    // after the reader moves on.
    Q_INVOKABLE QString name() const { return QXmlStreamReader::name().toString(); }
    Q_INVOKABLE QString text() const { return QXmlStreamReader::text().toString(); }
    Q_INVOKABLE QString documentEncoding() const { return QXmlStreamReader::documentEncoding().toString(); }
    Q_INVOKABLE QString documentVersion() const { return QXmlStreamReader::documentVersion().toString(); }
    Q_INVOKABLE QString dtdName() const { return QXmlStreamReader::dtdName().toString(); }
    Q_INVOKABLE QString dtdPublicId() const { return QXmlStreamReader::dtdPublicId().toString(); }
    Q_INVOKABLE QString dtdSystemId() const { return QXmlStreamReader::dtdSystemId().toString(); }
    Q_INVOKABLE QString namespaceUri() const { return QXmlStreamReader::namespaceUri().toString(); }
    Q_INVOKABLE QString prefix() const { return QXmlStreamReader::prefix().toString(); }
    Q_INVOKABLE QString processingInstructionData() const
    {
        return QXmlStreamReader::processingInstructionData().toString();
    }
    Q_INVOKABLE QString processingInstructionTarget() const
    {
        return QXmlStreamReader::processingInstructionTarget().toString();
    }
    Q_INVOKABLE QString qualifiedName() const { return QXmlStreamReader::qualifiedName().toString(); }
    // Drops the text and the parse state; the reader is then empty until addData.
    Q_INVOKABLE void clear() { QXmlStreamReader::clear(); }
    // Switches namespace processing on or off in the base reader.
    Q_INVOKABLE void setNamespaceProcessing(bool value) { QXmlStreamReader::setNamespaceProcessing(value); }
    // A script-raised error: hasError and atEnd then answer true and errorString gives value.
    Q_INVOKABLE void raiseError(const QString &value) { QXmlStreamReader::raiseError(value); }
    // Appends text for an incremental read; running out of input mid-document is reported as an
    // error that further addData and readNext calls continue past.
    Q_INVOKABLE void addData(const QString &value) { QXmlStreamReader::addData(value); }
    // Attributes of the current start element (none for other tokens); an
    // index out of range or a missing name answers the empty text.
    Q_INVOKABLE int attributesCount() const { return QXmlStreamReader::attributes().size(); }
    // The local name, without prefix, of the attribute at that index.
    Q_INVOKABLE QString attributeName(int value) const;
    // The value of the attribute at that index, in document order.
    Q_INVOKABLE QString attributeValue(int value) const;
    // By qualified name, as written ("xlink:href").
    Q_INVOKABLE QString attributeValue(const QString &value) const;
    // Answers whether a start element carries the attribute, which attributeValue's empty text
    // alone cannot tell from an empty value.
    Q_INVOKABLE bool attributePresent(const QString &value) const;

private:
    // Needed by readElementText to reach the arguments of the running script call.
    QScriptEngine *m_engine;
};

// "QXmlStreamReader": one string is the text to read; anything else an empty
// reader to be fed with addData.
QScriptValue newScriptXmlStreamReader(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTXMLSTREAMREADER_H
