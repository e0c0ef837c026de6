// The product style's font list as a script literal for the interface.
#include "cvgstorage.h"

#include "common/scriptliteral.h"

#include <QXmlStreamReader>

namespace {

bool isStart(const QXmlStreamReader &xml, const char *name)
{
    return xml.isStartElement() && xml.name() == QLatin1String(name);
}

// After a FONT's start tag: the COLOR values of a COLORS element that comes
// first among its element tags. Leaves the reader on the tag that ended the
// look-ahead; true when that tag is a start tag still to be scanned.
bool appendColours(QXmlStreamReader &xml, QString *result)
{
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() || xml.isEndElement())
            break;
    }
    if (!isStart(xml, "COLORS"))
        return xml.isStartElement();
    int count = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("COLORS"))
            break;
        if (isStart(xml, "COLOR")) {
            if (count++)
                *result += QLatin1Char(',');
            *result += scriptStringLiteral(xml.attributes().value(QLatin1String("value")).toString());
        }
    }
    return false;
}

} // namespace

QString CVGStorage::getStyleFonts()
{
    const QString index = QStringLiteral("style:\\\\fonts/index.xml");
    if (!fileExists(index))
        return QString();

    QXmlStreamReader xml(fileRead(index));
    while (!xml.atEnd() && !isStart(xml, "FONTS"))
        xml.readNext();
    if (!isStart(xml, "FONTS"))
        return QString();

    // Every FONT after the start of FONTS, at any depth. A malformed document
    // ends the scan where the reader stops, and what was read is closed.
    QString result = QStringLiteral("[");
    int entries = 0;
    bool pending = false; // the reader already stands on the next start tag
    while (pending || !xml.atEnd()) {
        if (!pending)
            xml.readNext();
        pending = false;
        if (!isStart(xml, "FONT"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (entries++)
            result += QLatin1Char(',');
        result += QLatin1String("{name:");
        result += scriptStringLiteral(attributes.value(QLatin1String("description")).toString());
        result += QLatin1String(", src:");
        result += scriptStringLiteral(attributes.value(QLatin1String("src")).toString());
        result += QLatin1String(", colors:[");
        pending = appendColours(xml, &result);
        result += QLatin1String("]}");
    }
    result += QLatin1Char(']');
    return result;
}
