// CVGPageView: laying a page description (one PAGE of book XML, a layout of
// the pool or a page the scripts read) over the last pressed page of the
// edited spread. Records are paired with the page's items so that photos the
// page already shows survive: a shared picture is kept and only moves, new
// pictures are copied into the project and fade in, dropped ones fade out,
// items without a partner grow from nothing or shrink away. One undo step of
// the edited spread (or the open external bracket), animated; the call
// returns when the animations have (nearly) ended. GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewscene.h"

#include <document/cvggiproxyitem.h>
#include <document/cvgxmlfactoryold.h>
#include <imagelib/cdct.h>
#include <imagelib/vgformat.h>
#include <imagelib/vgstream.h>
#include <storage/cvgstorage.h>

#include <controls/uiwait.h>

#include <QCryptographicHash>

using namespace pvitem;

namespace {

// An encoded path that contains this tag is used as it stands: it gets no key from its file and is
// never copied into the project.
const QString kStyleTag = QStringLiteral("style:\\\\");

// What happens to one picture layer of a paired item. Keep leaves the shared picture in place. Go
// fades the old picture out and clears it after the wait. Arrive fills an empty layer. Replace
// swaps the old picture for the record's.
enum Layer { None, Keep, Go, Arrive, Replace };
enum Outcome { Paired, New, Removed };

// One record with its page item, or a leftover item with an empty record. New and Paired outcomes
// are built from records in record order; Removed entries are appended after them.
struct Pairing
{
    CVGGIProxyItem rec;
    QPointer<CVGGraphicsItem> item;
    Outcome outcome = Paired;
    // Pairs made by passes A and B take the whole record through equalize. Pairs made by later
    // passes apply each layer according to src and content.
    char pass = 0;   // 'A' .. 'E' for paired records
    Layer src = None;
    Layer content = None;
};

QByteArray pathKey(const QString &decoded)
{
    // The upper-case hex MD5 of the decoded path; it serves as the key when a picture carries none
    // of its own.
    return QCryptographicHash::hash(decoded.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

// The key a CDCTMIP container of ours carries in its first text
// (src="..." hashUse="..."); empty when it has none.
QByteArray containerKey(const char *text)
{
    if (!text)
        return QByteArray();
    const QString t = QString::fromUtf8(text);
    const int word = t.indexOf(QLatin1String("hashUse"));
    if (word < 0)
        return QByteArray();
    // The search starts after the word, so any quote before hashUse is skipped. For src="a"
    // hashUse="K1" the result is K1. A missing quote or an empty value gives an empty key, and the
    // caller then falls back to the path hash.
    const int open = t.indexOf(QLatin1Char('"'), word + 1);
    if (open < 0)
        return QByteArray();
    const int close = t.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return QByteArray();
    return t.mid(open + 1, close - open - 1).toUtf8();
}

// The record layer's key from its file; false drops the layer.
bool normaliseKey(CVGStorage *storage, const QString &path, QByteArray *key)
{
    // Style-tagged paths succeed but leave the key as it was. An empty or unopenable file fails.
    // JPEG and PNG are keyed by their path, CDCTMIP by its own key, and any other format fails.
    const QString decoded = storage->pathDecode(path);
    if (storage->pathEncode(decoded).contains(kStyleTag))
        return true;
    QtStdFileInput in;
    if (decoded.isEmpty() || in.Open(decoded) != 0)
        return false;
    _VG_IM_FMT format = VG_FMT_UNKNOWN;
    int w = 0, h = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    CCDCTData texts;
    const bool read = getStreamParams(&in, format, w, h, layout, &texts);
    if (read && (format == VG_FMT_JPEG || format == VG_FMT_PNG)) {
        *key = pathKey(decoded);
        return true;
    }
    if (read && format == VG_FMT_CDCTMIP) {
        const QByteArray k = containerKey(texts.text1);
        *key = k.isEmpty() ? pathKey(decoded) : k;
        return true;
    }
    return false;
}

bool hasSrc(const CVGGIProxyItem &r)
{
    return !r.src.isEmpty();
}

bool hasContent(const CVGGIProxyItem &r)
{
    return !r.srcContent.isEmpty();
}

bool hasSrc(const CVGGraphicsItem *i)
{
    return !i->getSrcEncode().isEmpty();
}

bool hasContent(const CVGGraphicsItem *i)
{
    return !i->getSrcContentEncode().isEmpty();
}

bool sameSrc(const CVGGIProxyItem &r, const CVGGraphicsItem *i)
{
    // Two empty layers never count as the same picture: both sides must have the layer and equal
    // keys.
    return hasSrc(r) && hasSrc(i) && r.hashUseSrc == i->hashUseSrc;
}

bool sameContent(const CVGGIProxyItem &r, const CVGGraphicsItem *i)
{
    return hasContent(r) && hasContent(i) && r.hashUseContent == i->hashUseContent;
}

// For pass E, keyed on which side has the layer. Both sides gives Replace, only the item gives Go,
// only the record gives Arrive.
Layer passELayer(bool record, bool item)
{
    if (record && item)
        return Replace;
    if (item)
        return Go;
    if (record)
        return Arrive;
    return None;
}

// Whether the pass pairs record and candidate, and with which layer outcomes.
bool test(char pass, const CVGGIProxyItem &r, const CVGGraphicsItem *c, Layer *src, Layer *content)
{
    // Text records and text items pair only in pass B, which changes no layer because the record
    // is applied whole. Every other pass rejects text records and needs equal kinds.
    const bool text = r.kind == CVGGraphicsItem::VGGI_KIND_TEXT;
    if (pass == 'B') {
        *src = *content = None;
        return text && c->kind == CVGGraphicsItem::VGGI_KIND_TEXT;
    }
    if (text || c->kind != r.kind)
        return false;
    switch (pass) {
    case 'A':
        // Exact matches. Either both layers are equal, or each side has only a source or only
        // content and that single layer is equal. Every existing picture is kept.
        if (hasSrc(r) && hasContent(r) && hasSrc(c) && hasContent(c) && sameSrc(r, c) && sameContent(r, c)) {
            *src = *content = Keep;
            return true;
        }
        if (!hasContent(r) && !hasContent(c) && sameSrc(r, c)) {
            *src = Keep;
            *content = None;
            return true;
        }
        if (!hasSrc(r) && !hasSrc(c) && sameContent(r, c)) {
            *src = None;
            *content = Keep;
            return true;
        }
        return false;
    case 'C':
        // The item has both layers and the record has one of them, which matches; the item's other
        // layer goes.
        if (!hasSrc(c) || !hasContent(c))
            return false;
        if (hasSrc(r) && !hasContent(r) && sameSrc(r, c)) {
            *src = Keep;
            *content = Go;
            return true;
        }
        if (hasContent(r) && !hasSrc(r) && sameContent(r, c)) {
            *src = Go;
            *content = Keep;
            return true;
        }
        return false;
    case 'D':
        // The record has both layers and one of them matches the item. The other layer replaces
        // the item's picture, or arrives if the item has none.
        if (!hasSrc(r) || !hasContent(r))
            return false;
        if (sameContent(r, c)) {
            *src = hasSrc(c) ? Replace : Arrive;
            *content = Keep;
            return true;
        }
        if (sameSrc(r, c)) {
            *src = Keep;
            *content = hasContent(c) ? Replace : Arrive;
            return true;
        }
        return false;
    case 'E':
        *src = passELayer(hasSrc(r), hasSrc(c));
        *content = passELayer(hasContent(r), hasContent(c));
        return true;
    default:
        return false;
    }
}

void restartFade(CVGGraphicsItem *item, bool content, double from, double to)
{
    if (content) {
        // The running fade is stopped first so the new one starts from the given value and not
        // from where the old one was.
        item->stopAnimOpaqContent();
        item->startAnimOpaqContent(from, to);
    } else {
        item->stopAnimOpaqSource();
        item->startAnimOpaqSource(from, to);
    }
}

bool loadedOrPending(int state)
{
    return state == CVGGraphicsItem::VGGI_LOAD_PENDING || state == CVGGraphicsItem::VGGI_LOAD_DONE;
}

} // namespace

bool CVGPageView::importLayer(QString &path, QByteArray &key)
{
    // An empty path succeeds untouched, and style paths stay as they are. On a successful copy
    // only the path changes to the book path; the key is kept.
    if (path.isEmpty())
        return true;
    const QString decoded = storage->pathDecode(path);
    if (storage->pathEncode(decoded).contains(kStyleTag))
        return true;
    QString bookPath;
    QString digest;
    if (!decoded.isEmpty() && addFileToBook(decoded, bookPath, digest)) {
        path = bookPath;
        return true;
    }
    qCWarning(lcPageView) << "page XML: picture dropped, it cannot be copied into the project:" << decoded;
    // On failure both the path and the key are cleared, so the layer ends up empty.
    path.clear();
    key.clear();
    return false;
}

void CVGPageView::setPageXMLByGUID(QString, QString xml)
{
    // busyRefuses is checked before parsing, and CVGBusyScope is checked again after parsing,
    // before anything changes.
    if (!scene || !storage || busyRefuses("page XML"))
        return;
    CVGGraphicsItem *spread = liveOrNull(scene->editedContainer);
    CVGGraphicsItem *page = liveOrNull(scene->clickedPage);
    if (!spread || !page) {
        qCWarning(lcPageView) << "page XML: no pressed page in the edited spread";
        return;
    }
    // The undo step is the edited spread's: a page elsewhere would change
    // outside it.
    if (page->getParent(CVGGraphicsItem::VGGI_CONTAINER) != spread) {
        qCWarning(lcPageView) << "page XML: the pressed page is not in the edited spread";
        return;
    }
    // Read and checked whole before anything changes: what a broken text
    // held before its fault is not applied.
    CVGXMLFactoryOld reader(storage);
    QList<CVGGIProxyItem> records;
    if (!reader.deserializeWhole(xml, &records)) {
        qCWarning(lcPageView) << "page XML: not a well-formed page document, nothing changed";
        return;
    }
    if (records.isEmpty()) {
        qCWarning(lcPageView) << "page XML: the text holds no page";
        return;
    }
    CVGBusyScope busy(this, "page XML");
    if (!busy.ok())
        return;
    // Only the first page of the document is laid; any further pages are ignored.
    CVGGIProxyItem pageRec = records.first();

    QList<Pairing> pairs;
    for (CVGGIProxyItem rec : qAsConst(pageRec.children)) {
        // Makeup records are skipped here, and makeup items are left out of the candidates below,
        // so makeup items are never moved or removed.
        if (rec.kind == CVGGraphicsItem::VGGI_KIND_MAKEUP)
            continue;
        // A layer whose file can't be keyed is dropped from the record before pairing, so it can
        // only pair as an absent layer.
        if (!rec.src.isEmpty() && !normaliseKey(storage, rec.src, &rec.hashUseSrc)) {
            rec.src.clear();
            rec.hashUseSrc.clear();
        }
        if (!rec.srcContent.isEmpty() && !normaliseKey(storage, rec.srcContent, &rec.hashUseContent)) {
            rec.srcContent.clear();
            rec.hashUseContent.clear();
        }
        Pairing p;
        p.rec = rec;
        pairs.append(p);
    }

    QList<CVGGraphicsItem *> candidates;
    for (CVGGraphicsItem *c : childItemsOf(page))
        if (live(c) && c->kind != CVGGraphicsItem::VGGI_KIND_MAKEUP)
            candidates.append(c);
    // The passes run from strictest to loosest, so exact picture matches claim items first. Each
    // record takes the first fitting item in page child order, and takeAt makes sure an item pairs
    // at most once.
    for (char pass : {'A', 'B', 'C', 'D', 'E'}) {
        for (Pairing &p : pairs) {
            if (p.item)
                continue;
            for (int i = 0; i < candidates.size(); ++i) {
                if (!test(pass, p.rec, candidates.at(i), &p.src, &p.content))
                    continue;
                p.item = candidates.takeAt(i);
                p.pass = pass;
                // A kept layer takes the item's own encoded path, so applying the record does not
                // point the shared picture at another file reference.
                if (p.src == Keep)
                    p.rec.src = p.item->getSrcEncode();
                if (p.content == Keep)
                    p.rec.srcContent = p.item->getSrcContentEncode();
                break;
            }
        }
    }
    // After pass E an unpaired record has no leftover item of its kind (for text, no text item at
    // all), so a new item is created for it.
    for (Pairing &p : pairs) {
        if (!p.item) {
            p.outcome = New;
            p.src = p.content = None;
        }
    }
    // Items that no record claimed shrink away.
    for (CVGGraphicsItem *c : qAsConst(candidates)) {
        Pairing p;
        p.item = c;
        p.outcome = Removed;
        pairs.append(p);
    }

    // Pictures the page does not show yet become the project's own first.
    for (Pairing &p : pairs) {
        // New records import both layers. Pairs from passes A and B import nothing, because their
        // pictures are already the item's. For other pairs a failed import turns Replace into Go
        // (the old picture leaves and nothing arrives) and Arrive into None.
        if (p.outcome == New) {
            importLayer(p.rec.src, p.rec.hashUseSrc);
            importLayer(p.rec.srcContent, p.rec.hashUseContent);
        } else if (p.outcome == Paired && p.pass != 'A' && p.pass != 'B') {
            if ((p.src == Arrive || p.src == Replace) && !importLayer(p.rec.src, p.rec.hashUseSrc))
                p.src = p.src == Replace ? Go : None;
            if ((p.content == Arrive || p.content == Replace) && !importLayer(p.rec.srcContent, p.rec.hashUseContent))
                p.content = p.content == Replace ? Go : None;
        }
    }

    // QPointers let the clean-up after the wait skip any item that was deleted while events were
    // delivered.
    QList<QPointer<CVGGraphicsItem>> clearSrc, clearContent, placeholderBack, stacked;
    QPointer<CVGGraphicsItem> lastMetric, firstFade;
    bool pageFaded = false;
    CVGUndoJoin step(this, spread);
    {
        // The loader stays paused while items are created, changed and restacked, and resumes at
        // the end of this scope, before the wait.
        CVGLoaderPause pause(this);
        for (Pairing &p : pairs) {
            if (p.outcome != New)
                continue;
            CVGGraphicsItem *item = scene->createItem(page);
            p.rec.equalize(item);
            item->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
            item->setScale(1.0);
            item->setScaleView(scaleViewEdit);
            // New items are created already marked as removing, so the step begins with them in
            // that state; they become live just after begin().
            item->stateDel = CVGGraphicsItem::VGGI_REMOVING;
            p.item = item;
        }
        step.begin();
        for (Pairing &p : pairs)
            if (p.outcome == New)
                p.item->stateDel = CVGGraphicsItem::VGGI_LIVE;

        for (Pairing &p : pairs) {
            CVGGraphicsItem *item = p.item;
            if (!item)
                continue;
            // The from-values are captured first and the to-values default to them, so only what
            // an outcome changes actually animates.
            const QRectF rectFrom = item->rect;
            const QRectF contentFrom = item->rectContent;
            const double rotationFrom = item->rotation();
            const double contentRotationFrom = item->rotationContent;
            const double scaleFrom = item->scale;
            const double contentScaleFrom = item->scaleContent;
            QRectF rectTo = rectFrom, contentStart = contentFrom, contentTo = contentFrom;
            double rotationTo = rotationFrom, contentRotationTo = contentRotationFrom;
            double scaleStart = scaleFrom, scaleTo = scaleFrom;
            double contentScaleStart = contentScaleFrom, contentScaleTo = contentScaleFrom;
            bool fade = false;
            if (p.outcome == New) {
                p.rec.equalize(item);
                // Use counts are added only for layers that are loading or loaded.
                if (loadedOrPending(item->stateSrc))
                    item->addHashUseSrc();
                if (loadedOrPending(item->stateContent))
                    item->addHashUseContent();
                rectTo = item->rect;
                contentStart = contentTo = item->rectContent;
                // New items grow from scale 0 to the scale the record gave them.
                scaleStart = 0.0;
                scaleTo = item->scale;
                stacked.append(item);
            } else if (p.outcome == Removed) {
                // Removed items shrink to 0. They are not put in stacked, so they keep their place
                // in the stacking order.
                item->setStateDel(CVGGraphicsItem::VGGI_REMOVING);
                item->notifyMetricEnd = true;
                scaleTo = 0.0;
            } else {
                rectTo = p.rec.rect;
                contentTo = p.rec.rectContent;
                rotationTo = p.rec.rotation;
                contentRotationTo = p.rec.rotationContent;
                if (p.pass == 'A' || p.pass == 'B') {
                    p.rec.equalize(item);
                } else {
                    if (p.src == Go) {
                        item->delHashUseSrc();
                        restartFade(item, false, item->fadeSource, 0.0);
                        clearSrc.append(item);
                        fade = true;
                    } else if (p.src == Arrive || p.src == Replace) {
                        if (p.src == Replace)
                            item->delHashUseSrc();
                        item->setSource(p.rec.src);
                        item->hashUseSrc = p.rec.hashUseSrc;
                        item->addHashUseSrc();
                        restartFade(item, false, 0.0, 1.0);
                        fade = true;
                    }
                    if (p.content == Go) {
                        item->delHashUseContent();
                        const QSizeF size = contentFrom.size();
                        // The leaving content is centred in the record's rect and shrinks to 0.4
                        // while it fades. For a 200x100 rect and 80x40 content the top-left corner
                        // is (60,30).
                        contentTo = QRectF(QPointF((p.rec.rect.width() - size.width()) / 2,
                                                   (p.rec.rect.height() - size.height()) / 2),
                                           size);
                        contentScaleStart = 1.0;
                        contentScaleTo = 0.4;
                        restartFade(item, true, item->fadeContent, 0.0);
                        clearContent.append(item);
                        fade = true;
                    } else if (p.content == Arrive || p.content == Replace) {
                        if (p.content == Replace)
                            item->delHashUseContent();
                        item->setSourceContent(p.rec.srcContent);
                        item->hashUseContent = p.rec.hashUseContent;
                        item->addHashUseContent();
                        // Arriving content grows from 0.4 scale, centred in the record's rect.
                        // Replaced content starts at its final rect and only fades in.
                        if (p.content == Arrive) {
                            QRectF centred(QPointF(), p.rec.rectContent.size());
                            centred.moveCenter(QPointF(p.rec.rect.width() / 2, p.rec.rect.height() / 2));
                            contentStart = centred;
                            contentScaleStart = 0.4;
                            contentScaleTo = 1.0;
                        } else {
                            contentStart = p.rec.rectContent;
                        }
                        // The placeholder is hidden while the new content fades in and is shown
                        // again after the wait.
                        item->showPlaceholder = false;
                        placeholderBack.append(item);
                        restartFade(item, true, 0.0, 1.0);
                        fade = true;
                    }
                    // Applies the record's other properties while leaving the layers set above
                    // untouched.
                    p.rec.equalizeNonSrc(item);
                }
                stacked.append(item);
            }
            if (fade && !firstFade)
                firstFade = item;
            // Takes the short way round: from 350 to 10 the start becomes -10, a 20-degree turn.
            // lastMetric ends up as the last item whose metric animation started.
            if (item->setAnimMetricValues(rectFrom, rectTo, shortTurnStart(rotationFrom, rotationTo), rotationTo,
                                          contentStart, contentTo,
                                          shortTurnStart(contentRotationFrom, contentRotationTo), contentRotationTo,
                                          scaleStart, scaleTo, contentScaleStart, contentScaleTo, scaleViewEdit,
                                          scaleViewEdit, false)
                && item->startAnimMetric())
                lastMetric = item;
        }

        // Each item is put right below the next one, so [a,b,c] becomes a < b < c and record order
        // sets the stacking of new and paired items.
        for (int i = stacked.size() - 1; i >= 1; --i)
            if (stacked.at(i - 1) && stacked.at(i))
                stacked.at(i - 1)->stackBefore(stacked.at(i));

        page->setRotationContent(pageRec.rotationContent);
        page->opacity = pageRec.opacity;
        page->opacitySource = pageRec.opacitySource;
        page->opacityExtra = pageRec.opacityExtra;
        page->mirror = pageRec.mirror;
        // Colours are capped at 1.0; there is no lower bound.
        page->colorR = std::min(1.0, pageRec.colorR);
        page->colorG = std::min(1.0, pageRec.colorG);
        page->colorB = std::min(1.0, pageRec.colorB);
        page->setScaleContent(1.0);
        // Content is applied first in the || so it always runs; pageFaded is true when either
        // layer changed.
        pageFaded = applyPageLayer(page, false, pageRec.src, pageRec.hashUseSrc, pageRec.rectContent, &clearSrc);
        pageFaded = applyPageLayer(page, true, pageRec.srcContent, pageRec.hashUseContent, pageRec.rectContent,
                                   &clearContent)
            || pageFaded;

        spread->updateScaleChild(true);
        spread->update();
        // Clears the active control's selection and refreshes it, since items may have been
        // removed or moved.
        releaseControls();
    }

    // Waits on one item only: the last started metric animation, else the first fade, else the
    // page if its layers fade. A deleted item ends the wait through its null QPointer.
    QPointer<CVGGraphicsItem> waited = lastMetric ? lastMetric : firstFade;
    if (!waited && pageFaded)
        waited = page;
    if (waited) {
        uiWaitWhile([&waited]() {
            return waited && (waited->inProcessMetric() || waited->inProcessOpaqSource()
                              || waited->inProcessOpaqContent());
        }, 501);
    }
    // Layers that faded out are cleared only now, after their fade.
    for (const QPointer<CVGGraphicsItem> &i : qAsConst(clearSrc))
        if (i)
            i->setSource(QString());
    for (const QPointer<CVGGraphicsItem> &i : qAsConst(clearContent))
        if (i)
            i->setSourceContent(QString());
    for (const QPointer<CVGGraphicsItem> &i : qAsConst(stacked))
        if (i)
            i->setScaleContent(1.0);
    for (const QPointer<CVGGraphicsItem> &i : qAsConst(placeholderBack))
        if (i)
            i->showPlaceholder = true;
    step.commit();
}

bool CVGPageView::applyPageLayer(CVGGraphicsItem *page, bool content, const QString &path, const QByteArray &key,
                                 const QRectF &rectContent, QList<QPointer<CVGGraphicsItem>> *clearAfter)
{
    // An unchanged encoded path leaves the layer alone and reports no fade.
    const QString current = content ? page->getSrcContentEncode() : page->getSrcEncode();
    if (path == current)
        return false;
    const int state = content ? page->stateContent : page->stateSrc;
    const bool had = !current.isEmpty();
    // The old picture's use count is released only if it was loading or loaded.
    if (loadedOrPending(state)) {
        if (content)
            page->delHashUseContent();
        else
            page->delHashUseSrc();
    }
    // An empty path fades the layer out from fully shown; the caller clears it after the wait.
    if (path.isEmpty()) {
        restartFade(page, content, 1.0, 0.0);
        clearAfter->append(page);
        return true;
    }
    // The fade in starts from 0.5 when a picture was already there, otherwise from 0. A failed
    // import leaves the layer empty and adds no use count.
    restartFade(page, content, had ? 0.5 : 0.0, 1.0);
    QString local = path;
    QByteArray localKey = key;
    importLayer(local, localKey);
    if (content && !local.isEmpty())
        page->setRectContent(rectContent);
    if (content) {
        page->setSourceContent(local);
        page->hashUseContent = localKey;
        if (!local.isEmpty())
            page->addHashUseContent();
    } else {
        page->setSource(local);
        page->hashUseSrc = localKey;
        if (!local.isEmpty())
            page->addHashUseSrc();
    }
    return true;
}
