/*
 * Adapts QXmlStreamReader to the script engine: each method forwards to the base reader and turns
 * enum results into names through the enumnames converters, and turns a name back into the
 * readElementText behaviour. Attribute reads take a fresh copy of the current token's attributes
 * and look one up by index or by qualified name. newScriptXmlStreamReader is the script
 * constructor: it builds the reader and wraps it with script ownership, so the engine's garbage
 * collector frees it.
 */
#include "qscriptxmlstreamreader.h"

#include "enumnames.h"
#include "scriptargs_p.h"

#include <QScriptContext>

// An empty reader; readNext finds nothing until addData feeds it text.
QScriptXmlStreamReader::QScriptXmlStreamReader(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptXmlStreamReader::QScriptXmlStreamReader(QScriptEngine *engine, const QString &text)
    : QXmlStreamReader(text)
    , m_engine(engine)
{
}

QString QScriptXmlStreamReader::readNext()
{
    // Advances one token and answers its name, the same name tokenType gives afterwards.
    return QXmlStreamReaderTokenTypeToStr(QXmlStreamReader::readNext());
}

QString QScriptXmlStreamReader::readElementText()
{
    // The method declares no parameters, so the script's arguments are read from the engine's
    // current call; a native caller gets none.
    const QScriptValueList args = scriptargs::callArguments(m_engine);
    // Only the first argument counts; further ones are ignored.
    const QXmlStreamReader::ReadElementTextBehaviour behaviour = args.isEmpty()
        ? QXmlStreamReader::ErrorOnUnexpectedElement
        : strToQXmlStreamReaderReadElementTextBehaviour(args.first().toString());
    return QXmlStreamReader::readElementText(behaviour);
}

QString QScriptXmlStreamReader::error() const
{
    return QXmlStreamReaderErrorToStr(QXmlStreamReader::error());
}

QString QScriptXmlStreamReader::tokenType() const
{
    return QXmlStreamReaderTokenTypeToStr(QXmlStreamReader::tokenType());
}

QString QScriptXmlStreamReader::attributeName(int value) const
{
    const QXmlStreamAttributes attrs = QXmlStreamReader::attributes();
    // Out of range answers the empty text: with 2 attributes, -1 and 2 both give "".
    return value >= 0 && value < attrs.size() ? attrs.at(value).name().toString() : QString();
}

QString QScriptXmlStreamReader::attributeValue(int value) const
{
    const QXmlStreamAttributes attrs = QXmlStreamReader::attributes();
    return value >= 0 && value < attrs.size() ? attrs.at(value).value().toString() : QString();
}

QString QScriptXmlStreamReader::attributeValue(const QString &value) const
{
    const QXmlStreamAttributes attrs = QXmlStreamReader::attributes();
    // The first attribute whose qualified name matches exactly wins.
    for (const QXmlStreamAttribute &attr : attrs) {
        if (attr.qualifiedName() == value)
            return attr.value().toString();
    }
    return QString();
}

bool QScriptXmlStreamReader::attributePresent(const QString &value) const
{
    const QXmlStreamAttributes attrs = QXmlStreamReader::attributes();
    for (const QXmlStreamAttribute &attr : attrs) {
        if (attr.qualifiedName() == value)
            return true;
    }
    return false;
}

QScriptValue newScriptXmlStreamReader(QScriptContext *context, QScriptEngine *engine)
{
    QScriptXmlStreamReader *reader = nullptr;
    // Only a single string argument becomes the text; two arguments or a number give an empty
    // reader.
    if (context->argumentCount() == 1 && context->argument(0).isString())
        reader = new QScriptXmlStreamReader(engine, context->argument(0).toString());
    else
        reader = new QScriptXmlStreamReader(engine);
    return scriptargs::wrap(engine, reader);
}
