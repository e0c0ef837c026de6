// The whole-book and page-list writers. The text is built from fixed pieces
// and C-locale printf forms in a fixed order, so its bytes are the format;
// every inserted value is escaped (an ordinary value comes out unchanged).
#include "cvgxmlfactoryold.h"

#include "bookxmlvalues_p.h"
#include "cvgbookscene.h"
#include "xmlescape.h"

#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QGraphicsScene>

using namespace bookxml;

namespace {

// The two document variants differ only in these points.
struct Variant
{
    bool whole;
    const char *fixedParamIndent;   // the five PARAMs of a gadget region
    const char *pageMaskIndent;
    const char *pageEnd;
};

// kWhole indents gadget PARAMs and page masks by nine spaces and ends a page after four spaces;
// kList uses eight, six and three.
const Variant kWhole = {true, "         ", "         ", "    </PAGE>\n"};
const Variant kList = {false, "        ", "      ", "   </PAGE>\n"};

// A use key is written as the item holds it, up to a first zero byte.
QString useKeyText(const QByteArray &key)
{
    // Bytes above 127 map to the Latin-1 code points of the same value, and text() then escapes
    // the result like any other value.
    return QString::fromLatin1(key.constData());
}

// Writes one element's attributes: `name="value"` or, for an attribute left
// out by its condition, nothing; the separating space stays either way.
class Tag
{
public:
    // The constructor writes the indent, '<' and name at once, so elements appear in the order
    // their Tags are built. A Tag keeps a reference to the output string, so it must not outlive
    // that string.
    Tag(QString &out, const char *indent, const char *name)
        : m_out(out)
    {
        m_out += QLatin1String(indent);
        m_out += QLatin1Char('<');
        m_out += QLatin1String(name);
    }

    // An escaped text value.
    Tag &text(const char *name, const QString &value)
    {
        sep();
        raw(name, escapeAttr(value));
        return *this;
    }
    // A value that needs no escaping (numbers, fixed words).
    Tag &plain(const char *name, const QString &value)
    {
        sep();
        raw(name, value);
        return *this;
    }
    // Lengths get three decimals, e.g. 12.5 becomes "12.500". Integers are written with no
    // padding.
    Tag &length(const char *name, double v) { return plain(name, QString::asprintf("%.3f", v)); }
    Tag &integer(const char *name, int v) { return plain(name, QString::asprintf("%i", v)); }
    Tag &optional(bool present, const char *name, const QString &value)
    {
        if (present)
            return text(name, value);
        sep();
        return *this;
    }
    // Callers pass "/>\n" for an empty element, ">\n" before child elements, or ">" when character
    // content follows directly on the same line.
    void close(const char *end) { m_out += QLatin1String(end); }

private:
    void sep()
    {
        m_out += QLatin1Char(' ');
    }
    void raw(const char *name, const QString &value)
    {
        m_out += QLatin1String(name);
        m_out += QLatin1String("=\"");
        m_out += value;
        m_out += QLatin1Char('"');
    }

    QString &m_out;
};

QString colour(int r, int g, int b)
{
    // Each component is masked to one byte and printed as two upper-case hex digits, e.g. (255,
    // 128, 0) gives "FF8000". The mask wraps out-of-range values, so 256 becomes "00".
    return QString::asprintf("%.2X%.2X%.2X", r & 0xFF, g & 0xFF, b & 0xFF);
}

QString colour(const QColor &c)
{
    return colour(c.red(), c.green(), c.blue());
}

QString angle(double rotation)
{
    // The rotation's sign is flipped before normalizeAngle, and the result has two decimals.
    return QString::asprintf("%.2f", normalizeAngle(-rotation));
}

QString byteText(double factor)
{
    // The factor goes through byteValue and is written as a plain decimal integer.
    return QString::asprintf("%i", byteValue(factor));
}

QString flipText(int mirror)
{
    // 0 gives an empty flip value, 1 "Y" and 2 "X". Every other value, negatives included, gives
    // "XY"; the raw number is still written separately as mirr.
    switch (mirror) {
    case 0: return QString(QLatin1String(""));
    case 1: return QStringLiteral("Y");
    case 2: return QStringLiteral("X");
    default: return QStringLiteral("XY");
    }
}

QString alignText(int align)
{
    // Only 1, 132 and 2 have names. Any other value gives an empty string, and the TEXT writer
    // then leaves align out.
    switch (align) {
    case 1: return QStringLiteral("left");
    case 132: return QStringLiteral("center");
    case 2: return QStringLiteral("right");
    default: return QString();
    }
}

QString lines(const QList<CVGGILine> &list)
{
    QString out;
    // Pairs are joined with ';', e.g. black at 10 and red at 20.5 give
    // "10.000,000000;20.500,FF0000". An empty list gives an empty string, so the attribute is
    // omitted.
    for (const CVGGILine &l : list) {
        if (!out.isEmpty())
            out += QLatin1Char(';');
        out += QString::asprintf("%.3f,", l.position);
        out += colour(l.color);
    }
    return out;
}

bool isLive(const CVGGraphicsItem *item)
{
    return item->stateDel == CVGGraphicsItem::VGGI_LIVE;
}

bool hasText(const CVGGraphicsItem *item)
{
    return !item->text.sourceText.trimmed().isEmpty();
}

// Pages of the spread that holds `page` still live; its own view without a spread.
int livePageCount(const CVGGraphicsItem *page)
{
    // The count includes the page itself when it is live. For example, a spread with three pages,
    // one of them deleted, gives 2. Children that are not CVGGraphicsItem are skipped.
    const CVGGraphicsItem *spread = page->getParent();
    if (!spread)
        return page->view;
    int n = 0;
    for (const QGraphicsItem *g : spread->childItems()) {
        const auto *p = dynamic_cast<const CVGGraphicsItem *>(g);
        if (p && isLive(p))
            ++n;
    }
    return n;
}

// The name is escaped as an attribute, while the value goes through cdata, so any text, markup
// included, can be carried as the element's content.
void param(QString &out, const char *indent, const QString &name, const QString &value)
{
    out += QLatin1String(indent);
    out += QLatin1String("<PARAM name=\"");
    out += escapeAttr(name);
    out += QLatin1String("\">");
    out += cdata(value);
    out += QLatin1String("</PARAM>\n");
}

// With ofPage false (a region's content), opaq, r, g and b are always "255". A page image writes
// its own factors instead.
void writeImage(QString &out, const Variant &v, const char *indent, const CVGGraphicsItem *item, bool ofPage)
{
    const QRectF &rc = item->rectContent;
    const QString src = item->getSrcContentEncode();
    Tag t(out, indent, "IMAGE");
    t.text("guid", item->guidImage)
        .text("_hashUse", useKeyText(item->hashUseContent))
        .length("left", rc.x())
        .length("top", rc.y())
        .length("width", rc.width())
        .length("height", rc.height())
        .plain("angle", angle(item->rotationContent))
        .plain("flip", flipText(item->mirror))
        .integer("mirr", item->mirror);
    static const QString full = QStringLiteral("255");
    t.plain("opaq", ofPage ? byteText(item->opacity) : full)
        .plain("r", ofPage ? byteText(item->colorR) : full)
        .plain("g", ofPage ? byteText(item->colorG) : full)
        .plain("b", ofPage ? byteText(item->colorB) : full);
    // The whole form leaves sw and sh out when styleContent is set. The list form has no sizes but
    // adds srcDecode.
    if (v.whole) {
        const bool sizes = !item->styleContent;
        t.optional(sizes, "sw", QString::number(item->srcContentWidth))
            .optional(sizes, "sh", QString::number(item->srcContentHeight))
            .text("src", src);
    } else {
        t.text("src", src).text("srcDecode", item->srcContentDecode);
    }
    t.close("/>\n");
}

void writeMask(QString &out, const Variant &v, const char *indent, const CVGGraphicsItem *item)
{
    // Padding is always "0.0". The whole form puts src before the paddings, then the optional
    // sizes. The list form writes the paddings first, then src and srcDecode.
    static const QString zero = QStringLiteral("0.0");
    const QString src = item->getSrcEncode();
    Tag t(out, indent, "MASK");
    t.text("guid", item->guidMask).text("_hashUse", useKeyText(item->hashUseSrc));
    if (v.whole) {
        const bool sizes = !item->styleSource;
        t.text("src", src)
            .plain("padding-left", zero)
            .plain("padding-top", zero)
            .plain("padding-right", zero)
            .plain("padding-bottom", zero)
            .optional(sizes, "sw", QString::number(item->srcWidth))
            .optional(sizes, "sh", QString::number(item->srcHeight));
    } else {
        t.plain("padding-left", zero)
            .plain("padding-top", zero)
            .plain("padding-right", zero)
            .plain("padding-bottom", zero)
            .text("src", src)
            .text("srcDecode", item->srcDecode);
    }
    t.close("/>\n");
}

void writeRegion(QString &out, const Variant &v, CVGGraphicsItem *c)
{
    const bool gadget = c->kind == CVGGraphicsItem::VGGI_KIND_GADGET;
    // A content item that got text becomes a text item before it is written.
    if (hasText(c) && !gadget && c->kind == 0)
        c->kind = CVGGraphicsItem::VGGI_KIND_TEXT;

    const QRectF &r = c->rect;
    {
        Tag t(out, "      ", "REGION");
        t.text("guid", c->guid)
            .plain("type", typeOfKind(c->kind))
            .text("name", c->name)
            .length("left", r.x())
            .length("top", r.y())
            .length("width", r.width())
            .length("height", r.height())
            .plain("angle", angle(c->rotation()))
            .plain("opaq", byteText(c->opacity))
            .plain("r", byteText(c->colorR))
            .plain("g", byteText(c->colorG))
            .plain("b", byteText(c->colorB))
            .text("locks", c->locks)
            .integer("badSize", c->badSize);
        // Only the list form records selection, as 1 or 0.
        if (!v.whole)
            t.integer("selected", c->selected ? 1 : 0);
        t.close(">\n");
    }

    const CVGText &text = c->text;
    // A gadget region always gets these five PARAMs, taken from its text: the source text, the
    // size converted by kMmPerPoint and rounded half up, and decimal red, green and blue.
    if (gadget) {
        const char *in = v.fixedParamIndent;
        param(out, in, QStringLiteral("screen_text"), text.sourceText);
        param(out, in, QStringLiteral("screen_text_size"), QString::number(roundHalfUp(text.fontSize / kMmPerPoint)));
        param(out, in, QStringLiteral("screen_text_R"), QString::number(text.color.red()));
        param(out, in, QStringLiteral("screen_text_G"), QString::number(text.color.green()));
        param(out, in, QStringLiteral("screen_text_B"), QString::number(text.color.blue()));
    }
    // When content is loaded, a gadget writes a GADGET element with one PARAM child per stored
    // pair, in stored order. Any other item writes an IMAGE with full opacity and colour.
    if (c->stateContent != CVGGraphicsItem::VGGI_LOAD_NONE) {
        if (gadget) {
            const QString src = c->getSrcContentEncode();
            Tag t(out, "         ", "GADGET");
            t.text("guid", c->guidImage).text("_hashUse", useKeyText(c->hashUseContent)).text("src", src);
            if (!v.whole)
                t.text("srcDecode", c->srcContentDecode);
            t.close(">\n");
            for (const auto &p : c->params)
                param(out, "            ", p.first, p.second);
            out += QLatin1String("         </GADGET>\n");
        } else {
            writeImage(out, v, "         ", c, false);
        }
    }
    if (c->stateSrc != CVGGraphicsItem::VGGI_LOAD_NONE)
        writeMask(out, v, "         ", c);
    // This repeats the earlier test, so TEXT is written only for non-gadget regions whose text is
    // not blank after trimming.
    if (hasText(c) && !gadget) {
        {
            Tag t(out, "         ", "TEXT");
            const QString align = alignText(text.align);
            t.text("font", text.fontFileEncoded)
                .integer("size_pt", text.fontSize)
                .optional(!align.isEmpty(), "align", align)
                .plain("color", colour(text.color))
                .integer("vector", text.vector ? 1 : 0);
            // No newline follows, so the CDATA text starts right after ">" and its leading
            // whitespace stays part of the value.
            t.close(">");
        }
        out += cdata(text.sourceText);
        out += QLatin1String("</TEXT>\n");
    }
    out += QLatin1String("      </REGION>\n");
}

void writePage(QString &out, const Variant &v, CVGGraphicsItem *page)
{
    {
        const QRectF &r = page->rect;
        Tag t(out, "    ", "PAGE");
        t.text("guid", page->guid)
            .length("width", r.width())
            .length("height", r.height())
            .integer("dpi", page->dpi)
            .plain("bgcolor", colour(page->bgColor))
            .integer("lock", page->lock)
            .integer("pageDragLock", page->pageDragLock)
            .integer("view", v.whole ? livePageCount(page) : page->view)
            .integer("shade", page->shade);
        // The whole form writes all four numeric side values. The list form writes the stored side
        // texts, leaving empty ones out.
        static const char *const sides[4] = {"side1", "side2", "side3", "side4"};
        for (int i = 0; i < 4; ++i) {
            if (v.whole)
                t.length(sides[i], page->sideValue[i]);
            else
                t.optional(!page->side[i].isEmpty(), sides[i], page->side[i]);
        }
        // The whole form rebuilds guide lines from vLines and hLines. The list form reuses the
        // stored text.
        if (v.whole) {
            const QString vl = lines(page->vLines);
            const QString hl = lines(page->hLines);
            t.optional(!vl.isEmpty(), "v_lines", vl).optional(!hl.isEmpty(), "h_lines", hl);
        } else {
            t.optional(!page->vLinesText.isEmpty(), "v_lines", page->vLinesText)
                .optional(!page->hLinesText.isEmpty(), "h_lines", page->hLinesText);
        }
        t.text("name", page->name);
        t.close(">\n");
    }
    // The page image comes before the regions, and the page mask after them.
    if (page->stateContent != CVGGraphicsItem::VGGI_LOAD_NONE)
        writeImage(out, v, "      ", page, true);
    // Regions follow childItems order. Children that are not CVGGraphicsItem are skipped.
    for (QGraphicsItem *g : page->childItems()) {
        auto *c = dynamic_cast<CVGGraphicsItem *>(g);
        // Items on their way out are not part of the book any more.
        if (c && isLive(c))
            writeRegion(out, v, c);
    }
    if (page->stateSrc != CVGGraphicsItem::VGGI_LOAD_NONE)
        writeMask(out, v, v.pageMaskIndent, page);
    out += QLatin1String(v.pageEnd);
}

// Every occurrence of the products root is removed from the decoded style path, slashes become
// backslashes, and one trailing backslash is dropped. For example, root "/data/" and style
// "/data/styles/a/" give "styles\a". A null storage gives an empty style value.
QString styleFolder(CVGStorage *storage)
{
    if (!storage)
        return QString();
    QString s = storage->pathDecode(QStringLiteral("style:\\\\"));
    const QString p = storage->pathDecode(QStringLiteral("products_root:\\\\"));
    if (!p.isEmpty())
        s.remove(p, Qt::CaseSensitive);
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (s.endsWith(QLatin1Char('\\')))
        s.chop(1);
    return s;
}

void writeHead(QString &out, CVGStorage *storage, const CVGBookScene *scene)
{
    out += QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    Tag t(out, "", "STAGE");
    t.plain("type", QStringLiteral("BOOK")).plain("version", QStringLiteral("2.0.0a")).text("style", styleFolder(storage));
    // r is written, with three decimals, only when a scene exists and has a page view; otherwise
    // just the separating space remains.
    const bool hasR = scene && scene->hasPageView();
    t.optional(hasR, "r", hasR ? QString::asprintf("%.3f", scene->rotateME()) : QString());
    t.close(">\n");
}

} // namespace

QString CVGXMLFactoryOld::serialize(CVGBookScene *scene)
{
    // A null scene gives an empty string with no header at all.
    if (!scene)
        return QString();
    QString out;
    // The reservation is only a capacity hint of 1024 characters plus 4096 per page; the output
    // can grow beyond it.
    out.reserve(1024 + scene->pagesAll.size() * 4096);
    writeHead(out, m_storage, scene);
    // Pages follow pagesAll order. Entries that are not live CVGGraphicsItems are skipped.
    for (QGraphicsItem *g : qAsConst(scene->pagesAll)) {
        auto *page = dynamic_cast<CVGGraphicsItem *>(g);
        if (page && isLive(page))
            writePage(out, kWhole, page);
    }
    out += QLatin1String("</STAGE>");
    return out;
}

QString CVGXMLFactoryOld::serialize(const QList<QGraphicsItem *> *pages)
{
    QString out;
    const CVGBookScene *scene = nullptr;
    // The scene comes from the first page and is only used for the r attribute. A null or empty
    // list still yields the header and the closing STAGE.
    if (pages && !pages->isEmpty() && pages->first())
        scene = dynamic_cast<const CVGBookScene *>(pages->first()->scene());
    writeHead(out, m_storage, scene);
    if (pages) {
        for (QGraphicsItem *g : *pages) {
            auto *page = dynamic_cast<CVGGraphicsItem *>(g);
            if (page && isLive(page))
                writePage(out, kList, page);
        }
    }
    out += QLatin1String("</STAGE>");
    return out;
}
