/*
 * Writes and reads the single XML element kept in a thumbnail cache file. text turns the source
 * path and its size, channel count and time into attributes of OBJECT. parse takes them back from
 * the first OBJECT element, and valid stays false when that element has no src.
 */
#include "cvgitemcacherecord.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QString CVGItemCacheRecord::text(const QString &src, int width, int height, int chan, qint64 time)
{
    QString out;
    // No XML declaration is written, only the element itself.
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("OBJECT"));
    w.writeAttribute(QStringLiteral("class"), QStringLiteral("CVGItem"));
    w.writeAttribute(QStringLiteral("src"), src);
    w.writeAttribute(QStringLiteral("srcWidth"), QString::number(width));
    w.writeAttribute(QStringLiteral("srcHeight"), QString::number(height));
    w.writeAttribute(QStringLiteral("srcChan"), QString::number(chan));
    w.writeAttribute(QStringLiteral("srcTime"), QString::number(time));
    w.writeEndElement();
    return out;
}

CVGItemCacheRecord CVGItemCacheRecord::parse(const QString &text)
{
    CVGItemCacheRecord r;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        // Skips every token until an OBJECT start element.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("OBJECT"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // An OBJECT without src ends the search with valid false; later elements are not tried.
        if (!a.hasAttribute(QLatin1String("src")))
            break;
        r.valid = true;
        r.src = a.value(QLatin1String("src")).toString();
        // A missing or non-numeric attribute gives 0 through toInt or toLongLong.
        r.srcWidth = a.value(QLatin1String("srcWidth")).toInt();
        r.srcHeight = a.value(QLatin1String("srcHeight")).toInt();
        r.srcChan = a.value(QLatin1String("srcChan")).toInt();
        r.srcTime = a.value(QLatin1String("srcTime")).toLongLong();
        break;
    }
    return r;
}
