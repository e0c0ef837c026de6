// The item attribute table: what each book XML attribute does to a live page
// item and to a page-item record.
#include "cvgxmlfactoryold.h"

#include "bookxmlvalues_p.h"

#include <render/cvggraphicsitem.h>
#include <storage/cvgstorage.h>

#include <QColor>

using namespace bookxml;

namespace {

// Which of an item's two pictures an element kind addresses.
inline bool isContentKind(int kind)
{
    return kind == 2;
}

// Only the exact names "side1" to "side4" give 0 to 3, e.g. "side3" gives '3' - '1' = 2. Any other
// name, "side5" or "sides" included, gives -1, so the attribute chains move on to the padding
// test.
int sideIndex(const QString &name)
{
    if (name.size() == 5 && name.startsWith(QLatin1String("side"))) {
        const ushort d = name.at(4).unicode();
        if (d >= '1' && d <= '4')
            return d - '1';
    }
    return -1;
}

// Maps the four padding sides in the order left, top, right, bottom to 0 to 3. Any other name
// gives -1.
int paddingIndex(const QString &name)
{
    if (name == QLatin1String("padding-left"))
        return 0;
    if (name == QLatin1String("padding-top"))
        return 1;
    if (name == QLatin1String("padding-right"))
        return 2;
    if (name == QLatin1String("padding-bottom"))
        return 3;
    return -1;
}

} // namespace

// Backslashes to "/", "://" to ":\\" unless the value is an "http:" address.
static QString checkPath(CVGStorage *storage, const QString &value)
{
    // Without a storage, the value is used exactly as written.
    return storage ? storage->pathCheck(value, false) : value;
}

// Applies one attribute to a live item and ignores unknown names. Kind 2 writes the content
// picture's geometry, angle and source. Kind 3, a mask, leaves geometry, angle, opacity and colour
// alone but still takes the source, use key, mask GUID and the shared fields. Every other kind
// writes the item's own values.
void CVGXMLFactoryOld::setValueByAttr(const QString &name, const QString &value, CVGGraphicsItem *item, int kind)
{
    if (!item)
        return;
    // Kind 2 addresses the content picture. Every other kind, the mask included, addresses the
    // item's own picture.
    const bool content = isContentKind(kind);
    const bool mask = kind == 3;
    // Geometry and drawing values of a MASK are not the item's own.
    const bool own = !content && !mask;

    if (name == QLatin1String("left")) {
        if (content)
            item->setXContent(readNumber(value));
        else if (own)
            item->setX(readNumber(value));
    } else if (name == QLatin1String("top")) {
        if (content)
            item->setYContent(readNumber(value));
        else if (own)
            item->setY(readNumber(value));
    } else if (name == QLatin1String("width")) {
        if (content)
            item->setWidthContent(readNumber(value));
        else if (own)
            item->setWidth(readNumber(value));
    } else if (name == QLatin1String("height")) {
        if (content)
            item->setHeightContent(readNumber(value));
        else if (own)
            item->setHeight(readNumber(value));
    } else if (name == QLatin1String("angle")) {
        if (content)
            item->setRotationContent(readAngle(value));
        else if (own)
            item->setRotation(readAngle(value));
    } else if (name == QLatin1String("src")) {
        setItemSource(item, value, content);
    } else if (name == QLatin1String("_hashUse")) {
        // A second key on one picture gives back the first one's use, so every
        // use counted here is released once with the item.
        if (content) {
            // The previous key's use is released before the new key is stored and counted. Without
            // this, a repeated attribute would leave a use that nothing releases.
            if (!item->hashUseContent.isEmpty())
                item->delHashUseContent();
            item->hashUseContent = value.toLatin1();
            item->addHashUseContent();
        } else {
            if (!item->hashUseSrc.isEmpty())
                item->delHashUseSrc();
            item->hashUseSrc = value.toLatin1();
            item->addHashUseSrc();
        }
    } else if (name == QLatin1String("sw")) {
        (content ? item->srcContentWidth : item->srcWidth) = readInt(value);
    } else if (name == QLatin1String("sh")) {
        (content ? item->srcContentHeight : item->srcHeight) = readInt(value);
    } else if (name == QLatin1String("opaq")) {
        // Content opacity applies only when the item is a page; a mask never takes it. For
        // example, "opaq"=128 gives 128/255 ≈ 0.502.
        if (content ? item->type == CVGGraphicsItem::VGGI_PAGE : own) {
            item->opacity = readInt(value) / 255.0;
            item->update();
        }
    } else if (name == QLatin1String("r") || name == QLatin1String("g") || name == QLatin1String("b")) {
        if (content ? item->type == CVGGraphicsItem::VGGI_PAGE : own) {
            // Colour factors are capped at 1. "r"=510 gives 2.0, which becomes 1.0, while "r"=64
            // gives about 0.251.
            const double f = std::min(1.0, readInt(value) / 255.0);
            const QChar c = name.at(0);
            (c == QLatin1Char('r') ? item->colorR : c == QLatin1Char('g') ? item->colorG : item->colorB) = f;
            item->update();
        }
    } else if (name == QLatin1String("type")) {
        // A result of 0 leaves the item's kind as it was.
        const int k = kindOfType(value);
        if (k)
            item->kind = k;
        // m_regionKind outlives this call. setItemSource reads it when a content source arrives,
        // so a type read earlier, on this element or a previous one, steers the region's kind. A
        // type of 4 is stored as 1, which matches neither 3 nor 5 there.
        m_regionKind = (k == 4) ? 1 : k;
    } else if (name == QLatin1String("guid") || name == QLatin1String("uuid")) {
        // A GUID names preview files and script look-ups: anything but a plain
        // token keeps the fresh GUID the item was made with.
        if (!isPlainGuid(value))
            return;
        (content ? item->guidImage : mask ? item->guidMask : item->guid) = value;
    } else if (name == QLatin1String("name")) {
        item->name = value;
    } else if (name == QLatin1String("dpi")) {
        item->dpi = readInt(value);
    } else if (name == QLatin1String("bgcolor")) {
        item->bgColor = opaqueColor(readHex(value));
        item->update();
    } else if (name == QLatin1String("mirr")) {
        // Mirror, colour, opacity and background changes call update() so the item is redrawn.
        item->mirror = readInt(value);
        item->update();
    } else if (name == QLatin1String("flip")) {
        const int m = mirrorOfFlip(value);
        // A negative result means the flip text was not recognised, and the mirror is left
        // unchanged.
        if (m >= 0) {
            item->mirror = m;
            item->update();
        }
    } else if (name == QLatin1String("view")) {
        // The view is capped at kMaxView, the same cap the spread reader puts on page views.
        item->view = std::min(readInt(value), kMaxView);
    } else if (name == QLatin1String("lock")) {
        item->lock = readInt(value);
    } else if (name == QLatin1String("pageDragLock")) {
        item->pageDragLock = readInt(value);
    } else if (name == QLatin1String("shade")) {
        item->shade = readInt(value);
    } else if (name == QLatin1String("badSize")) {
        item->badSize = readInt(value);
    } else if (name == QLatin1String("locks")) {
        item->locks = value;
    } else if (name == QLatin1String("v_lines")) {
        item->setVLines(value);
    } else if (name == QLatin1String("h_lines")) {
        item->setHLines(value);
    } else if (const int side = sideIndex(name); side >= 0) {
        // Only 0 to 3 reach this switch, so the default case is side4.
        switch (side) {
        case 0: item->setSide1(value); break;
        case 1: item->setSide2(value); break;
        case 2: item->setSide3(value); break;
        default: item->setSide4(value); break;
        }
    } else if (const int pad = paddingIndex(name); pad >= 0) {
        // On a live item, any padding attribute sets that side to 0 whatever its value. The record
        // overload stores the number instead.
        item->padding[pad] = 0.0;
    }
}

// Gives a picture the use key that the storage computes from its current key and encoded path. An
// empty key leaves the item untouched. Any other key goes through the "_hashUse" branch, so the
// old use is released before the new one is counted.
void CVGXMLFactoryOld::giveStyleUseKey(CVGGraphicsItem *item, int kind)
{
    if (!item)
        return;
    const bool content = isContentKind(kind);
    const QByteArray &own = content ? item->hashUseContent : item->hashUseSrc;
    // The key of the path as the writers write it, so a save holds the same key.
    const QString src = content ? item->getSrcContentEncode() : item->getSrcEncode();
    // Called after all of a picture's attributes are applied, so the key is built from the path
    // the item finally holds.
    const QByteArray key = generatedUseKey(m_storage, QString::fromLatin1(own), src);
    if (!key.isEmpty())
        setValueByAttr(QStringLiteral("_hashUse"), QString::fromLatin1(key), item, kind);
}

// The item's own picture takes the source and stops here. A content picture also sets the kind
// when the item is a region. The default is image. A type of 5 gives gadget and 3 gives makeup,
// and otherwise a path containing "style:\\" gives clipart. For example, m_regionKind 0 with
// "style:\\a.png" gives clipart.
void CVGXMLFactoryOld::setItemSource(CVGGraphicsItem *item, const QString &value, bool content)
{
    // "storage://" addresses are the item's to resolve: it keeps the form per
    // picture and cuts again only the extension it added.
    const bool fromStorage = value.left(10) == QLatin1String("storage://");
    if (!content) {
        if (fromStorage)
            item->setSourceStorage(value, m_storage);
        else
            item->setSource(checkPath(m_storage, value), nullptr);
        return;
    }
    if (fromStorage)
        item->setSourceContentStorage(value, m_storage);
    else
        item->setSourceContent(checkPath(m_storage, value), nullptr);
    // Only regions get a kind from their content source. Pages keep theirs.
    if (item->type != CVGGraphicsItem::VGGI_REGION)
        return;
    item->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
    if (m_regionKind == 5)
        item->kind = CVGGraphicsItem::VGGI_KIND_GADGET;
    else if (m_regionKind == 3)
        item->kind = CVGGraphicsItem::VGGI_KIND_MAKEUP;
    else if (value.contains(QLatin1String("style:\\\\")))
        item->kind = CVGGraphicsItem::VGGI_KIND_CLIPART;
}

// Applies one attribute to a page or region record. It makes plain field writes with no redraw, no
// GUID check, no use counting and no colour cap. Here kind 3 differs from other non-content kinds
// only in which GUID it writes, so a mask's geometry overwrites the own rectangle.
void CVGXMLFactoryOld::setValueByAttr(const QString &name, const QString &value, CVGGIProxyItem &item, int kind)
{
    const bool content = isContentKind(kind);
    // Geometry attributes edit whichever rectangle the kind selects, the content one or the own
    // one.
    QRectF &r = content ? item.rectContent : item.rect;
    if (name == QLatin1String("left")) {
        // moveLeft keeps the width, so "left" and "width" may come in either order. For example,
        // left=10 on (0,0,50,20) gives (10,0,50,20).
        r.moveLeft(readNumber(value));
    } else if (name == QLatin1String("top")) {
        r.moveTop(readNumber(value));
    } else if (name == QLatin1String("width")) {
        r.setWidth(readNumber(value));
    } else if (name == QLatin1String("height")) {
        r.setHeight(readNumber(value));
    } else if (name == QLatin1String("angle")) {
        (content ? item.rotationContent : item.rotation) = readAngle(value);
    } else if (name == QLatin1String("src")) {
        (content ? item.srcContent : item.src) = checkPath(m_storage, value);
    } else if (name == QLatin1String("srcDecode")) {
        (content ? item.srcContentDecode : item.srcDecode) = checkPath(m_storage, value);
    } else if (name == QLatin1String("_hashUse")) {
        (content ? item.hashUseContent : item.hashUseSrc) = value.toLatin1();
    } else if (name == QLatin1String("opaq")) {
        // Type 1 marks a page record, which is how the fragment reader builds pages. Content
        // opacity and colour apply only to a page record.
        if (!content || item.type == 1)
            item.opacity = readInt(value) / 255.0;
    } else if (name == QLatin1String("r") || name == QLatin1String("g") || name == QLatin1String("b")) {
        if (!content || item.type == 1) {
            // Unlike the live item, the factor is not capped here: "r"=510 stores 2.0.
            const double f = readInt(value) / 255.0;
            (name.at(0) == QLatin1Char('r') ? item.colorR : name.at(0) == QLatin1Char('g') ? item.colorG : item.colorB) = f;
        }
    } else if (name == QLatin1String("type")) {
        // The raw type text is kept even when kindOfType gives 0 and the kind stays unchanged.
        item.typeText = value;
        if (const int k = kindOfType(value))
            item.kind = k;
    } else if (name == QLatin1String("guid") || name == QLatin1String("uuid")) {
        (content ? item.guidImage : kind == 3 ? item.guidMask : item.guid) = value;
    } else if (name == QLatin1String("name")) {
        item.name = value;
    } else if (name == QLatin1String("selected")) {
        // Only a value above 0 counts as selected. The fragment reader counts selected regions per
        // page.
        item.selected = readInt(value) > 0;
    } else if (name == QLatin1String("dpi")) {
        item.dpi = readInt(value);
    } else if (name == QLatin1String("bgcolor")) {
        // The hexadecimal value is stored as read, without the opaqueColor step the live overload
        // applies.
        item.bgColor = quint32(readHex(value));
    } else if (name == QLatin1String("mirr")) {
        item.mirror = readInt(value);
    } else if (name == QLatin1String("flip")) {
        const int m = mirrorOfFlip(value);
        if (m >= 0)
            item.mirror = m;
    } else if (name == QLatin1String("view")) {
        item.view = std::min(readInt(value), kMaxView);
    } else if (name == QLatin1String("lock")) {
        item.lock = readInt(value);
    } else if (name == QLatin1String("pageDragLock")) {
        item.pageDragLock = readInt(value);
    } else if (name == QLatin1String("shade")) {
        item.shade = readInt(value);
    } else if (name == QLatin1String("badSize")) {
        item.badSize = readInt(value);
    } else if (name == QLatin1String("locks")) {
        item.locks = value;
    } else if (name == QLatin1String("v_lines")) {
        item.vLines = value;
    } else if (name == QLatin1String("h_lines")) {
        item.hLines = value;
    } else if (const int side = sideIndex(name); side >= 0) {
        // sideIndex gives 0 to 3 here, so the index stays inside the four sides.
        item.side[side] = value;
    } else if (const int pad = paddingIndex(name); pad >= 0) {
        // The record keeps the padding number. The live overload zeroes the side instead.
        item.padding[pad] = readNumber(value);
    }
}
