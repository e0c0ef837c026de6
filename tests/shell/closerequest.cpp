/*
 * Builds the client message a window manager sends when its close button is pressed, and delivers
 * it to the widget's X window over a fresh Xlib connection. That connection is then synced and
 * closed.
 */
#include "closerequest.h"

#include <QWidget>

// Xlib's macros (None, Bool, Status) clash with Qt's names: after Qt.
#include <X11/Xlib.h>

bool sendCloseRequest(QWidget &window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window target = Window(window.winId());
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, which here is this process's own Qt connection.
    const bool sent = XSendEvent(display, target, False, NoEventMask, &event) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}
