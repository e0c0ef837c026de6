// CVGPageView: the book addressed by GUID for the scripts: lists of GUIDs,
// book XML of the project or of chosen pages, showing and selecting an item,
// its picture paths, and a gadget's parameters and a text's attributes.
// Only live pages and live items of live pages are found; none of these
// records an undo step. GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewscene.h"

#include <controls/cvgctrl.h>
#include <document/cvgxmlfactoryold.h>

using namespace pvitem;

namespace {

// An empty page list gives an empty string without creating a writer.
QString pagesXml(CVGStorage *storage, const QList<QGraphicsItem *> &pages)
{
    if (pages.isEmpty())
        return QString();
    CVGXMLFactoryOld writer(storage);
    return writer.serialize(&pages);
}

// One leading and one trailing double quote dropped.
QString unquoted(QString s)
{
    if (s.startsWith(QLatin1Char('"')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"')))
        s.chop(1);
    return s;
}

} // namespace

// Calls that change the book are first checked against the busy state; an unknown or non-live GUID
// is logged and gives null.
CVGGraphicsItem *CVGPageView::itemForScript(const QString &guid, const char *what, bool changes)
{
    if (changes && busyRefuses(what))
        return nullptr;
    CVGGraphicsItem *item = getItemByGUID(guid);
    if (!item)
        qCWarning(lcPageView) << what << ": no live page or item with GUID" << guid;
    return item;
}

QString CVGPageView::getProjectXML()
{
    if (!scene)
        return QString();
    // The whole scene is serialised, not only its live pages.
    CVGXMLFactoryOld writer(storage);
    return writer.serialize(scene);
}

QStringList CVGPageView::getPagesGUID()
{
    QStringList out;
    if (!scene)
        return out;
    // Pages are listed in the order of pagesAll; pages that are not live are skipped.
    for (QGraphicsItem *g : qAsConst(scene->pagesAll))
        if (CVGGraphicsItem *p = liveOrNull(as(g)))
            out.append(p->guid);
    return out;
}

QStringList CVGPageView::getItemsGUID()
{
    QStringList out;
    if (!scene)
        return out;
    for (QGraphicsItem *g : qAsConst(scene->pagesAll)) {
        CVGGraphicsItem *p = liveOrNull(as(g));
        if (!p)
            continue;
        // Only direct children of live pages are listed, and only those that are live themselves.
        for (CVGGraphicsItem *c : childItemsOf(p))
            if (live(c))
                out.append(c->guid);
    }
    return out;
}

QStringList CVGPageView::getActivePagesGUID()
{
    QStringList out;
    if (!scene)
        return out;
    // Only the live pages that are direct children of the edited spread count; a spread that is
    // not live yields no pages.
    for (CVGGraphicsItem *p : childItemsOf(liveOrNull(scene->editedContainer)))
        if (live(p) && p->type == CVGGraphicsItem::VGGI_PAGE)
            out.append(p->guid);
    return out;
}

QString CVGPageView::getPageXMLByGUID(QString guid)
{
    return getPagesXMLByGUID(QStringList{guid});
}

QString CVGPageView::getPagesXMLByGUID(QStringList guids)
{
    if (!scene)
        return QString();
    QList<QGraphicsItem *> pages;
    for (QGraphicsItem *g : qAsConst(scene->pagesAll)) {
        CVGGraphicsItem *p = liveOrNull(as(g));
        if (!p)
            continue;
        // Book order; a GUID listed twice puts its page in twice.
        for (const QString &guid : qAsConst(guids))
            if (guid == p->guid)
                pages.append(p);
    }
    // An empty result is still passed to pagesXml, which returns an empty string.
    if (pages.isEmpty())
        qCWarning(lcPageView) << "page XML: no live page with GUID in" << guids;
    return pagesXml(storage, pages);
}

QString CVGPageView::getLastClickPageGUID()
{
    if (!scene)
        return QString();
    // A press in Preview picks a page; in Edit a content item (or nothing).
    CVGGraphicsItem *item = liveOrNull(mode == VGPV_PREVIEW ? scene->clickedPage : scene->clickedItem);
    // Only a page qualifies; any other clicked item, or none, gives an empty string.
    if (!item || item->type != CVGGraphicsItem::VGGI_PAGE)
        return QString();
    return pagesXml(storage, {item});
}

bool CVGPageView::selectItemsByGUID(QString guid)
{
    CVGGraphicsItem *item = itemForScript(guid, "select");
    CVGGraphicsItem *spread = item ? item->getParent(CVGGraphicsItem::VGGI_CONTAINER) : nullptr;
    if (!spread)
        return false;
    QPointer<CVGGraphicsItem> kept = item;
    // The item's spread is opened by going to Preview and then to Edit on it, with the view
    // resized before and after.
    if (mode != VGPV_EDIT || spread != scene->editedContainer) {
        resizeViewEvent();
        scene->focusContainer = spread;
        setMode(VGPV_PREVIEW, scene->editedContainer);
        setMode(VGPV_EDIT, spread);
        resizeViewEvent();
    }
    // The mode switches deliver events that may delete the item or the scene.
    if (!kept || !scene)
        return false;
    // Pages and spreads only bring their spread into view; only a region is put under the control.
    if (kept->type != CVGGraphicsItem::VGGI_REGION)
        return true;
    setItemsToControl({kept.data()});
    controlRefresh(nullptr);
    return true;
}

QString CVGPageView::getItemSrcByGUID(QString guid, bool decode)
{
    CVGGraphicsItem *item = itemForScript(guid, "source path", false);
    if (!item)
        return QString();
    // decode picks the decoded path field; otherwise the encoded form comes from getSrcEncode.
    return decode ? item->srcDecode : item->getSrcEncode();
}

QString CVGPageView::getItemSrcContentByGUID(QString guid, bool decode)
{
    CVGGraphicsItem *item = itemForScript(guid, "content path", false);
    if (!item)
        return QString();
    return decode ? item->srcContentDecode : item->getSrcContentEncode();
}

bool CVGPageView::setItemParamsByGUID(QString guid, QString params)
{
    CVGGraphicsItem *item = itemForScript(guid, "parameters");
    if (!item)
        return false;
    // The text must look like {key:value, ...}; anything else is refused and the old parameters
    // stay.
    if (!params.startsWith(QLatin1Char('{')) || !params.endsWith(QLatin1Char('}')) || params.size() < 2) {
        qCWarning(lcPageView) << "parameters: not an object in braces:" << params;
        return false;
    }
    // The old parameters are cleared first, so "{}" leaves none; pairs are split at every comma
    // and colon without regard to quotes, so "{a: 1, b:2:3, c}" gives (a, 1) and (b, 2) and skips
    // c.
    item->params.clear();
    const QString inner = params.mid(1, params.size() - 2);
    for (const QString &part : inner.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        const QStringList pieces = part.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (pieces.size() < 2)
            continue;
        item->params.append(qMakePair(unquoted(pieces.at(0).simplified()), unquoted(pieces.at(1).simplified())));
    }
    return true;
}

bool CVGPageView::setItemTextByGUID(QString guid, QString text)
{
    CVGGraphicsItem *item = itemForScript(guid, "text");
    if (item)
        item->setSourceText(text);
    // Returns whether an item was found; the setter's own outcome is not checked.
    return item;
}

bool CVGPageView::setItemTextFontByGUID(QString guid, QString font)
{
    CVGGraphicsItem *item = itemForScript(guid, "font");
    if (item)
        item->setFontText(font);
    return item;
}

bool CVGPageView::setItemTextSizeByGUID(QString guid, int size)
{
    CVGGraphicsItem *item = itemForScript(guid, "font size");
    if (item)
        item->setFontSize(size);
    return item;
}

bool CVGPageView::setItemTextAlignByGUID(QString guid, int align)
{
    CVGGraphicsItem *item = itemForScript(guid, "text alignment");
    if (!item)
        return false;
    // Script codes: 1 centres on both axes, 2 aligns right, and any other value aligns left.
    switch (align) {
    case 1:
        item->setAlignText(int(Qt::AlignHCenter | Qt::AlignVCenter));
        break;
    case 2:
        item->setAlignText(int(Qt::AlignRight));
        break;
    default:
        item->setAlignText(int(Qt::AlignLeft));
        break;
    }
    return true;
}

bool CVGPageView::setItemTextColorByGUID(QString guid, uint rgb)
{
    CVGGraphicsItem *item = itemForScript(guid, "text colour");
    if (item)
        item->setColorText(rgb);
    return item;
}
