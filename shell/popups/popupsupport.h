// Helpers shared by the popups and the window frame; private to the library.
#ifndef POPUPSUPPORT_H
#define POPUPSUPPORT_H

class QPoint;
class QScreen;

// The screen that holds `point` in global coordinates; the primary screen when
// no screen does. Null only when the application has no screen at all.
QScreen *popupScreenAt(const QPoint &point);

// Registers the library's compiled-in images (":/Resources/..."): a static
// library's resources are not registered by linking alone. Safe to call often.
void ensurePopupResources();

#endif // POPUPSUPPORT_H
