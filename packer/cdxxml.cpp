#include "cdxxml.h"

#include "cdximage.h"
#include "cdxworkqueue.h"
#include "cdxstorage.h"
#include "common/projecttransform.h"
#include "common/realfolder.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QXmlStreamReader>
#include <vector>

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

// One photo re-encoded on a worker (CDXResizer::encode); the walker names it.
class PhotoTask : public CDXWorkQueue::Task
{
public:
    CDXImage img;
    std::unique_ptr<CDXResizer> resizer;  // points at img
    bool encoded = false;                 // encode() succeeded

    void run() override { encoded = resizer->encode(); }
    // The result waits in its staging file.
    qint64 heldBytes() const override { return 0; }
};

// The task of the photo at `path` for the frame `element` on a page of `dpi`.
std::unique_ptr<PhotoTask> makeTask(const QString &path, const QDomElement &element, int dpi, CDXStorage *storage,
                                    const QVector<CDXResizer::Use> &otherUses, const QSet<QString> *takenNames)
{
    std::unique_ptr<PhotoTask> task(new PhotoTask);
    task->img.source = path;
    task->img.dpi = dpi;
    task->img.setWidth(element.attribute(QStringLiteral("width")).toFloat());
    task->img.setHeight(element.attribute(QStringLiteral("height")).toFloat());
    task->resizer.reset(new CDXResizer(&task->img, storage));
    task->resizer->setOtherUses(otherUses);
    task->resizer->setTakenNames(takenNames);
    return task;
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

bool CDXXML::checkStructure(const QString &text, QString *why)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        QString fault;
        if (token == QXmlStreamReader::DTD)
            fault = QStringLiteral("a document type declaration is not allowed");
        else if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth)
            fault = QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth);
        else if (token == QXmlStreamReader::EndElement)
            --depth;
        if (!fault.isEmpty()) {
            if (why)
                *why = QStringLiteral("%1 (line %2, column %3)").arg(fault).arg(reader.lineNumber()).arg(reader.columnNumber());
            return false;
        }
    }
    return true;
}

CDXXML::Result CDXXML::parse()
{
    bool readable = false;
    const QString text = decode(m_projectPath, &readable);
    if (!readable) {
        m_errorText = QStringLiteral("cannot read the project file \"%1\"").arg(m_projectPath);
        return ParseFatal;
    }
    QString why;
    if (!checkStructure(text, &why)) {
        m_errorText = QStringLiteral("cannot parse the project file \"%1\": %2").arg(m_projectPath, why);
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

    // First pass: the elements to process and every frame's need, so that a
    // photo shown twice is written once, at the larger of its sizes.
    const QDomNodeList pages = doc.documentElement().childNodes();
    const int count = pages.count();
    m_collecting = true;
    for (m_page = 0; m_page < count; ++m_page)
        parsePage(pages.at(m_page));
    m_collecting = false;

    const Result result = processTargets();
    if (result != ParseOk)
        return result;
    m_pagesDone = count;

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

CDXXML::Result CDXXML::processTargets()
{
    // One encode task per photo, at its first use; later uses take its file.
    std::vector<std::unique_ptr<PhotoTask>> tasks;
    QSet<QString> seen;
    const QString projectFolder = m_storage->folder(kBookTag);
    for (const Target &target : qAsConst(m_targets)) {
        const QString relative = target.element.attribute(QStringLiteral("src")).mid(int(qstrlen(kBookTag)));
        const QString path = projectFolder + relative;
        // Refused names and links are never opened: processImage() fails them.
        if (!CDXStorage::isPlainFileName(relative) || seen.contains(path)
            || !realfolder::staysInside(path, projectFolder))
            continue;
        seen.insert(path);
        tasks.push_back(makeTask(path, target.element, target.dpi, m_storage, m_uses.value(path), &m_takenNames));
        tasks.back()->resizer->setStagingName(QStringLiteral(".photo-%1.part").arg(tasks.size()));
    }

    // Destroyed before returning: a failure waits here for the photos still being encoded.
    std::unique_ptr<CDXWorkQueue> queue;
    if (!tasks.empty())
        queue.reset(new CDXWorkQueue(qMin(CDXWorkQueue::availableCores(), int(tasks.size()))));
    size_t pushed = 0;
    for (const Target &target : qAsConst(m_targets)) {
        while (pushed < tasks.size() && queue->pending() < queue->window())
            queue->push(std::move(tasks[pushed++]));
        m_pagesDone = target.page;
        if (!processImage(target, queue.get()))
            return m_cancelled ? ParseCancelled : ParsePhotoFailed;
    }
    return ParseOk;
}

bool CDXXML::parsePage(const QDomNode &node)
{
    m_dpi = node.toElement().attribute(QStringLiteral("dpi")).toInt();
    if (m_collecting)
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
        return recordUse(element, mask);
    // Outside parse(): this photo alone, on this thread.
    return processImage(Target{element, mask, m_pagesDone, m_dpi}, nullptr);
}

bool CDXXML::recordUse(QDomElement element, bool mask)
{
    m_targets.append(Target{element, mask, m_page, m_dpi});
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

bool CDXXML::processImage(const Target &target, CDXWorkQueue *queue)
{
    if (QThread::currentThread()->isInterruptionRequested()) {
        m_cancelled = true;
        return false;
    }
    QDomElement element = target.element;
    const QString src = element.attribute(QStringLiteral("src"));
    m_failedName = src;
    const QString relative = src.mid(int(qstrlen(kBookTag)));
    // The name comes from the project file: it must not reach outside the project and work folders.
    if (!CDXStorage::isPlainFileName(relative))
        return failPhoto(QStringLiteral("not a file name of the project folder"));
    const QString path = m_storage->folder(kBookTag) + relative;
    // Nor may a link in the project folder carry a file from elsewhere into the order.
    if (!realfolder::staysInside(path, m_storage->folder(kBookTag)))
        return failPhoto(QStringLiteral("leads out of the project folder"));

    if (target.mask && !copyCompanion(relative))
        return failPhoto(QStringLiteral("mask companion not copied"));
    qDebug() << "CDXXML::parseImage src =" << path;
    qDebug() << "CDXXML::parseImage width =" << element.attribute(QStringLiteral("width")).toFloat();
    qDebug() << "CDXXML::parseImage height =" << element.attribute(QStringLiteral("height")).toFloat();

    QString name = m_written.value(path);
    if (name.isEmpty()) {
        std::unique_ptr<PhotoTask> task;
        if (queue) {
            // The queue holds the first use of every photo in document order: this one.
            task.reset(static_cast<PhotoTask *>(queue->take().release()));
        } else {
            task = makeTask(path, element, target.dpi, m_storage, m_uses.value(path), &m_takenNames);
            task->run();
        }
        if (!task || task->img.source != path || !task->encoded || !task->resizer->write()) {
            m_failReason = task ? task->resizer->errorText() : QString();
            return failPhoto(QString());
        }
        name = task->resizer->newFileName();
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
    if (!realfolder::staysInside(source, m_storage->folder(kBookTag)))
        return false;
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
