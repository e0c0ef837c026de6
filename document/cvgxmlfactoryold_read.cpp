// The project and fragment readers and the layout splitter.
#include "cvgxmlfactoryold.h"

#include "bookxmltext_p.h"
#include "bookxmlvalues_p.h"
#include "bookxmlwalk_p.h"
#include "cvgbookscene.h"
#include "documentlog.h"
#include "xmlescape.h"

#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <cmath>

using namespace bookxml;

namespace {

// A real read from a file: 0 for text that is not a finite number.
double readReal(const QString &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    // Text that does not parse, and also "inf" or "nan", gives 0. For example, "abc" gives 0.0 and
    // "1.5" gives 1.5.
    return ok && std::isfinite(v) ? v : 0.0;
}

// Releases both use keys of the item and then, recursively, those of every descendant that is a
// CVGGraphicsItem.
void releaseUses(CVGGraphicsItem *item)
{
    item->delHashUseSrc();
    item->delHashUseContent();
    for (QGraphicsItem *child : item->childItems()) {
        if (auto *c = dynamic_cast<CVGGraphicsItem *>(child))
            releaseUses(c);
    }
}

} // namespace

// Whole books into the scene. Spreads are handed to the scene only when the
// whole text has been read: a failed read leaves the scene as it was, frees
// every item it made and releases the uses their keys counted.
class ProjectReader : public BookXmlWalk
{
public:
    ProjectReader(CVGXMLFactoryOld &factory, CVGBookScene *scene, const QString &text)
        : BookXmlWalk(text), f(factory), m_scene(scene)
    {
    }

    // Spreads still held here, after a failed read or without commit, have their uses released and
    // are deleted. After commit the list is empty and nothing is freed.
    ~ProjectReader() override
    {
        for (CVGGraphicsItem *spread : qAsConst(m_spreads)) {
            releaseUses(spread);
            delete spread;
        }
    }

    // Hands every spread read, an incomplete last one included, to the scene.
    void commit()
    {
        // The list is cleared before the spreads are handed over, so the destructor cannot delete
        // items the scene now holds.
        const QList<CVGGraphicsItem *> spreads = m_spreads;
        m_spreads.clear();
        for (CVGGraphicsItem *spread : spreads)
            m_scene->addItem(spread, 0);
    }

protected:
    bool firstElement() override
    {
        // A root that is not a book stage ends the walk as a failure.
        if (!isBookStage())
            return false;
        f.style = attr("style");
        f.type = attr("type");
        f.version = attr("version");
        m_scene->setRotateME(readReal(attr("r")), false);
        return true;
    }

    // Groups pages into spreads by each page's view. A view of 0 or none means 2, and views are
    // capped at kMaxView. For example, with views 2, 2 and 1: page 1 opens spread A at position 1,
    // page 2 reaches 2 ≥ 2 and closes A, and page 3 opens spread B at position 1, where 1 ≥ 1
    // closes it.
    void beginPage() override
    {
        int n = readInt(attr("view"));
        const bool generated = n == 0;
        if (generated)
            n = 2;
        n = std::min(n, kMaxView);
        if (!f.m_container) {
            m_position = 1;
            f.m_container = m_scene->createItem(nullptr);
            m_spreads.append(f.m_container);
        }
        f.m_page = m_scene->createItem(f.m_container);
        f.m_item = nullptr;
        // The generated view is written first, and the file's own "view" attribute is then skipped
        // so a "0" cannot overwrite it.
        if (generated)
            f.setValueByAttr(QStringLiteral("view"), QStringLiteral("2"), f.m_page, 0);
        for (const QXmlStreamAttribute &a : qAsConst(attrs)) {
            if (generated && a.name() == QLatin1String("view"))
                continue;
            f.setValueByAttr(a.name().toString(), a.value().toString(), f.m_page, 0);
        }
        // The spread closes once the position reaches the page's view: a page
        // of view 1 after one of view 2 must not hold the rest of the book open.
        if (m_position >= n)
            f.m_container = nullptr;
        ++m_position;
    }

    void beginRegion() override
    {
        // Each region is made under the current page. The text and parameters that follow go to it
        // until the region ends.
        f.m_item = m_scene->createItem(f.m_page);
        applyAll(f.m_item, 1);
    }

    void picture(int kind, bool gadget) override
    {
        CVGGraphicsItem *t = target();
        // When a content picture has "flip", "mirr" is skipped, so flip decides the mirror
        // whatever the attribute order.
        const bool skipMirr = kind == 2 && hasAttr("flip");
        for (const QXmlStreamAttribute &a : qAsConst(attrs)) {
            const QStringRef n = a.name();
            if (skipMirr && n == QLatin1String("mirr"))
                continue;
            f.setValueByAttr(n.toString(), a.value().toString(), t, kind);
        }
        // Decided on the picture as the item holds it, so that a style picture
        // named in capitals or by its real path gets its key too.
        if (hasAttr("src"))
            f.giveStyleUseKey(t, kind);
        // A gadget's content rectangle is set after all attributes, so it takes the frame's final
        // size.
        if (gadget)
            t->setRectContent(QRectF(0, 0, t->rect.width(), t->rect.height()));
    }

    void param(const QString &name, const QString &content) override
    {
        CVGGraphicsItem *t = target();
        // Parameters that applyTextParam does not consume are kept on the item in file order.
        if (!applyTextParam(t, name, content))
            t->params.append(qMakePair(name, content));
    }

    void text(const QString &content) override
    {
        CVGGraphicsItem *t = target();
        QString font = attr("font");
        // Fonts from "fonts" or "storage" get forward slashes and mark the item as
        // storage-sourced.
        if (font.startsWith(QLatin1String("fonts")) || font.startsWith(QLatin1String("storage"))) {
            font.replace(QLatin1Char('\\'), QLatin1Char('/'));
            t->storageSource = true;
        }
        applyTextElement(t, font, textSizePoints(attr("size_pt"), attr("size"), f.m_page->dpi), content,
                         attr("align"), attr("color"));
        t->setVectorText(readHex(attr("vector")) == 1);
    }

private:
    CVGGraphicsItem *target() const { return inRegion ? f.m_item : f.m_page; }

    void applyAll(CVGGraphicsItem *t, int kind)
    {
        for (const QXmlStreamAttribute &a : qAsConst(attrs))
            f.setValueByAttr(a.name().toString(), a.value().toString(), t, kind);
    }

    CVGXMLFactoryOld &f;
    CVGBookScene *m_scene;
    QList<CVGGraphicsItem *> m_spreads;  // made by this read, in book order
    int m_position = 1;
};

// The factory's state is cleared first, so a null scene still clears style, type and version. It
// is cleared again at the end so the container, page and item pointers do not outlive the read. On
// failure the reader's destructor frees everything it made.
bool CVGXMLFactoryOld::deserialize(const QString &text, CVGBookScene *scene)
{
    style.clear();
    type.clear();
    version.clear();
    m_container = m_page = m_item = nullptr;
    m_regionKind = 0;
    if (!scene)
        return false;
    ProjectReader reader(*this, scene, text);
    const bool ok = reader.run();
    if (ok)
        reader.commit();
    else
        qCWarning(lcDocument) << "Book not read, line" << reader.lineNumber() << ":" << reader.errorString();
    m_container = m_page = m_item = nullptr;
    return ok;
}

namespace {

// The project reader's walk with nothing built: what it refuses, this refuses.
class BookCheck : public BookXmlWalk
{
public:
    using BookXmlWalk::BookXmlWalk;

protected:
    // Only the root test matters. The other steps build nothing, so isBook accepts exactly the
    // texts whose walk the project reader would also complete.
    bool firstElement() override { return isBookStage(); }
    void beginPage() override {}
    void beginRegion() override {}
    void picture(int, bool) override {}
    void param(const QString &, const QString &) override {}
    void text(const QString &) override {}
};

} // namespace

bool CVGXMLFactoryOld::isBook(const QString &text)
{
    BookCheck check(text);
    if (check.run())
        return true;
    qCWarning(lcDocument) << "Not a book, line" << check.lineNumber() << ":" << check.errorString();
    return false;
}

namespace {

// Page fragments into records; each page record is kept at its end tag.
class FragmentReader : public BookXmlWalk
{
public:
    // With checkRoot set, the root must be STAGE in any case or PAGE in capitals.
    FragmentReader(CVGXMLFactoryOld &factory, const QString &text, bool checkRoot = false)
        : BookXmlWalk(text), f(factory), m_checkRoot(checkRoot)
    {
    }

    QList<CVGGIProxyItem> result;

protected:
    bool firstElement() override
    {
        return !m_checkRoot || elementName().compare(QLatin1String("STAGE"), Qt::CaseInsensitive) == 0
            || elementName() == QLatin1String("PAGE");
    }

    void beginPage() override
    {
        // Each PAGE starts a fresh record of type 1, the type that lets content opacity and colour
        // apply.
        m_page = CVGGIProxyItem();
        m_page.type = 1;
        applyAll(m_page, 0);
    }

    // The page is appended at its end tag, so its regions are already in it. A page that an error
    // cuts short is never appended.
    void endPage() override { result.append(m_page); }

    void beginRegion() override
    {
        m_item = CVGGIProxyItem();
        m_item.type = 0;
        applyAll(m_item, 1);
        // Selected regions are counted as they begin, before their children are read.
        if (m_item.selected)
            ++m_page.selectedChilds;
    }

    void endRegion() override { m_page.children.append(m_item); }

    void picture(int kind, bool gadget) override
    {
        CVGGIProxyItem &t = target();
        applyPictureAttributes(f, t, kind);
        if (gadget)
            t.rectContent = QRectF(0, 0, t.rect.width(), t.rect.height());
    }

    void param(const QString &name, const QString &content) override
    {
        CVGGIProxyItem &t = target();
        if (name == QLatin1String("screen_text")) {
            t.text = content;
            t.font = defaultGadgetFont();
            // Gadget screen text takes a fixed default font and an alignment of 132.
            t.alignText = 132;
        } else if (name == QLatin1String("screen_text_size")) {
            // The size is converted from points, rounded half up, then capped.
            t.fontSize = capFontSize(roundHalfUp(readInt(content) * kMmPerPoint));
        } else if (isColourParam(name)) {
            t.colorText = withComponent(t.colorText, name, readInt(content));
        } else {
            t.params.append(qMakePair(name, content));
        }
    }

    void text(const QString &content) override
    {
        CVGGIProxyItem &t = target();
        double x;
        const QString sizePt = attr("size_pt");
        if (sizePt.isEmpty()) {
            x = readReal(attr("size")) * kMmPerPoint;
            // Without "size_pt", the size is converted, and at 300 dpi it is scaled by 0.75 above
            // 15 and 0.8 otherwise. For example, 20 gives 15 and 10 gives 8.
            if (m_page.dpi == 300)
                x = x > 15 ? x * 0.75 : x * 0.8;
        } else {
            x = readReal(sizePt);
        }
        t.text = content;
        t.font = attr("font");
        t.fontSize = capFontSize(roundHalfUp(x));
        t.alignText = alignOf(attr("align"));
        t.colorText = quint32(readHex(attr("color")));
        t.vectorText = readHex(attr("vector")) == 1;
    }

private:
    CVGGIProxyItem &target() { return inRegion ? m_item : m_page; }

    void applyAll(CVGGIProxyItem &t, int kind)
    {
        for (const QXmlStreamAttribute &a : qAsConst(attrs))
            f.setValueByAttr(a.name().toString(), a.value().toString(), t, kind);
    }

    CVGXMLFactoryOld &f;
    const bool m_checkRoot;
    CVGGIProxyItem m_page;
    CVGGIProxyItem m_item;
};

} // namespace

QList<CVGGIProxyItem> CVGXMLFactoryOld::deserialize(const QString &text)
{
    FragmentReader reader(*this, text);
    // On error, the pages completed before it are still returned.
    if (!reader.run())
        qCWarning(lcDocument) << "Page XML read up to line" << reader.lineNumber() << ":" << reader.errorString();
    return reader.result;
}

bool CVGXMLFactoryOld::deserializeWhole(const QString &text, QList<CVGGIProxyItem> *records)
{
    // The records are cleared first, so on failure they stay empty. They are filled only after a
    // whole successful read.
    if (records)
        records->clear();
    FragmentReader reader(*this, text, true);
    if (!reader.run()) {
        qCWarning(lcDocument) << "Page XML not read, line" << reader.lineNumber() << ":" << reader.errorString();
        return false;
    }
    if (records)
        *records = reader.result;
    return true;
}

// Copies each PAGE subtree out as its own text. Everything outside PAGE is skipped, and so is
// plain text outside CDATA. Only the capital name "PAGE" opens or closes a copy.
QList<QString> CVGXMLFactoryOld::splitToPage(const QString &text)
{
    QList<QString> result;
    if (text.isEmpty())
        return result;
    GuardedXmlReader xml(text);
    bool inPage = false;
    QString out;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.next();
        if (t == QXmlStreamReader::StartElement) {
            if (xml.r.name() == QLatin1String("PAGE"))
                inPage = true;
            if (!inPage)
                continue;
            appendStartTag(out, xml.r.name().toString(), xml.r.attributes());
            bool hadCData = false;
            const QString chars = xml.readCharacters(&hadCData);
            if (hadCData)
                out += cdata(chars);
        } else if (t == QXmlStreamReader::EndElement && inPage) {
            out += QLatin1String("</");
            out += xml.r.name();
            out += QLatin1Char('>');
            // A page's text is kept only when its end tag is reached, so a page cut short by an
            // error is dropped.
            if (xml.r.name() == QLatin1String("PAGE")) {
                result.append(out);
                out.clear();
                inPage = false;
            }
        }
    }
    // Pages completed before an error are still returned, and the error is only logged.
    if (xml.hasError())
        qCWarning(lcDocument) << "Layouts read up to line" << xml.r.lineNumber() << ":" << xml.r.errorString();
    return result;
}
