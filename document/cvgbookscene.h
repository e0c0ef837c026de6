// What the book XML factory needs of the open book: its spread and page lists
// in book order, the product limits and makeup pages the meta writes, the item
// maker the project reader fills it with, and the page view's Edit-mode spread
// rotation. The book scene (CVGPageViewScene) implements it, so this library
// reads and writes books without depending on the page view.
//
// GUI thread. `pagesAll` is also read by the page loader thread: the scene
// changes it only under its own mutex (see CVGPageViewScene).
#ifndef CVGBOOKSCENE_H
#define CVGBOOKSCENE_H

#include "cvggiproxyitem.h"

#include <QList>

class CVGGraphicsItem;
class CVGStorage;
class QGraphicsItem;

class CVGBookScene
{
public:
    virtual ~CVGBookScene();

    // A new item under `parent`: a spread without one, a page under a spread,
    // a content item under a page. A new spread is in no list until addItem.
    virtual CVGGraphicsItem *createItem(QGraphicsItem *parent) = 0;
    // Enters a complete spread with its pages and their items into the book
    // (callers pass depth 0).
    virtual void addItem(CVGGraphicsItem *item, int depth) = 0;

    // The rotation the page view gives spreads in Edit mode; the book has it
    // only while a page view shows it.
    virtual bool hasPageView() const = 0;
    virtual double rotateME() const = 0;
    virtual void setRotateME(double value, bool relayout) = 0;

    QList<QGraphicsItem *> containers;  // spreads in book order
    QList<QGraphicsItem *> pagesAll;    // pages in book order

    // Product limits, written by the product meta.
    int pagesMinCount = 0;
    int pagesMaxCount = 100;
    int pagesStep = 1;
    int newPageSampleNumber = 2;
    // Makeup template pages from the meta's "MAKEUP" sections.
    QList<CVGGIProxyItem> makeupPages;

    CVGStorage *storage = nullptr;
};

#endif // CVGBOOKSCENE_H
