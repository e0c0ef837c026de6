// CVGPageView: the context-menu query. The scripts get a menu context of the
// selection for the time of signalQueryMenu. GUI thread.
#include "cvgpageview.h"

#include "cvgpageview_p.h"
#include "cvgpageviewscene.h"

#include <controls/cvgctrlpage.h>
#include <controls/cvgmenucontext.h>
#include <render/cvggiundoengine.h>
#include <render/cvgpgundoengine.h>
#include <script/cvgscriptengine.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace pvitem;

namespace {

// 0..1 to 0..255, halves up.
int to255(double v)
{
    // Rounds half up, so 0.5 gives floor(127.5 + 0.5) = 128. Nothing is clamped: 1.2 gives 306 and
    // -0.1 gives -25.
    return int(std::floor(v * 255.0 + 0.5));
}

// A JSON string literal of `text`, quotes and escapes included.
QString jsonString(const QString &text)
{
    // Serialises a one-element array, so the text a"b comes out as ["a\"b"]; dropping the first
    // and last bytes (the brackets) leaves "a\"b" with Qt's JSON escaping.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

void fillColours(CVGMenuContext &c, const CVGGraphicsItem *item)
{
    c.opaqValue = to255(item->opacity);
    c.rValue = to255(item->colorR);
    c.gValue = to255(item->colorG);
    c.bValue = to255(item->colorB);
}

void fillTail(CVGMenuContext &c, const CVGGraphicsItem *item)
{
    c.mirrorValue = item->mirror;
    c.hasImageValue = item->stateContent != CVGGraphicsItem::VGGI_LOAD_NONE;
    c.hasMaskValue = item->stateSrc != CVGGraphicsItem::VGGI_LOAD_NONE;
    c.allowDeleteValue = item->allowDelete;
    c.allowMoveValue = item->allowMove;
    c.allowChangeLayoutValue = item->allowChangeLayout;
    c.allowEditLayoutValue = item->allowEditLayout;
    c.allowEditContentValue = item->allowEditContent;
    c.allowAddAfterValue = item->allowAddAfter;
    c.allowAddBeforeValue = item->allowAddBefore;
}

void fillText(CVGMenuContext &c, const CVGGraphicsItem *item)
{
    c.textValue = item->text.sourceText;
    // Prefers the encoded font path and falls back to the plain one when the encoded path is
    // empty.
    c.textFontValue = item->text.fontFileEncoded.isEmpty() ? item->text.fontFile : item->text.fontFileEncoded;
    c.textSizeValue = item->text.fontSize;
    // Matches whole flag values only. Exactly HCenter|VCenter gives 1 and exactly AlignRight gives
    // 2; any other combination, such as AlignRight|AlignVCenter, gives 0.
    switch (item->text.align) {
    case Qt::AlignHCenter | Qt::AlignVCenter:
        c.textAlignValue = 1;
        break;
    case Qt::AlignRight:
        c.textAlignValue = 2;
        break;
    default:
        c.textAlignValue = 0;
        break;
    }
    c.textColorValue = item->text.color.rgba();
    c.textVectorValue = item->text.vector;
}

QString paramsText(const CVGGraphicsItem *item)
{
    // Builds a JSON object text in the list's own order, so duplicate keys are written as often as
    // they occur. An empty list gives "{}".
    QStringList parts;
    for (const auto &p : item->params)
        parts.append(jsonString(p.first) + QLatin1Char(':') + jsonString(p.second));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A content item's kind and, but for a makeup item, its values.
void fillItem(CVGMenuContext &c, const CVGGraphicsItem *item)
{
    // A makeup item gets only its type name. An unknown kind returns before a type name is set.
    // Neither gets a guid, colours or flags.
    switch (item->kind) {
    case CVGGraphicsItem::VGGI_KIND_IMAGE:
        c.selectedContentTypeName = QStringLiteral("image");
        break;
    case CVGGraphicsItem::VGGI_KIND_TEXT:
        c.selectedContentTypeName = QStringLiteral("text");
        break;
    case CVGGraphicsItem::VGGI_KIND_CLIPART:
        c.selectedContentTypeName = QStringLiteral("clipart");
        break;
    case CVGGraphicsItem::VGGI_KIND_GADGET:
        c.selectedContentTypeName = QStringLiteral("gadget");
        c.paramsValue = paramsText(item);
        break;
    case CVGGraphicsItem::VGGI_KIND_MAKEUP:
        c.selectedContentTypeName = QStringLiteral("makeup");
        return;
    default:
        return;
    }
    c.guidValue = item->guid;
    fillColours(c, item);
    fillTail(c, item);
    // Gadgets carry text settings as well as params; images and cliparts do not.
    if (item->kind == CVGGraphicsItem::VGGI_KIND_TEXT || item->kind == CVGGraphicsItem::VGGI_KIND_GADGET)
        fillText(c, item);
}

} // namespace

void CVGPageView::queryMenu(const QPoint &screenPos)
{
    // Returns silently while the page control is animating its metrics or its drag state is 1, and
    // when there is no scene or page control.
    if (!scene || !scene->ctrlPage || scene->ctrlPage->inAnimMetric() || scene->ctrlPage->dragState == 1)
        return;
    if (!scriptEngine) {
        qCWarning(lcPageView) << "context menu: no script engine to ask";
        return;
    }
    // Without an active control the selection is empty, so the count is 0 and no selected type is
    // set.
    const QList<QGraphicsItem *> held = scene->ctrl ? scene->ctrl->getItems() : QList<QGraphicsItem *>();
    CVGMenuContext c(scriptEngine);
    c.position = screenPos;
    c.contextName = QStringLiteral("editor");
    c.modeName = mode == VGPV_PREVIEW ? QStringLiteral("preview") : QStringLiteral("edit");
    // Preview reports the scene-wide undo stack. Edit reports the stack of the last pressed page,
    // but only while that page is live, so a removed page leaves both depths at their defaults.
    if (mode == VGPV_PREVIEW) {
        if (scene->undoEngine) {
            c.undoDepthValue = scene->undoEngine->undoRecords.size();
            c.redoDepthValue = scene->undoEngine->redoRecords.size();
        }
    } else if (CVGGraphicsItem *page = liveOrNull(scene->clickedPage)) {
        if (page->undoEngine) {
            c.undoDepthValue = page->undoEngine->undoRecords.size();
            c.redoDepthValue = page->undoEngine->redoRecords.size();
        }
    }
    // Each mode has its own clipboard; paste is offered only from the one belonging to the current
    // mode.
    c.hasRegionToPasteValue = !(mode == VGPV_PREVIEW ? clipboardPreview : clipboardEdit).isEmpty();
    c.selectedCountValue = held.size();
    // Details are filled only for a single selection; for several items only the count is set. A
    // selected graphics item that is not a CVGGraphicsItem sets no type name.
    if (held.size() == 1) {
        if (const CVGGraphicsItem *item = as(held.first())) {
            if (item->type == CVGGraphicsItem::VGGI_CONTAINER) {
                c.selectedTypeName = QStringLiteral("container");
            } else if (item->type == CVGGraphicsItem::VGGI_PAGE) {
                c.selectedTypeName = QStringLiteral("page");
                // A page reports its colours, background and permission flags, but no kind, guid
                // or text.
                fillColours(c, item);
                c.bgColorValue = item->bgColor.rgba();
                fillTail(c, item);
            } else {
                c.selectedTypeName = QStringLiteral("item");
                fillItem(c, item);
            }
        }
    }
    // Qt ownership: the context lives on this stack and goes when the
    // query returns; a wrapper a script kept then reports a deleted object.
    const QScriptValue wrapper = CVGMenuContext::wrap(scriptEngine, &c);
    emit signalQueryMenu(wrapper);
}
