// The pool file: "<?xml ...?>", "<POOL>", one IMAGE element per live item,
// "</POOL>" (UTF-8, no line feed after the last line).
#include "cvgitem.h"
#include "cvgitemviewscene.h"
#include "poollog.h"

#include "document/cvgxmlfactoryold.h"
#include "storage/cvgstorage.h"

#include <QXmlStreamReader>

namespace {
// The declaration ends in a line feed. emptyPoolText and save put it before the POOL element, and
// serializeInXML does not add it.
const QLatin1String kDeclaration("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
} // namespace

QString CVGItemViewScene::emptyPoolText()
{
    return kDeclaration + QLatin1String("<POOL>\n</POOL>");
}

// Loops with the member `iterPool`, so each call resets it to 0 and leaves it at the end of the
// list. Items marked for deletion are left out.
QString CVGItemViewScene::serializeInXML()
{
    CVGXMLFactoryOld factory(storage);
    QString out = QStringLiteral("<POOL>\n");
    for (iterPoolOnBegin(); !iterPoolIsEnd(); ++iterPool) {
        CVGItem *item = items.at(iterPool);
        const int st = item->getState();
        if (st == CVGItem::stDeleting || st == CVGItem::stDeleted)
            continue;
        const QString line = factory.serializePool(item);
        if (line.isEmpty())
            continue;  // refused when added; never written half
        out += line;
        out += QLatin1Char('\n');
    }
    out += QLatin1String("</POOL>");
    return out;
}

bool CVGItemViewScene::save()
{
    if (!saveable || source.isEmpty() || !storage)
        return true;
    // The backup comes first. If the copy fails, the damaged original is neither replaced nor
    // lost, and `backupPending` stays set so the next save tries again.
    if (backupPending) {
        // The file read only up to an XML error: keep it before replacing it.
        const QString bak = source + QLatin1String(".bak");
        // An older backup is removed first so that the copy can take its name.
        if (storage->fileExists(bak))
            storage->fileRemove(bak);
        if (!storage->fileCopy(source, bak)) {
            qCWarning(lcPool) << "Pool file" << storage->pathDecode(source)
                              << "not rewritten: its damaged original could not be kept as" << bak;
            return false;
        }
        backupPending = false;
    }
    // The declaration goes before the serialized POOL element, the same way emptyPoolText builds
    // its text.
    const QString text = kDeclaration + serializeInXML();
    // The storage replaces the file through a temporary file: a failure
    // leaves the old one whole, and the next change writes again.
    if (!storage->fileWrite(source, text, false)) {
        qCWarning(lcPool) << "Pool file" << storage->pathDecode(source) << "not written; kept as it was";
        return false;
    }
    return true;
}

bool CVGItemViewScene::readPoolText(const QString &text, QList<CVGItemRec> *out, QString *error)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        // Only IMAGE start elements count, wherever they sit, and each adds one record.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() != QLatin1String("IMAGE"))
            continue;
        CVGItemRec rec;
        for (const QXmlStreamAttribute &a : xml.attributes()) {
            const QString name = a.name().toString();
            const QStringRef value = a.value();
            // Attribute names match without regard to case, and unknown attributes are skipped. A
            // missing attribute keeps the record's default value, and a number that does not parse
            // gives 0.
            if (name.compare(QLatin1String("src"), Qt::CaseInsensitive) == 0)
                rec.src = value.toString();
            else if (name.compare(QLatin1String("srcWidth"), Qt::CaseInsensitive) == 0)
                rec.srcWidth = value.toInt();
            else if (name.compare(QLatin1String("srcHeight"), Qt::CaseInsensitive) == 0)
                rec.srcHeight = value.toInt();
            else if (name.compare(QLatin1String("srcChan"), Qt::CaseInsensitive) == 0)
                rec.srcChan = value.toInt();
            else if (name.compare(QLatin1String("srcTime"), Qt::CaseInsensitive) == 0)
                rec.srcTime = qint64(value.toULongLong());
        }
        out->append(rec);
    }
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}
