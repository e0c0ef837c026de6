// One photo of the book as the resizer needs it: where it is, how large it is
// printed (millimetres) and how many pixels that needs at the page's dpi.
#ifndef CDXIMAGE_H
#define CDXIMAGE_H

#include <QString>

class CDXImage
{
public:
    CDXImage();

    // Set `dpi` first: each setter derives its pixel value from it.
    void setWidth(float mm);
    void setHeight(float mm);

    // round(mm * dpi / 25.4), halves away from zero; kept within 0 .. 2^30
    // so that hostile sizes (negative, NaN, 1e30) cannot overflow.
    static int pixelsFor(float mm, int dpi);

    QString source;
    float width = 0;   // mm
    float height = 0;  // mm
    int dpi = 0;
    int widthPx = 0;
    int heightPx = 0;
};

#endif // CDXIMAGE_H
