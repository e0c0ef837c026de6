// The controls' pictures live in a static library: their resources are
// registered explicitly before the first ":/Resources/..." of this folder is read.
#ifndef CONTROLSRESOURCES_H
#define CONTROLSRESOURCES_H

void vgInitControlsResources();

#endif // CONTROLSRESOURCES_H
