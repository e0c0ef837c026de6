// CVGPageView: dropping pictures onto pages: files from the file manager
// (through the scene), pool pictures and the view's own long-press drag
// (both through the drag window). The drop finds its page and target, copies
// a photo from outside the style folders into the project first (nothing
// changes and nothing is signalled when that fails), fills and fits the
// target inside one undo step and tells the scripts through signalDrop.
// GUI thread; the loader is stopped while items change, and the waits for
// the short animations deliver events without user input, so every item
// held across a wait is guarded.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewcanvas.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscene.h"

#include <controls/cursorpos.h>
#include <controls/cvgctrl.h>
#include <controls/cvgdrag.h>
#include <controls/fitchildrect.h>
#include <controls/uiwait.h>
#include <imagelib/vgformat.h>
#include <imagelib/vgstream.h>
#include <storage/cvgstorage.h>

#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace pvitem;

namespace {

// An encoded path that contains this tag lies in the style folders, so the dropped picture is used
// where it is and is never copied into the project (see the checks on `style` in dropEvent).
const QString kStyleTag = QStringLiteral("style:\\\\");
// The calendar gadget's first text, font, alignment and size.
const QString kGadgetText = QString::fromUtf8("Нажмите дважды, чтобы настроить год и месяц");
const QString kGadgetFont = QStringLiteral("style:\\\\../../shared/fonts/arial.ttf");
constexpr int kGadgetAlign = 132;  // Qt::AlignHCenter | Qt::AlignVCenter
constexpr int kGadgetFontSize = 21;

// The picture of (pw, ph) pixels covering the item's clip rect, centred on
// it; the clip rect itself when the size is unknown.
QRectF coverFit(const CVGGraphicsItem *item, int pw, int ph)
{
    // rectClipRaw holds fractions of the item's rect, so multiplying by the rect's width and
    // height gives the clip in item pixels; for example raw (0.1, 0, 0.8, 1) on a 200x100 rect
    // gives the clip (20, 0, 160, 100).
    const QRectF raw = item->rectClipRaw;
    const double w = item->rect.width();
    const double h = item->rect.height();
    const QRectF clip(raw.x() * w, raw.y() * h, raw.width() * w, raw.height() * h);
    if (pw <= 0 || ph <= 0)
        return clip;
    // The larger of the two ratios makes the picture cover the clip on both axes and overflow on
    // one; a 400x200 picture on a 160x100 clip gives s = max(0.4, 0.5) = 0.5, so 200x100 centred
    // at (100, 50), overflowing 20 pixels left and right.
    const double s = std::max(clip.width() / pw, clip.height() / ph);
    const QSizeF size(pw * s, ph * s);
    return QRectF(clip.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// Keeps the UI loop running while the item still exists and any chosen animation (metric, source
// opacity, content opacity) is in progress; a deleted item makes the QPointer null and ends the
// wait at once.
void waitFor(const QPointer<CVGGraphicsItem> &item, bool metric, bool source, bool content)
{
    uiWaitWhile([&]() {
        return item
               && ((metric && item->inProcessMetric()) || (source && item->inProcessOpaqSource())
                   || (content && item->inProcessOpaqContent()));
    });
}

// The page's first child that new items go below: a makeup item or a text
// drawn as vectors.
CVGGraphicsItem *stackingChild(CVGGraphicsItem *page)
{
    // Children are tested in childItemsOf order and the first match wins; with no match the new
    // item is not restacked and stays where createItem put it.
    for (CVGGraphicsItem *c : childItemsOf(page))
        if (c->kind == CVGGraphicsItem::VGGI_KIND_MAKEUP
            || (c->kind == CVGGraphicsItem::VGGI_KIND_TEXT && c->text.vector))
            return c;
    return nullptr;
}

} // namespace

// With no file list, the drop is taken from the state held by the drag window `drag`.
void CVGPageView::dropEvent()
{
    dropEvent(QStringList());
}

void CVGPageView::dropEvent(QStringList fileList)
{
    if (!scene)
        return;
    // An empty list means the drag window is the source; a file-manager drop brings a list, of
    // which only the first file is used.
    const bool fromDrag = fileList.isEmpty();
    if (fromDrag && !drag)
        return;
    // When another busy operation is running, the scope refuses and the drop has no effect.
    CVGBusyScope busy(this, "drop");
    if (!busy.ok())
        return;
    // The scene is held by a QPointer because the mode switch and animation waits below deliver
    // events that may delete it.
    QPointer<CVGPageViewScene> book = scene;
    // fromPage is set by mouseTapEvent for the view's own long-press drag of a region's photo.
    const bool inView = fromDrag && drag->fromPage;
    // Nothing to drop: the in-view drag has lost its item, or a pool drag carries no path.
    if (fromDrag && ((inView && !drag->pageItem) || (!inView && drag->sourcePaths.isEmpty())))
        return;
    // Guarded because the exchange happens after waits that may delete the dragged item.
    QPointer<CVGGraphicsItem> dragged = inView ? as(drag->pageItem) : nullptr;

    // A file-manager drop always counts as a plain image.
    const CVGImageMode kind = fromDrag ? drag->imageMode : imdImage;
    const QString picture = inView ? QString() : fromDrag ? drag->sourcePaths.first() : fileList.first();
    // The usage digest comes from the original path, before any copy; it replaces the target's
    // usage key after the undo step commits.
    const QByteArray digest = useDigest(picture);
    const QString encoded = storage->pathEncode(picture);
    const bool style = encoded.contains(kStyleTag);

    // A photo from outside the style folders is copied into the project
    // before anything else: a copy that fails changes nothing.
    int w = 0, h = 0;
    QString src = picture;
    QString copied;
    // In-view exchanges, layouts (passed to the scripts as a path only) and style pictures skip
    // the copy; a failed copy returns before anything has changed or been signalled.
    if (!inView && kind != imdLayout && !style) {
        CopyRequest request;
        request.acceptContainer = false;
        request.lookForMask = kind == imdMask;
        CopyResult result;
        if (!copyIntoBook(picture, request, &result))
            return;
        // copied is the file on disk that CopyGuard deletes on an early return; src is the decoded
        // book path the item will load; w and h are the picture size the copy reports.
        copied = result.realPath;
        src = storage->pathDecode(result.bookPath);
        w = result.width;
        h = result.height;
    }
    // Every way out before the target holds the copy removes it again.
    struct CopyGuard
    {
        QString path;
        // Runs on every return until the path is cleared just before the target is chosen, so an
        // abandoned drop leaves no copied file behind.
        ~CopyGuard()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } copyGuard{copied};

    // The drop point in scene pixels.
    QWidget *port = paintBox->canvas->viewport();
    // A drag uses its recorded release point; a file drop uses the cursor position at the time of
    // the call.
    const QPoint global = fromDrag ? drag->releasePos : globalCursorPos();
    QPointF at = paintBox->canvas->mapToScene(port->mapFromGlobal(global));
    // ratio stays 1 unless a Preview drop switches to Edit and the page's total scale changes.
    double ratio = 1.0;

    QPointer<CVGGraphicsItem> page;
    bool onLabel = false;
    // In Preview the drop first finds a page under the point, or one whose label contains it, and
    // switches to Edit on that page's spread.
    if (mode == VGPV_PREVIEW) {
        CVGGraphicsItem *p = itemAt(at, CVGGraphicsItem::VGGI_PAGE);
        if (!p) {
            for (QGraphicsItem *g : qAsConst(scene->pagesAll)) {
                CVGGraphicsItem *c = as(g);
                if (c && c->rectLabel.contains(c->mapFromScene(at))) {
                    p = c;
                    onLabel = true;
                    break;
                }
            }
        }
        if (p && live(p)) {
            page = p;
            const double s0 = p->scaleTotal;
            const QPointF local = p->mapFromScene(at);
            setModeImpl(VGPV_EDIT, p->getParent(CVGGraphicsItem::VGGI_CONTAINER));
            // The wait delivers events, so the scene or the page may be gone afterwards; both are
            // checked before use.
            uiWaitWhile([this]() { return !modeComplite; });
            if (!book || !page)
                return;
            // The page-local point is rescaled by the change in total scale: scale 0.25 in Preview
            // and 1.0 in Edit gives ratio 4, so a local (10, 20) becomes (40, 80); a zero scale on
            // either side leaves ratio at 1.
            ratio = s0 > 0.0 && page->scaleTotal > 0.0 ? page->scaleTotal / s0 : 1.0;
            at = page->mapToScene(local * ratio);
        }
    }
    // Drops in other modes, and Preview drops that found no live page, end here.
    if (mode != VGPV_EDIT)
        return;

    // Falls back to the edited spread when the point lies outside every spread.
    CVGGraphicsItem *spread = itemAt(at, CVGGraphicsItem::VGGI_CONTAINER);
    if (!spread)
        spread = scene->editedContainer;
    if (!spread)
        return;
    spread->updateScaleChild(true);
    if (!page)
        page = itemAt(at, CVGGraphicsItem::VGGI_PAGE);
    // A drop on a page's label marks onLabel, which makes an image or mask fill that page itself.
    if (!page) {
        for (CVGGraphicsItem *c : childItemsOf(spread))
            if (c->rectLabel.contains(c->mapFromScene(at))) {
                page = c;
                onLabel = true;
                break;
            }
    }
    if (!page)
        return;
    // The page counts as clicked even when it turns out to be locked and the drop is refused.
    scene->clickedPage = page;
    if (page->lock != 0)
        return;
    // scene->items returns the topmost item first, so the region chosen is the topmost live image
    // region that is a direct child of the page.
    QPointer<CVGGraphicsItem> region;
    for (QGraphicsItem *g : scene->items(at)) {
        CVGGraphicsItem *r = as(g);
        if (r && live(r) && r->type == CVGGraphicsItem::VGGI_REGION && r->parentItem() == page
            && r->kind == CVGGraphicsItem::VGGI_KIND_IMAGE) {
            region = r;
            break;
        }
    }

    // The view's own drag always ends here; dropExchange picks its target from the drop
    // candidates, not from the region found above.
    if (inView) {
        if (dragged)
            dropExchange(dragged, spread);
        return;
    }

    // GUIDs are copied before any signal because the script handlers may change or delete the
    // items.
    const QString pageGuid = page->guid;
    const QString regionGuid = region ? region->guid : QString();
    // Layouts are handled entirely by the scripts, which get the original path; nothing in the
    // book changes here.
    if (kind == imdLayout) {
        emit signalDrop(imageModeToStr(kind), pageGuid, regionGuid, picture);
        return;
    }
    // Backgrounds always fill the page, and images and masks do so when dropped on its label;
    // images and masks over an image region fill that region; everything else (clipart, gadgets,
    // images off any region) becomes a new item.
    const bool intoPage = kind == imdBackground || ((kind == imdImage || kind == imdMask) && onLabel);
    const bool intoRegion = !intoPage && (kind == imdImage || kind == imdMask) && region;
    // A new item's size is divided by scaleViewEdit, so it must be positive and finite; fills of a
    // page or region do not need it.
    if (!intoPage && !intoRegion && !(scaleViewEdit > 0.0 && std::isfinite(scaleViewEdit))) {
        qCWarning(lcPageView) << "drop refused: no view scale to size a new item";
        return;
    }
    // A style picture's size is read from the file header, or from its web cache file when the
    // path does not exist; only JPEG and PNG sizes are kept, otherwise w and h stay 0 and the fit
    // falls back to the clip rect.
    if (style) {
        // Used where it is; its size when it can be read.
        const QString open = storage->fileExists(picture) ? storage->pathDecode(picture)
                                                          : storage->pathDecode(storage->getWebCasheName(encoded));
        QtStdFileInput in;
        _VG_IM_FMT format = VG_FMT_UNKNOWN;
        int pw = 0, ph = 0;
        _VG_IM_COLOR layout = VG_IM_NONE;
        if (in.Open(open) == 0 && getStreamParams(&in, format, pw, ph, layout, nullptr)
            && (format == VG_FMT_JPEG || format == VG_FMT_PNG)) {
            w = pw;
            h = ph;
        }
    }

    // Gadgets are signalled later, with the new item's GUID; here a new item's region GUID is
    // empty.
    if (kind != imdGadget)
        emit signalDrop(imageModeToStr(kind), pageGuid, regionGuid, picture);
    // The signal handlers may have deleted the scene, page or region, so each is checked again.
    if (!book || !page || (intoRegion && !region))
        return;
    copyGuard.path.clear();  // from here the item holds the copy (undo keeps it)

    // The loader stays paused until the function returns, while items are created and their
    // sources changed.
    CVGLoaderPause pause(this);
    QPointer<CVGGraphicsItem> target;
    if (intoPage) {
        target = page.data();
    } else if (intoRegion) {
        target = region.data();
    } else {
        const QPointF local = page->mapFromScene(at);
        const QSizeF pagePixels = page->rectBounding.size();
        QRectF r;
        // Example: a drag picture 100 pixels wide with ratio 1 and scaleViewEdit 0.5 gives width
        // 200; the left edge is the page-local point plus half the page's bounding width minus the
        // grab offset, divided by the same scale.
        if (fromDrag) {
            r.setWidth(qRound(qRound(drag->imageRect.width() * ratio) / scaleViewEdit));
            r.moveLeft((local.x() + pagePixels.width() / 2 - qRound(drag->grabOffset.x() * ratio)) / scaleViewEdit);
            r.moveTop((local.y() + pagePixels.height() / 2 - qRound(drag->grabOffset.y() * ratio)) / scaleViewEdit);
        } else {
            // A file drop makes the item a quarter of the page's width with its top-left corner at
            // the drop point.
            r.setWidth(page->rect.width() / 4);
            r.moveLeft((local.x() + ratio * pagePixels.width() / 2) / scaleViewEdit);
            r.moveTop((local.y() + ratio * pagePixels.height() / 2) / scaleViewEdit);
        }
        // The height keeps the picture's proportions, so a 200-wide item for a 400x300 picture is
        // 150 high; an unknown size gives a square.
        r.setHeight(w > 0 ? r.width() * h / w : r.width());
        CVGGraphicsItem *below = stackingChild(page);
        CVGGraphicsItem *made = scene->createItem(page);
        made->setMode(CVGGraphicsItem::VGGI_MODE_EDIT);
        made->kind = kind == imdClipart ? CVGGraphicsItem::VGGI_KIND_CLIPART
                     : kind == imdGadget ? CVGGraphicsItem::VGGI_KIND_GADGET
                                         : CVGGraphicsItem::VGGI_KIND_IMAGE;
        made->setRect(r);
        made->setScaleView(scaleViewEdit);
        // Recorded as not there yet: undoing the drop takes it away again.
        made->stateDel = CVGGraphicsItem::VGGI_REMOVING;
        if (below)
            made->stackBefore(below);
        target = made;
    }

    // The step records a new item as not there yet.
    page->beginUndo();
    // The old usage keys are kept so that, after the commit, they can be unregistered and replaced
    // by the new digest.
    const QByteArray keptSrc = target->hashUseSrc;
    const QByteArray keptContent = target->hashUseContent;
    target->stateDel = CVGGraphicsItem::VGGI_LIVE;
    // A mask replaces the item's source rather than its content, and the content is rescaled to
    // follow the new clip.
    if (kind == imdMask) {
        const Trans2D turn = Trans2D::fromDegrees(CVGGraphicsItem::normalizeRotation(target->rotationContent));
        // The clip is measured from the texture before and after the source change to compare old
        // and new clips.
        target->setRectClipRawByTexture();
        const QRectF oldClip = target->rectClip;
        target->setSource(QString());
        target->setSource(src);
        target->loadTexture();
        target->setRectClipRawByTexture();
        const QRectF newClip = target->rectClip;
        // k is the smaller of the two clip ratios: an old clip of 200x100 and a new one of 100x100
        // give k = min(0.5, 1) = 0.5, so a 400x200 content is aimed at 200x100; a non-finite or
        // non-positive k falls back to 1.
        double k = 1.0;
        if (oldClip.width() > 0 && oldClip.height() > 0)
            k = std::min(newClip.width() / oldClip.width(), newClip.height() / oldClip.height());
        if (!std::isfinite(k) || !(k > 0))
            k = 1.0;
        const QRectF c = target->rectContent;
        const QRectF fitted = fitChildRect(oldClip, newClip, c, QRectF(c.x(), c.y(), c.width() * k, c.height() * k),
                                           turn, turn, oldClip.center(), 1.0, 1.0);
        target->srcWidth = w;
        target->srcHeight = h;
        target->setScale(1.0);
        target->setScaleContent(1.0);
        // The new source fades in; the content only moves towards the fitted rect when the content
        // is already loaded and setAnimMetricValues accepts the values.
        target->startAnimOpaqSource(0.0, 1.0);
        if (target->stateContent == CVGGraphicsItem::VGGI_LOAD_DONE
            && target->setAnimMetricValues(target->rect, target->rect, target->rotation(), target->rotation(), c,
                                           fitted, target->rotationContent, target->rotationContent, target->scale,
                                           target->scale, target->scaleContent, target->scaleContent,
                                           target->scaleView, target->scaleView, false))
            target->startAnimMetric();
    } else {
        // For every kind other than a mask, the content picture is replaced, the clip is reset
        // from the texture, and the content is set to cover the clip.
        target->setSourceContent(QString());
        target->setSourceContent(src);
        target->loadTextureContent();
        target->setRectClipRawByTexture();
        const QRectF content = coverFit(target, w, h);
        // A new gadget gets the fixed first text, font, alignment, size and colour 0 before the
        // scripts are told with its own GUID and the decoded book path.
        if (kind == imdGadget) {
            target->setSourceText(kGadgetText);
            target->setFontText(kGadgetFont);
            target->setAlignText(kGadgetAlign);
            target->setFontSize(kGadgetFontSize);
            target->setColorText(0);
            emit signalDrop(imageModeToStr(kind), pageGuid, target->guid, src);
            if (!book || !target || !page)
                return;
        }
        target->srcContentWidth = w;
        target->srcContentHeight = h;
        target->setScale(1.0);
        target->setScaleContent(1.0);
        target->setRectContent(content);
        target->setRotationContent(0.0);
        target->startAnimOpaqContent(0.0, 1.0);
    }
    // All three animations are awaited; the events delivered meanwhile may delete the target, page
    // or scene.
    waitFor(target, true, true, true);
    if (!book || !target || !page)
        return;
    page->commitUndo();
    target->srcChanged = false;
    target->contentChanged = false;
    // The usage hash is swapped: the target's old key is removed and the dropped picture's digest
    // is registered, on the source for a mask and on the content otherwise.
    if (kind == imdMask) {
        target->hashUseSrc = keptSrc;
        target->delHashUseSrc();
        target->hashUseSrc = digest;
        target->addHashUseSrc();
    } else {
        target->hashUseContent = keptContent;
        target->delHashUseContent();
        target->hashUseContent = digest;
        target->addHashUseContent();
    }
    target->update();
    controlRefresh(nullptr);
}

// Swaps the content pictures of the dragged region and the chosen candidate inside one undo step
// recorded on the spread.
void CVGPageView::dropExchange(CVGGraphicsItem *dragged, CVGGraphicsItem *spread)
{
    QPointer<CVGGraphicsItem> s = dragged;
    QPointer<CVGGraphicsItem> t;
    // candidateIndex is clamped into the list: with 3 candidates an index of 5 picks the last one
    // and -1 picks the first.
    if (!scene->dropCandidates.isEmpty())
        t = as(scene->dropCandidates.at(std::clamp(candidateIndex, 0, int(scene->dropCandidates.size()) - 1)));
    if (!s)
        return;
    // Without another region to swap with, the dragged photo fades back in from its current fade
    // level and nothing is recorded.
    if (!t || t == s) {
        s->stopAnimOpaqContent();
        s->startAnimOpaqContent(s->fadeContent, 1.0);
        waitFor(s, false, false, true);
        return;
    }
    QPointer<CVGGraphicsItem> container = spread;
    CVGLoaderPause pause(this);
    container->beginUndo();
    // Both paths and usage keys are read before either item is changed, since take overwrites
    // them.
    const QString sPath = s->srcContentEncode;
    const QString tPath = t->srcContentEncode;
    const QByteArray sKey = s->hashUseContent;
    const QByteArray tKey = t->hashUseContent;
    // Each item loses its usage key and content; the other's picture is loaded only when its path
    // names an existing file, otherwise the content stays empty.
    auto take = [this](CVGGraphicsItem *into, const QString &path) {
        into->delHashUseContent();
        into->setSourceContent(QString());
        if (!path.isEmpty() && storage->fileExists(path)) {
            into->setSourceContent(path);
            into->loadTextureContent();
        }
    };
    take(t, sPath);
    take(s, tPath);
    s->setRectClipRawByTexture();
    t->setRectClipRawByTexture();
    for (CVGGraphicsItem *i : {t.data(), s.data()}) {
        i->setScaleContent(1.0);
        // Each item's content covers its clip, sized from the srcContentWidth and srcContentHeight
        // that item holds.
        i->setRectContent(coverFit(i, i->srcContentWidth, i->srcContentHeight));
        i->setRotationContent(0.0);
    }
    t->startAnimOpaqContent(0.0, 1.0);
    s->startAnimOpaqContent(0.0, 1.0);
    // Only t's animations are awaited; s may still be fading when the step commits.
    waitFor(t, true, true, true);
    if (!s || !t || !container)
        return;
    t->update();
    s->update();
    container->commitUndo();
    for (CVGGraphicsItem *i : {t.data(), s.data()}) {
        i->srcChanged = false;
        i->contentChanged = false;
    }
    // The usage keys swap with the pictures: each item registers the key the other held before.
    t->hashUseContent = sKey;
    t->addHashUseContent();
    s->hashUseContent = tKey;
    s->addHashUseContent();
}
