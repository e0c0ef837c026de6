// The product meta: limits, pages per spread, page types, permissions and
// makeup template pages, applied to the book scene as they are read.
#include "cvgxmlfactoryold.h"

#include "bookxmlvalues_p.h"
#include "cvgbookscene.h"
#include "documentlog.h"
#include "guardedxmlreader_p.h"
#include "xmlescape.h"

#include <render/cvggraphicsitem.h>

using namespace bookxml;

namespace {

enum Section { None, Limits, PagesPerSpread, PagesTypeIndex, Allow, Makeup };

bool same(const QStringRef &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

Section sectionOf(const QXmlStreamReader &r)
{
    const QStringRef n = r.name();
    if (same(n, "LIMITS"))
        return Limits;
    if (same(n, "PAGES_PER_SPREAD"))
        return PagesPerSpread;
    if (same(n, "PAGES_TYPE_INDEX"))
        return PagesTypeIndex;
    if (same(n, "ALLOW"))
        return r.attributes().value(QLatin1String("operation")).isEmpty() ? None : Allow;
    if (same(n, "MAKEUP"))
        return Makeup;
    return None;
}

// A position in a list of n entries: past the end selects the last, negative
// counts from the end and stops at the first; -1 when the text is no integer.
int resolveIndex(const QString &text, int n)
{
    bool ok = false;
    const int i = text.toInt(&ok, 10);
    if (!ok || n <= 0)
        return -1;
    if (i >= 0)
        return std::min(i, n - 1);
    return std::max(0, n + i);
}

// Moves to the next start element inside the current one; false at its end.
bool nextStartElement(GuardedXmlReader &xml)
{
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.next();
        if (t == QXmlStreamReader::StartElement)
            return true;
        if (t == QXmlStreamReader::EndElement)
            return false;
    }
    return false;
}

void skipToEndElement(GuardedXmlReader &xml)
{
    while (!xml.atEnd() && xml.next() != QXmlStreamReader::EndElement) {
    }
}

// One "A" entry of an entry section.
struct Entry
{
    QString key;        // LIMITS: the last attribute's value
    QString number;     // LIMITS: the element's content
    QString index;      // "spread" or "page"
    QString value;      // "pages" or "type"
    bool isEntry = false;
};

Entry readEntry(GuardedXmlReader &xml, Section section)
{
    Entry e;
    if (!same(xml.r.name(), "A"))
        return e;
    e.isEntry = true;
    for (const QXmlStreamAttribute &a : xml.r.attributes()) {
        const QStringRef n = a.name();
        const QString v = a.value().toString();
        e.key = v;
        if (section == PagesPerSpread) {
            if (same(n, "spread"))
                e.index = v;
            else if (same(n, "pages"))
                e.value = v;
        } else if (section == PagesTypeIndex) {
            if (same(n, "page"))
                e.index = v;
            else if (same(n, "type"))
                e.value = v;
        } else if (section == Allow) {
            if (same(n, "type"))
                e.value = v;
        }
    }
    if (section == Limits)
        e.number = xml.readCharacters().trimmed();
    return e;
}

// The makeup section at the reader, as book XML page text: MAKEUP becomes
// PAGE, attribute values and CDATA are escaped again, plain text is dropped.
void copyMakeup(GuardedXmlReader &xml, QString &out)
{
    bool first = true;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = first ? QXmlStreamReader::StartElement : xml.next();
        first = false;
        if (t == QXmlStreamReader::StartElement) {
            const bool makeup = same(xml.r.name(), "MAKEUP");
            if (makeup)
                out += QLatin1Char('\n');
            appendStartTag(out, makeup ? QStringLiteral("PAGE") : xml.r.name().toString(), xml.r.attributes());
            bool hadCData = false;
            const QString chars = xml.readCharacters(&hadCData);
            if (hadCData)
                out += cdata(chars);
        } else if (t == QXmlStreamReader::EndElement) {
            if (same(xml.r.name(), "MAKEUP")) {
                out += QLatin1String("</PAGE>");
                return;
            }
            out += QLatin1String("</");
            out += xml.r.name();
            out += QLatin1Char('>');
        }
    }
}

} // namespace

bool CVGXMLFactoryOld::deserializeMeta(const QString &text, CVGBookScene *scene)
{
    if (!scene)
        return false;
    const int minBefore = scene->pagesMinCount;
    const int maxBefore = scene->pagesMaxCount;
    QString makeupText;
    GuardedXmlReader xml(text);
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement)
            continue;
        const Section section = sectionOf(xml.r);
        if (section == None)
            continue;
        if (section == Makeup) {
            copyMakeup(xml, makeupText);
            continue;
        }
        const QString operation = xml.r.attributes().value(QLatin1String("operation")).toString();
        bool more = nextStartElement(xml);
        while (more && !xml.atEnd()) {
            const Entry e = readEntry(xml, section);
            skipToEndElement(xml);
            more = nextStartElement(xml);
            if (!e.isEntry)
                continue;
            switch (section) {
            case Limits:
                calcLimits(scene, e.key, e.number);
                break;
            case PagesPerSpread:
                if (!e.index.isEmpty() && !e.value.isEmpty())
                    calcPagesPerContainer(scene, e.index, e.value);
                break;
            case PagesTypeIndex:
                if (!e.index.isEmpty() && !e.value.isEmpty())
                    calcPagesTypeIndex(scene, e.index, e.value);
                break;
            default:
                if (!e.value.isEmpty())
                    calcAllowOperation(scene, e.value, operation);
                break;
            }
        }
    }
    // A maximum below the minimum would leave no valid page count: the limits
    // stay as they were before this meta.
    if (scene->pagesMaxCount < scene->pagesMinCount) {
        qCWarning(lcDocument) << "Product meta limits ignored: maximum" << scene->pagesMaxCount << "below minimum"
                              << scene->pagesMinCount;
        scene->pagesMinCount = minBefore;
        scene->pagesMaxCount = maxBefore;
    }
    if (!makeupText.isEmpty())
        scene->makeupPages = deserialize(QLatin1String("<STAGE>\n") + makeupText + QLatin1String("\n</STAGE>"));
    if (xml.hasError()) {
        if (!text.isEmpty())
            qCWarning(lcDocument) << "Product meta read up to line" << xml.r.lineNumber() << ":" << xml.r.errorString();
        return false;
    }
    return true;
}

bool CVGXMLFactoryOld::calcLimits(CVGBookScene *scene, const QString &key, const QString &value)
{
    bool ok = false;
    const int v = value.toInt(&ok, 10);
    if (!ok || !scene)
        return false;
    if (same(key, "pagesMinCount")) {
        scene->pagesMinCount = v;
    } else if (same(key, "pagesMaxCount")) {
        scene->pagesMaxCount = v;
    } else if (same(key, "pagesStep")) {
        // Books grow and shrink by the step: below 1 they never would.
        if (v < 1)
            return false;
        scene->pagesStep = v;
    } else if (same(key, "newPageSampleNumber")) {
        scene->newPageSampleNumber = v;
    }
    return true;
}

namespace {

// Applies `set` to the item the index text selects in `list`, or with "ANY"
// to every item; false for an empty list or an index that is no integer.
template <typename Set>
bool applyAtIndex(const QList<QGraphicsItem *> &list, const QString &index, Set set)
{
    if (list.isEmpty())
        return false;
    if (same(index, "ANY")) {
        for (QGraphicsItem *g : list) {
            if (auto *item = dynamic_cast<CVGGraphicsItem *>(g))
                set(item, true);
        }
        return true;
    }
    const int i = resolveIndex(index, list.size());
    if (i < 0)
        return false;
    if (auto *item = dynamic_cast<CVGGraphicsItem *>(list.at(i)))
        set(item, false);
    return true;
}

} // namespace

bool CVGXMLFactoryOld::calcPagesPerContainer(CVGBookScene *scene, const QString &index, const QString &count)
{
    if (!scene || scene->containers.isEmpty())
        return false;
    bool ok = false;
    const int pages = count.toInt(&ok, 10);
    // A spread holds 1 to 64 pages; other counts would break the book's layout.
    if (!ok || pages < 1 || pages > kMaxView)
        return false;
    return applyAtIndex(scene->containers, index, [pages](CVGGraphicsItem *spread, bool) {
        spread->pagesPerContainer = pages;
    });
}

bool CVGXMLFactoryOld::calcPagesTypeIndex(CVGBookScene *scene, const QString &index, const QString &type)
{
    if (!scene)
        return false;
    // "ANY" only fills pages still without a type.
    return applyAtIndex(scene->pagesAll, index, [&type](CVGGraphicsItem *page, bool any) {
        if (!any || page->pageType.isEmpty())
            page->pageType = type;
    });
}

bool CVGXMLFactoryOld::calcAllowOperation(CVGBookScene *scene, const QString &type, const QString &operation)
{
    if (!scene || scene->pagesAll.isEmpty())
        return false;
    for (QGraphicsItem *g : qAsConst(scene->pagesAll)) {
        auto *page = dynamic_cast<CVGGraphicsItem *>(g);
        if (!page || page->pageType.compare(type, Qt::CaseInsensitive) != 0)
            continue;
        if (same(operation, "DELETE"))
            page->allowDelete = true;
        else if (same(operation, "MOVE"))
            page->allowMove = true;
        else if (same(operation, "CHANGE_LAYOUT"))
            page->allowChangeLayout = true;
        else if (same(operation, "EDIT_LAYOUT"))
            page->allowEditLayout = true;
        else if (same(operation, "EDIT_ELEMENTS_CONTENT"))
            page->allowEditContent = true;
        else if (same(operation, "ADD_AFTER"))
            page->allowAddAfter = true;
        else if (same(operation, "ADD_BEFORE"))
            page->allowAddBefore = true;
    }
    return true;
}
