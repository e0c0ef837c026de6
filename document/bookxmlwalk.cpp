/*
 * Drives book XML through the guarded reader and dispatches elements to the subclass hooks. The
 * first start element is offered once to firstElement, and a refusal raises a reader error, which
 * run reports as false. A PAGE start begins a page and clears the region flag, and content
 * elements before any PAGE are passed over.
 */
#include "bookxmlwalk_p.h"

namespace bookxml {

BookXmlWalk::BookXmlWalk(const QString &text)
    : m_xml(text)
{
}

BookXmlWalk::~BookXmlWalk() = default;

bool BookXmlWalk::run()
{
    while (!m_xml.atEnd()) {
        switch (m_xml.next()) {
        case QXmlStreamReader::StartElement:
            // attrs is set before firstElement so the check can read the first element's
            // attributes. An accepted first element is then also handled as an ordinary start.
            if (m_first) {
                m_first = false;
                attrs = m_xml.r.attributes();
                if (!firstElement()) {
                    m_xml.r.raiseError(QStringLiteral("Not a book"));
                    // The break leaves the refused element unhandled by startElement.
                    break;
                }
            }
            startElement();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringRef n = m_xml.r.name();
            if (n == QLatin1String("REGION")) {
                // inRegion makes endRegion run only for a REGION that was started; the flag is
                // cleared either way.
                if (inRegion)
                    endRegion();
                inRegion = false;
            } else if (n == QLatin1String("PAGE")) {
                // A PAGE end before any PAGE start calls no hook.
                if (hasPage)
                    endPage();
            }
            break;
        }
        default:
            break;
        }
    }
    return !m_xml.hasError();
}

bool BookXmlWalk::isBookStage() const
{
    return elementName().compare(QLatin1String("STAGE"), Qt::CaseInsensitive) == 0 && !attr("style").isEmpty()
        && !attr("type").isEmpty();
}

void BookXmlWalk::startElement()
{
    const QStringRef n = m_xml.r.name();
    if (n == QLatin1String("PAGE")) {
        // attrs is refreshed for each handled element, because the hooks read the current
        // element's attributes from it.
        attrs = m_xml.r.attributes();
        inRegion = false;
        hasPage = true;
        beginPage();
        return;
    }
    if (!hasPage)
        return;
    if (n == QLatin1String("REGION")) {
        attrs = m_xml.r.attributes();
        beginRegion();
        inRegion = true;
    } else if (n == QLatin1String("IMAGE")) {
        attrs = m_xml.r.attributes();
        picture(2, false);
    } else if (n == QLatin1String("MASK")) {
        attrs = m_xml.r.attributes();
        picture(3, false);
    } else if (n == QLatin1String("GADGET")) {
        attrs = m_xml.r.attributes();
        picture(2, true);
    } else if (n == QLatin1String("PARAM")) {
        attrs = m_xml.r.attributes();
        // A PARAM without a name is dropped without reading its content.
        if (!hasAttr("name"))
            return;
        const QString name = attr("name");
        param(name, m_xml.readCharacters());
    } else if (n == QLatin1String("TEXT")) {
        attrs = m_xml.r.attributes();
        text(m_xml.readCharacters());
    }
}

} // namespace bookxml
