// New pages made from the product's sample page (page deletion refills a
// spread, spread insertion and page paste add spreads). GUI thread.
#ifndef PAGESAMPLE_H
#define PAGESAMPLE_H

#include <QString>

class CVGGraphicsItem;

// The endpaper marker that sample page names may carry; copies drop it.
QString endpaperMarker();

// Gives `page` the sample's rect, scale 1, the sample's view scale, margin
// formulas, name without the endpaper marker, dpi, view, lock and drag lock;
// with `guideLines` also its vertical and horizontal guide lines.
void copySamplePage(CVGGraphicsItem *page, const CVGGraphicsItem *sample, bool guideLines);

#endif // PAGESAMPLE_H
