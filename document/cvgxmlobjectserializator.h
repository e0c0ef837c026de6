// The user properties of a QObject as the attributes of one XML element, and
// back. The pool item keeps its element in its cached thumbnail's metadata.
#ifndef CVGXMLOBJECTSERIALIZATOR_H
#define CVGXMLOBJECTSERIALIZATOR_H

#include <QString>

class QObject;

class CVGXMLObjectSerializator
{
public:
    CVGXMLObjectSerializator();
    ~CVGXMLObjectSerializator();

    // An OBJECT element: "class" with the class name, then one attribute per
    // USER property in meta-object order. `close` false leaves the start tag
    // open (">") for the caller's children and end tag. A value XML cannot
    // carry gives an empty text.
    QString serialize(const QObject *object, bool close);
    // Sets the properties named by the attributes of every element of the
    // text; attributes without such a property are skipped. Only USER
    // properties are set.
    void deserialize(QObject *object, const QString &text);

    // One element of `name` with the object's USER properties, ended; empty
    // when a value cannot be carried by XML. Shared with the pool record writer.
    static QString writeElement(const QObject *object, const QString &name, bool withClass, bool close);
};

#endif // CVGXMLOBJECTSERIALIZATOR_H
