// CVGPageView: the editing commands the key map starts and the context-menu
// query. They belong to the view's command set (copy and paste of items and
// pages, spread insertion, the menu context for the scripts); until it is
// there they do nothing. GUI thread.
#include "cvgpageview.h"

void CVGPageView::copyItem() {}

void CVGPageView::pasteItem() {}

void CVGPageView::addPrevContainer() {}

void CVGPageView::addNextContainer() {}

void CVGPageView::queryMenu(const QPoint &) {}
