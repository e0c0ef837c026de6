/*
 * Registers the controls' resources once, however often it is called.
 */
#include "controlsresources.h"

#include <QtGlobal>

void vgInitControlsResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(controls);
        return true;
    }();
    Q_UNUSED(done);
}
