#include "cdxxml.h"

#include "cdximage.h"
#include "cdxstorage.h"
#include "common/projecttransform.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QXmlStreamReader>

namespace {

const QLatin1String kRegionTag("REGION");
const QLatin1String kImageTag("IMAGE");
const QLatin1String kMaskTag("MASK");

// Builds the document as Qt's DOM parser would, but keeps the white-space-only
// text inside TEXT and PARAM elements: the editor writes a CR between two
// CDATA sections as "&#13;", which the DOM parser would drop from the order.
bool readDocument(const QString &text, QDomDocument *doc, QString *message, int *line, int *column)
{
    QXmlStreamReader r(text);
    *doc = QDomDocument(QString());  // an empty document, no document type
    QDomNode current = *doc;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument:
            // The declaration comes back out as the DOM parser kept it.
            if (!r.documentVersion().isEmpty()) {
                QString data = QStringLiteral("version=\"%1\"").arg(r.documentVersion().toString());
                if (!r.documentEncoding().isEmpty())
                    data += QStringLiteral(" encoding=\"%1\"").arg(r.documentEncoding().toString());
                if (r.isStandaloneDocument())
                    data += QStringLiteral(" standalone=\"yes\"");
                doc->appendChild(doc->createProcessingInstruction(QStringLiteral("xml"), data));
            }
            break;
        case QXmlStreamReader::StartElement: {
            QDomElement e = doc->createElement(r.qualifiedName().toString());
            for (const QXmlStreamAttribute &a : r.attributes())
                e.setAttribute(a.qualifiedName().toString(), a.value().toString());
            current = current.appendChild(e);
            break;
        }
        case QXmlStreamReader::EndElement:
            current = current.parentNode();
            break;
        case QXmlStreamReader::Characters: {
            const QString name = current.nodeName();
            const bool content = name == QLatin1String("TEXT") || name == QLatin1String("PARAM");
            if (r.isCDATA())
                current.appendChild(doc->createCDATASection(r.text().toString()));
            else if (content || !r.isWhitespace())
                current.appendChild(doc->createTextNode(r.text().toString()));
            break;
        }
        case QXmlStreamReader::Comment:
            current.appendChild(doc->createComment(r.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            current.appendChild(doc->createProcessingInstruction(r.processingInstructionTarget().toString(),
                                                                 r.processingInstructionData().toString()));
            break;
        default:
            break;
        }
    }
    if (!r.hasError() && !doc->documentElement().isNull())
        return true;
    *message = r.hasError() ? r.errorString() : QStringLiteral("no document element");
    *line = int(r.lineNumber());
    *column = int(r.columnNumber());
    return false;
}

} // namespace

CDXXML::CDXXML(CDXStorage *storage, QObject *parent)
    : QObject(parent)
    , m_projectPath(storage->projectPath)
    , m_storage(storage)
{
}

QString CDXXML::decode(const QString &fileName, bool *ok)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return QString();
    }
    const QByteArray bytes = file.readAll();
    if (ok)
        *ok = file.error() == QFileDevice::NoError;
    return projectfile::decodeProject(bytes);
}

CDXXML::Result CDXXML::parse()
{
    bool readable = false;
    const QString text = decode(m_projectPath, &readable);
    if (!readable) {
        m_errorText = QStringLiteral("cannot read the project file \"%1\"").arg(m_projectPath);
        return ParseFatal;
    }
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!readDocument(text, &doc, &message, &line, &column)) {
        m_errorText = QStringLiteral("cannot parse the project file \"%1\": %2 (line %3, column %4)")
                          .arg(m_projectPath, message)
                          .arg(line)
                          .arg(column);
        return ParseFatal;
    }

    // Names the photos must not take: the packer's own files and the extra files.
    m_takenNames.insert(QLatin1String(kProjectFileName));
    m_takenNames.insert(QLatin1String(kOriginalFileName));
    for (const QString &name : m_storage->additionalFiles)
        m_takenNames.insert(name);

    const QDomNodeList pages = doc.documentElement().childNodes();
    const int count = pages.count();
    // First pass: every frame's need, so that a photo shown twice is written
    // once, at the larger of its sizes.
    m_collecting = true;
    for (int i = 0; i < count; ++i)
        parsePage(pages.at(i));
    m_collecting = false;

    for (int i = 0; i < count; ++i) {
        if (!parsePage(pages.at(i)))
            return m_cancelled ? ParseCancelled : ParsePhotoFailed;
        ++m_pagesDone;
    }

    const QString target = m_storage->folder(kTmpFolderName) + QLatin1String(kProjectFileName);
    QFile out(target);
    const QByteArray bytes = projectfile::encodeProject(doc.toString(1));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        m_errorText = QStringLiteral("cannot write \"%1\": %2").arg(target, out.errorString());
        return ParseFatal;
    }
    out.close();
    return ParseOk;
}

bool CDXXML::parsePage(const QDomNode &node)
{
    m_dpi = node.toElement().attribute(QStringLiteral("dpi")).toInt();
    if (!m_collecting)
        qDebug() << "CDXXML::parsePage: dpi =" << m_dpi;
    return visitChildren(node, false);
}

bool CDXXML::parseRegion(const QDomNode &node)
{
    if (!node.hasChildNodes() || node.toElement().attribute(QStringLiteral("type")) != QLatin1String("image"))
        return true;
    return visitChildren(node, true);
}

bool CDXXML::visitChildren(const QDomNode &node, bool region)
{
    // A page holds regions and its own IMAGE; a photo region its IMAGE and MASK.
    const QDomNodeList children = node.childNodes();
    const int count = children.count();  // taken at the start
    for (int i = 0; i < count; ++i) {
        const QDomNode child = children.at(i);
        const QString tag = child.nodeName();
        bool ok = true;
        if (tag == kImageTag)
            ok = parseImage(child, false);
        else if (region && tag == kMaskTag)
            ok = parseImage(child, true);
        else if (!region && tag == kRegionTag)
            ok = parseRegion(child);
        if (!ok)
            return false;
    }
    return true;
}

bool CDXXML::parseImage(const QDomNode &node, bool mask)
{
    QDomElement element = node.toElement();
    const QString src = element.attribute(QStringLiteral("src"));
    if (!src.startsWith(QLatin1String(kBookTag)))
        return true;
    if (m_collecting)
        return recordUse(element);
    return processImage(element, mask);
}

bool CDXXML::recordUse(QDomElement element)
{
    const QString relative = element.attribute(QStringLiteral("src")).mid(int(qstrlen(kBookTag)));
    if (!CDXStorage::isPlainFileName(relative))
        return true;  // refused when it is processed
    CDXImage img;
    img.dpi = m_dpi;
    img.setWidth(element.attribute(QStringLiteral("width")).toFloat());
    img.setHeight(element.attribute(QStringLiteral("height")).toFloat());
    m_uses[m_storage->folder(kBookTag) + relative].append(CDXResizer::Use{img.widthPx, img.heightPx, img.dpi});
    return true;
}

bool CDXXML::processImage(QDomElement element, bool mask)
{
    if (QThread::currentThread()->isInterruptionRequested()) {
        m_cancelled = true;
        return false;
    }
    const QString src = element.attribute(QStringLiteral("src"));
    m_failedName = src;
    const QString relative = src.mid(int(qstrlen(kBookTag)));
    // The name comes from the project file: it must not reach outside the project and work folders.
    if (!CDXStorage::isPlainFileName(relative))
        return failPhoto(QStringLiteral("not a file name of the project folder"));
    const QString path = m_storage->folder(kBookTag) + relative;

    if (mask && !copyCompanion(relative))
        return failPhoto(QStringLiteral("mask companion not copied"));
    qDebug() << "CDXXML::parseImage src =" << path;

    CDXImage img;
    img.source = path;
    img.dpi = m_dpi;
    img.setWidth(element.attribute(QStringLiteral("width")).toFloat());
    img.setHeight(element.attribute(QStringLiteral("height")).toFloat());
    qDebug() << "CDXXML::parseImage width =" << img.width;
    qDebug() << "CDXXML::parseImage height =" << img.height;

    QString name = m_written.value(path);
    if (name.isEmpty()) {
        CDXResizer resizer(&img, m_storage);
        resizer.setOtherUses(m_uses.value(path));
        resizer.setTakenNames(&m_takenNames);
        if (!resizer.resize())
            return failPhoto(QString());
        name = resizer.newFileName();
        m_takenNames.insert(name);
        m_written.insert(path, name);
    }
    element.setAttribute(QStringLiteral("src"), QLatin1String(kBookTag) + name);
    qDebug() << "CDXXML::parseImage new file name =" << name;
    ++m_processed;
    emit currentValue(m_processed);
    return true;
}

bool CDXXML::copyCompanion(const QString &relative)
{
    QString companion = relative;
    companion.replace(QLatin1String(".png"), QLatin1String(".pna"));
    // Without ".png" in its name a mask has no companion (the path would be the mask itself).
    if (companion == relative)
        return true;
    const QString source = m_storage->folder(kBookTag) + companion;
    qDebug() << "CDXXML::parseImage pna =" << source;
    if (!QFileInfo(source).isFile())
        return true;
    qDebug() << "CDXXML::parseImage pna file exists" << source;
    const QString target = m_storage->folder(kTmpFolderName) + companion;
    qDebug() << "CDXXML::parseImage dst" << target;
    m_takenNames.insert(companion);
    if (QFileInfo::exists(target))
        return true;  // copied already for another frame
    return QFile::copy(source, target);
}

bool CDXXML::failPhoto(const QString &why)
{
    if (!why.isEmpty())
        qDebug() << "CDXXML::parseImage" << why << m_failedName;
    m_failedName.remove(QLatin1String(kBookTag));
    return false;
}
