// Private to render/: freeing the planes of an lvgptr_2 the render code holds.
#ifndef VGPLANES_P_H
#define VGPLANES_P_H

#include "imagelib/imagelib.h"

#include <cstdlib>

// Frees one plane of a holder (the library's planes are malloc'ed) and clears it.
inline void vgFreePlane(unsigned char *&plane, int32_t &size)
{
    std::free(plane);
    plane = nullptr;
    size = 0;
}

inline void vgFreePlanes(lvgptr_2 &planes)
{
    vgFreePlane(planes.data, planes.dataSize);
    vgFreePlane(planes.ext, planes.extSize);
}

#endif // VGPLANES_P_H
