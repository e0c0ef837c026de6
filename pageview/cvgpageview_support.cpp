// Small helpers of the page view's commands: the undo step that joins an
// open external bracket, the bounded wait for one item's animations and the
// names of files copied into the project. GUI thread.
#include "cvgpageview_p.h"
#include "cvgpageviewscene.h"

#include <controls/cvgctrlgeom.h>
#include <controls/uiwait.h>

#include <QUuid>

CVGUndoJoin::CVGUndoJoin(CVGPageView *view, CVGGraphicsItem *target)
    : m_target(target)
{
    // Only a bracket on the target's own spread is joined: another spread's
    // step is the command's own, and the bracket's commit would not reach it.
    CVGGraphicsItem *spread = target && target->type == CVGGraphicsItem::VGGI_CONTAINER
        ? target
        : (target ? target->getParent(CVGGraphicsItem::VGGI_CONTAINER) : nullptr);
    m_joined = spread && view && view->scene && view->scene->ctrlGeom
        && view->scene->ctrlGeom->undoExternalContainer() == spread;
}

void CVGUndoJoin::begin()
{
    if (m_open || !m_target)
        return;
    m_open = true;
    // Joined: the items the command made (still on their way in) go into the
    // bracket's step, so that its undo takes them out again.
    if (m_joined)
        m_target->joinUndo();
    else
        m_target->beginUndo();
}

void CVGUndoJoin::commit()
{
    if (!m_open)
        return;
    m_open = false;
    if (!m_joined && m_target)
        m_target->commitUndo();
}

namespace pvitem {

void waitForItem(const QPointer<CVGGraphicsItem> &item)
{
    if (!item)
        return;
    uiWaitWhile([&item]() {
        return item && (item->inProcessMetric() || item->inProcessOpaqSource() || item->inProcessOpaqContent());
    });
}

QString newBookFileName()
{
    return QStringLiteral("book:\\\\") + QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

} // namespace pvitem
