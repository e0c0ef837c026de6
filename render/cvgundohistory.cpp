/*
 * Gives each scene one history, kept as its direct child, plus a list of the members that joined
 * it. Members join and leave through setHistory, and leave in their destructor. A history deleted
 * first leaves each member's QPointer null, so stepRecorded on a member then does nothing.
 */
#include "cvgundohistory.h"

#include <QGraphicsScene>

CVGUndoHistory::CVGUndoHistory(QObject *parent)
    : QObject(parent)
{
}

CVGUndoHistory *CVGUndoHistory::of(QGraphicsScene *scene)
{
    if (!scene)
        return nullptr;
    // Only direct children count, so a history under another child of the scene is not taken.
    if (auto *history = scene->findChild<CVGUndoHistory *>(QString(), Qt::FindDirectChildrenOnly))
        return history;
    return new CVGUndoHistory(scene);
}

void CVGUndoHistory::add(Member *member)
{
    // A member already listed is not added twice, so clearRedo runs once for it per step.
    if (member && !m_members.contains(member))
        m_members.append(member);
}

void CVGUndoHistory::remove(Member *member)
{
    m_members.removeAll(member);
}

void CVGUndoHistory::stepRecorded()
{
    // Dropping redo records only schedules item deletions (deleteLater):
    // no member goes away during the walk.
    for (Member *member : qAsConst(m_members))
        member->clearRedo();
}

CVGUndoHistory::Member::~Member()
{
    setHistory(nullptr);
}

void CVGUndoHistory::Member::setHistory(CVGUndoHistory *history)
{
    if (m_history == history)
        return;
    if (m_history)
        m_history->remove(this);
    m_history = history;
    if (m_history)
        m_history->add(this);
}

void CVGUndoHistory::Member::stepRecorded()
{
    if (m_history)
        m_history->stepRecorded();
}
