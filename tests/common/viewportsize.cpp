/*
 * Resizes the window by the gap between its size and the viewport's, up to four times, because
 * each new size can show or hide scroll bars and so change that gap.
 */
#include "viewportsize.h"

#include "tools/waituntil.h"

#include <QCoreApplication>
#include <QWidget>

bool setViewportSize(QWidget *window, QWidget *viewport, const QSize &size)
{
    for (int tries = 0; tries < 4 && viewport->size() != size; ++tries) {
        // Example: a window of 820x640 around an 800x600 viewport, with 400x300 wanted, asks for
        // 420x340.
        const QSize outer = size + window->size() - viewport->size();
        window->resize(outer);
        if (!waitUntil([&] { return window->size() == outer; }, 5000, 1000))
            return false;
        // The layouts' posted requests give the viewport its share.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return viewport->size() == size;
}
