// Gives a scroll area's viewport an exact size by resizing its shown window:
// the page view fixtures size the canvas this way, for scales they check.
#ifndef VIEWPORTSIZE_H
#define VIEWPORTSIZE_H

#include <QSize>

class QWidget;

// Resizes `window` so that `viewport` (inside it) gets `size`, waiting for the
// window's new size to come back from the X server each time (a state, with
// a ceiling scaled by the test time factor) and trying again while the frame
// around the viewport changes (scroll bars shown or hidden). Whether the
// viewport got the size.
bool setViewportSize(QWidget *window, QWidget *viewport, const QSize &size);

#endif // VIEWPORTSIZE_H
