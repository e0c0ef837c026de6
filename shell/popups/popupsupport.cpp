/*
 * Looks up the screen for a global point and registers the library's resources once.
 */
#include "popupsupport.h"

#include <QGuiApplication>
#include <QPoint>
#include <QScreen>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initPopupsResource()
{
    Q_INIT_RESOURCE(popups);
}

QScreen *popupScreenAt(const QPoint &point)
{
    if (QScreen *screen = QGuiApplication::screenAt(point))
        return screen;
    return QGuiApplication::primaryScreen();
}

void ensurePopupResources()
{
    // The static initializer runs only on the first call, so later calls do nothing.
    static const bool registered = (initPopupsResource(), true);
    Q_UNUSED(registered);
}
