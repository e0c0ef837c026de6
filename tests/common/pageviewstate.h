// States of a shown page view that tests wait for, read on the GUI thread.
#ifndef PAGEVIEWSTATE_H
#define PAGEVIEWSTATE_H

class CVGPageView;

// Whether an item of the view's scene or its active control animates (the
// layout, a mode switch's fit, fading pictures, frames flying to place).
bool pageViewAnimating(CVGPageView *view);

#endif // PAGEVIEWSTATE_H
