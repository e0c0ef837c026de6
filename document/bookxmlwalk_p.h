// The one walk over book XML that the project, fragment and preview readers
// share: the element handlers and the in-region flag that picks the target of
// IMAGE, MASK, GADGET, PARAM and TEXT. Each reader subclasses it with what it
// builds: the project reader page items, the fragment reader page-item
// records; the preview reader (preview nodes, on the preview engine's thread,
// one walk per call) plugs in the same way and frees every root it does not
// return. Private to the document library.
#ifndef BOOKXMLWALK_P_H
#define BOOKXMLWALK_P_H

#include "guardedxmlreader_p.h"

#include <QString>

namespace bookxml {

class BookXmlWalk
{
public:
    explicit BookXmlWalk(const QString &text);
    virtual ~BookXmlWalk();
    BookXmlWalk(const BookXmlWalk &) = delete;
    BookXmlWalk &operator=(const BookXmlWalk &) = delete;

    // Walks to the end of the text; false at an XML error or when the first
    // element was refused (errorString tells which).
    bool run();
    QString errorString() const { return m_xml.r.errorString(); }
    qint64 lineNumber() const { return m_xml.r.lineNumber(); }

protected:
    // The first start element of the text (its attributes in `attrs`); false
    // ends the walk with an error.
    virtual bool firstElement() { return true; }
    virtual void beginPage() = 0;
    virtual void endPage() {}
    // Content elements count only after a PAGE: before it they are passed over.
    virtual void beginRegion() = 0;
    virtual void endRegion() {}
    // IMAGE and GADGET (kind 2) and MASK (kind 3).
    virtual void picture(int kind, bool gadget) = 0;
    virtual void param(const QString &name, const QString &content) = 0;
    virtual void text(const QString &content) = 0;

    // The attributes of an IMAGE, GADGET or MASK onto `target` through the
    // factory's attribute table, less "mirr" when an IMAGE or GADGET has a
    // "flip" (the flip rule).
    template <class Factory, class Target>
    void applyPictureAttributes(Factory &f, Target &&target, int kind) const
    {
        const bool skipMirr = kind == 2 && hasAttr("flip");
        for (const QXmlStreamAttribute &a : attrs) {
            if (skipMirr && a.name() == QLatin1String("mirr"))
                continue;
            f.setValueByAttr(a.name().toString(), a.value().toString(), target, kind);
        }
    }

    // The whole-book check of the first element: STAGE (in any letter case)
    // with a style and a type.
    bool isBookStage() const;

    QString attr(const char *name) const { return attrs.value(QLatin1String(name)).toString(); }
    bool hasAttr(const char *name) const { return attrs.hasAttribute(QLatin1String(name)); }
    QStringRef elementName() const { return m_xml.r.name(); }

    QXmlStreamAttributes attrs;  // of the element being handled
    bool inRegion = false;
    bool hasPage = false;

private:
    void startElement();

    GuardedXmlReader m_xml;
    bool m_first = true;
};

} // namespace bookxml

#endif // BOOKXMLWALK_P_H
