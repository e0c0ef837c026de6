// A window manager's close request, sent over X to a window of this process.
#ifndef CLOSEREQUEST_H
#define CLOSEREQUEST_H

class QWidget;

// Sends `window` a WM_PROTOCOLS / WM_DELETE_WINDOW client message from an X
// connection of its own, as a close button does; returns once the X server
// has taken it (it drops what a client sent if the client hangs up before
// the server read it). False without an X display.
bool sendCloseRequest(QWidget &window);

#endif // CLOSEREQUEST_H
