/*
 * Copies one flat record onto a live page item. equalize and equalizeNonSrc share one apply
 * routine and differ only in whether the picture paths and their hash-use keys are copied.
 * equalizePageAttr copies just the four margin formulas and the two guide-line strings. Every
 * entry point returns at once, changing nothing, when the item is null.
 */
#include "cvggiproxyitem.h"

#include <render/cvggraphicsitem.h>

#include <QColor>

CVGGIProxyItem::CVGGIProxyItem() = default;

void CVGGIProxyItem::equalize(CVGGraphicsItem *item) const
{
    apply(item, true);
}

void CVGGIProxyItem::equalizeNonSrc(CVGGraphicsItem *item) const
{
    apply(item, false);
}

void CVGGIProxyItem::equalizePageAttr(CVGGraphicsItem *item) const
{
    if (!item)
        return;
    item->setSide1(side[0]);
    item->setSide2(side[1]);
    item->setSide3(side[2]);
    item->setSide4(side[3]);
    item->setVLines(vLines);
    item->setHLines(hLines);
}

void CVGGIProxyItem::apply(CVGGraphicsItem *item, bool sources) const
{
    if (!item)
        return;
    // Pages and spreads keep their own geometry.
    if (type == CVGGraphicsItem::VGGI_REGION)
        item->setRect(rect);
    item->setType(CVGGraphicsItem::VGGIType(type));
    item->kind = kind;
    item->dpi = dpi;
    // The record's 0xRRGGBB value is always made opaque, and any top byte is dropped: 0x336699
    // becomes QColor(0x33, 0x66, 0x99, 255).
    item->bgColor = QColor(qRed(bgColor), qGreen(bgColor), qBlue(bgColor), 255);
    item->update();
    item->view = view;
    item->lock = lock;
    item->pageDragLock = pageDragLock;
    item->shade = shade;
    item->badSize = badSize;
    item->setSide1(side[0]);
    item->setSide2(side[1]);
    item->setSide3(side[2]);
    item->setSide4(side[3]);
    for (int i = 0; i < 4; ++i)
        item->padding[i] = padding[i];
    item->locks = locks;
    // Only equalize passes true here. equalizeNonSrc leaves both picture paths and both hash-use
    // keys as the item already had them.
    if (sources) {
        item->setSource(src, nullptr);
        item->setSourceContent(srcContent, nullptr);
        item->hashUseSrc = hashUseSrc;
        item->hashUseContent = hashUseContent;
    }
    // Without the sources the item keeps its pictures and the keys that count
    // their uses: a key without its picture would be released for a photo
    // the page still shows.
    item->setRectContent(rectContent);
    item->setRotation(rotation);
    item->setRotationContent(rotationContent);
    item->opacitySource = opacitySource;
    item->update();
    item->opacity = opacity;
    item->update();
    item->opacityExtra = opacityExtra;
    item->update();
    item->mirror = mirror;
    item->update();
    // The record keeps colour factors as read, so the cap of 1 is applied here: 1.4 becomes 1.0,
    // while 0.7 and any value below it pass unchanged.
    item->colorR = std::min(1.0, colorR);
    item->update();
    item->colorG = std::min(1.0, colorG);
    item->update();
    item->colorB = std::min(1.0, colorB);
    item->update();
    item->setFontSize(fontSize);
    item->setFontText(font, nullptr);
    item->setAlignText(Qt::AlignmentFlag(alignText));
    item->setColorText(colorText);
    item->setVectorText(vectorText);
    item->setSourceText(text);
    // The guide lines are set on every apply as well, so equalize already covers what
    // equalizePageAttr copies apart from nothing else.
    item->setVLines(vLines);
    item->setHLines(hLines);
    item->params = params;
}
