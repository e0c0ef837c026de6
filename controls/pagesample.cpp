/*
 * Fills new pages from the product's sample page. Geometry, view scale, side formulas, optional
 * guide lines and settings are copied, and endpaperMarker gives the name fragment that copies
 * drop.
 */
#include "pagesample.h"

#include <render/cvggraphicsitem.h>

QString endpaperMarker()
{
    return QString::fromUtf8("(Форзац)");
}

void copySamplePage(CVGGraphicsItem *page, const CVGGraphicsItem *sample, bool guideLines)
{
    // With a null page or sample, nothing is changed.
    if (!page || !sample)
        return;
    page->setRect(sample->rect);
    page->setScale(1.0, sample->scaleView);
    page->setSide1(sample->side[0]);
    page->setSide2(sample->side[1]);
    page->setSide3(sample->side[2]);
    page->setSide4(sample->side[3]);
    if (guideLines) {
        page->setVLines(sample->vLinesText);
        page->setHLines(sample->hLinesText);
    }
    // This is a local copy, because remove() alters the string and the sample is const.
    QString name = sample->name;
    page->name = name.remove(endpaperMarker());
    page->dpi = sample->dpi;
    page->view = sample->view;
    page->lock = sample->lock;
    page->pageDragLock = sample->pageDragLock;
}
