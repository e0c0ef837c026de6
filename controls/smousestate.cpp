/*
 * Fills the nine flags of an sMouseState from a scene mouse event's buttons and modifiers; a null
 * event clears them.
 */
#include "smousestate.h"

#include <QGraphicsSceneMouseEvent>

void sMouseState::update(const QGraphicsSceneMouseEvent *event)
{
    if (!event) {
        clear();
        return;
    }
    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    left = buttons & Qt::LeftButton;
    right = buttons & Qt::RightButton;
    // leftOnly, rightOnly and both exclude one another; with no button pressed all three are
    // false.
    leftOnly = left && !right;
    rightOnly = right && !left;
    both = left && right;
    control = modifiers & Qt::ControlModifier;
    shift = modifiers & Qt::ShiftModifier;
    controlOnly = control && !shift;
    shiftOnly = shift && !control;
}
