/*
 * Turns a QObject's USER properties into the attributes of one XML element with QXmlStreamWriter,
 * and sets them back from element attributes read through GuardedXmlReader. writeElement does all
 * the writing: serialize calls it for an OBJECT element with a class attribute, and serializePool
 * calls it for an always-closed IMAGE element without one. If any value holds characters XML
 * cannot carry, the whole result is empty and a warning is logged, rather than a partial element
 * being returned. deserialize only sets USER properties that currently return a valid value.
 */
#include "cvgxmlobjectserializator.h"

#include "cvgxmlfactoryold.h"
#include "documentlog.h"
#include "guardedxmlreader_p.h"
#include "xmlescape.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>
#include <QXmlStreamWriter>

CVGXMLObjectSerializator::CVGXMLObjectSerializator() = default;
CVGXMLObjectSerializator::~CVGXMLObjectSerializator() = default;

namespace {

// A value Qt's writer would put out as malformed XML (a control character,
// an unpaired surrogate).
bool carriable(const QString &value)
{
    // stripNonXml drops the characters XML cannot hold, so a shorter result means the value
    // contains at least one.
    return bookxml::stripNonXml(value).size() == value.size();
}

} // namespace

QString CVGXMLObjectSerializator::writeElement(const QObject *object, const QString &name, bool withClass, bool close)
{
    if (!object)
        return QString();
    const QMetaObject *meta = object->metaObject();
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(name);
    if (withClass)
        w.writeAttribute(QStringLiteral("class"), QString::fromLatin1(meta->className()));
    // Property 0 is objectName, never a user property.
    for (int i = 1; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isUser())
            continue;
        // A property value that does not convert to a string becomes an empty attribute value.
        const QString value = object->property(p.name()).toString();
        if (!carriable(value)) {
            qCWarning(lcDocument) << "Property" << p.name() << "of" << meta->className() << "cannot be written as XML";
            // Attributes already written are discarded with the rest of the output.
            return QString();
        }
        w.writeAttribute(QString::fromLatin1(p.name()), value);
    }
    if (close)
        w.writeEndElement();
    else
        out += QLatin1Char('>');  // the writer still holds the start tag open
    return out;
}

QString CVGXMLObjectSerializator::serialize(const QObject *object, bool close)
{
    return writeElement(object, QStringLiteral("OBJECT"), true, close);
}

void CVGXMLObjectSerializator::deserialize(QObject *object, const QString &text)
{
    if (!object)
        return;
    const QMetaObject *meta = object->metaObject();
    bookxml::GuardedXmlReader xml(text);
    while (!xml.atEnd()) {
        // Start elements at every depth are read, so a later element's attribute overrides an
        // earlier one with the same name.
        if (xml.next() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute &a : xml.r.attributes()) {
            const QByteArray name = a.name().toString().toLatin1();
            const int index = meta->indexOfProperty(name.constData());
            // Only the properties the object offers as its record.
            if (index < 1 || !meta->property(index).isUser())
                continue;
            // Properties that return an invalid value are left untouched.
            if (!object->property(name.constData()).isValid())
                continue;
            // The value is passed as a string; any conversion to the property's type is left to
            // setProperty.
            object->setProperty(name.constData(), a.value().toString());
        }
    }
    // Properties set before a read error stay set.
    if (xml.hasError())
        qCWarning(lcDocument) << "Object XML read up to line" << xml.r.lineNumber() << ":" << xml.r.errorString();
}

QString CVGXMLFactoryOld::serializePool(const QObject *item)
{
    return CVGXMLObjectSerializator::writeElement(item, QStringLiteral("IMAGE"), false, true);
}
