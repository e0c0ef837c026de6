// The preview reader and the preview nodes' member of the item attribute
// table: one page's XML into a tree of preview nodes that the preview engine
// makes, draws and saves.
#include "cvgxmlfactoryold.h"

#include "bookxmltext_p.h"
#include "bookxmlvalues_p.h"
#include "bookxmlwalk_p.h"
#include "cvgpreviewengine.h"
#include "cvgprproxyitem.h"
#include "documentlog.h"

#include <storage/cvgstorage.h>

#include <algorithm>
#include <memory>

using namespace bookxml;

namespace {

// One root node per PAGE; only the last page's tree is handed out, the trees
// of earlier pages are freed as the next PAGE begins.
class PreviewReader : public BookXmlWalk
{
public:
    PreviewReader(CVGXMLFactoryOld &factory, CVGPreviewEngine *engine, const QString &text)
        : BookXmlWalk(text), f(factory), m_engine(engine)
    {
    }

    // This holds the current page's tree. getPRProxyItemFromXML releases it to the caller.
    std::unique_ptr<CVGPRProxyItem> root;

protected:
    // The reset frees the previous page's tree, including the region nodes it owns. Clearing
    // m_item sends text and parameters that come before the first region to the page node.
    void beginPage() override
    {
        root.reset(m_engine->createItem(nullptr));
        m_item = nullptr;
        applyAll(root.get(), 0);
    }

    void beginRegion() override
    {
        // Region nodes are made as children of the root, and each one replaces the previous
        // m_item.
        m_item = m_engine->createItem(root.get());
        applyAll(m_item, 1);
    }

    void picture(int kind, bool gadget) override
    {
        CVGPRProxyItem *t = target();
        applyPictureAttributes(f, t, kind);
        // A gadget's content fills its frame from the origin. For example, a 300×200 frame gives
        // content (0,0,300,200).
        if (gadget)
            t->setRectContent(QRectF(0, 0, t->rect.width(), t->rect.height()));
    }

    void param(const QString &name, const QString &content) override
    {
        // Other parameters mean nothing to a picture.
        applyTextParam(target(), name, content);
    }

    void text(const QString &content) override
    {
        CVGPRProxyItem *t = target();
        // The point size comes from "size_pt" or "size", using the page node's dpi.
        applyTextElement(t, attr("font"), textSizePoints(attr("size_pt"), attr("size"), root->dpi), content,
                         attr("align"), attr("color"));
        // Only a hexadecimal value of exactly 1 makes the text vector.
        t->text.setVector(readHex(attr("vector")) == 1);
    }

private:
    // Inside a region that has a node, the target is that node. Otherwise it is the page node.
    CVGPRProxyItem *target() const { return inRegion && m_item ? m_item : root.get(); }

    void applyAll(CVGPRProxyItem *t, int kind)
    {
        for (const QXmlStreamAttribute &a : qAsConst(attrs))
            f.setValueByAttr(a.name().toString(), a.value().toString(), t, kind);
    }

    CVGXMLFactoryOld &f;
    CVGPreviewEngine *m_engine;
    CVGPRProxyItem *m_item = nullptr;  // owned by the root
};

} // namespace

// Returns null for a null engine and also when no PAGE was read, since then the root was never
// made. A read error is logged, but the tree built so far is still returned. The caller owns the
// result.
CVGPRProxyItem *CVGXMLFactoryOld::getPRProxyItemFromXML(const QString &text, CVGPreviewEngine *engine)
{
    if (!engine)
        return nullptr;
    PreviewReader reader(*this, engine, text);
    if (!reader.run())
        qCWarning(lcDocument) << "Page XML for a preview read up to line" << reader.lineNumber() << ":"
                              << reader.errorString();
    return reader.root.release();
}

// Applies one attribute to a preview node and ignores unknown names. Only kind 2 is told apart, so
// a mask's geometry is written to the node's own values. Here the view is not capped and GUIDs are
// not read.
void CVGXMLFactoryOld::setValueByAttr(const QString &name, const QString &value, CVGPRProxyItem *node, int kind)
{
    if (!node)
        return;
    const bool content = kind == 2;
    if (name == QLatin1String("left")) {
        content ? node->setXContent(readNumber(value)) : node->setX(readNumber(value));
    } else if (name == QLatin1String("top")) {
        content ? node->setYContent(readNumber(value)) : node->setY(readNumber(value));
    } else if (name == QLatin1String("width")) {
        content ? node->setWidthContent(readNumber(value)) : node->setWidth(readNumber(value));
    } else if (name == QLatin1String("height")) {
        content ? node->setHeightContent(readNumber(value)) : node->setHeight(readNumber(value));
    } else if (name == QLatin1String("angle")) {
        content ? node->setRotationContent(readAngle(value)) : node->setRotation(readAngle(value));
    } else if (name == QLatin1String("src")) {
        // The path gets the same storage check as live items, or is left as written when there is
        // no storage.
        const QString path = m_storage ? m_storage->pathCheck(value, false) : value;
        content ? node->setSourceContent(path, nullptr) : node->setSource(path, nullptr);
    } else if (name == QLatin1String("opaq")) {
        // Content opacity and colour apply only to page nodes.
        if (!content || node->type == CVGPRProxyItem::VGGI_PAGE)
            node->opaq = readInt(value) / 255.0;
    } else if (name == QLatin1String("r") || name == QLatin1String("g") || name == QLatin1String("b")) {
        if (!content || node->type == CVGPRProxyItem::VGGI_PAGE) {
            // The factor is capped at 1, as on live items. For example, "g"=300 gives 1.0.
            const double factor = std::min(1.0, readInt(value) / 255.0);
            const QChar c = name.at(0);
            (c == QLatin1Char('r') ? node->factorR : c == QLatin1Char('g') ? node->factorG : node->factorB) = factor;
        }
    } else if (name == QLatin1String("type")) {
        if (const int k = kindOfType(value))
            node->contentKind = k;
    } else if (name == QLatin1String("name")) {
        node->name = value;
    } else if (name == QLatin1String("dpi")) {
        node->dpi = readInt(value);
    } else if (name == QLatin1String("bgcolor")) {
        node->bgColor = opaqueColor(readHex(value));
    } else if (name == QLatin1String("mirr")) {
        node->mirror = readInt(value);
    } else if (name == QLatin1String("flip")) {
        const int m = mirrorOfFlip(value);
        if (m >= 0)
            node->mirror = m;
    } else if (name == QLatin1String("view")) {
        node->view = readInt(value);
    }
}
