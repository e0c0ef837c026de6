// CVGCtrlGeom: undo brackets. The control's own brackets act on the
// selection's spread and are silent while an external bracket is open; the
// external bracket acts on the spread it opened on. A gesture's step is
// opened once and closed once, whichever way the gesture ends.
#include "cvgctrlgeom.h"

#include "cvgctrlgeomitem.h"

#include <render/cvggraphicsitem.h>

void CVGCtrlGeom::beginUndo()
{
    if (!undoExternal && container)
        container->beginUndo();
}

void CVGCtrlGeom::commitUndo()
{
    if (!undoExternal && container)
        container->commitUndo();
}

void CVGCtrlGeom::resjectUndo()
{
    if (!undoExternal && container)
        container->rejectUndo();
}

void CVGCtrlGeom::intermediateUndo()
{
    if (!undoExternal && container)
        container->intermediateUndo();
}

void CVGCtrlGeom::beginUndoExternal()
{
    // A second begin would replace the pending record and lose what the
    // first part of the bracket recorded.
    if (undoExternal)
        return;
    endGesture();
    undoExternal = true;
    m_externalContainer = container;
    if (m_externalContainer)
        m_externalContainer->beginUndo();
}

CVGGraphicsItem *CVGCtrlGeom::undoExternalContainer() const
{
    return undoExternal ? m_externalContainer.data() : nullptr;
}

void CVGCtrlGeom::commitUndoExternal()
{
    const bool wasOpen = undoExternal;
    undoExternal = false;
    CVGGraphicsItem *spread = wasOpen ? m_externalContainer.data() : container.data();
    m_externalContainer = nullptr;
    if (spread)
        spread->commitUndo();
}

void CVGCtrlGeom::rejectUndoExternal()
{
    const bool wasOpen = undoExternal;
    undoExternal = false;
    CVGGraphicsItem *spread = wasOpen ? m_externalContainer.data() : container.data();
    m_externalContainer = nullptr;
    if (spread)
        spread->rejectUndo();
}

void CVGCtrlGeom::beginGesture()
{
    if (m_gestureOpen)
        return;
    m_gestureOpen = true;
    beginUndo();
}

void CVGCtrlGeom::endGesture()
{
    if (!m_gestureOpen)
        return;
    m_gestureOpen = false;
    commitUndo();
}

void CVGCtrlGeom::mouseGrabLostEvent(CVGCtrlItem *control)
{
    if (!m_gestureOpen)
        return;
    snapLinesOff(control);
    endGesture();
    mouseState.clear();
    pressRectContent = QRectF();
    pressRotationContent = 0.0;
}
