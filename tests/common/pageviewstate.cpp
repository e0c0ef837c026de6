/*
 * Checks for a running animation in three places, stopping at the first found: the scene's active
 * control (metric or opacity), then its page control (metric), then each scene item (metric,
 * content opacity or source opacity).
 */
#include "pageviewstate.h"

#include <controls/cvgctrl.h>
#include <controls/cvgctrlpage.h>
#include <pageview/cvgpageview.h>
#include <pageview/cvgpageviewscene.h>
#include <render/cvggraphicsitem.h>

bool pageViewAnimating(CVGPageView *view)
{
    if (!view->scene)
        return false;
    if (view->scene->ctrl && (view->scene->ctrl->inAnimMetric() || view->scene->ctrl->inAnimOpaq()))
        return true;
    if (view->scene->ctrlPage && view->scene->ctrlPage->inAnimMetric())
        return true;
    for (QGraphicsItem *g : view->scene->items()) {
        auto *i = dynamic_cast<CVGGraphicsItem *>(g);
        if (i && (i->inProcessMetric() || i->inProcessOpaqContent() || i->inProcessOpaqSource()))
            return true;
    }
    return false;
}
