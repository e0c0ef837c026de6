// Private to render/: freeing one plane of an lvgptr_2 (the holder frees both
// with free(); a texture drops its main plane after upload, the mask later).
#ifndef VGPLANES_P_H
#define VGPLANES_P_H

#include "imagelib/imagelib.h"

#include <cstdlib>

// Frees one plane of a holder and clears it.
inline void vgFreePlane(unsigned char *&plane, int32_t &size)
{
    std::free(plane);
    plane = nullptr;
    size = 0;
}

#endif // VGPLANES_P_H
