// The kind of picture a drag carries: the kind of the pool sheet it comes
// from. The drag window holds it; the page view's drop acts on it.
#ifndef CVGIMAGEMODE_H
#define CVGIMAGEMODE_H

#include <QString>

enum CVGImageMode {
    imdUndefined = 0,
    imdImage = 1,
    imdMask = 2,
    imdClipart = 3,
    imdBackground = 4,
    imdGadget = 5,
    imdLayout = 6
};

// "imdImage" ... "imdLayout"; "imdUndefined" for any other value.
QString imageModeToStr(CVGImageMode mode);

#endif // CVGIMAGEMODE_H
