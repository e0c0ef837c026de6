// One rotation given four ways; whoever builds one fills all four.
#ifndef TRANS2D_H
#define TRANS2D_H

#include <cmath>

struct Trans2D
{
    double deg = 0.0;
    double rad = 0.0;
    double sin = 0.0;
    double cos = 1.0;

    static Trans2D fromDegrees(double degrees)
    {
        Trans2D t;
        t.deg = degrees;
        t.rad = degrees * 0.017453292519943295;
        t.sin = std::sin(t.rad);
        t.cos = std::cos(t.rad);
        return t;
    }
};

#endif // TRANS2D_H
