// The buttons and modifiers of a press, as nine flags; the page view, the
// controls and the pool each keep one. "Control" is Qt's ControlModifier.
#ifndef SMOUSESTATE_H
#define SMOUSESTATE_H

class QGraphicsSceneMouseEvent;

struct sMouseState
{
    bool left = false;
    bool right = false;
    bool leftOnly = false;
    bool rightOnly = false;
    bool both = false;
    bool control = false;
    bool shift = false;
    bool controlOnly = false;
    bool shiftOnly = false;

    // All nine from the event's buttons() and modifiers(); none clears them.
    void update(const QGraphicsSceneMouseEvent *event);
    void clear() { *this = sMouseState(); }
};

#endif // SMOUSESTATE_H
